// The accessible table of a calendar: column headers, day cells with their full dates, texts
// and states, a press action per day, and the events that let a screen reader follow the
// keyboard. The widget's calendars are tables from the start; every other calendar once the
// application has switched them on.
#include "MonthweaveAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

#include <monthweave/Monthweave.h>
#include <monthweave/MonthweaveAccessibility.h>
#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtConvert.h>
#include <monthweave/qt/QtWindow.h>

namespace mw {

namespace {

using QtHost::ToQString;

constexpr int Columns = 7;
constexpr int MaxRows = TCustomMonthweave::MaxCells / Columns;

// Gives null for a widget that no TQtWindow hosts and also for a hosted control of another type.
// The rest of the code uses this result as its test for whether a widget is a calendar at all.
TCustomMonthweave* CalendarOf(QWidget* Widget) {
  TQtWindow* Window = HostWindowOf(Widget);
  return Window ? dynamic_cast<TCustomMonthweave*>(&Window->Control()) : nullptr;
}

class TCalendarTable;

// What a header and a cell share: they belong to the table and have no QObject of their own.
class TCalendarPart : public QAccessibleInterface {
 public:
  explicit TCalendarPart(TCalendarTable& Table) : FTable(Table) {}
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  TCustomMonthweave* Calendar() const;
  // A client rectangle of the calendar on the screen.
  QRect ScreenRect(const TRect& R) const;

  // A plain reference is enough because the table creates its parts in its constructor and has
  // them deleted in its destructor, so the table is there for as long as they are.
  TCalendarTable& FTable;
};

// A column's weekday name in the header, or a row's week number in the week bar.
class TCalendarHeader final : public TCalendarPart {
 public:
  TCalendarHeader(TCalendarTable& Table, int Index, bool Row)
      : TCalendarPart(Table), FIndex(Index), FRow(Row) {}
  bool isValid() const override { return Calendar() != nullptr; }
  QString text(QAccessible::Text T) const override;
  QRect rect() const override;
  QAccessible::Role role() const override {
    return FRow ? QAccessible::RowHeader : QAccessible::ColumnHeader;
  }
  QAccessible::State state() const override;

 private:
  bool Shown(TCustomMonthweave* C) const { return FRow ? C->WeekBarVisible() : C->HeaderVisible(); }

