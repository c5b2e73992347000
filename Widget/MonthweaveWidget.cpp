// The Qt widget around one control: the control's window embedded as a child, geometry and
// size hints, and the control's notifications turned into signals.
#include <monthweave/MonthweaveWidget.h>

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

#include <monthweave/Backend.h>
#include <monthweave/qt/QtBackend.h>
#include <monthweave/qt/QtWindowHost.h>

#include "MonthweaveAccessible.h"

namespace mw {

// The control as the widget holds it: its window is made inside the widget, and the hooks that
// the signals come from report to the widget after the control's own handling.
class MonthweaveWidget::TEmbeddedMonthweave final : public TMonthweave, public TQtEmbedded {
 public:
  explicit TEmbeddedMonthweave(MonthweaveWidget& Widget) : TMonthweave(nullptr), FWidget(Widget) {}

  QWidget* EmbeddingWidget() const override { return &FWidget; }

 protected:
  void CreateWnd() override {
    TMonthweave::CreateWnd();
    FWidget.windowCreated();
  }
  void DoSelectDay(PDayCell Cell) override {
    const TDateTime Date = Cell->Date;
    // A handler that deletes the widget frees this control with it: then nothing is reported.
    TObjectGuard<TEmbeddedMonthweave> Self(this);
    try {
      TMonthweave::DoSelectDay(Cell);
    } catch (...) {
      if (Self) FWidget.daySelectedOn(Date);  // the day was selected all the same
      throw;
    }
    if (Self) FWidget.daySelectedOn(Date);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
    TObjectGuard<TEmbeddedMonthweave> Self(this);
    TMonthweave::MouseDown(Button, Shift, X, Y);
    if (!Self) return;
    FWidget.reportChanges();
    UpdateMonthweaveAccessibility(TQtWindowHost::WidgetOf(*this));
  }
  void KeyDown(uint16_t& Key, TShiftState Shift) override {
    TObjectGuard<TEmbeddedMonthweave> Self(this);
    TMonthweave::KeyDown(Key, Shift);
    if (!Self) return;
    FWidget.reportChanges();
    UpdateMonthweaveAccessibility(TQtWindowHost::WidgetOf(*this));
  }
  void DoEnter() override {
    TObjectGuard<TEmbeddedMonthweave> Self(this);
    TMonthweave::DoEnter();
    if (!Self) return;
    UpdateMonthweaveAccessibility(TQtWindowHost::WidgetOf(*this));
  }
  void SelectionChanged() override { FWidget.selectionTouched(); }
  void Paint() override {
    TObjectGuard<TEmbeddedMonthweave> Self(this);
    TMonthweave::Paint();
    if (!Self) return;
    FWidget.painted();
    // Changes made by calls rather than input are told once they are painted.
    UpdateMonthweaveAccessibility(TQtWindowHost::WidgetOf(*this));
  }

