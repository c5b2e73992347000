// The published properties of the platform's forms and standard controls, by the names form
// resources use.
#include <monthweave/Buttons.h>
#include <monthweave/ComCtrls.h>
#include <monthweave/ExtCtrls.h>
#include <monthweave/FormReader.h>
#include <monthweave/Forms.h>
#include <monthweave/Menus.h>
#include <monthweave/StdCtrls.h>

namespace mw {

namespace {

// Fills the shared class registry with the classes a form resource can create and with handlers
// that apply resource values to live components. A typical handler gets the component, the parsed
// value and the reader, converts the value and passes it to one setter; event names and references
// to other components are resolved through the reader. The name tables turn identifiers into enum
// values by position. RegisterStandardClasses runs the groups in order: common control properties,
// form properties, the concrete classes, then the extras, which have to come last.
const char* const AlignNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
// AsEnum is given only the names and its result is cast straight to the enum, so the order here
// has to match the order of TPosition's values. A name inserted in the middle shifts the ones
// after it.
const char* const PositionNames[] = {"poDesigned", "poScreenCenter"};
// Shared by the bevel handlers of TPanel and of TWinControl, so a change here reaches both.
const char* const BevelNames[] = {"bvNone", "bvLowered", "bvRaised"};
const char* const ScrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
// Read with AsSet instead of AsEnum: a value may name several styles at once. The position rule is
// the same, with the order of the set's element type.
const char* const FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char* const AnchorNames[] = {"akLeft", "akTop", "akRight", "akBottom"};
const char* const BevelEdgeNames[] = {"beLeft", "beTop", "beRight", "beBottom"};
const char* const BevelKindNames[] = {"bkNone", "bkTile", "bkSoft", "bkFlat"};
const char* const BiDiModeNames[] = {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                                     "bdRightToLeftReadingOnly"};
const char* const DragKindNames[] = {"dkDrag", "dkDock"};
const char* const DragModeNames[] = {"dmManual", "dmAutomatic"};
const char* const HelpTypeNames[] = {"htKeyword", "htContext"};

using TValue = TResourceValue;

// A place and a size on the screen, in the ranges the controls take.
int32_t Coordinate(const TValue& V) { return V.AsInteger(-MaxControlOffset, MaxControlOffset); }
int32_t Extent(const TValue& V) { return V.AsInteger(0, MaxControlExtent); }

// Properties whose value the platform keeps no use for, accepted so that resources written by
// the classic designer read unchanged.
void Ignore(TComponent&, const TValue&, TFormReader&) {}

void RegisterFont(TClassRegistry& R) {
  R.RegisterProperty<TControl>("Font.Charset", [](TControl& C, const TValue& V, TFormReader&) {
    C.Font()->SetCharset(V.Kind == TValue::vkIdent && V.Text == "DEFAULT_CHARSET"
                             ? DEFAULT_CHARSET
                             : static_cast<TFontCharset>(V.AsInteger(0, 255)));
  });
  R.RegisterProperty<TControl>("Font.Color", [](TControl& C, const TValue& V, TFormReader&) {
    C.Font()->SetColor(V.AsColor());
  });
  R.RegisterProperty<TControl>("Font.Height", [](TControl& C, const TValue& V, TFormReader&) {
    C.Font()->SetHeight(V.AsInteger(-MaxFontHeight, MaxFontHeight));
  });
  R.RegisterProperty<TControl>("Font.Name", [](TControl& C, const TValue& V, TFormReader&) {
    C.Font()->SetName(V.AsString());
  });
  R.RegisterProperty<TControl>("Font.Style", [](TControl& C, const TValue& V, TFormReader&) {
    C.Font()->SetStyle(V.AsSet<TFontStyles>(FontStyleNames));
  });
}

void RegisterControl(TClassRegistry& R) {
  R.RegisterProperty<TControl>(
      "Left", [](TControl& C, const TValue& V, TFormReader&) { C.SetLeft(Coordinate(V)); });
  R.RegisterProperty<TControl>(
      "Top", [](TControl& C, const TValue& V, TFormReader&) { C.SetTop(Coordinate(V)); });
  R.RegisterProperty<TControl>(
      "Width", [](TControl& C, const TValue& V, TFormReader&) { C.SetWidth(Extent(V)); });
  R.RegisterProperty<TControl>(
      "Height", [](TControl& C, const TValue& V, TFormReader&) { C.SetHeight(Extent(V)); });
  R.RegisterProperty<TControl>("Align", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetAlign(static_cast<TAlign>(V.AsEnum(AlignNames)));
  });
  R.RegisterProperty<TControl>(
      "Caption", [](TControl& C, const TValue& V, TFormReader&) { C.SetCaption(V.AsString()); });
  R.RegisterProperty<TControl>(
      "Color", [](TControl& C, const TValue& V, TFormReader&) { C.SetColor(V.AsColor()); });
  R.RegisterProperty<TControl>("ParentFont", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetParentFont(V.AsBoolean());
  });
  R.RegisterProperty<TControl>(
      "Hint", [](TControl& C, const TValue& V, TFormReader&) { C.SetHint(V.AsString()); });
  R.RegisterProperty<TControl>(
      "ShowHint", [](TControl& C, const TValue& V, TFormReader&) { C.SetShowHint(V.AsBoolean()); });
  R.RegisterProperty<TControl>(
      "Visible", [](TControl& C, const TValue& V, TFormReader&) { C.SetVisible(V.AsBoolean()); });
  R.RegisterProperty<TComponent>(
      "Tag", [](TComponent& C, const TValue& V, TFormReader&) { C.SetTag(V.AsInteger()); });
  R.RegisterProperty<TWinControl>("TabOrder", [](TWinControl& C, const TValue& V, TFormReader&) {
    C.SetTabOrder(V.AsInteger());
  });
  R.RegisterProperty<TControl>("OnClick", [](TControl& C, const TValue& V, TFormReader& Reader) {
    C.SetOnClick(Reader.Method(V.AsIdent(), NotifyEventType));
  });
  R.RegisterProperty<TControl>("OnResize", [](TControl& C, const TValue& V, TFormReader& Reader) {
    C.SetOnResize(Reader.Method(V.AsIdent(), NotifyEventType));
  });
  R.RegisterProperty<TControl>("OnMouseDown",
                               [](TControl& C, const TValue& V, TFormReader& Reader) {
                                 C.SetOnMouseDown(Reader.Method(V.AsIdent(), MouseEventType));
                               });
  RegisterFont(R);
}

