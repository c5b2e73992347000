// Controls and their windows. TControl has bounds, font, colour, hint and the input
// notifications; TWinControl adds a window that may or may not exist, created through the
// current window host (real Qt windows, or the headless host of the tests); TCustomControl adds
// a persistent Canvas and Paint. Invalidate asks for a paint soon; Repaint paints now.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <monthweave/Classes.h>
#include <monthweave/Graphics.h>
#include <monthweave/Sets.h>
#include <monthweave/Types.h>

namespace mw {

class TControl;
class TWinControl;

// Where a control sits in its parent: alNone keeps its bounds; alTop, alBottom, alLeft and
// alRight put it against that side at its own height or width; alClient gives it what is left.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The button of a mouse press or release.
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// A modifier key or mouse button held during an input event; ssDouble marks a double click.
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
// The keys and buttons held during an input event.
using TShiftState = TSet<TShiftStateItem, uint16_t>;
// A control's border: none, or a single frame (sunken with Ctl3D).
enum TBorderStyle : uint8_t { bsNone, bsSingle };

// Properties of the classic control classes that form resources carry. The platform keeps
// them for the application; of the layout, Constraints bound the size and BorderWidth adds a
// blank band inside the frame.
//
// A side of the parent a control keeps its distance to (kept, not acted on).
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
// The sides a control is anchored to; akLeft and akTop by default.
using TAnchors = TSet<TAnchorKind, uint8_t>;
// A bevel's look: none, lowered or raised (TPanel draws its bevels).
enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised };
// A side of a control that carries a bevel.
enum TBevelEdge : uint8_t { beLeft, beTop, beRight, beBottom };
// The sides that carry a bevel.
using TBevelEdges = TSet<TBevelEdge, uint8_t>;
// How a windowed control's bevel is drawn (kept, not drawn).
enum TBevelKind : uint8_t { bkNone, bkTile, bkSoft, bkFlat };
// Reading order and alignment for right-to-left languages (kept; a control may mirror itself).
enum TBiDiMode : uint8_t {
  bdLeftToRight,
  bdRightToLeft,
  bdRightToLeftNoAlign,
  bdRightToLeftReadingOnly
};
// Whether dragging a control drags or docks it (kept).
enum TDragKind : uint8_t { dkDrag, dkDock };
// Whether dragging starts by itself (kept; nothing drags).
enum TDragMode : uint8_t { dmManual, dmAutomatic };
// Whether a control's help is found by HelpKeyword or by HelpContext (kept).
enum THelpType : uint8_t { htKeyword, htContext };
// A help topic number (kept).
using THelpContext = int32_t;
// Mouse pointer shapes by the classic numbers (0 and below are the stock shapes).
using TCursor = int16_t;
// The stock pointer shapes by their classic names; crSize is crSizeAll.
// @{
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                         crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                         crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                         crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17,
                         crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
                         crSizeAll = -22, crSize = -22;
// @}
// The stock cursor of a name such as "crHandPoint"; false when it names none.
bool IdentToCursor(const String& Ident, TCursor& Cursor);

class TPopupMenu;

// Bounds of a control's size; 0 is no bound. A change applies to the control at once.
class TSizeConstraints : public TPersistent {
 public:
  // The constraints of Control, which they bring inside the bounds at every change (nil: none).
  explicit TSizeConstraints(TControl* Control) : FControl(Control) {}
  // The bounds in pixels; 0 (the default) is none, and a negative value is stored as 0.
  // @{
  int32_t MinWidth() const { return FMinWidth; }
  int32_t MaxWidth() const { return FMaxWidth; }
  int32_t MinHeight() const { return FMinHeight; }
  int32_t MaxHeight() const { return FMaxHeight; }
  void SetMinWidth(int32_t Value) { Set(FMinWidth, Value); }
  void SetMaxWidth(int32_t Value) { Set(FMaxWidth, Value); }
  void SetMinHeight(int32_t Value) { Set(FMinHeight, Value); }
  void SetMaxHeight(int32_t Value) { Set(FMaxHeight, Value); }
  // @}
  // Copies the four bounds from another TSizeConstraints and applies them.
  void Assign(TPersistent* Source) override;
  // Width and Height brought inside the bounds.
  void Apply(int32_t& Width, int32_t& Height) const;