 private:
  MonthweaveWidget& FWidget;
};

namespace {

std::vector<TDateTime> SelectedDays(const TMonthweave& C) {
  std::vector<TDateTime> Days;
  for (int32_t I = 0; I < C.SelectedCount(); ++I) Days.push_back(C.Selected(I)->Date);
  std::sort(Days.begin(), Days.end());
  return Days;
}

}  // namespace

void MonthweaveWidget::TFreeControl::operator()(TEmbeddedMonthweave* Control) const {
  Free(Control);
}

MonthweaveWidget::MonthweaveWidget(QWidget* parent) : QWidget(parent) {
  TQtWindowHost::Ensure();
  InstallMonthweaveAccessibility();
  // A calendar uses the room it is given: bigger cells show more of each day.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  FControl.reset(new TEmbeddedMonthweave(*this));
  FControl->SetBounds(0, 0, width(), height());
  FMonth = {FControl->CurrentYear(), FControl->CurrentMonth()};
  FSelection = SelectedDays(*FControl);
  FControl->HandleNeeded();
  applyQtDefaults();
}

MonthweaveWidget::~MonthweaveWidget() = default;

TMonthweave* MonthweaveWidget::control() const { return FControl.get(); }

QDate MonthweaveWidget::date() const { return ToQDate(FControl->Date()); }

void MonthweaveWidget::setDate(QDate date) { FControl->SetDate(FromQDate(date)); }

void MonthweaveWidget::applyQtDefaults() {
  // Tab and a click focus the calendar, and its keys and wheel work.
  setFocusPolicy(Qt::StrongFocus);
  FControl->SetTabStop(true);
  FControl->SetPartialRepaint(true);  // a click repaints the days it changed, as Qt's own do
  // Palette and language: the system colours from the application's QPalette (for the whole
  // process: the frame follows it), the calendar's colours from the widget's own palette, made
  // readable, and the locale's day names.
  SetSystemColorsFromPalette(true);
  followPalette();
  FControl->SetPaletteColors(true);
  FControl->SetLocaleDayNames(true);
}

void MonthweaveWidget::followPalette() {
  TSystemColorTable Colors{};
  QtPaletteColors(palette(), Colors);
  FControl->SetPaletteSource(&Colors);
}

void MonthweaveWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) followPalette();
}

void MonthweaveWidget::windowCreated() {
  // The widget itself takes part in the focus chain; the control's window gets the keys.
  setFocusProxy(TQtWindowHost::WidgetOf(*FControl));
  updateGeometry();
}

QSize MonthweaveWidget::sizeForCells(int cellWidth, int cellHeight) const {
  const TMonthweave& C = *FControl;
  int W = 7 * cellWidth, H = 6 * cellHeight;
  if (C.WeekBarVisible()) W += RectWidth(C.WeekBarRect());
  if (C.HeaderVisible()) H += RectHeight(C.HeaderRect());
  const int Frame = 2 * C.FrameWidth();
  return QSize(W + Frame, H + Frame);
}

// A cell keeps 2 pixels on each side. It shows the static text from three digit widths on and
// the info text from two digit heights on; the hint also keeps the day's corner a third of the
// cell, at least the digits' height.
QSize MonthweaveWidget::minimumSizeHint() const {
  const TSize D = FControl->DigitExtent();
  return sizeForCells(D.cx + 4, D.cy + 4);
}

QSize MonthweaveWidget::sizeHint() const {
  const TSize D = FControl->DigitExtent();
  const int Corner = 3 * std::max(D.cx, D.cy);
  return sizeForCells(Corner + 4, Corner + 4);
}

void MonthweaveWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FControl->SetBounds(0, 0, width(), height());
}

void MonthweaveWidget::selectionTouched() {
  FSelectionTouched = true;
  // A change made by a direct call is reported once control is back in the event loop; one
  // inside a click, a key or SetDate is reported when that is over.
  if (FReportQueued) return;
  FReportQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FReportQueued = false;
        reportChanges();
      },
      Qt::QueuedConnection);
}

void MonthweaveWidget::daySelectedOn(TDateTime date) {
  reportChanges();
  emit daySelected(ToQDate(date));
}

void MonthweaveWidget::painted() {
  // The header and the week bar change the hint without telling anyone; a paint follows them.
  const QSize Hint = sizeHint();
  if (Hint == FHint) return;
  FHint = Hint;
  updateGeometry();
}

void MonthweaveWidget::reportChanges() {
  const std::pair<int, int> Month{FControl->CurrentYear(), FControl->CurrentMonth()};
  const bool MonthChanged = Month != FMonth;
  FMonth = Month;
  bool SelectionChanged = false;
  if (FSelectionTouched) {
    FSelectionTouched = false;
    std::vector<TDateTime> Days = SelectedDays(*FControl);
    SelectionChanged = Days != FSelection;
    FSelection = std::move(Days);
  }
  if (MonthChanged) emit monthChanged(Month.first, Month.second);
  if (SelectionChanged) emit selectionChanged();
}

}  // namespace mw