  int FIndex;
  bool FRow;
};

class TCalendarCell final : public TCalendarPart,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
 public:
  TCalendarCell(TCalendarTable& Table, int Index) : TCalendarPart(Table), FIndex(Index) {}
  // Turns false when the shown month uses fewer cells than this index needs, although the object
  // stays alive and registered for a later month.
  bool isValid() const override { return Cell() != nullptr; }
  QString text(QAccessible::Text T) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override;
  // The casts matter because the result is a void pointer: with several base classes each base
  // sits at its own offset, and handing out a bare this would give the caller the wrong one.
  void* interface_cast(QAccessible::InterfaceType Type) override {
    if (Type == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    if (Type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  int columnIndex() const override { return FIndex % Columns; }
  int rowIndex() const override { return FIndex / Columns; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

  // QAccessibleActionInterface: pressing a day is a click on it.
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& Name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // The cell in use at this index; nil past the month's cells or without a calendar.
  PDayCell Cell() const;

 private:
  int FIndex;
};

class TCalendarTable final : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TCalendarTable(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::Table) {
    for (int C = 0; C < Columns; ++C) {
      FHeaders[static_cast<size_t>(C)] = new TCalendarHeader(*this, C, false);
      FPartIds.push_back(
          QAccessible::registerAccessibleInterface(FHeaders[static_cast<size_t>(C)]));
    }
    for (int R = 0; R < MaxRows; ++R) {
      FRowHeaders[static_cast<size_t>(R)] = new TCalendarHeader(*this, R, true);
      FPartIds.push_back(
          QAccessible::registerAccessibleInterface(FRowHeaders[static_cast<size_t>(R)]));
    }
    for (int I = 0; I < TCustomMonthweave::MaxCells; ++I) {
      FCells[static_cast<size_t>(I)] = new TCalendarCell(*this, I);
      FPartIds.push_back(QAccessible::registerAccessibleInterface(FCells[static_cast<size_t>(I)]));
    }
  }
  // Qt's cache owns the parts; as it ends it may have deleted them already, so they are let go
  // by their ids (an id Qt no longer knows is ignored), never through their pointers.
  ~TCalendarTable() override {
    for (QAccessible::Id Id : FPartIds) QAccessible::deleteAccessibleInterface(Id);
  }

  TCustomMonthweave* Calendar() const { return CalendarOf(widget()); }
  QWidget* Window() const { return widget(); }
  TCalendarHeader* Header(int Column) const { return FHeaders[static_cast<size_t>(Column)]; }
  TCalendarHeader* RowHeader(int Row) const {
    return Row >= 0 && Row < rowCount() ? FRowHeaders[static_cast<size_t>(Row)] : nullptr;
  }
  TCalendarCell* CellPart(int Index) const {
    return Index >= 0 && Index < TCustomMonthweave::MaxCells ? FCells[static_cast<size_t>(Index)]
                                                             : nullptr;
  }
  int CellsInUse() const { return Calendar() ? Calendar()->CellCount() : 0; }

  bool isValid() const override { return QAccessibleWidget::isValid() && Calendar() != nullptr; }
  void* interface_cast(QAccessible::InterfaceType Type) override {
    if (Type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(Type);
  }

  QString text(QAccessible::Text T) const override {
    TCustomMonthweave* C = Calendar();
    if (!C) return QString();
    switch (T) {
      case QAccessible::Name: {
        if (!C->Hint().empty()) return ToQString(C->Hint());
        const QLocale L = C->Locale().empty() ? QLocale() : QLocale(ToQString(C->Locale()));
        return QStringLiteral("%1 %2").arg(L.standaloneMonthName(C->CurrentMonth()),
                                           QString::number(C->CurrentYear()));
      }
      case QAccessible::Description: return ToQString(C->CellName(C->FindCell(C->Date())));
      default: return QAccessibleWidget::text(T);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State S = QAccessibleWidget::state();
    if (TCustomMonthweave* C = Calendar(); C && C->MultiSelect()) S.multiSelectable = true;
    return S;
  }

  // The weekday names, the cells, then the week numbers.
  int childCount() const override { return Columns + CellsInUse() + rowCount(); }
  QAccessibleInterface* child(int Index) const override {
    if (Index < 0) return nullptr;
    if (Index < Columns) return Header(Index);
    if (Index - Columns < CellsInUse()) return CellPart(Index - Columns);
    return RowHeader(Index - Columns - CellsInUse());
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    for (int I = 0; I < childCount(); ++I)
      if (child(I) == Child) return I;
    return -1;
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    TCustomMonthweave* C = Calendar();
    if (!C) return nullptr;
    const QPoint P =
        widget()->mapFromGlobal(QPoint(X, Y)) - QPoint(C->FrameWidth(), C->FrameWidth());
    if (PDayCell Cell = C->CellAt(P.x(), P.y())) return CellPart(Cell->Index);
    for (int Col = 0; Col < Columns; ++Col)
      if (Header(Col)->rect().contains(X, Y)) return Header(Col);
    for (int Row = 0; Row < rowCount(); ++Row)
      if (RowHeader(Row)->rect().contains(X, Y)) return RowHeader(Row);
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    TCustomMonthweave* C = Calendar();
    if (!C || !C->Focused() || !C->FocusedCell()) return nullptr;
    return CellPart(C->FocusedCell()->Index);
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int Row, int Column) const override {
    if (Row < 0 || Column < 0 || Column >= Columns) return nullptr;
    const int Index = Row * Columns + Column;
    return Index < CellsInUse() ? CellPart(Index) : nullptr;
  }
  int selectedCellCount() const override { return Calendar() ? Calendar()->SelectedCount() : 0; }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> Cells;
    if (TCustomMonthweave* C = Calendar())
      for (int32_t I = 0; I < C->SelectedCount(); ++I)
        Cells.append(CellPart(C->Selected(I)->Index));
    return Cells;
  }
  QString columnDescription(int Column) const override {
    return Header(Column)->text(QAccessible::Name);
  }
  QString rowDescription(int Row) const override {
    TCalendarHeader* Header = RowHeader(Row);
    return Header ? Header->text(QAccessible::Name) : QString();
  }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return Columns; }
  int rowCount() const override { return Calendar() ? Calendar()->RowCount() : 0; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // Raises the events for what changed since the last call. The new state is taken whole
  // before any listener hears of it, so a listener that changes the calendar again (or deletes
  // it) starts a nested update from there; this one stops once the window is gone.
  void Update() {
    TCustomMonthweave* C = Calendar();
    if (!C) return;
    const bool NewMonth = C->StartDate() != FShownStart;
    FShownStart = C->StartDate();
    std::vector<int> Selected;
    for (int32_t I = 0; I < C->SelectedCount(); ++I) Selected.push_back(C->Selected(I)->Index);
    std::sort(Selected.begin(), Selected.end());
    const int Focus = C->Focused() && C->FocusedCell() ? C->FocusedCell()->Index : -1;
    const int InUse = CellsInUse();
    std::vector<std::pair<int, QAccessible::Event>> Events;
    for (int Index : FSelected)
      if (!std::binary_search(Selected.begin(), Selected.end(), Index) && Index < InUse)
        Events.emplace_back(Index, QAccessible::SelectionRemove);
    for (int Index : Selected)
      if (!std::binary_search(FSelected.begin(), FSelected.end(), Index))
        Events.emplace_back(Index, QAccessible::SelectionAdd);
    if (Focus != FFocus && Focus >= 0) Events.emplace_back(Focus, QAccessible::Focus);
    FSelected = std::move(Selected);
    FFocus = Focus;
    const uint64_t Generation = ++FUpdates;

    const QPointer<QWidget> Watched = widget();
    if (NewMonth) {
      QAccessibleTableModelChangeEvent Reset(this, QAccessibleTableModelChangeEvent::ModelReset);
      QAccessible::updateAccessibility(&Reset);
      if (!Watched) return;
      QAccessibleEvent Name(this, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&Name);
    }
    for (const auto& [Index, Type] : Events) {
      if (!Watched || FUpdates != Generation) return;  // gone, or a newer update told the rest
      QAccessibleEvent E(CellPart(Index), Type);
      QAccessible::updateAccessibility(&E);
    }
  }

 private:
  std::array<TCalendarHeader*, Columns> FHeaders{};
  std::array<TCalendarHeader*, MaxRows> FRowHeaders{};
  std::array<TCalendarCell*, TCustomMonthweave::MaxCells> FCells{};
  std::vector<QAccessible::Id> FPartIds;
  TDateTime FShownStart = -1;
  std::vector<int> FSelected;
  int FFocus = -1;
  uint64_t FUpdates = 0;
};

// ---- Parts
// ---------------------------------------------------------------------------------------

QWindow* TCalendarPart::window() const { return FTable.window(); }
QAccessibleInterface* TCalendarPart::parent() const { return &FTable; }
TCustomMonthweave* TCalendarPart::Calendar() const { return FTable.Calendar(); }

// Turns client coordinates into screen ones by adding the frame width before mapping; only the
// corner moves, the size is kept. An empty rectangle means there is no calendar.
QRect TCalendarPart::ScreenRect(const TRect& R) const {
  TCustomMonthweave* C = Calendar();
  if (!C) return QRect();
  const QPoint TopLeft =
      FTable.Window()->mapToGlobal(QPoint(R.Left + C->FrameWidth(), R.Top + C->FrameWidth()));
  return QRect(TopLeft, QSize(RectWidth(R), RectHeight(R)));
}

QString TCalendarHeader::text(QAccessible::Text T) const {
  TCustomMonthweave* C = Calendar();
  if (!C || T != QAccessible::Name) return QString();
  if (!FRow) return ToQString(C->HeaderText(C->Grid().DayOfColumn(FIndex)));
  return FIndex < C->RowCount() ? QString::number(C->WeekNumber(FIndex)) : QString();
}

QRect TCalendarHeader::rect() const {
  TCustomMonthweave* C = Calendar();
  if (!C || !Shown(C)) return QRect();
  return ScreenRect(FRow ? C->WeekBarRowRect(FIndex) : C->HeaderColumnRect(FIndex));
}

QAccessible::State TCalendarHeader::state() const {
  QAccessible::State S;
  if (TCustomMonthweave* C = Calendar(); C && !Shown(C)) S.invisible = true;
  return S;
}

// Fetched anew on each call and never stored, so no part holds a cell pointer across a month
// change. A non-null result also means that Calendar() is not null, which the callers rely on when
// they use the calendar without another check.
PDayCell TCalendarCell::Cell() const {
  TCustomMonthweave* C = Calendar();
  return C && FIndex < C->CellCount() ? C->Cells(FIndex) : nullptr;
}

QString TCalendarCell::text(QAccessible::Text T) const {
  TCustomMonthweave* C = Calendar();
  PDayCell Day = Cell();
  if (!Day) return QString();
  switch (T) {
    case QAccessible::Name: return ToQString(C->CellName(Day));
    case QAccessible::Description: {
      // Asked first: the texts' handler may free the calendar, and this cell with it.
      const bool IsToday = C->IsToday(Day);
      const QString Texts = ToQString(C->CellDescription(Day));
      if (!IsToday) return Texts;
      const QString Today = QCoreApplication::translate("MonthweaveAccessible", "Today");
      return Texts.isEmpty() ? Today : Today + '\n' + Texts;
    }
    case QAccessible::Value: return QString::number(DayOf(Day->Date));
    default: return QString();
  }
}

QRect TCalendarCell::rect() const {
  PDayCell Day = Cell();
  return Day ? ScreenRect(Day->CellRect) : QRect();
}

QAccessible::State TCalendarCell::state() const {
  QAccessible::State S;
  TCustomMonthweave* C = Calendar();
  PDayCell Day = Cell();
  if (!Day) {
    S.invalid = true;
    return S;
  }
  S.selectable = true;
  S.focusable = true;
  S.selected = C->IsSelected(Day);
  S.focused = C->Focused() && C->FocusedCell() == Day;
  if (C->IsTrailingDay(Day)) {
    // A day of the month before or after: drawn dimmed, and not drawn at all without
    // moTrailingDays.
    S.disabled = !C->Options().Contains(moTrailingDays);
    S.invisible = !C->Options().Contains(moTrailingDays);
    S.offscreen = S.invisible;
  }
  if (!C->IsDayEnabled(Day->Date)) S.disabled = true;  // outside the limits, or refused
  return S;
}

bool TCalendarCell::isSelected() const {
  PDayCell Day = Cell();
  return Day && Calendar()->IsSelected(Day);
}

QList<QAccessibleInterface*> TCalendarCell::columnHeaderCells() const {
  return {FTable.Header(columnIndex())};
}

QList<QAccessibleInterface*> TCalendarCell::rowHeaderCells() const {
  if (TCalendarHeader* Header = FTable.RowHeader(rowIndex())) return {Header};
  return {};
}

QAccessibleInterface* TCalendarCell::table() const { return &FTable; }

void TCalendarCell::doAction(const QString& Name) {
  PDayCell Day = Cell();
  if (Name != pressAction() || !Day) return;
  TCustomMonthweave* C = Calendar();
  const TRect R = Day->CellRect;
  // The click's handlers may delete the widget, and this cell with it.
  const QPointer<QWidget> Window = FTable.Window();
  QtHost::Guarded(
      [&] { C->PerformMouseDown(mbLeft, {}, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); });
  if (Window) UpdateMonthweaveAccessibility(Window);
}

// Set by EnableMonthweaveAccessibility: every calendar's window is a table, not only the
// widget's.
bool GEveryCalendar = false;

// Whether Window is the calendar window of a MonthweaveWidget (an ancestor of the window).
bool InAMonthweaveWidget(QWidget* Window) {
  TQtWindow* Host = HostWindowOf(Window);
  if (!Host) return false;
  for (QWidget* W = Window->parentWidget(); W; W = W->parentWidget())
    if (auto* Owner = qobject_cast<MonthweaveWidget*>(W))
      return &Host->Control() == Owner->control();
  return false;
}

// Tells the tables of calendars without a widget around them what changed. Every change a
// calendar shows invalidates its window, so the paint that follows is where it is told; a
// change the widget already told is not raised twice (Update raises only what changed).
class TCalendarWatch final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    // The filter sees the events of every object in the application, so the cheap tests come first
    // and the calendar lookup runs only for widget paints while accessibility is active. The
    // widget test also makes the static_cast valid.
    if (E->type() == QEvent::Paint && QAccessible::isActive() && Watched->isWidgetType())
      if (auto* Window = static_cast<QWidget*>(Watched); CalendarOf(Window))
        UpdateMonthweaveAccessibility(Window);
    // The paint is only observed; returning true would stop it from reaching the window.
    return false;
  }
};

// The watch on the application's events; again for an application made after the last one.
void WatchCalendars() {
  QCoreApplication* App = QCoreApplication::instance();
  static QPointer<TCalendarWatch> Watch;
  // The QPointer clears itself when the application destroys the watch, so the next call installs
  // one on the new application, while a second call under the same application does nothing.
  if (!App || Watch) return;
  Watch = new TCalendarWatch(App);  // the application owns it
  App->installEventFilter(Watch);
}

// Null tells Qt to try its other factories and finally its own interface, so widgets that are not
// calendars keep their usual behaviour. Qt takes ownership of a returned table.
QAccessibleInterface* Factory(const QString&, QObject* Object) {
  auto* Widget = qobject_cast<QWidget*>(Object);
  if (!Widget || !CalendarOf(Widget)) return nullptr;
  if (!InAMonthweaveWidget(Widget)) {
    // The flag outlives an application object, so the watch is asked for here as well as in
    // EnableMonthweaveAccessibility. This covers calendars in an application created later.
    if (!GEveryCalendar) return nullptr;  // Qt's plain widget, as without this library
    WatchCalendars();
  }
  return new TCalendarTable(Widget);
}

}  // namespace

void InstallMonthweaveAccessibility() {
  // The static initialiser runs once however often the function is called, so the factory is
  // registered a single time.
  static const bool Installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)Installed;
}

void UpdateMonthweaveAccessibility(QWidget* Window) {
  if (!Window || !QAccessible::isActive()) return;
  // The query creates the interface if there is none yet. The cast fails for a calendar that still
  // has Qt's plain interface, and then nothing is raised.
  if (auto* Table = dynamic_cast<TCalendarTable*>(QAccessible::queryAccessibleInterface(Window)))
    Table->Update();
}

bool EnableMonthweaveAccessibility() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    qWarning("EnableMonthweaveAccessibility: no QApplication exists yet; nothing is switched on");
    return false;
  }
  InstallMonthweaveAccessibility();
  GEveryCalendar = true;
  WatchCalendars();
  // Qt keeps the interface it made for a window: a calendar asked about before now has Qt's
  // plain one, which is dropped so that the next question gets the table.
  for (QWidget* Widget : QApplication::allWidgets())
    if (CalendarOf(Widget))
      if (QAccessibleInterface* Plain = QAccessible::queryAccessibleInterface(Widget);
          Plain && !dynamic_cast<TCalendarTable*>(Plain))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Plain));
  return true;
}

}  // namespace mw