 private:
  void Set(int32_t& Field, int32_t Value);
  TControl* FControl;
  int32_t FMinWidth = 0, FMaxWidth = 0, FMinHeight = 0, FMaxHeight = 0;
};
// What a control is like, by the classic flags. The Qt host acts on two: csClickEvents, a press
// and a release inside fire OnClick; csOpaque, the control paints its whole client area, so its
// window does not fill it with Color first. The others are kept.
enum TControlStyleItem : uint8_t {
  csAcceptsControls,
  csCaptureMouse,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks
};
// A control's style; csCaptureMouse, csClickEvents, csSetCaption and csDoubleClicks by default.
using TControlStyle = TSet<TControlStyleItem, uint32_t>;

// Window styles the platform understands: the border styles shrink the client rectangle.
inline constexpr uint32_t WS_CHILD = 0x40000000;          // a window inside its parent's
inline constexpr uint32_t WS_VISIBLE = 0x10000000;        // shown when made
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;   // paints leave the children's areas
inline constexpr uint32_t WS_BORDER = 0x00800000;         // a flat one-pixel frame
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;  // a two-pixel sunken edge

// What a window is made from: caption, window styles, bounds, parent and the kind of window.
// A control fills them in CreateParams before its window is created.
struct TCreateParams {
  String Caption;           // the window's text: a form's title, a button's label
  uint32_t Style = 0;       // WS_ styles
  uint32_t ExStyle = 0;     // WS_EX_ styles
  int32_t BorderWidth = 0;  // the control's BorderWidth: a blank band inside the styles' frame
  // The bounds in the parent's client coordinates, in pixels.
  // @{
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  // @}
  TWinControl* Parent = nullptr;  // nil for a top-level window
  String WinClassName;            // which kind of native window the host makes
};

// The largest width, height and BorderWidth of a control, and the farthest its position lies
// from its parent's origin either way. Window systems back no larger window (X11 and GDI
// coordinates are 16 bits), and sums of positions and sizes stay far from overflow. Setters
// saturate at these bounds.
// @{
inline constexpr int32_t MaxControlExtent = 32767;
inline constexpr int32_t MaxControlOffset = 1 << 24;
// @}

// Pixels the frame takes from each side of the window: the styles' border and BorderWidth
// (brought inside 0 .. MaxControlExtent).
int32_t BorderWidthOf(const TCreateParams& Params);
// Pixels of the styles' border alone (drawn by the host; the band inside it is blank).
int32_t StyleBorderOf(const TCreateParams& Params);

// The control messages a control handles (see CMFontChanged and CMHintShow).
// @{
inline constexpr uint32_t CM_FONTCHANGED = 0xB00E;
inline constexpr uint32_t CM_HINTSHOW = 0xB030;
// @}

// What a hint request carries: CursorPos in (client coordinates), HintStr out (empty: no hint).
struct THintInfo {
  TControl* HintControl = nullptr;  // the control the hint is for
  TPoint CursorPos;                 // the pointer, in HintControl's client coordinates
  TRect CursorRect;  // while the pointer stays inside, a shown hint is kept without asking again
  String HintStr;    // the hint's text; empty shows none
  int32_t HintMaxWidth = 0;  // kept for handlers; the hosts do not read it
  TPoint HintPos;            // kept for handlers; the hosts do not read it
};

// OnMouseDown and OnMouseUp: the button, the keys held and the point in client coordinates.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)>;
// OnMouseMove: the keys and buttons held and the point in client coordinates.
using TMouseMoveEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
// Key is in/out: a handler that sets it to 0 has handled the key.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

