// The control inside the widget: its hooks answered from the widget's formats, provider and
// paintCell, and its input and selection reported to the widget.
#include "MonthweaveEmbedded.h"

#include <QLocale>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <typeinfo>
#include <utility>

#include <monthweave/Overrides.h>
#include <monthweave/qt/RasterCanvas.h>

#include "MonthweaveAccessible.h"
#include "MonthweaveQtValues.h"

namespace mw {

namespace {

QDate dateOf(PDayCell Cell) { return ToQDate(Cell->Date); }

QRect qRectOf(const TRect& R) { return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }

}  // namespace

// Made by the widget's constructor, where no descendant's override is reached yet.
MonthweaveWidget::TEmbeddedMonthweave::TEmbeddedMonthweave(MonthweaveWidget& Widget)
    : TMonthweave(nullptr), FWidget(Widget), FOwnPaintCell(PaintCellFunction()) {}

QWidget* MonthweaveWidget::TEmbeddedMonthweave::EmbeddingWidget() const {
  return reinterpret_cast<QWidget*>(FWidget.m_gridHost);
}

void MonthweaveWidget::TEmbeddedMonthweave::TellAccessibility() {
  UpdateMonthweaveAccessibility(TQtWindowHost::WidgetOf(*this));
}

void MonthweaveWidget::TEmbeddedMonthweave::CreateWnd() {
  TMonthweave::CreateWnd();
  FWidget.windowCreated();
}

void MonthweaveWidget::TEmbeddedMonthweave::DoSelectDay(PDayCell Cell) {
  const TDateTime Date = Cell->Date;
  // A handler that deletes the widget frees this control with it: then nothing is reported.
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  try {
    TMonthweave::DoSelectDay(Cell);
  } catch (...) {
    if (Guard) FWidget.daySelectedOn(Date);  // the day was selected all the same
    // The handler's error goes on through the control, as any handler's does, and stops where
    // the widget meets Qt: the application's exception handler, else a qWarning.
    throw;
  }
  if (Guard) FWidget.daySelectedOn(Date);
}

void MonthweaveWidget::TEmbeddedMonthweave::MouseDown(TMouseButton Button, TShiftState Shift,
                                                      int32_t X, int32_t Y) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  PDayCell Cell = CellAt(X, Y);
  if (FWidget.m_selectionMode == NoSelection && Cell) {
    TCustomControl::MouseDown(Button, Shift, X, Y);  // OnMouseDown only: the day is not selected
    return;
  }
  // One span: Ctrl adds no second one.
  if (FWidget.m_selectionMode == ContiguousSelection) Shift.Exclude(ssCtrl);
  const QDate Pressed = Cell ? dateOf(Cell) : QDate();
  TMonthweave::MouseDown(Button, Shift, X, Y);
  if (!Guard) return;
  FWidget.keepSelectionInRange();
  if (!Guard) return;
  FWidget.reportChanges();
  if (!Guard) return;
  if (Pressed.isValid() && Button == mbLeft) {
    const QPointer<MonthweaveWidget> Widget(&FWidget);
    emit FWidget.clicked(Pressed);
    if (!Widget) return;
  }
  TellAccessibility();
}

bool MonthweaveWidget::TEmbeddedMonthweave::WidgetKey(uint16_t Key, TShiftState Shift) {
  const bool Ctrl = Shift.Contains(ssCtrl);
  if (Key == VK_RETURN && FWidget.m_selectionMode == NoSelection) return true;
  if (Key == VK_SPACE && Ctrl && FWidget.m_selectionMode == ContiguousSelection) return true;
  if (Key == VK_HOME && Ctrl) {
    if (FWidget.m_selectionMode == NoSelection)
      FWidget.showToday();
    else
      FWidget.selectDate(QDate::currentDate());
    return true;
  }
  // Paging alone never selects where the user may not select.
  if (FWidget.m_selectionMode == NoSelection) {
    if (Key == VK_PRIOR) Ctrl ? FWidget.showPreviousYear() : FWidget.showPreviousMonth();
    if (Key == VK_NEXT) Ctrl ? FWidget.showNextYear() : FWidget.showNextMonth();
    return Key != VK_TAB && Key != VK_ESCAPE;
  }
  return false;
}