TCursor CursorOf(const TValue& V) {
  if (V.Kind == TValue::vkInteger) return static_cast<TCursor>(V.AsInteger(INT16_MIN, INT16_MAX));
  TCursor Cursor;
  if (IdentToCursor(V.AsIdent(), Cursor)) return Cursor;
  throw EReadError("Invalid cursor " + V.Text);
}

// The properties of the classic control classes that only some classes publish (a class
// lists what it publishes with RegisterPublished). Registered after the standard classes, so
// that TPanel's own bevels come first.
void RegisterControlExtras(TClassRegistry& R) {
  R.RegisterProperty<TControl>("Anchors", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetAnchors(V.AsSet<TAnchors>(AnchorNames));
  });
  R.RegisterProperty<TControl>("BiDiMode", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetBiDiMode(static_cast<TBiDiMode>(V.AsEnum(BiDiModeNames)));
  });
  struct TConstraint {
    const char* Name;
    void (TSizeConstraints::*Set)(int32_t);
  };
  for (const TConstraint& K :
       {TConstraint{"Constraints.MaxHeight", &TSizeConstraints::SetMaxHeight},
        TConstraint{"Constraints.MaxWidth", &TSizeConstraints::SetMaxWidth},
        TConstraint{"Constraints.MinHeight", &TSizeConstraints::SetMinHeight},
        TConstraint{"Constraints.MinWidth", &TSizeConstraints::SetMinWidth}})
    R.RegisterProperty<TControl>(K.Name, [Set = K.Set](TControl& C, const TValue& V, TFormReader&) {
      (C.Constraints()->*Set)(Extent(V));
    });
  R.RegisterProperty<TControl>(
      "Cursor", [](TControl& C, const TValue& V, TFormReader&) { C.SetCursor(CursorOf(V)); });
  R.RegisterProperty<TControl>("DragCursor", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetDragCursor(CursorOf(V));
  });
  R.RegisterProperty<TControl>("DragKind", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetDragKind(static_cast<TDragKind>(V.AsEnum(DragKindNames)));
  });
  R.RegisterProperty<TControl>("DragMode", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetDragMode(static_cast<TDragMode>(V.AsEnum(DragModeNames)));
  });
  R.RegisterProperty<TControl>("HelpType", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetHelpType(static_cast<THelpType>(V.AsEnum(HelpTypeNames)));
  });
  R.RegisterProperty<TControl>("HelpKeyword", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetHelpKeyword(V.AsString());
  });
  R.RegisterProperty<TControl>("HelpContext", [](TControl& C, const TValue& V, TFormReader&) {
    C.SetHelpContext(V.AsInteger());
  });
  R.RegisterProperty<TControl>("PopupMenu", [](TControl& C, const TValue& V, TFormReader& Rd) {
    Rd.Reference(V.AsIdent(), [&C](TComponent& Found) {
      auto* Menu = dynamic_cast<TPopupMenu*>(&Found);
      if (!Menu) throw EReadError(Found.Name() + " is not a TPopupMenu");
      C.SetPopupMenu(Menu);
    });
  });
  R.RegisterProperty<TControl>("OnMouseMove", [](TControl& C, const TValue& V, TFormReader& Rd) {
    C.SetOnMouseMove(Rd.Method(V.AsIdent(), MouseMoveEventType));
  });
  R.RegisterProperty<TControl>("OnMouseUp", [](TControl& C, const TValue& V, TFormReader& Rd) {
    C.SetOnMouseUp(Rd.Method(V.AsIdent(), MouseEventType));
  });
  R.RegisterProperty<TWinControl>("OnEnter", [](TWinControl& C, const TValue& V, TFormReader& Rd) {
    C.SetOnEnter(Rd.Method(V.AsIdent(), NotifyEventType));
  });
  R.RegisterProperty<TWinControl>("OnExit", [](TWinControl& C, const TValue& V, TFormReader& Rd) {
    C.SetOnExit(Rd.Method(V.AsIdent(), NotifyEventType));
  });
  R.RegisterProperty<TWinControl>("BevelEdges", [](TWinControl& C, const TValue& V, TFormReader&) {
    C.SetBevelEdges(V.AsSet<TBevelEdges>(BevelEdgeNames));
  });
  R.RegisterProperty<TWinControl>("BevelInner", [](TWinControl& C, const TValue& V, TFormReader&) {
    C.SetBevelInner(static_cast<TBevelCut>(V.AsEnum(BevelNames)));
  });
  R.RegisterProperty<TWinControl>("BevelOuter", [](TWinControl& C, const TValue& V, TFormReader&) {
    C.SetBevelOuter(static_cast<TBevelCut>(V.AsEnum(BevelNames)));
  });
  R.RegisterProperty<TWinControl>("BevelKind", [](TWinControl& C, const TValue& V, TFormReader&) {
    C.SetBevelKind(static_cast<TBevelKind>(V.AsEnum(BevelKindNames)));
  });
  R.RegisterProperty<TWinControl>("BevelWidth", [](TWinControl& C, const TValue& V, TFormReader&) {
    C.SetBevelWidth(Extent(V));
  });
  R.RegisterProperty<TWinControl>("BorderWidth", [](TWinControl& C, const TValue& V, TFormReader&) {
    C.SetBorderWidth(Extent(V));
  });
  R.RegisterProperty<TWinControl>("DockSite", [](TWinControl& C, const TValue& V, TFormReader&) {
    C.SetDockSite(V.AsBoolean());
  });
}