// The virtual key codes the window hosts deliver (the Windows values).
// @{
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;  // Page Up
inline constexpr uint16_t VK_NEXT = 0x22;   // Page Down
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
// @}
// One notch of a mouse wheel.
inline constexpr int32_t WHEEL_DELTA = 120;

// ---- The window host ---------------------------------------------------------------------------

// One native window of a TWinControl, made by a window host.
class TWindow {
 public:
  virtual ~TWindow() = default;
  // Moves and sizes the window; the rectangle is in the parent's client coordinates.
  virtual void SetBounds(const TRect& BoundsInParent) = 0;
  // Shows or hides the window.
  virtual void SetVisible(bool Visible) = 0;
  virtual void Invalidate() = 0;  // a paint soon
  // A paint soon of at least Rect (client coordinates); the host merges what is asked for
  // before the paint. The base paints everything.
  virtual void InvalidateRect(const TRect& Rect) {
    (void)Rect;
    Invalidate();
  }
  virtual void Repaint() = 0;  // a paint now, before returning
  // The device canvas that paints and measures of the window's control go to.
  virtual TCanvas& DeviceCanvas() = 0;
  // The control changed something the window shows itself (text, font, colour, ...).
  virtual void ControlChanged() {}
  // The control let the window go while the window paints (see TWinControl::TPaintScope): it
  // is freed once the paint is over and reaches the control no more.
  virtual void Retired() {}
  // Keyboard focus: whether the window has it, and taking it (the control hears of both
  // through PerformFocusChanged).
  // @{
  virtual bool Focused() const { return false; }
  virtual void SetFocus() {}
  // @}
  // Whether Tab may move the focus here: visible, enabled and accepting focus by Tab.
  virtual bool TakesTabFocus() const { return false; }
  // Whether the window is on screen now: it and every window around it shown. A host that
  // cannot tell says no.
  virtual bool Shown() const { return false; }
};

// Makes the native windows of controls: the Qt host for programs, a headless one for tests.
// SetWindowHost installs one for the process.
class TWindowHost {
 public:
  virtual ~TWindowHost() = default;
  // Makes the window of Control from Params (its parent's window exists already).
  virtual std::unique_ptr<TWindow> CreateWindow(TWinControl& Control,
                                                const TCreateParams& Params) = 0;
};

// The host new windows are created on; nil until a host is installed.
TWindowHost* WindowHost();
// Installs a host for the process and returns the previous one (not owned).
TWindowHost* SetWindowHost(TWindowHost* Host);

// ---- Controls --------------------------------------------------------------------------------