void MonthweaveWidget::TEmbeddedMonthweave::KeyDown(uint16_t& Key, TShiftState Shift) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  if (WidgetKey(Key, Shift)) {
    Key = 0;
  } else {
    TMonthweave::KeyDown(Key, Shift);
  }
  if (!Guard) return;
  FWidget.keepSelectionInRange();
  if (!Guard) return;
  FWidget.reportChanges();
  if (!Guard) return;
  TellAccessibility();
}

void MonthweaveWidget::TEmbeddedMonthweave::DoEnter() {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  TMonthweave::DoEnter();
  if (Guard) TellAccessibility();
}

void MonthweaveWidget::TEmbeddedMonthweave::DoSelectionChange() {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  TMonthweave::DoSelectionChange();
  if (Guard) FWidget.reportChanges();
}

bool MonthweaveWidget::TEmbeddedMonthweave::DoActivateDay(PDayCell Cell) {
  const QDate Date = dateOf(Cell);
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  TMonthweave::DoActivateDay(Cell);
  if (Guard) emit FWidget.activated(Date);
  return true;  // the widget takes Enter on a day
}

void MonthweaveWidget::TEmbeddedMonthweave::Paint() {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  TMonthweave::Paint();
  if (!Guard) return;
  FWidget.painted();
  // Changes made by calls rather than input are told once they are painted.
  if (Guard) TellAccessibility();
}

// ---- Texts and colours -------------------------------------------------------------------------

void MonthweaveWidget::TEmbeddedMonthweave::DoGetHeaderText(TWeek Day, String& Text) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  TMonthweave::DoGetHeaderText(Day, Text);
  if (!Guard || !Text.empty()) return;
  Text = FWidget.headerNames().Text(Day);
}

void MonthweaveWidget::TEmbeddedMonthweave::DoGetText(PDayCell Cell, TMWTextType TextType,
                                                      String& Text) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  const QDate Date = dateOf(Cell);
  TMonthweave::DoGetText(Cell, TextType, Text);
  if (!Guard || !Text.empty()) return;
  const QVariant V =
      FWidget.dayData(Date, TextType == ttStaticText ? int{StaticTextRole} : int{Qt::DisplayRole});
  if (Guard) Text = V.toString().toStdString();
}

void MonthweaveWidget::TEmbeddedMonthweave::DoGetHintText(PDayCell Cell, String& Text) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  const QDate Date = dateOf(Cell);
  TMonthweave::DoGetHintText(Cell, Text);
  if (!Guard || !Text.empty()) return;
  const QVariant V = FWidget.dayData(Date, Qt::ToolTipRole);
  if (Guard) Text = V.toString().toStdString();
}

// The provider's description, where it gives one, is what is read out instead of the texts.
// Text is the caller's: it may take the answer even when the provider deleted the widget.
void MonthweaveWidget::TEmbeddedMonthweave::DoGetDescription(PDayCell Cell, String& Text) {
  const QVariant V = FWidget.dayData(dateOf(Cell), Qt::AccessibleDescriptionRole);
  if (V.isValid()) Text = V.toString().toStdString();
}

QTextCharFormat MonthweaveWidget::TEmbeddedMonthweave::DayFormat(PDayCell Cell) const {
  const QDate Date = dateOf(Cell);
  return mergedFormat(FWidget.weekdayTextFormat(Qt::DayOfWeek(Date.dayOfWeek())),
                      FWidget.dateTextFormat(Date));
}

