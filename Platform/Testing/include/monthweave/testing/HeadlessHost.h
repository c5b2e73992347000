// The window host of the tests: windows that exist only logically. A headless window paints on
// request into its own recording canvas, or into a canvas the test gives it (a raster canvas
// for pixels); it counts invalidations and paints and takes synthetic presses and hint
// requests, so that a control is tested whole without a display.
#pragma once

#include <memory>
#include <vector>

#include <monthweave/Controls.h>
#include <monthweave/testing/RecordingCanvas.h>

namespace mw {

class THeadlessHost;

class THeadlessWindow : public TWindow {
 public:
  THeadlessWindow(THeadlessHost* Host, TWinControl& Control, const TCreateParams& Params);
  ~THeadlessWindow() override;
  THeadlessWindow(const THeadlessWindow&) = delete;
  THeadlessWindow& operator=(const THeadlessWindow&) = delete;

  TWinControl& Control() const { return FControl; }
  const TCreateParams& Params() const { return FParams; }  // what the window was made with
  TRect Bounds() const { return FBounds; }  // the last bounds the control gave the window
  bool Visible() const { return FVisible; }

  // The recording canvas unless SetDeviceCanvas chose another.
  TCanvas& DeviceCanvas() override { return FDevice ? *FDevice : FRecording; }
  TRecordingCanvas& Recording() { return FRecording; }
  // Paints and measures go to Canvas from now on (not owned; nil: the recording canvas again).
  void SetDeviceCanvas(TCanvas* Canvas) { FDevice = Canvas; }

  int InvalidateCount() const { return FInvalidateCount; }
  // What InvalidateRect asked for since the last paint, in order; Invalidate (everything) in
  // between shows as the client rectangle.
  const std::vector<TRect>& Damage() const { return FDamage; }
  int RepaintCount() const { return FRepaintCount; }
  int PaintCount() const { return FPaintCount; }
  int ChangeCount() const { return FChangeCount; }  // ControlChanged notifications
  void ResetCounts();
  bool PaintPending() const { return FPaintPending; }

  void SetBounds(const TRect& BoundsInParent) override { FBounds = BoundsInParent; }
  void SetVisible(bool Value) override { FVisible = Value; }
  void Invalidate() override;                       // counted; the paint waits for ProcessPaints
  void InvalidateRect(const TRect& Rect) override;  // recorded; the paint waits too
  void Repaint() override;                          // counted; paints before returning
  void ControlChanged() override { ++FChangeCount; }

  // Paints when a paint is pending, as the event loop would; true when it painted.
  bool ProcessPaints();
  // Paints at once: the control's PaintWindow on the device canvas, then a Flush. An exception
  // from the paint reaches the caller.
  void PaintNow();
  // A press at (X, Y) in client coordinates; a control with TabStop takes the focus first.
  void Press(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // A key pressed while this window has the focus (or is given the key): Tab and Shift+Tab
  // move the focus in the top-level form's tab order, as a window system does, other keys go
  // to the control. Returns the key as the control left it (0: handled).
  uint16_t PressKey(uint16_t Key, TShiftState Shift = {});
  // A turn of the wheel by Delta (WHEEL_DELTA a notch, positive away from the user) with the
  // pointer at (X, Y); true when the control handled it.
  bool Wheel(int32_t Delta, TShiftState Shift = {}, int32_t X = 0, int32_t Y = 0);

  bool Focused() const override;
  void SetFocus() override;
  bool TakesTabFocus() const override;
  bool Shown() const override { return FVisible; }
  // The hint the control would show with the pointer at (X, Y): "" when ShowHint is off.
  String HintAt(int32_t X, int32_t Y);
  // As if the user resized the window: the control gets the new size at its position.
  void Resize(int32_t AWidth, int32_t AHeight);

 private:
  friend class THeadlessHost;

  THeadlessHost* FHost;
  TWinControl& FControl;
  TCreateParams FParams;
  TRect FBounds;
  bool FVisible;
  TRecordingCanvas FRecording;
  TCanvas* FDevice = nullptr;
  bool FPaintPending = false;
  int FInvalidateCount = 0;
  std::vector<TRect> FDamage;
  int FRepaintCount = 0;
  int FPaintCount = 0;
  int FChangeCount = 0;
};

// Installs itself as the window host on construction and puts the previous one back on
// destruction, so a test's scope is the host's lifetime.
class THeadlessHost : public TWindowHost {
 public:
  THeadlessHost();
  ~THeadlessHost() override;
  THeadlessHost(const THeadlessHost&) = delete;
  THeadlessHost& operator=(const THeadlessHost&) = delete;

  std::unique_ptr<TWindow> CreateWindow(TWinControl& Control, const TCreateParams& Params) override;

  // The control's headless window; nil when it has none (or one of another host).
  static THeadlessWindow* WindowOf(TWinControl& Control);
  int WindowCount() const { return static_cast<int>(FWindows.size()); }
  int CreateCount() const { return FCreateCount; }  // windows made so far, re-creations too
  // Paints every window with a pending paint, in the order they were made (parents first);
  // returns how many painted.
  int ProcessPaints();
  // The window with the keyboard focus; nil for none.
  THeadlessWindow* FocusedWindow() const { return FFocused; }

 private:
  friend class THeadlessWindow;

  TWindowHost* FPrevious;
  std::vector<THeadlessWindow*> FWindows;  // alive, in creation order; not owned
  THeadlessWindow* FFocused = nullptr;
  int FCreateCount = 0;
};

}  // namespace mw