// A control: a rectangle in its parent with a font, a colour, a hint and the mouse and
// keyboard notifications. Bounds are in pixels, relative to the parent's client area.
class TControl : public TComponent {
 public:
  // A control owned by AOwner, with no parent: 0 by 0 pixels at (0, 0), visible, clBtnFace.
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // The windowed control this one lies in; nil for none (a form has none). Setting another
  // parent moves the control there; a windowed control's window is destroyed and, when the new
  // parent has one, made anew in it. Placing a control inside itself raises EInvalidOperation.
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* Value);

  // The bounds in pixels, in the parent's client coordinates; each setter is SetBounds.
  // @{
  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetLeft(int32_t Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int32_t Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // @}
  // Stores the bounds, the size brought inside Constraints, then every value inside its bound:
  // sizes 0 .. MaxControlExtent, positions -MaxControlOffset .. MaxControlOffset. A changed
  // size reaches the window and then Resize.
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  // Left, Top, Width and Height as a rectangle in the parent's client coordinates.
  TRect BoundsRect() const { return Rect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  // The drawable area in client coordinates, origin (0, 0).
  virtual TRect ClientRect() const;
  // ClientRect's width and height.
  // @{
  int32_t ClientWidth() const { return RectWidth(ClientRect()); }
  int32_t ClientHeight() const { return RectHeight(ClientRect()); }
  // @}
  // Sizes the control so that its client area is AWidth by AHeight: the frame of a windowed
  // control is added on each side.
  void SetClientSize(int32_t AWidth, int32_t AHeight);

  // Where the control sits in its parent; alNone (the default) keeps its bounds. A change
  // lays the parent's children out again.
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  // Whether the control is shown; true by default. A change lays out and repaints the parent.
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  // The background colour; clBtnFace by default. A change repaints.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The font of the control's text; owned, so SetFont copies. A change sends CM_FONTCHANGED,
  // turns ParentFont off and passes the font on to the children that follow their parent's.
  // @{
  TFont* Font() { return &FFont; }
  const TFont* Font() const { return &FFont; }
  void SetFont(TFont* Value) { FFont.Assign(Value); }
  // @}
  // Whether the control takes its parent's font, now and whenever it changes; true by default.
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  // Whether the control's hint is shown when the pointer rests on it; off by default.
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  // The hint's text (see CMHintShow); empty by default.
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  // The control's text: a form's title, a button's or a panel's label. A change repaints.
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  // The control's style flags (TControlStyleItem); a class sets them in its constructor.
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

  // Anchors, BiDiMode, the Drag... and Help... properties and PopupMenu are kept and read from
  // form resources for the application; no window host acts on them (nothing anchors, mirrors,
  // drags, docks, opens help or pops a menu up by itself). A control that mirrors itself hears
  // of a new BiDiMode in CMBiDiModeChanged.
  // @{
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value) { FAnchors = Value; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  // @}
  // The bounds of the control's size; owned, so the setter copies.
  TSizeConstraints* Constraints() { return &FConstraints; }
  void SetConstraints(TSizeConstraints* Value) { FConstraints.Assign(Value); }
  // The pointer's shape over the control, shown by its window.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The pointer while dragging (crDrag), how and when dragging starts (dkDrag, dmManual), and
  // how help is found (htContext, no keyword, context 0): kept for the application.
  // @{
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind Value) { FDragKind = Value; }
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  THelpType HelpType() const { return FHelpType; }
  void SetHelpType(THelpType Value) { FHelpType = Value; }
  const String& HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const String& Value) { FHelpKeyword = Value; }
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
  // @}
  // Nil once the menu is freed.
  TPopupMenu* PopupMenu() const;
  void SetPopupMenu(TPopupMenu* Value);

  // After the control's size changed (SetBounds, alignment), before its own reaction to it.
  const TNotifyEvent& OnResize() const { return FOnResize; }
  void SetOnResize(TNotifyEvent Handler) { FOnResize = std::move(Handler); }
  // A mouse button went down on the control, before the control's own reaction to it.
  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent Handler) { FOnMouseDown = std::move(Handler); }
  // A click: a press and a release inside the control (csClickEvents), or PerformClick.
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Handler) { FOnClick = std::move(Handler); }
  // The pointer moved over the control.
  const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent Handler) { FOnMouseMove = std::move(Handler); }
  // A mouse button went up after a press on the control.
  const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent Handler) { FOnMouseUp = std::move(Handler); }

  virtual void Invalidate();  // a repaint soon, when there is a window
  virtual void Repaint();     // a repaint now, when there is a window

  // Entry points for the window host and for tests: they deliver a platform notification.
  // @{
  void PerformMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    MouseDown(Button, Shift, X, Y);
  }
  void PerformMouseMove(TShiftState Shift, int32_t X, int32_t Y) { MouseMove(Shift, X, Y); }
  void PerformMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    MouseUp(Button, Shift, X, Y);
  }
  void PerformHintShow(THintInfo& HintInfo) { CMHintShow(HintInfo); }
  // The system colours changed (the application's palette): the control repaints.
  void PerformSysColorChange() { CMSysColorChange(); }
  void PerformClick() { Click(); }
  // @}

 protected:
  virtual void Resize();  // the size notification; fires OnResize
  // The mouse and click notifications, in client coordinates; each fires its event, and a
  // control that overrides one calls the base first.
  // @{
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void Click();
  // @}
  // CM_FONTCHANGED, sent after every change of Font. The platform's handling repaints.
  virtual void CMFontChanged();
  // CM_HINTSHOW, sent before the control's hint is shown. The platform's handling leaves
  // HintStr as the host set it (the control's Hint).
  virtual void CMHintShow(THintInfo& HintInfo);
  // CM_SYSCOLORCHANGE, sent when the system colours change. The platform's handling repaints.
  virtual void CMSysColorChange() { Invalidate(); }
  // CM_BIDIMODECHANGED, sent after every change of BiDiMode. The platform's handling does nothing.
  virtual void CMBiDiModeChanged() {}
  // A property the window shows itself changed.
  void WindowPropertyChanged();
  // The window that shows the control: its own for a windowed control, else nil (its parent
  // draws it).
  virtual TWindow* ControlWindow() const { return nullptr; }

 private:
  friend class TWinControl;
  void FontChanged();
  void ParentFontChanged();

  TWinControl* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool FParentFont = true;
  bool FShowHint = false;
  String FHint;
  String FCaption;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TSlot<TNotifyEvent> FOnResize;
  TSlot<TMouseEvent> FOnMouseDown;
  TSlot<TNotifyEvent> FOnClick;
  TSlot<TMouseMoveEvent> FOnMouseMove;
  TSlot<TMouseEvent> FOnMouseUp;
  TAnchors FAnchors{akLeft, akTop};
  TBiDiMode FBiDiMode = bdLeftToRight;
  TSizeConstraints FConstraints{this};
  TCursor FCursor = crDefault;
  TCursor FDragCursor = crDrag;
  TDragKind FDragKind = dkDrag;
  TDragMode FDragMode = dmManual;
  THelpType FHelpType = htContext;
  String FHelpKeyword;
  THelpContext FHelpContext = 0;
  std::unique_ptr<TObjectGuard<TPopupMenu>> FPopupMenu;
  bool FUpdatingParentFont = false;
};