void MonthweaveWidget::TEmbeddedMonthweave::DoGetColor(PDayCell Cell, TMWColorType ColorType,
                                                       TColor& Color) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  TMonthweave::DoGetColor(Cell, ColorType, Color);
  // A selected day keeps its selection colours, as in an item view.
  if (!Guard || IsSelected(Cell)) return;
  const bool Back = ColorType == ctBackgroundColor;
  const QDate Date = dateOf(Cell);
  const QVariant V = FWidget.dayData(Date, Back ? Qt::BackgroundRole : Qt::ForegroundRole);
  if (!Guard) return;
  if (const auto C = colorOf(V)) {
    Color = toTColor(*C);
    return;
  }
  const QTextCharFormat F = DayFormat(Cell);
  const auto Property = Back ? QTextFormat::BackgroundBrush : QTextFormat::ForegroundBrush;
  if (F.hasProperty(Property)) Color = toTColor(F.brushProperty(Property).color());
}

void MonthweaveWidget::TEmbeddedMonthweave::DoGetHeaderColor(TWeek Day, TMWColorType ColorType,
                                                             TColor& Color) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  TMonthweave::DoGetHeaderColor(Day, ColorType, Color);
  if (!Guard) return;
  const QTextCharFormat F =
      mergedFormat(FWidget.m_headerFormat, FWidget.weekdayTextFormat(Qt::DayOfWeek(Day)));
  const auto Property =
      ColorType == ctBackgroundColor ? QTextFormat::BackgroundBrush : QTextFormat::ForegroundBrush;
  if (F.hasProperty(Property)) Color = toTColor(F.brushProperty(Property).color());
}

bool MonthweaveWidget::TEmbeddedMonthweave::DoPaintText(TCanvas* TargetCanvas, TMWTextType TextType,
                                                        PDayCell Cell) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  const QVariant V = FWidget.dayData(dateOf(Cell), Qt::FontRole);
  if (!Guard) return true;
  QTextCharFormat F = DayFormat(Cell);
  if (V.metaType().id() == QMetaType::QFont)
    F.setFont(V.value<QFont>(), QTextCharFormat::FontPropertiesSpecifiedOnly);
  TFont* Font = TargetCanvas->Font();
  if (F.hasProperty(QTextFormat::FontFamilies)) {
    const QStringList Families = F.fontFamilies().toStringList();
    if (!Families.isEmpty()) Font->SetName(Families.first().toStdString());
  }
  TFontStyles Style = Font->Style();
  const auto Switch = [&](QTextFormat::Property P, TFontStyle S, bool On) {
    if (!F.hasProperty(P)) return;
    if (On)
      Style.Include(S);
    else
      Style.Exclude(S);
  };
  Switch(QTextFormat::FontWeight, fsBold, F.fontWeight() >= QFont::DemiBold);
  Switch(QTextFormat::FontItalic, fsItalic, F.fontItalic());
  Switch(QTextFormat::TextUnderlineStyle, fsUnderline, F.fontUnderline());
  Switch(QTextFormat::FontStrikeOut, fsStrikeOut, F.fontStrikeOut());
  if (Style != Font->Style()) Font->SetStyle(Style);
  return TMonthweave::DoPaintText(TargetCanvas, TextType, Cell);
}

// ---- paintCell ---------------------------------------------------------------------------------

bool MonthweaveWidget::TEmbeddedMonthweave::OwnPaintCell() const {
  const void* Now = PaintCellFunction();
  if (Now == nullptr) return typeid(FWidget) == typeid(MonthweaveWidget);
  return Now == FOwnPaintCell;
}

const void* MonthweaveWidget::TEmbeddedMonthweave::PaintCellFunction() const {
  return ReachedFunction(FWidget, &MonthweaveWidget::paintCell);
}

TRect MonthweaveWidget::TEmbeddedMonthweave::CellPaintArea(PDayCell Cell) const {
  return OwnPaintCell() ? TMonthweave::CellPaintArea(Cell) : Cell->CellRect;
}

bool MonthweaveWidget::TEmbeddedMonthweave::CellPaintFills(PDayCell Cell) const {
  return OwnPaintCell() && TMonthweave::CellPaintFills(Cell);
}

