// Controls: bounds, fonts and parents; windows through the window host; alignment; the
// control canvas that forwards to the window's device canvas.
#include <monthweave/Controls.h>
#include <monthweave/Menus.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace mw {

namespace {

// Keeps a tree of controls, lays out the docked ones and gives each windowed control a window made
// by the registered host. Properties live in the control, so they can be set before a window
// exists; CreateWnd then reads them through CreateParams and makes the children's windows too. A
// change of size, alignment or visibility leads to Realign, which places the children by
// SetBounds. Fonts travel from parent to child while the child follows its parent. While a window
// paints, its destruction and re-creation are put off until the outermost paint scope ends.
TWindowHost* GWindowHost = nullptr;

int32_t ClampExtent(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, 0, MaxControlExtent));
}
int32_t ClampOffset(int32_t Value) { return Max(Min(Value, MaxControlOffset), -MaxControlOffset); }

}  // namespace

TWindowHost* WindowHost() { return GWindowHost; }

TWindowHost* SetWindowHost(TWindowHost* Host) { return std::exchange(GWindowHost, Host); }

// The two styles do not add up: a client edge gives 2 even when WS_BORDER is set as well.
int32_t StyleBorderOf(const TCreateParams& Params) {
  if (Params.ExStyle & WS_EX_CLIENTEDGE) return 2;
  if (Params.Style & WS_BORDER) return 1;
  return 0;
}

int32_t BorderWidthOf(const TCreateParams& Params) {
  return StyleBorderOf(Params) + ClampExtent(Params.BorderWidth);
}

// Names compare exactly, case included, and Cursor is written only on a match.
bool IdentToCursor(const String& Ident, TCursor& Cursor) {
  static constexpr struct {
    const char* Name;
    TCursor Value;
  } Cursors[] = {{"crDefault", crDefault},
                 {"crNone", crNone},
                 {"crArrow", crArrow},
                 {"crCross", crCross},
                 {"crIBeam", crIBeam},
                 {"crSize", crSize},
                 {"crSizeNESW", crSizeNESW},
                 {"crSizeNS", crSizeNS},
                 {"crSizeNWSE", crSizeNWSE},
                 {"crSizeWE", crSizeWE},
                 {"crUpArrow", crUpArrow},
                 {"crHourGlass", crHourGlass},
                 {"crDrag", crDrag},
                 {"crNoDrop", crNoDrop},
                 {"crHSplit", crHSplit},
                 {"crVSplit", crVSplit},
                 {"crMultiDrag", crMultiDrag},
                 {"crSQLWait", crSQLWait},
                 {"crNo", crNo},
                 {"crAppStart", crAppStart},
                 {"crHelp", crHelp},
                 {"crHandPoint", crHandPoint},
                 {"crSizeAll", crSizeAll}};
  for (const auto& C : Cursors)
    if (Ident == C.Name) {
      Cursor = C.Value;
      return true;
    }
  return false;
}

// ---- TSizeConstraints --------------------------------------------------------------------------

void TSizeConstraints::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
    FMinWidth = S->FMinWidth;
    FMaxWidth = S->FMaxWidth;
    FMinHeight = S->FMinHeight;
    FMaxHeight = S->FMaxHeight;
    // Writes the field onto itself for the side effect: Set sends the control's bounds through the
    // new limits, once for all four values.
    Set(FMinWidth, FMinWidth);
    return;
  }
  // For a source of another type the base class asks that source to copy itself here, which by
  // default throws EConvertError; a null source throws too.
  TPersistent::Assign(Source);
}

// Zero means no limit. The minimum is applied last and so wins a conflict: with a maximum of 50
// and a minimum of 100, a width of 80 becomes 50 and then 100.
void TSizeConstraints::Apply(int32_t& Width, int32_t& Height) const {
  if (FMaxWidth > 0) Width = Min(Width, FMaxWidth);
  if (FMinWidth > 0) Width = Max(Width, FMinWidth);
  if (FMaxHeight > 0) Height = Min(Height, FMaxHeight);
  if (FMinHeight > 0) Height = Max(Height, FMinHeight);
}