// A control with a native window of its own, created on demand through the window host, and
// with child controls; it aligns its children (Align, Anchors) in its client area.
class TWinControl : public TControl {
 public:
  // A windowed control without a window yet; it gets one when needed (HandleNeeded).
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;  // destroys the window and its children's

  // Whether the window exists.
  bool HandleAllocated() const { return FWindow != nullptr; }
  // Creates the window (and the parent's first) when there is none and a host is installed.
  void HandleNeeded();
  // The window; nil while there is none.
  TWindow* Window() const { return FWindow.get(); }
  // Destroys the window and creates it again, when it exists.
  void RecreateWnd();

  // The children (the controls whose Parent this is), in the order they were inserted; not
  // owned. Controls raises std::out_of_range outside 0 .. ControlCount - 1.
  // @{
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls.at(static_cast<size_t>(Index)); }
  // @}

  TRect ClientRect() const override;  // inside the border of the window's styles
  // Pixels the frame takes from each side (the styles' border and BorderWidth): of the
  // window, or of CreateParams now.
  int32_t FrameWidth() const;
  // A blank band of this many pixels inside the styles' frame (0 .. MaxControlExtent); a change
  // re-creates the window.
  int32_t BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int32_t Value);
  // The Bevel... properties and DockSite are kept for the application; no bevel is drawn.
  // By default all four edges, raised inside, lowered outside, no kind, 1 pixel (SetBevelWidth
  // stores at least 1), no dock site.
  // @{
  TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(TBevelEdges Value) { FBevelEdges = Value; }
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value) { FBevelInner = Value; }
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value) { FBevelOuter = Value; }
  TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind Value) { FBevelKind = Value; }
  int32_t BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int32_t Value);
  bool DockSite() const { return FDockSite; }
  void SetDockSite(bool Value) { FDockSite = Value; }
  // @}
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  // Shows or hides the window too, and lays out the parent's children when aligned.
  void SetVisible(bool Value) override;

  // A sunken client edge for bsSingle borders instead of a flat frame; on by default. A change
  // re-creates the window.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  // Kept for the application: every window host paints through a back buffer anyway. Off by
  // default.
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  // The place in its parent's tab order (see FindNextControl); -1, the default, comes first,
  // then insertion order decides.
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value) { FTabOrder = Value; }
  // Whether the control takes keyboard focus by Tab and by a click. Off by default.
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);

  // Keyboard focus. Focused is false without a window; SetFocus makes the window first.
  // @{
  bool Focused() const { return FWindow != nullptr && FWindow->Focused(); }
  void SetFocus();
  // @}
  // The control after (or before) Current among this control's descendants that take focus by
  // Tab, in tab order (TabOrder, then insertion order) depth first; it wraps around. Nil when no
  // descendant takes focus; Current nil or not a candidate starts at the first (or last).
  TWinControl* FindNextControl(TWinControl* Current, bool GoForward) const;
  // Moves the focus to FindNextControl(Current, GoForward); false when there is none.
  bool SelectNext(TWinControl* Current, bool GoForward);

  // A key went down while the control had the focus, before its own reaction; a handler that
  // sets Key to 0 keeps the control from acting on it.
  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent Handler) { FOnKeyDown = std::move(Handler); }
  // The control gained the keyboard focus.
  const TNotifyEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent Handler) { FOnEnter = std::move(Handler); }
  // The control lost the keyboard focus.
  const TNotifyEvent& OnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent Handler) { FOnExit = std::move(Handler); }

  // Entry points for the window hosts and tests. A key left non-zero was not handled; the
  // wheel's delta is WHEEL_DELTA per notch, positive away from the user; true when handled.
  // @{
  void PerformKeyDown(uint16_t& Key, TShiftState Shift) { KeyDown(Key, Shift); }
  bool PerformMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
    return DoMouseWheel(Shift, WheelDelta, MousePos);
  }
  // @}
  // The window gained (true) or lost keyboard focus.
  void PerformFocusChanged(bool Gained) {
    if (Gained)
      DoEnter();
    else
      DoExit();
  }

  void Invalidate() override;
  // A paint soon of at least Rect, in client coordinates (an empty one asks for nothing); the
  // window may paint more.
  void InvalidateRect(const TRect& Rect);
  void Repaint() override;

  // Lays out the aligned children: alTop, alBottom, alLeft, alRight, then alClient.
  void Realign();

  // Called by the window host to paint the control on its window's device canvas.
  virtual void PaintWindow() {}

  // Held by a window host around a paint of the control's window, up to its last use of the
  // window. The window is not freed while it paints: a re-creation asked for meanwhile (a
  // handler changing the border) happens when the scope ends, and a window destroyed meanwhile
  // (its control freed) is freed then. Nested scopes of one control defer to the outermost.
  class TPaintScope {
   public:
    // Opens the scope around a paint of Control's window.
    explicit TPaintScope(TWinControl& Control);
    ~TPaintScope();
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;

   private:
    friend class TWinControl;
    TObjectGuard<TWinControl> FControl;
    bool FOutermost;
    std::unique_ptr<TWindow> FRetired;
  };

  // The styles the window was last created with (or would be created with now).
  TCreateParams WindowParams();

 protected:
  // Fills Params for the window: Caption, WS_CLIPCHILDREN with WS_CHILD and WS_VISIBLE as they
  // apply, BorderWidth, the bounds and the parent. A descendant adds its own styles after the
  // base's.
  virtual void CreateParams(TCreateParams& Params);
  // Asks the host for a window, then sends the first size notification (Resize).
  virtual void CreateWnd();
  // Destroys the children's windows, then the control's own (after a paint under way).
  virtual void DestroyWnd();
  TWindow* ControlWindow() const override { return FWindow.get(); }
  // The part of the client rectangle the aligned children share (a panel keeps its bevels).
  virtual void AdjustClientRect(TRect& Rect) { (void)Rect; }
  // Keyboard input: KeyDown fires OnKeyDown; DoEnter and DoExit fire OnEnter and OnExit.
  // @{
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  // The wheel (see PerformMouseWheel); the base handles nothing and returns false.
  virtual bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
  virtual void DoEnter();
  virtual void DoExit();
  // @}

 private:
  friend class TControl;
  void InsertControl(TControl* Control);
  void RemoveControl(TControl* Control);
  void AlignControls(TRect& Remaining, TAlign Which);

  std::unique_ptr<TWindow> FWindow;
  TCreateParams FParams;             // what the window was created with
  std::vector<TControl*> FControls;  // children in insertion order; not owned
  int32_t FFrameWidth = 0;           // of the params the window was created with
  int32_t FBorderWidth = 0;
  TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
  TBevelCut FBevelInner = bvRaised;
  TBevelCut FBevelOuter = bvLowered;
  TBevelKind FBevelKind = bkNone;
  int32_t FBevelWidth = 1;
  bool FDockSite = false;
  bool FCtl3D = true;
  bool FDoubleBuffered = false;
  int FTabOrder = -1;
  bool FTabStop = false;
  bool FAligning = false;
  TSlot<TKeyEvent> FOnKeyDown;
  TSlot<TNotifyEvent> FOnEnter;
  TSlot<TNotifyEvent> FOnExit;
  TPaintScope* FPainting = nullptr;  // the outermost paint of the window under way
  bool FRecreatePending = false;     // asked for during that paint
};

