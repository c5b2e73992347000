// Form resources: a text description of a form's component tree and property values, in the
// classic "object Name: TClass ... end" form, applied in the order it is written. Classes are
// created through a registry of class names, and properties are set through registered
// setters, so a resource can name any published property, dotted paths included
// ("WeekBar.Color.ForegroundColor"), and bind events to the form's methods by name.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

#include <monthweave/Classes.h>
#include <monthweave/Controls.h>
#include <monthweave/Graphics.h>
#include <monthweave/Sets.h>
#include <monthweave/SysUtils.h>
#include <monthweave/Types.h>

namespace mw {

// A resource that cannot be read or applied: bad syntax, an unknown class or property, a value
// of the wrong kind. The message names the line.
class EReadError : public Exception {
  using Exception::Exception;
};

// One property value of a resource.
struct TResourceValue {
  // What was written: a number with or without a fraction, a quoted string, an identifier, a
  // set in [ ], a list in ( ), or a { hex } block.
  enum TKind : uint8_t { vkInteger, vkFloat, vkString, vkIdent, vkSet, vkList, vkBinary };
  TKind Kind = vkInteger;  // which of the fields below holds the value
  int64_t Integer = 0;     // vkInteger
  double Float = 0;        // vkFloat
  String Text;  // vkString: the text; vkIdent: the identifier; vkBinary: the bytes of { hex }
  std::vector<String> Items;  // vkSet: the members; vkList: string items

  int32_t AsInteger() const;  // integers (EReadError otherwise)
  // An integer from Min to Max; EReadError naming the range for one outside it.
  int32_t AsInteger(int32_t Min, int32_t Max) const;
  double AsFloat() const;          // floats and integers
  const String& AsString() const;  // strings
  const String& AsIdent() const;   // identifiers
  const String& AsBinary() const;  // the bytes of a { hex } block
  bool AsBoolean() const;          // True / False
  TColor AsColor() const;          // a colour constant's name or a 32-bit number
  // The ordinal of an identifier among Names (EReadError when it is none of them).
  template <size_t N>
  int AsEnum(const char* const (&Names)[N]) const {
    return Ordinal(AsIdent(), Names);
  }
  // A set of members named among Names, such as [moLines, moHint].
  template <typename TSetType, size_t N>
  TSetType AsSet(const char* const (&Names)[N]) const {
    if (Kind != vkSet) throw EReadError("A set expected");
    TSetType Result;
    for (const String& Item : Items)
      Result.Include(static_cast<typename TSetType::TMember>(Ordinal(Item, Names)));
    return Result;
  }

 private:
  template <size_t N>
  static int Ordinal(const String& Ident, const char* const (&Names)[N]) {
    for (size_t I = 0; I < N; ++I)
      if (Ident == Names[I]) return static_cast<int>(I);
    throw EReadError("Invalid property value " + Ident);
  }
};

class TFormReader;

// An event type as resources know it: the handler's C++ type and the name the event type is
// declared with. Two event types may share a C++ type (an OnFreeDay handler has the signature
// of an OnSelectDay one), and a method bound for one is still not a handler of the other.
template <typename THandler>
struct TEventType {
  const char* Name;  // as declared: "TMWFreeDayEvent"
};

// The platform's event types.
// @{
inline constexpr TEventType<TNotifyEvent> NotifyEventType{"TNotifyEvent"};
inline constexpr TEventType<TMouseEvent> MouseEventType{"TMouseEvent"};
inline constexpr TEventType<TMouseMoveEvent> MouseMoveEventType{"TMouseMoveEvent"};
// @}

// The published interface of the classes a resource may name.
class TClassRegistry {
 public:
  // Makes a component of a class, owned by Owner.
  using TFactory = std::function<TComponent*(TComponent* Owner)>;
  // Applies Value to a property of Instance; false when Instance is not of the setter's class.
  using TSetter =
      std::function<bool(TComponent& Instance, const TResourceValue& Value, TFormReader& Reader)>;

  // The registry of the process.
  static TClassRegistry& Instance();

  // Makes ClassName known to resources; registering it again replaces the factory.
  void RegisterClass(const String& ClassName, TFactory Factory);
  // A setter for Property on every instance that is a T (or derives from it).
  template <typename T, typename F>
  void RegisterProperty(const String& Property, F Setter) {
    FProperties[Property].push_back(
        [Setter](TComponent& Instance, const TResourceValue& Value, TFormReader& Reader) {
          T* Typed = dynamic_cast<T*>(&Instance);
          if (Typed == nullptr) return false;
          Setter(*Typed, Value, Reader);
          return true;
        });
  }

