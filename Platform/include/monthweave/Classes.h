// The object model the settings classes and components stand on: TObject (identity, class
// names, a two-phase end of life, guards that learn when it is freed), TPersistent (Assign /
// AssignTo with the platform's assignment error, GetOwner), TComponent (an owner frees the
// components it owns) and TList, a list of non-owning pointers.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <monthweave/Events.h>
#include <monthweave/SysUtils.h>
#include <monthweave/Types.h>

namespace mw {

class TObject;
class TObjectGuardBase;

// Frees Object (nil does nothing): runs its BeforeDestruction, then deletes it. Owners, forms
// and the application free their objects this way.
void Free(TObject* Object);

// The platform's objects have identity: they are neither copied nor moved (Assign copies the
// state of a TPersistent).
//
// An object's life ends in two phases. BeforeDestruction runs first, while the object is
// still whole, so the overrides of a descendant are reached from it; then the destructors run.
// Free, an owner freeing its components and a form's release take both phases. A plain delete
// skips the first: the destructors see only their own class's overrides.
class TObject {
 public:
  TObject() = default;
  virtual ~TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // The dynamic class name, such as "TMonthweaveColor".
  String ClassName() const;

  // The first phase of the end of life; runs at most once. Overrides call the base last.
  virtual void BeforeDestruction() {}

 private:
  friend void Free(TObject* Object);
  friend class TObjectGuardBase;

  TObjectGuardBase* FGuards = nullptr;  // the guards watching this object, newest first
  bool FBeforeDestructionDone = false;
};

// The untyped part of TObjectGuard.
class TObjectGuardBase {
 public:
  TObjectGuardBase(const TObjectGuardBase&) = delete;
  TObjectGuardBase& operator=(const TObjectGuardBase&) = delete;

 protected:
  // Watches Object (nil: watches nothing) until the guard ends.
  explicit TObjectGuardBase(TObject* Object);
  ~TObjectGuardBase();
  TObject* FObject;  // the object; nil once it is destroyed

 private:
  friend class TObject;
  TObjectGuardBase* FPrevious = nullptr;
  TObjectGuardBase* FNext = nullptr;
};

// A pointer that turns nil when its object is destroyed, in the way QPointer guards a signal's
// sender. Code that fires an event holds one to learn whether the handler freed the object:
//   TObjectGuard<TMyControl> Self(this);
//   FireSomething();
//   if (!Self) return;  // freed by the handler: touch no field
// A guard lives on the stack and allocates nothing.
template <typename T>
class TObjectGuard : public TObjectGuardBase {
 public:
  // Guards Object (nil: a guard that stays nil).
  explicit TObjectGuard(T* Object) : TObjectGuardBase(Object) {}
  // The object; nil once it is destroyed.
  // @{
  T* Get() const { return static_cast<T*>(FObject); }
  T* operator->() const { return Get(); }
  // @}
  // Whether the object still lives.
  explicit operator bool() const { return FObject != nullptr; }
};

// The plain event: something happened to Sender (OnClick, OnChange, OnResize, ...).
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An object whose state can be copied from another (Assign), as the settings objects and the
// graphics are; GetOwner names the object it belongs to.
class TPersistent : public TObject {
 public:
  // Copies Source into this object. The base hands Source its AssignTo, which raises
  // EConvertError "Cannot assign a <Source class> to a <this class>" ("a nil" for no source).
  virtual void Assign(TPersistent* Source);

 protected:
  // Copies this object into Dest, for a Dest whose Assign does not know this class; the base
  // raises Dest's assignment error.
  virtual void AssignTo(TPersistent* Dest);
  // The object this one belongs to; nil in the base.
  virtual TPersistent* GetOwner();
  // Raises EConvertError "Cannot assign a <Source class> to a <this class>".
  [[noreturn]] void AssignError(TPersistent* Source);

  friend class TPersistentAccess;
};

// An object with an owner: the owner frees the components it owns when it is freed itself, so
// a form frees its controls. A nil owner leaves freeing to the caller.
class TComponent : public TPersistent {
 public:
  // A component owned by AOwner, which frees it; nil for none.
  explicit TComponent(TComponent* AOwner);
  // Frees every owned component, the most recently inserted first.
  ~TComponent() override;

  // Frees the owned components now (each through Free), the most recently inserted first. A
  // derived class whose components call back into it (event handlers bound to its methods)
  // calls this from its own destructor, while it is still whole.
  void DestroyComponents();

  // The owner; nil for none.
  TComponent* Owner() const { return FOwner; }
  // The components this one owns, in the order they were made; Components raises EListError
  // outside 0 .. ComponentCount - 1.
  // @{
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  // @}

  // The name form resources know the component by; empty by default, and not checked.
  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  // A number for the application's own use; 0 by default.
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }

  // True once the destructor of this component or of any owner above it has begun. The derived
  // destructors of the component being deleted itself run before that, and see false.
  bool Destroying() const { return FDestroying; }

 protected:
  // The owner.
  TPersistent* GetOwner() override { return FOwner; }

 private:
  void InsertComponent(TComponent* C);
  void RemoveComponent(TComponent* C);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;  // owned: freed in the destructor
  String FName;
  intptr_t FTag = 0;
  bool FDestroying = false;
};

// Raises EListError "List index out of bounds (<Index>)".
[[noreturn]] void ListIndexError(int Index);

// A list of pointers it does not own, in insertion order. Out-of-range indices raise EListError.
template <typename T>
class TList {
 public:
  // The number of entries.
  int Count() const { return static_cast<int>(FItems.size()); }
  // Entry Index.
  T* Items(int Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
  }
  // The first and the last entry; EListError for an empty list.
  // @{
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }
  // @}
  // Appends Item (nil and repeats too) and returns its index.
  int Add(T* Item) {
    FItems.push_back(Item);
    return Count() - 1;
  }
  // The index of Item's first entry; -1 when it is not in the list.
  int IndexOf(const T* Item) const {
    for (size_t I = 0; I < FItems.size(); ++I)
      if (FItems[I] == Item) return static_cast<int>(I);
    return -1;
  }
  // Removes entry Index; the later ones move up.
  void Delete(int Index) {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
  }
  // Removes Item's first entry and returns its index; -1, removing nothing, when absent.
  int Remove(const T* Item) {
    int I = IndexOf(Item);
    if (I >= 0) Delete(I);
    return I;
  }
  // Removes every entry; the room stays.
  void Clear() { FItems.clear(); }
  // Keeps room for Capacity entries so that adding up to it allocates nothing.
  void SetCapacity(int Capacity) { FItems.reserve(static_cast<size_t>(Capacity)); }

 private:
  std::vector<T*> FItems;
};

}  // namespace mw
