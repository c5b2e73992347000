// Class names, the assignment protocol, component ownership and the list's index errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <monthweave/Classes.h>

using namespace mw;

namespace mw {
// Opens the protected hooks of TPersistent to the tests (befriended by the class).
class TPersistentAccess {
 public:
  static TPersistent* GetOwner(TPersistent& P) { return P.GetOwner(); }
};
}  // namespace mw

namespace {

class TPen : public TPersistent {
 public:
  int Width = 1;
  // A null source fails the cast as well, so it reaches the base class, which turns to the
  // source's AssignTo or raises the conversion error.
  void Assign(TPersistent* Source) override {
    if (auto* Other = dynamic_cast<TPen*>(Source)) {
      Width = Other->Width;
      return;
    }
    TPersistent::Assign(Source);
  }
};

// Knows how to copy itself into a pen, which the pen itself does not know.
class TStroke : public TPersistent {
 public:
  int Thickness = 5;

 protected:
  // Reached from Pen.Assign(&Stroke): the pen does not know the source, so the base Assign hands
  // over to this method. Any destination but a pen falls through to the base, which raises the
  // error.
  void AssignTo(TPersistent* Dest) override {
    if (auto* Pen = dynamic_cast<TPen*>(Dest)) {
      Pen->Width = Thickness;
      return;
    }
    TPersistent::AssignTo(Dest);
  }
};

// Overrides neither Assign nor AssignTo, so assigning to or from it ends in the error.
class TBrushLike : public TPersistent {};

template <typename T>
class TBox : public TObject {};

// Passes only if the action throws EConvertError with exactly this text. An exception of another
// type is not caught here and fails the calling test.
void ExpectConvertError(const std::function<void()>& Action, const std::string& Message) {
  try {
    Action();
    ADD_FAILURE() << "no error, expected: " << Message;
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), Message);
  }
}

TEST(Classes, ClassNameIsTheDynamicUnqualifiedName) {
  TPen Pen;
  const TObject& AsObject = Pen;
  EXPECT_EQ(AsObject.ClassName(), "TPen");
  EXPECT_EQ(TComponent(nullptr).ClassName(), "TComponent");
  // Only the outer name loses its namespace; the template argument keeps its own.
  EXPECT_EQ(TBox<TPen>().ClassName(), "TBox<(anonymous namespace)::TPen>");
}

TEST(Classes, AssignCopiesKnownSourcesAndRejectsOthers) {
  TPen Pen, Other;
  Other.Width = 3;
  Pen.Assign(&Other);
  EXPECT_EQ(Pen.Width, 3);

  TStroke Stroke;  // handled by the source's AssignTo
  Pen.Assign(&Stroke);
  EXPECT_EQ(Pen.Width, 5);

  TBrushLike Brush;
  ExpectConvertError([&] { Pen.Assign(&Brush); }, "Cannot assign a TBrushLike to a TPen");
  ExpectConvertError([&] { Pen.Assign(nullptr); }, "Cannot assign a nil to a TPen");
  ExpectConvertError([&] { Brush.Assign(&Pen); }, "Cannot assign a TPen to a TBrushLike");
  // Even a stroke to itself is refused, because TStroke has no Assign of its own and its AssignTo
  // knows only pens.
  ExpectConvertError([&] { Stroke.Assign(&Stroke); }, "Cannot assign a TStroke to a TStroke");
  // The refused assignments left the width copied from the stroke untouched.
  EXPECT_EQ(Pen.Width, 5);
}

TEST(Classes, GetOwner) {
  TPen Pen;
  EXPECT_EQ(TPersistentAccess::GetOwner(Pen), nullptr);
  TComponent Owner(nullptr);
  // Not deleted here: the owner frees it when it goes out of scope.
  auto* Child = new TComponent(&Owner);
  EXPECT_EQ(TPersistentAccess::GetOwner(*Child), &Owner);
  EXPECT_EQ(TPersistentAccess::GetOwner(Owner), nullptr);
}

// Logs its destruction, and whether it was told it is being destroyed.
class TCounted : public TComponent {
 public:
  // The log is held by reference and written in the destructor, so it must outlive the component.
  TCounted(TComponent* AOwner, std::vector<std::string>& Log, std::string Name)
      : TComponent(AOwner), FLog(Log) {
    SetName(Name);
  }
  ~TCounted() override {
    // The entry is written before the victim is deleted, so a component stands in the log ahead of
    // the one it frees.
    FLog.push_back(Name() + (Destroying() ? "" : " (not destroying)"));
    delete FVictim;
  }
  // Freed by this component's destructor, to model a component that frees a sibling.
  TComponent* FVictim = nullptr;

 private:
  std::vector<std::string>& FLog;
};

class ClassesOwnership : public testing::Test {
 protected:
  // A fixture member, so it outlives the components that a test body creates.
  std::vector<std::string> Log;
};