  // The names (before any dot) a T takes: its published properties and events. A resource
  // naming another raises EReadError, also where a base class registered a setter for it.
  template <typename T>
  void RegisterPublished(std::initializer_list<const char*> Names) {
    TPublished P{[](const TComponent& C) { return dynamic_cast<const T*>(&C) != nullptr; }, {}};
    for (const char* N : Names) P.Names.insert(N);
    FPublished.insert(FPublished.begin(), std::move(P));  // the latest, most derived, first
  }

  // A new component of ClassName owned by Owner; EReadError for a class not registered.
  TComponent* Create(const String& ClassName, TComponent* Owner) const;
  // EReadError when no setter of that name applies to Instance.
  void SetProperty(TComponent& Instance, const String& Property, const TResourceValue& Value,
                   TFormReader& Reader) const;

 private:
  std::map<String, TFactory> FClasses;
  std::map<String, std::vector<TSetter>> FProperties;
  struct TPublished {
    bool (*Applies)(const TComponent& Instance);
    std::set<String> Names;
  };
  std::vector<TPublished> FPublished;
};

// Reads one resource into a root component that already exists (the form). Child objects are
// created with the root as owner, in the order written, each right after its parent; a control
// gets the enclosing control as its parent before its properties are applied, and the root's
// fields are bound by name as the children are created.
class TFormReader {
 public:
  // A reader for resources of Root.
  explicit TFormReader(TComponent& Root);

  // The root's component fields and event handlers, by the names the resource uses.
  // @{
  template <typename T>
  void BindField(const String& Name, T*& Field) {
    FFields[Name] = [&Field](TComponent* C) {
      Field = dynamic_cast<T*>(C);
      if (Field == nullptr) throw EReadError("Field " + C->Name() + " has the wrong class");
    };
  }
  // A method is bound as a handler of one event type, and serves every event of that type.
  template <typename THandler>
  void BindMethod(const String& Name, TEventType<THandler> Type,
                  std::type_identity_t<THandler> Handler) {
    FMethods[Name] = TMethod{Type.Name, std::move(Handler)};
  }
  // @}
  // The handler named Name for an event of Type (EReadError when there is none, or when the
  // method was bound for another event type).
  template <typename THandler>
  THandler Method(const String& Name, TEventType<THandler> Type) const {
    auto It = FMethods.find(Name);
    if (It == FMethods.end()) throw EReadError("Method " + Name + " not found");
    const THandler* Handler = std::any_cast<THandler>(&It->second.Handler);
    if (Handler == nullptr || It->second.Type != Type.Name)
      throw EReadError("Method " + Name + " is a " + It->second.Type + ", not a " + Type.Name);
    return *Handler;
  }

  // Objects nest at most this deep below the root.
  static constexpr int MaxNesting = 256;

  // Applies the resource Text, in time linear in its length. Every error raises EReadError
  // with the line number: the resource's own, and those of a class or a property setter.
  void Read(const String& Text);

  // For a setter: calls Apply with the root's component called Name once the whole resource
  // is read (it may come later in the text); EReadError then if there is none.
  void Reference(const String& Name, std::function<void(TComponent&)> Apply);

 private:
  struct TLexer;
  void ReadObject(TLexer& Lexer, TComponent* Instance, int Depth);
  TComponent* CreateChild(TLexer& Lexer, TComponent* Parent);
  TResourceValue ReadValue(TLexer& Lexer);
  void ResolveFixups();

  struct TFixup {
    String Name;
    int Line;
    String Property;
    std::function<void(TComponent&)> Apply;
  };
  struct TMethod {
    String Type;
    std::any Handler;
  };

  TComponent& FRoot;
  std::vector<TFixup> FFixups;
  int FLine = 0;     // of the property being applied
  String FProperty;  // the property being applied
  std::map<String, std::function<void(TComponent*)>> FFields;
  std::map<String, TMethod> FMethods;
};

// Loads a picture from the classic "Picture.Data" bytes of a form resource: the graphic's class
// name (one length byte, then the name), then for TBitmap and TJPEGImage a 32-bit little-endian
// size and that many bytes of the file, for the other classes the rest of the bytes. No class
// name clears the picture. Raises EReadError for data that does not hold together and for a
// picture that does not decode (the picture is then left as it was).
void LoadPictureData(TPicture& Picture, const String& Data);

// Makes the platform's forms and standard controls, with their published properties, known to
// form resources.
void RegisterStandardClasses();

}  // namespace mw
