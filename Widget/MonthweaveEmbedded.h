// The control as the widget holds it: its window is made inside the widget's grid area, and its
// hooks answer from the widget's text formats, day-data provider and paintCell after the
// control's own handling, and report to the widget what the signals come from.
#pragma once

#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtWindowHost.h>

// The library's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

class MonthweaveWidget::TEmbeddedMonthweave final : public TMonthweave, public TQtEmbedded {
 public:
  explicit TEmbeddedMonthweave(MonthweaveWidget& Widget);

  QWidget* EmbeddingWidget() const override;

  // The control's own drawing of the cell being painted, with its markers: what the widget's
  // default paintCell draws.
  void PaintCurrentCell();

 protected:
  void CreateWnd() override;
  void DoSelectDay(PDayCell Cell) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void DoEnter() override;
  void DoSelectionChange() override;
  bool DoActivateDay(PDayCell Cell) override;
  void Paint() override;

  void DoGetHeaderText(TWeek Day, String& Text) override;
  void DoGetText(PDayCell Cell, TMWTextType TextType, String& Text) override;
  void DoGetHintText(PDayCell Cell, String& Text) override;
  void DoGetDescription(PDayCell Cell, String& Text) override;
  void DoGetColor(PDayCell Cell, TMWColorType ColorType, TColor& Color) override;
  void DoGetHeaderColor(TWeek Day, TMWColorType ColorType, TColor& Color) override;
  bool DoPaintText(TCanvas* TargetCanvas, TMWTextType TextType, PDayCell Cell) override;
  void DoPaintCell(TCanvas* ACanvas, PDayCell Cell) override;

 private:
  // Whether a key is one the widget answers itself; it has then acted.
  bool WidgetKey(uint16_t Key, TShiftState Shift);
  // The day's format: the weekday's merged with the date's, and the provider's colours and font.
  QTextCharFormat DayFormat(PDayCell Cell) const;
  void PaintMarkers(TCanvas* ACanvas, PDayCell Cell);
  // After a call out: the accessible table hears of what changed.
  void TellAccessibility();

  MonthweaveWidget& FWidget;
  // The cell paintCell is asked for, and its canvas: the default paintCell draws it.
  struct TCellInPaint {
    TCanvas* Canvas = nullptr;
    PDayCell Cell = nullptr;
  } FCellInPaint;
};

}  // namespace mw

#pragma GCC visibility pop