TEST_F(ClassesOwnership, OwnerFreesWhatItOwnsMostRecentFirst) {
  auto Owner = std::make_unique<TCounted>(nullptr, Log, "owner");
  auto* A = new TCounted(Owner.get(), Log, "a");
  auto* B = new TCounted(Owner.get(), Log, "b");
  // Owned by a and not by the owner, which is why the owner counts three components and not four.
  new TCounted(A, Log, "a.child");
  new TCounted(Owner.get(), Log, "c");

  ASSERT_EQ(Owner->ComponentCount(), 3);
  EXPECT_EQ(Owner->Components(0), A);
  EXPECT_EQ(Owner->Components(1), B);
  EXPECT_EQ(B->Owner(), Owner.get());
  EXPECT_EQ(A->ComponentCount(), 1);
  EXPECT_FALSE(B->Destroying());

  Owner.reset();
  // The owner's own destructor body runs before TComponent's, which starts the teardown.
  EXPECT_EQ(Log, (std::vector<std::string>{"owner (not destroying)", "c", "b", "a", "a.child"}));
}

TEST_F(ClassesOwnership, ComponentDeletedEarlyIsNotFreedAgain) {
  {
    TCounted Owner(nullptr, Log, "owner");
    new TCounted(&Owner, Log, "a");
    auto* B = new TCounted(&Owner, Log, "b");
    new TCounted(&Owner, Log, "c");
    // The deleted component leaves its owner's list and the later ones move up, so c goes from
    // index 2 to 1. Nobody marked b beforehand, hence its suffix in the log.
    delete B;
    ASSERT_EQ(Owner.ComponentCount(), 2);
    EXPECT_EQ(Owner.Components(0)->Name(), "a");
    EXPECT_EQ(Owner.Components(1)->Name(), "c");
  }
  EXPECT_EQ(Log,
            (std::vector<std::string>{"b (not destroying)", "owner (not destroying)", "c", "a"}));
}

TEST_F(ClassesOwnership, ComponentFreeingASiblingDuringTheOwnersDestruction) {
  {
    TCounted Owner(nullptr, Log, "owner");
    auto* A = new TCounted(&Owner, Log, "a");
    auto* B = new TCounted(&Owner, Log, "b");
    B->FVictim = A;  // b goes first and takes a with it
  }
  // One entry for a shows that it was freed once, though the owner's teardown was under way. It
  // has no suffix although b deleted it, so it was marked before b was freed.
  EXPECT_EQ(Log, (std::vector<std::string>{"owner (not destroying)", "b", "a"}));
}

TEST_F(ClassesOwnership, ComponentsIndexOutOfBounds) {
  TCounted Owner(nullptr, Log, "owner");
  new TCounted(&Owner, Log, "a");
  // With one component only index 0 is valid; these are the nearest values on either side.
  for (int Index : {-1, 1}) {
    try {
      Owner.Components(Index);
      ADD_FAILURE() << Index;
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message(), "List index out of bounds (" + std::to_string(Index) + ")");
    }
  }
}

TEST(ClassesList, AddFindAndRemoveKeepOrder) {
  int A = 1, B = 2, C = 3;
  TList<int> List;
  EXPECT_EQ(List.Add(&A), 0);
  EXPECT_EQ(List.Add(&B), 1);
  EXPECT_EQ(List.Add(&C), 2);
  EXPECT_EQ(List.IndexOf(&B), 1);
  // Remove returns the index the item had, or -1 if it is not in the list.
  EXPECT_EQ(List.Remove(&B), 1);
  EXPECT_EQ(List.Remove(&B), -1);
  EXPECT_EQ(List.First(), &A);
  EXPECT_EQ(List.Last(), &C);
  // The list now holds A and C, so deleting index 0 leaves C. The items are local variables: the
  // list stores their addresses and does not own them.
  List.Delete(0);
  EXPECT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Items(0), &C);
}

TEST(ClassesList, IndexErrorsNameTheIndex) {
  int A = 1;
  TList<int> List;
  List.Add(&A);
  TList<int> Empty;
  // Last of an empty list reports -1 because it asks for Count - 1, while First asks for 0.
  struct {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
  } Cases[] = {
      {"Items(-1)", [&] { List.Items(-1); }, "List index out of bounds (-1)"},
      {"Items(Count)", [&] { List.Items(1); }, "List index out of bounds (1)"},
      {"Delete(5)", [&] { List.Delete(5); }, "List index out of bounds (5)"},
      {"First of empty", [&] { Empty.First(); }, "List index out of bounds (0)"},
      {"Last of empty", [&] { Empty.Last(); }, "List index out of bounds (-1)"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      C.Call();
      ADD_FAILURE() << "no error";
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  // The failed calls, Delete(5) among them, left the list as it was.
  EXPECT_EQ(List.Count(), 1);
}

}  // namespace