void TSizeConstraints::Set(int32_t& Field, int32_t Value) {
  Field = Max(Value, 0);
  // Setting the bounds to their present values applies the new limits; if the size already fits,
  // SetBounds returns early.
  if (FControl)
    FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
}

// ---- TControl ----------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  FFont.SetOnChange([this](TObject*) { FontChanged(); });
}

TControl::~TControl() {
  // Otherwise the parent's list would keep a pointer to a freed control.
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* Value) {
  if (FParent == Value) return;
  // A window belongs to its parent's window, so a move to another parent makes a new one.
  auto* Self = dynamic_cast<TWinControl*>(this);
  // Only a control with children can be an ancestor of Value (a new one, as a form reader
  // places it, is placed without walking the chain).
  if (Self && Self->ControlCount() > 0)
    for (TWinControl* P = Value; P; P = P->FParent)
      if (P == this) throw EInvalidOperation("A control cannot be placed inside itself");
  if (Self && Self->HandleAllocated()) Self->DestroyWnd();
  if (FParent) FParent->RemoveControl(this);
  if (!Value) return;
  Value->InsertControl(this);
  if (FParentFont) ParentFontChanged();
  if (Self && Value->HandleAllocated()) Self->HandleNeeded();
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  FConstraints.Apply(AWidth, AHeight);
  ALeft = ClampOffset(ALeft);
  ATop = ClampOffset(ATop);
  AWidth = ClampExtent(AWidth);
  AHeight = ClampExtent(AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FParent && FAlign != alNone) FParent->Realign();
}

TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientSize(int32_t AWidth, int32_t AHeight) {
  const auto* Self = dynamic_cast<const TWinControl*>(this);
  const int64_t Frame = Self ? 2 * int64_t{Self->FrameWidth()} : 0;
  SetBounds(FLeft, FTop, ClampExtent(AWidth + Frame), ClampExtent(AHeight + Frame));
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  // Also needed on a change to alNone, so that the siblings take up the space given back.
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (FParent) {
    if (FAlign != alNone) FParent->Realign();
    // The parent is redrawn, since it draws a control that has no window and must cover the place
    // of one that was hidden.
    FParent->Invalidate();
  }
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Invalidate();
  WindowPropertyChanged();
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  CMBiDiModeChanged();
}

void TControl::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Invalidate();
  WindowPropertyChanged();
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // Turning the flag off changes no font: the control keeps the one it last took from its parent.
  if (Value && FParent) ParentFontChanged();
}

void TControl::Invalidate() {
  // A control without a window of its own is drawn by its parent.
  if (TWindow* W = ControlWindow())
    W->Invalidate();
  else if (FParent)
    FParent->Invalidate();
}

void TControl::Repaint() {
  if (TWindow* W = ControlWindow())
    W->Repaint();
  else if (FParent)
    FParent->Repaint();
}

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  WindowPropertyChanged();
}

TPopupMenu* TControl::PopupMenu() const { return FPopupMenu ? FPopupMenu->Get() : nullptr; }

void TControl::SetPopupMenu(TPopupMenu* Value) {
  // The guard does not own the menu. It is cleared when the menu is destroyed, so PopupMenu then
  // returns null and not a dangling pointer.
  FPopupMenu = Value ? std::make_unique<TObjectGuard<TPopupMenu>>(Value) : nullptr;
}

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::CMFontChanged() { Invalidate(); }

void TControl::CMHintShow(THintInfo&) {}

void TControl::WindowPropertyChanged() {
  if (TWindow* W = ControlWindow()) W->ControlChanged();
}

void TControl::FontChanged() {
  // A font set on the control itself ends its following of the parent; one handed down by
  // ParentFontChanged does not.
  if (!FUpdatingParentFont) FParentFont = false;
  CMFontChanged();
  WindowPropertyChanged();
  if (auto* Self = dynamic_cast<TWinControl*>(this)) {
    // A copy: a handler may add or remove children while the font travels down.
    const std::vector<TControl*> Children = Self->FControls;
    for (TControl* C : Children)
      if (C->FParentFont) C->ParentFontChanged();
  }
}

