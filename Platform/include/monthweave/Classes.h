// The object model the settings classes and components stand on: TObject (class names),
// TPersistent (Assign / AssignTo with the platform's assignment error, GetOwner), TComponent
// (an owner frees the components it owns) and TList, a list of non-owning pointers.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <monthweave/SysUtils.h>
#include <monthweave/Types.h>

namespace mw {

class TObject {
 public:
  virtual ~TObject() = default;
  // The dynamic class name, such as "TMonthweaveColor".
  String ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
 public:
  // Copies Source into this object. The base hands Source its AssignTo, which raises
  // EConvertError "Cannot assign a <Source class> to a <this class>" ("a nil" for no source).
  virtual void Assign(TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent* Dest);
  virtual TPersistent* GetOwner();
  [[noreturn]] void AssignError(TPersistent* Source);

  friend class TPersistentAccess;
};

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  // Frees every owned component, the most recently inserted first.
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Frees the owned components now, the most recently inserted first. A derived class whose
  // components call back into it (event handlers bound to its methods) calls this from its own
  // destructor, while it is still whole.
  void DestroyComponents();

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;

  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }

  // True once the destructor of this component or of any owner above it has begun. The derived
  // destructors of the component being deleted itself run before that, and see false.
  bool Destroying() const { return FDestroying; }

 protected:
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
  int Count() const { return static_cast<int>(FItems.size()); }
  T* Items(int Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
  }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }
  int Add(T* Item) {
    FItems.push_back(Item);
    return Count() - 1;
  }
  int IndexOf(const T* Item) const {
    for (size_t I = 0; I < FItems.size(); ++I)
      if (FItems[I] == Item) return static_cast<int>(I);
    return -1;
  }
  void Delete(int Index) {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
  }
  int Remove(const T* Item) {
    int I = IndexOf(Item);
    if (I >= 0) Delete(I);
    return I;
  }
  void Clear() { FItems.clear(); }
  // Keeps room for Capacity entries so that adding up to it allocates nothing.
  void SetCapacity(int Capacity) { FItems.reserve(static_cast<size_t>(Capacity)); }

 private:
  std::vector<T*> FItems;
};

}  // namespace mw
