// Headless windows: counted invalidations and paints, synthetic input, and the host that
// installs itself for a test's scope.
#include <monthweave/testing/HeadlessHost.h>

#include <algorithm>
#include <utility>

namespace mw {

namespace {

// Ends a paint on the device even when the control's Paint raises.
class TFlushOnExit {
 public:
  explicit TFlushOnExit(TCanvas& Canvas) : FCanvas(Canvas) {}
  // Runs during unwinding too. The canvas is held by reference and has to outlive this object.
  ~TFlushOnExit() { FCanvas.Flush(); }
  TFlushOnExit(const TFlushOnExit&) = delete;
  TFlushOnExit& operator=(const TFlushOnExit&) = delete;

 private:
  TCanvas& FCanvas;
};

}  // namespace

// ---- THeadlessWindow ---------------------------------------------------------------------------

THeadlessWindow::THeadlessWindow(THeadlessHost* Host, TWinControl& Control,
                                 const TCreateParams& Params)
    : FHost(Host),
      FControl(Control),
      FParams(Params),
      FBounds(Rect(Params.X, Params.Y, Params.X + Params.Width, Params.Y + Params.Height)),
      FVisible((Params.Style & WS_VISIBLE) != 0) {
  // A window may be made without a host; it is then in no list and cannot take the focus.
  if (FHost) FHost->FWindows.push_back(this);
}

THeadlessWindow::~THeadlessWindow() {
  if (!FHost) return;
  // Clears the host's pointer before it dangles. The control is not told that it lost the focus.
  if (FHost->FFocused == this) FHost->FFocused = nullptr;
  auto& List = FHost->FWindows;
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

void THeadlessWindow::ResetCounts() {
  FInvalidateCount = 0;
  FRepaintCount = 0;
  FPaintCount = 0;
  FChangeCount = 0;
  FDamage.clear();
}

void THeadlessWindow::Invalidate() {
  ++FInvalidateCount;
  FDamage.push_back(FControl.ClientRect());
  FPaintPending = true;
}

void THeadlessWindow::InvalidateRect(const TRect& Rect) {
  FDamage.push_back(Rect);
  FPaintPending = true;
}

void THeadlessWindow::Repaint() {
  // Paints at once, whether or not a paint is pending, and settles a pending one.
  ++FRepaintCount;
  PaintNow();
}

bool THeadlessWindow::ProcessPaints() {
  if (!FPaintPending) return false;
  PaintNow();
  return true;
}

void THeadlessWindow::PaintNow() {
  // A paint covers whatever was asked for before it, also when it fails.
  FPaintPending = false;
  FDamage.clear();
  ++FPaintCount;
  TWinControl::TPaintScope Painting(FControl);  // ends after the flush: this window lives on
  TFlushOnExit Flush(DeviceCanvas());
  FControl.PaintWindow();
}

namespace {

// The control of Window while it lives and still owns Window, which is never dereferenced: a
// handler may have freed both.
TWinControl* LiveControl(const TObjectGuard<TWinControl>& Control, const TWindow* Window) {
  return Control && Control->Window() == Window ? Control.Get() : nullptr;
}

}  // namespace

void THeadlessWindow::Press(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const TObjectGuard<TWinControl> Control(&FControl);
  const TWindow* Self = this;
  if (FControl.TabStop() && FVisible) SetFocus();
  if (TWinControl* C = LiveControl(Control, Self)) C->PerformMouseDown(Button, Shift, X, Y);
}

uint16_t THeadlessWindow::PressKey(uint16_t Key, TShiftState Shift) {
  // Plain Tab and Shift+Tab move the focus and never reach the control's key handler; with Ctrl or
  // Alt held, Tab is an ordinary key.
  if (Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
    TWinControl* Top = &FControl;
    while (Top->Parent()) Top = Top->Parent();
    // The search starts from the topmost parent. 0 means the key was used up; if no control took
    // the focus, the key comes back unchanged.
    return Top->SelectNext(&FControl, !Shift.Contains(ssShift)) ? 0 : Key;
  }
  FControl.PerformKeyDown(Key, Shift);
  return Key;
}

bool THeadlessWindow::Wheel(int32_t Delta, TShiftState Shift, int32_t X, int32_t Y) {
  return FControl.PerformMouseWheel(Shift, Delta, Point(X, Y));
}

bool THeadlessWindow::Focused() const { return FHost && FHost->FFocused == this; }

void THeadlessWindow::SetFocus() {
  if (!FHost || FHost->FFocused == this) return;
  const TObjectGuard<TWinControl> Control(&FControl);
  const TWindow* Self = this;
  THeadlessWindow* Previous = std::exchange(FHost->FFocused, this);
  if (Previous) Previous->FControl.PerformFocusChanged(false);
  if (TWinControl* C = LiveControl(Control, Self)) C->PerformFocusChanged(true);
}

bool THeadlessWindow::TakesTabFocus() const {
  if (!FControl.TabStop()) return false;
  // One hidden ancestor is enough to keep the control out of the tab order.
  for (const TWinControl* C = &FControl; C; C = C->Parent())
    if (!C->Visible()) return false;
  return true;
}

String THeadlessWindow::HintAt(int32_t X, int32_t Y) {
  if (!FControl.ShowHint()) return String();
  THintInfo Info;
  Info.HintControl = &FControl;
  Info.CursorPos = Point(X, Y);
  Info.CursorRect = FControl.ClientRect();
  Info.HintStr = FControl.Hint();
  // The control may replace the prepared hint text here, so the result is read from Info
  // afterwards.
  FControl.PerformHintShow(Info);
  return Info.HintStr;
}

void THeadlessWindow::Resize(int32_t AWidth, int32_t AHeight) {
  // Goes through the control, so its own size rules and resize handling apply.
  FControl.SetBounds(FControl.Left(), FControl.Top(), AWidth, AHeight);
}

// ---- THeadlessHost -----------------------------------------------------------------------------

THeadlessHost::THeadlessHost() : FPrevious(SetWindowHost(this)) {}

THeadlessHost::~THeadlessHost() {
  // Windows that outlive the host keep working; they just stop reporting to it.
  for (THeadlessWindow* W : FWindows) W->FHost = nullptr;
  // If another host has been installed since, it stays in place.
  if (WindowHost() == this) SetWindowHost(FPrevious);
}

std::unique_ptr<TWindow> THeadlessHost::CreateWindow(TWinControl& Control,
                                                     const TCreateParams& Params) {
  ++FCreateCount;
  return std::make_unique<THeadlessWindow>(this, Control, Params);
}

THeadlessWindow* THeadlessHost::WindowOf(TWinControl& Control) {
  // Null when the control has no window or one of another kind.
  return dynamic_cast<THeadlessWindow*>(Control.Window());
}

int THeadlessHost::ProcessPaints() {
  int Painted = 0;
  // A paint may make or destroy windows, so each one is looked up again before it paints.
  const std::vector<THeadlessWindow*> Snapshot = FWindows;
  for (THeadlessWindow* W : Snapshot) {
    // Only the pointer's value is compared, so a destroyed window is never touched. Windows made
    // during this pass are not in the snapshot and wait for the next call.
    if (std::find(FWindows.begin(), FWindows.end(), W) == FWindows.end()) continue;
    if (W->ProcessPaints()) ++Painted;
  }
  return Painted;
}

}  // namespace mw