void TControl::ParentFontChanged() {
  if (!FParent) return;
  // Assigning the font can raise FontChanged, which must see this flag or it would clear
  // FParentFont. That same call carries the font on to this control's own children.
  TScopedValue<bool> Scope(FUpdatingParentFont, true);
  FFont.Assign(&FParent->FFont);
}

// ---- TWinControl -------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Done while FControls is still filled, because DestroyWnd finds the child windows through it.
  DestroyWnd();
  // The children stay alive: their owner frees them, not their parent.
  for (TControl* C : FControls) C->FParent = nullptr;
  FControls.clear();
}

void TWinControl::HandleNeeded() {
  // Without a host this returns quietly, whereas CreateWnd throws.
  if (FWindow || !WindowHost()) return;
  if (Parent()) Parent()->HandleNeeded();  // which makes this window too
  // Tested again because a parent that has just made its window has made this one as well. A
  // parent that already had its window returns at once, and the window is made here.
  if (!FWindow) CreateWnd();
}

void TWinControl::RecreateWnd() {
  // Nothing to do without a window: the next CreateWnd reads the changed properties anyway.
  if (!FWindow) return;
  if (FPainting) {
    FRecreatePending = true;  // the window's paint code is still running
    return;
  }
  DestroyWnd();
  CreateWnd();
}

TRect TWinControl::ClientRect() const {
  const int32_t B = FrameWidth();
  return Rect(0, 0, Max(0, Width() - 2 * B), Max(0, Height() - 2 * B));
}

int32_t TWinControl::FrameWidth() const {
  // The width the live window was made with, which still holds while a re-creation is pending.
  if (FWindow) return FFrameWidth;
  // CreateParams only reads the control's state, so asking it from a const method is sound.
  return BorderWidthOf(const_cast<TWinControl*>(this)->WindowParams());
}

void TWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  FConstraints.Apply(AWidth, AHeight);
  ALeft = ClampOffset(ALeft);
  ATop = ClampOffset(ATop);
  AWidth = ClampExtent(AWidth);
  AHeight = ClampExtent(AHeight);
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  const bool Resized = AWidth != Width() || AHeight != Height();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FWindow) FWindow->SetBounds(BoundsRect());
  if (Resized) {
    Realign();
    if (FWindow) Resize();
  }
  if (Parent() && Align() != alNone) Parent()->Realign();
}

void TWinControl::SetVisible(bool Value) {
  if (Visible() == Value) return;
  FVisible = Value;
  if (FWindow) FWindow->SetVisible(Value);
  if (Parent() && Align() != alNone) Parent()->Realign();
}

void TWinControl::SetBorderWidth(int32_t Value) {
  Value = ClampExtent(Value);
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  RecreateWnd();
  Realign();
}

void TWinControl::SetBevelWidth(int32_t Value) { FBevelWidth = Max(Value, 1); }

void TWinControl::SetCtl3D(bool Value) {
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  RecreateWnd();
}

void TWinControl::Invalidate() {
  if (FWindow) FWindow->Invalidate();
}

void TWinControl::InvalidateRect(const TRect& Rect) {
  if (FWindow && !IsRectEmpty(Rect)) FWindow->InvalidateRect(Rect);
}

void TWinControl::Repaint() {
  if (FWindow) FWindow->Repaint();
}

TCreateParams TWinControl::WindowParams() {
  // With a window, the parameters it was made with; otherwise a fresh set from the present state.
  if (FWindow) return FParams;
  TCreateParams Params;
  CreateParams(Params);
  return Params;
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = Caption();
  Params.Style = WS_CLIPCHILDREN;
  if (Parent()) Params.Style |= WS_CHILD;
  if (Visible()) Params.Style |= WS_VISIBLE;
  Params.ExStyle = 0;
  Params.BorderWidth = FBorderWidth;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  Params.Parent = Parent();
  Params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
  if (FWindow) return;
  TWindowHost* Host = WindowHost();
  if (!Host) throw EInvalidOperation("No window host");
  TCreateParams Params;
  CreateParams(Params);
  std::unique_ptr<TWindow> NewWindow = Host->CreateWindow(*this, Params);
  if (!NewWindow) throw EInvalidOperation("The window host made no window for " + ClassName());
  // Read before Params is moved from. The control's fields are set only once the host has
  // delivered a window, so a failure above leaves the control without one.
  FFrameWidth = BorderWidthOf(Params);
  FParams = std::move(Params);
  FWindow = std::move(NewWindow);
  // A copy, because making a window can run code that changes FControls.
  const std::vector<TControl*> Children = FControls;
  for (TControl* C : Children)
    if (auto* W = dynamic_cast<TWinControl*>(C); W && !W->FWindow) W->CreateWnd();
  Realign();  // the border may differ from the one the layout was made with
  Resize();
}