void RegisterForm(TClassRegistry& R) {
  R.RegisterProperty<TForm>(
      "ClientWidth", [](TForm& F, const TValue& V, TFormReader&) { F.SetClientWidth(Extent(V)); });
  R.RegisterProperty<TForm>("ClientHeight", [](TForm& F, const TValue& V, TFormReader&) {
    F.SetClientHeight(Extent(V));
  });
  R.RegisterProperty<TForm>("Position", [](TForm& F, const TValue& V, TFormReader&) {
    F.SetPosition(static_cast<TPosition>(V.AsEnum(PositionNames)));
  });
  R.RegisterProperty<TForm>(
      "Scaled", [](TForm& F, const TValue& V, TFormReader&) { F.SetScaled(V.AsBoolean()); });
  R.RegisterProperty<TForm>("OnCreate", [](TForm& F, const TValue& V, TFormReader& Reader) {
    F.SetOnCreate(Reader.Method(V.AsIdent(), NotifyEventType));
  });
  for (const char* Name : {"OldCreateOrder", "PixelsPerInch", "TextHeight"})
    R.RegisterProperty<TForm>(Name, Ignore);
}

}  // namespace

// Has to run before a form resource that uses these names is read. The registry is a single shared
// instance, so the registrations are seen by every reader that uses it.
void RegisterStandardClasses() {
  TClassRegistry& R = TClassRegistry::Instance();
  RegisterControl(R);
  RegisterForm(R);

  // A factory passes on only the owner. It sets no parent, so giving the new control its place in
  // the window tree is left to the caller.
  R.RegisterClass("TPanel", [](TComponent* Owner) { return new TPanel(Owner); });
  // Calls the setter through TPanel, not through TWinControl as the handler in the extras does. It
  // has to be registered before that one to come first.
  R.RegisterProperty<TPanel>("BevelOuter", [](TPanel& P, const TValue& V, TFormReader&) {
    P.SetBevelOuter(static_cast<TBevelCut>(V.AsEnum(BevelNames)));
  });
  R.RegisterProperty<TPanel>("BevelInner", [](TPanel& P, const TValue& V, TFormReader&) {
    P.SetBevelInner(static_cast<TBevelCut>(V.AsEnum(BevelNames)));
  });

  R.RegisterClass("TMemo", [](TComponent* Owner) { return new TMemo(Owner); });
  // The position in ScrollStyleNames is the value: ssBoth stands at index 3 and becomes
  // static_cast<TScrollStyle>(3).
  R.RegisterProperty<TMemo>("ScrollBars", [](TMemo& M, const TValue& V, TFormReader&) {
    M.SetScrollBars(static_cast<TScrollStyle>(V.AsEnum(ScrollStyleNames)));
  });

  // The button adds no properties of its own and relies on those registered for its base classes.
  R.RegisterClass("TButton", [](TComponent* Owner) { return new TButton(Owner); });

  R.RegisterClass("TSpeedButton", [](TComponent* Owner) { return new TSpeedButton(Owner); });
  R.RegisterProperty<TSpeedButton>(
      "Flat", [](TSpeedButton& B, const TValue& V, TFormReader&) { B.SetFlat(V.AsBoolean()); });

  R.RegisterClass("TStatusBar", [](TComponent* Owner) { return new TStatusBar(Owner); });
  R.RegisterProperty<TStatusBar>("SimplePanel", [](TStatusBar& S, const TValue& V, TFormReader&) {
    S.SetSimplePanel(V.AsBoolean());
  });
  R.RegisterProperty<TStatusBar>("Panels", Ignore);  // only an empty panel list is written

  // With this factory a resource can create the menus that the PopupMenu property of a control
  // refers to by name.
  R.RegisterClass("TPopupMenu", [](TComponent* Owner) { return new TPopupMenu(Owner); });
  // Kept at the end: moved up, the general bevel handlers would be registered ahead of TPanel's.
  RegisterControlExtras(R);
}

}  // namespace mw
