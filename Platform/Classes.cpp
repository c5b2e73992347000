// Class names, the assignment protocol of TPersistent and component ownership.
#include <monthweave/Classes.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace mw {

namespace {

// The platform's class names carry no namespace: "ns::TFoo<ns::TBar>" is "TFoo<ns::TBar>".
String WithoutQualifier(const String& Name) {
  size_t Start = 0;
  int Depth = 0;
  for (size_t I = 0; I < Name.size(); ++I) {
    const char C = Name[I];
    if (C == '<' || C == '(')
      ++Depth;
    else if (C == '>' || C == ')')
      --Depth;
    else if (Depth == 0 && C == ':' && I + 1 < Name.size() && Name[I + 1] == ':')
      Start = I + 2;
  }
  return Name.substr(Start);
}

}  // namespace

TObject::~TObject() {
  for (TObjectGuardBase* G = FGuards; G; G = G->FNext) G->FObject = nullptr;
}

void Free(TObject* Object) {
  if (!Object) return;
  if (!Object->FBeforeDestructionDone) {
    Object->FBeforeDestructionDone = true;
    Object->BeforeDestruction();
  }
  delete Object;
}

TObjectGuardBase::TObjectGuardBase(TObject* Object) : FObject(Object) {
  if (!FObject) return;
  FNext = FObject->FGuards;
  if (FNext) FNext->FPrevious = this;
  FObject->FGuards = this;
}

TObjectGuardBase::~TObjectGuardBase() {
  if (!FObject) return;
  if (FPrevious)
    FPrevious->FNext = FNext;
  else
    FObject->FGuards = FNext;
  if (FNext) FNext->FPrevious = FPrevious;
}

String TObject::ClassName() const {
  const char* Mangled = typeid(*this).name();
  int Status = 0;
  const std::unique_ptr<char, decltype(&std::free)> Demangled(
      abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status), &std::free);
  return Status == 0 && Demangled ? WithoutQualifier(Demangled.get()) : String(Mangled);
}

void TPersistent::Assign(TPersistent* Source) {
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

TPersistent* TPersistent::GetOwner() { return nullptr; }

void TPersistent::AssignError(TPersistent* Source) {
  const String SourceName = Source ? Source->ClassName() : String("nil");
  throw EConvertError("Cannot assign a " + SourceName + " to a " + ClassName());
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The whole tree learns at once that it is going, before any of it is freed.
  std::vector<TComponent*> Pending{this};
  while (!Pending.empty()) {
    TComponent* C = Pending.back();
    Pending.pop_back();
    C->FDestroying = true;
    Pending.insert(Pending.end(), C->FComponents.begin(), C->FComponents.end());
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  // Each child is unlinked before it is freed, so its own destructor does not reach back into
  // this list; a child that frees a sibling finds the sibling still listed and unlinks it.
  while (!FComponents.empty()) {
    TComponent* C = FComponents.back();
    FComponents.pop_back();
    C->FOwner = nullptr;
    Free(C);
  }
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) ListIndexError(Index);
  return FComponents[static_cast<size_t>(Index)];
}

void TComponent::InsertComponent(TComponent* C) {
  C->FOwner = this;
  FComponents.push_back(C);
}

void TComponent::RemoveComponent(TComponent* C) {
  auto It = std::find(FComponents.begin(), FComponents.end(), C);
  if (It != FComponents.end()) FComponents.erase(It);
  C->FOwner = nullptr;
}

void ListIndexError(int Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace mw