void TWinControl::DestroyWnd() {
  for (TControl* C : FControls)
    if (auto* W = dynamic_cast<TWinControl*>(C); W && W->FWindow) W->DestroyWnd();
  // Unlinked first, so nothing the window does while it goes reaches it through the control.
  std::unique_ptr<TWindow> Old = std::move(FWindow);
  if (FPainting && Old) {
    FPainting->FRetired = std::move(Old);  // freed once the paint is over
    FPainting->FRetired->Retired();
    return;
  }
  Old.reset();
}

TWinControl::TPaintScope::TPaintScope(TWinControl& Control)
    : FControl(&Control), FOutermost(Control.FPainting == nullptr) {
  // Nested scopes leave the outer one registered: only when that one ends is the window out of its
  // paint code.
  if (FOutermost) Control.FPainting = this;
}

TWinControl::TPaintScope::~TPaintScope() {
  if (!FOutermost) return;
  // The control may have been destroyed during the paint; the guard then returns null and only the
  // retired window is left to free.
  if (TWinControl* C = FControl.Get()) {
    // Cleared before RecreateWnd, which would otherwise see a paint in progress and put itself off
    // again.
    C->FPainting = nullptr;
    if (std::exchange(C->FRecreatePending, false)) {
      // Destructors do not let exceptions out by default; one escaping here would end the program,
      // so errors go to the application's handler.
      try {
        C->RecreateWnd();
      } catch (const std::exception& E) {
        ApplicationHandleException(E);
      } catch (...) {
        ApplicationHandleException(Exception("An unknown error occurred"));
      }
    }
  }
  FRetired.reset();
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  WindowPropertyChanged();
}

void TWinControl::SetFocus() {
  // Focus needs a window, so one is made if a host exists; without a host the call does nothing.
  HandleNeeded();
  if (FWindow) FWindow->SetFocus();
}

namespace {

// The descendants of Parent that take focus by Tab, in tab order, depth first.
void CollectTabStops(const TWinControl& Parent, std::vector<TWinControl*>& Out) {
  std::vector<TWinControl*> Children;
  // A hidden control is left out with its whole subtree, since the recursion below starts only
  // from the children collected here.
  for (int I = 0; I < Parent.ControlCount(); ++I)
    if (auto* W = dynamic_cast<TWinControl*>(Parent.Controls(I)); W && W->Visible())
      Children.push_back(W);
  // TabOrder first; an unset one (-1) goes after the set ones; ties keep insertion order.
  const auto Key = [](const TWinControl* W) {
    return W->TabOrder() < 0 ? INT32_MAX : W->TabOrder();
  };
  std::stable_sort(Children.begin(), Children.end(),
                   [&](TWinControl* A, TWinControl* B) { return Key(A) < Key(B); });
  for (TWinControl* W : Children) {
    // A control that takes no focus, or has no window, is not a stop itself, but its descendants
    // are still searched.
    if (W->Window() && W->Window()->TakesTabFocus()) Out.push_back(W);
    CollectTabStops(*W, Out);
  }
}

}  // namespace

TWinControl* TWinControl::FindNextControl(TWinControl* Current, bool GoForward) const {
  std::vector<TWinControl*> Stops;
  CollectTabStops(*this, Stops);
  if (Stops.empty()) return nullptr;
  const auto It = std::find(Stops.begin(), Stops.end(), Current);
  // A null or unlisted Current starts at the first stop going forward and at the last going back.
  if (It == Stops.end()) return GoForward ? Stops.front() : Stops.back();
  const auto N = static_cast<ptrdiff_t>(Stops.size());
  const ptrdiff_t I = It - Stops.begin();
  // Going back adds N - 1 in place of subtracting 1, so the remainder is never negative: with 3
  // stops, from index 0 it is (0 + 2) % 3 = 2, the last. A single stop leads back to itself.
  return Stops[static_cast<size_t>((I + (GoForward ? 1 : N - 1)) % N)];
}