// The canvas of a custom control. It keeps the drawing state across paints and windows and
// draws on the device canvas of the control's window; without a window nothing is drawn and
// texts measure 0 x 0.
class TControlCanvas : public TCanvas {
 public:
  // The canvas of Control, which owns it.
  explicit TControlCanvas(TWinControl& Control) : FControl(Control) {}
  // The device the calls go to, with this canvas's state applied; nil without a window.
  TCanvas* Device();
  void Flush() override;

 protected:
  void DoFillRect(const TRect& R) override;
  void DoRectangle(const TRect& R) override;
  void DoRoundRect(const TRect& R, int32_t EllipseWidth, int32_t EllipseHeight) override;
  void DoLine(TPoint From, TPoint To) override;
  void DoTextOut(int32_t X, int32_t Y, const String& Text) override;
  TSize DoTextExtent(const String& Text) override;
  int32_t DoDrawText(const String& Text, const TRect& R, uint32_t Format) override;
  void DoDraw(int32_t X, int32_t Y, const TGraphic& Graphic) override;
  void DoStretchDraw(const TRect& R, const TGraphic& Graphic) override;
  void DoCopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  TRect DoClipRect() override;
  bool DoRectVisible(const TRect& R) override;

 private:
  TWinControl& FControl;
  TCanvas* FSynced = nullptr;  // the device the state was last applied to
  uint32_t FFontGeneration = 0, FBrushGeneration = 0, FPenGeneration = 0;
  // The device's own generations after that: a device changed behind this canvas's back (or
  // a new one at a freed one's address) is synced again.
  uint32_t FDeviceFontGeneration = 0, FDeviceBrushGeneration = 0, FDevicePenGeneration = 0;
};

// A windowed control that draws itself: Paint, overridden, draws on Canvas whenever the window
// needs it. The base of the calendar control.
class TCustomControl : public TWinControl {
 public:
  // A custom control with its canvas; it draws nothing until Paint is overridden.
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;

  // The control's canvas (a TControlCanvas): draws on the window's device during a paint and
  // keeps its font, brush and pen between paints.
  TCanvas* Canvas() { return FCanvas.get(); }
  void PaintWindow() override;

 protected:
  // Draws the control on Canvas, in client coordinates; the base draws nothing.
  virtual void Paint() {}

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

}  // namespace mw