void MonthweaveWidget::TEmbeddedMonthweave::DoPaintCell(TCanvas* ACanvas, PDayCell Cell) {
  if (OwnPaintCell()) {
    // The widget's own paintCell draws the control's cell and nothing else: the painter is
    // neither lent nor saved.
    const TCellInPaint Before = std::exchange(FCellInPaint, {ACanvas, Cell});
    const TObjectGuard<TEmbeddedMonthweave> Guard(this);
    PaintCurrentCell();
    if (Guard) FCellInPaint = Before;
    return;
  }
  // The window's canvas forwards to its device, the raster canvas of the window.
  TCanvas* Device = ACanvas;
  if (auto* Window = dynamic_cast<TControlCanvas*>(ACanvas)) Device = Window->Device();
  auto* Raster = dynamic_cast<TRasterCanvas*>(Device);
  QPainter* Painter = Raster ? Raster->LendPainter() : nullptr;
  // paintCell may delete the widget, and this control with it: nothing is put back then.
  const TObjectGuard<TEmbeddedMonthweave> Guard(this);
  struct TRestore {
    const TObjectGuard<TEmbeddedMonthweave>& Control;
    TCellInPaint Before;
    ~TRestore() {
      if (Control) Control->FCellInPaint = Before;
    }
  } Restore{Guard, std::exchange(FCellInPaint, {ACanvas, Cell})};
  if (!Painter) {
    PaintCurrentCell();
    return;
  }
  Painter->save();
  FWidget.paintCell(Painter, qRectOf(Cell->CellRect), dateOf(Cell));
  Painter->restore();  // the canvas's painter outlives the control's paint
  if (!Guard) return;
  Raster->LendPainter();  // it forgets what paintCell drew
}

void MonthweaveWidget::TEmbeddedMonthweave::PaintCurrentCell() {
  const TCellInPaint Now = FCellInPaint;
  if (!Now.Canvas) return;
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  const TDateTime Date = Now.Cell->Date;
  PaintCell(Now.Canvas, Now.Cell);
  // A handler may have freed the control or built another month.
  if (!Guard || FindCell(Date) != Now.Cell) return;
  PaintMarkers(Now.Canvas, Now.Cell);
}

void MonthweaveWidget::TEmbeddedMonthweave::PaintMarkers(TCanvas* ACanvas, PDayCell Cell) {
  TObjectGuard<TEmbeddedMonthweave> Guard(this);
  const QList<QColor> Colors = markerColors(FWidget.dayData(dateOf(Cell), Qt::DecorationRole));
  if (!Guard || Colors.isEmpty()) return;
  const TRect& R = Cell->CellRect;
  const int Size = std::clamp(RectHeight(R) / 8, 4, 8), Gap = Size / 2 + 1;
  const auto DotsIn = [&](int Width) { return std::max(0, (Width + Gap) / (Size + Gap)); };
  const int Room = RectWidth(R) - 6;
  // Past what fits, the last place shows how many more there are.
  const String Most = "+" + std::to_string(Colors.size());
  const bool Overflow = Colors.size() > DotsIn(Room);
  const int Dots = Overflow ? DotsIn(Room - Gap - ACanvas->TextWidth(Most)) : int(Colors.size());
  const int Y = R.Bottom - 3 - Size;
  int X = R.Left + 3;
  ACanvas->Pen()->SetStyle(psClear);
  for (int I = 0; I < Dots; ++I, X += Size + Gap) {
    ACanvas->Brush()->SetColor(toTColor(Colors[I]));
    ACanvas->RoundRect(X, Y, X + Size, Y + Size, Size, Size);
  }
  ACanvas->Pen()->SetStyle(psSolid);
  if (!Overflow) return;
  TColor Ink;
  DoGetColor(Cell, ctInfoColor, Ink);
  if (!Guard) return;
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->Font()->SetColor(Ink);
  const String More = "+" + std::to_string(Colors.size() - Dots);
  ACanvas->TextOut(X, Y + Size - ACanvas->TextHeight(More), More);
}

}  // namespace mw