bool TWinControl::SelectNext(TWinControl* Current, bool GoForward) {
  TWinControl* Next = FindNextControl(Current, GoForward);
  if (!Next) return false;
  Next->SetFocus();
  return true;
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
}

bool TWinControl::DoMouseWheel(TShiftState, int32_t, TPoint) { return false; }

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

void TWinControl::Realign() {
  // The SetBounds calls below come back here through the children; the flag stops that recursion.
  // A control being destroyed is not laid out any more.
  if (FAligning || Destroying()) return;
  const bool AnyAligned = std::any_of(FControls.begin(), FControls.end(), [](TControl* C) {
    return C->Visible() && C->Align() != alNone;
  });
  if (!AnyAligned) return;
  TScopedValue<bool> Scope(FAligning, true);
  TRect Remaining = ClientRect();
  AdjustClientRect(Remaining);
  // The order settles the corners: top and bottom get the full width, left and right the height
  // between them, client what is left. In a 200 by 100 area, a top child 20 high and a left child
  // 50 wide leave the client child 150 by 80 at (50, 20).
  for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient}) AlignControls(Remaining, A);
}

void TWinControl::AlignControls(TRect& Remaining, TAlign Which) {
  std::vector<TControl*> List;
  for (TControl* C : FControls)
    if (C->Visible() && C->Align() == Which) List.push_back(C);
  if (List.empty()) return;
  // The edge nearest the side a child docks to decides the order; ties keep insertion order.
  std::stable_sort(List.begin(), List.end(), [Which](TControl* A, TControl* B) {
    switch (Which) {
      case alTop: return A->Top() < B->Top();
      case alBottom: return A->Top() + A->Height() > B->Top() + B->Height();
      case alLeft: return A->Left() < B->Left();
      case alRight: return A->Left() + A->Width() > B->Left() + B->Width();
      default: return false;
    }
  });
  for (TControl* C : List) {
    // Docked children can use up more than there is: two top children 20 high in a height of 30
    // put Top at 40, past Bottom, and the height left counts as 0.
    const int32_t W = Max(0, RectWidth(Remaining));
    const int32_t H = Max(0, RectHeight(Remaining));
    switch (Which) {
      case alTop:
        C->SetBounds(Remaining.Left, Remaining.Top, W, C->Height());
        // The height is read again after SetBounds, because the child's constraints may have
        // changed it.
        Remaining.Top += C->Height();
        break;
      case alBottom:
        C->SetBounds(Remaining.Left, Remaining.Bottom - C->Height(), W, C->Height());
        Remaining.Bottom -= C->Height();
        break;
      case alLeft:
        C->SetBounds(Remaining.Left, Remaining.Top, C->Width(), H);
        Remaining.Left += C->Width();
        break;
      case alRight:
        C->SetBounds(Remaining.Right - C->Width(), Remaining.Top, C->Width(), H);
        Remaining.Right -= C->Width();
        break;
      // Remaining is not reduced, so several client children all get the same rectangle.
      case alClient: C->SetBounds(Remaining.Left, Remaining.Top, W, H); break;
      case alNone: break;
    }
  }
}

void TWinControl::InsertControl(TControl* Control) {
  FControls.push_back(Control);
  Control->FParent = this;
  // FParent is already set and the control listed, so this layout includes it.
  if (Control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* Control) {
  auto It = std::find(FControls.begin(), FControls.end(), Control);
  // A control that is not in the list is accepted; its parent is cleared all the same.
  if (It != FControls.end()) FControls.erase(It);
  Control->FParent = nullptr;
  // The control has left the list, so the remaining docked children take over its space.
  if (Control->Align() != alNone) Realign();
}

// ---- TControlCanvas ----------------------------------------------------------------------------

// Each state object is applied when it or the device's copy moved since the last look; a paint
// changes the font between texts far more often than the brush or the pen.
TCanvas* TControlCanvas::Device() {
  TWindow* W = FControl.Window();
  if (!W) return nullptr;
  TCanvas* D = &W->DeviceCanvas();
  // A different device canvas, as after the window was made again, has none of this canvas's
  // state, so all three objects are applied whatever their generations say.
  const bool All = D != FSynced;
  if (All || FFontGeneration != Font()->Generation() ||
      FDeviceFontGeneration != D->Font()->Generation()) {
    D->Font()->Assign(Font());
    FFontGeneration = Font()->Generation();
    // Read after the Assign, which may itself move the device font's generation; an earlier value
    // would cause a needless copy next time.
    FDeviceFontGeneration = D->Font()->Generation();
  }
  if (All || FBrushGeneration != Brush()->Generation() ||
      FDeviceBrushGeneration != D->Brush()->Generation()) {
    D->Brush()->Assign(Brush());
    FBrushGeneration = Brush()->Generation();
    FDeviceBrushGeneration = D->Brush()->Generation();
  }
  if (All || FPenGeneration != Pen()->Generation() ||
      FDevicePenGeneration != D->Pen()->Generation()) {
    D->Pen()->Assign(Pen());
    FPenGeneration = Pen()->Generation();
    FDevicePenGeneration = D->Pen()->Generation();
  }
  // Recorded last: if an Assign throws on a new device, the next call still applies everything.
  FSynced = D;
  return D;
}

void TControlCanvas::Flush() {
  // Goes to the device directly, since flushing needs no font, brush or pen brought up to date.
  if (TWindow* W = FControl.Window()) W->DeviceCanvas().Flush();
}

void TControlCanvas::DoFillRect(const TRect& R) {
  // As in the other drawing methods, Device() first brings the state up to date, and without a
  // window the drawing is dropped silently.
  if (TCanvas* D = Device()) D->FillRect(R);
}

void TControlCanvas::DoRectangle(const TRect& R) {
  if (TCanvas* D = Device()) D->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
}

void TControlCanvas::DoRoundRect(const TRect& R, int32_t EllipseWidth, int32_t EllipseHeight) {
  if (TCanvas* D = Device())
    D->RoundRect(R.Left, R.Top, R.Right, R.Bottom, EllipseWidth, EllipseHeight);
}

void TControlCanvas::DoLine(TPoint From, TPoint To) {
  if (TCanvas* D = Device()) {
    D->MoveTo(From.X, From.Y);
    D->LineTo(To.X, To.Y);
  }
}

void TControlCanvas::DoTextOut(int32_t X, int32_t Y, const String& Text) {
  if (TCanvas* D = Device()) D->TextOut(X, Y, Text);
}

TSize TControlCanvas::DoTextExtent(const String& Text) {
  TCanvas* D = Device();
  // Without a window there is nothing to measure with, so text has size 0 by 0.
  return D ? D->TextExtent(Text) : TSize{0, 0};
}

int32_t TControlCanvas::DoDrawText(const String& Text, const TRect& R, uint32_t Format) {
  TCanvas* D = Device();
  return D ? D->DrawText(Text, R, Format) : 0;
}

void TControlCanvas::DoDraw(int32_t X, int32_t Y, const TGraphic& Graphic) {
  if (TCanvas* D = Device()) D->Draw(X, Y, &Graphic);
}

void TControlCanvas::DoStretchDraw(const TRect& R, const TGraphic& Graphic) {
  if (TCanvas* D = Device()) D->StretchDraw(R, &Graphic);
}

void TControlCanvas::DoCopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
  TCanvas* D = Device();
  if (!D) return;
  // Copying from this canvas means copying from the device it draws on.
  TCanvas* From = &Source == this ? D : &Source;
  D->CopyRect(Dest, From, SourceRect);
}

TRect TControlCanvas::DoClipRect() {
  // The device's own clip; its drawing state does not matter here.
  TWindow* W = FControl.Window();
  return W ? W->DeviceCanvas().ClipRect() : EmptyRect;
}

bool TControlCanvas::DoRectVisible(const TRect& R) {
  TWindow* W = FControl.Window();
  return W && W->DeviceCanvas().RectVisible(R);
}

// ---- TCustomControl ----------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow() { Paint(); }

}  // namespace mw
