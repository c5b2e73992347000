// Object identity and lifetime: event slots that a handler clears while it runs, guards that
// learn when their object is freed, the two-phase end of life, and objects that are not copied.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <monthweave/Classes.h>
#include <monthweave/Controls.h>
#include <monthweave/Graphics.h>
#include <monthweave/testing/HeadlessHost.h>

using namespace mw;

namespace {

// A capture large enough to live on the heap: reading it after its handler was destroyed is a
// use after free that the sanitizers and valgrind report.
std::string Payload() { return std::string(200, 'p'); }

// Sets a handler on a slot, and fires the slot's event.
struct TSlotCase {
  const char* Name;
  std::function<void(TNotifyEvent)> SetHandler;
  std::function<void()> Fire;
};

class EventSlots : public ::testing::Test {
 protected:
  THeadlessHost Host;
  TFont Font;
  TBrush Brush;
  TPen Pen;
  TBitmap Bitmap;
  TPicture Picture;
  std::unique_ptr<TCustomControl> Control = std::make_unique<TCustomControl>(nullptr);

  std::vector<TSlotCase> Cases() {
    return {
        {"TFont.OnChange", [&](TNotifyEvent H) { Font.SetOnChange(std::move(H)); },
         [&] { Font.SetSize(Font.Size() + 1); }},
        {"TBrush.OnChange", [&](TNotifyEvent H) { Brush.SetOnChange(std::move(H)); },
         [&] { Brush.SetColor(Brush.Color() == clRed ? clBlue : clRed); }},
        {"TPen.OnChange", [&](TNotifyEvent H) { Pen.SetOnChange(std::move(H)); },
         [&] { Pen.SetWidth(Pen.Width() + 1); }},
        {"TBitmap.OnChange", [&](TNotifyEvent H) { Bitmap.SetOnChange(std::move(H)); },
         [&] { Bitmap.SetSize(Bitmap.Width() + 1, 2); }},
        {"TPicture.OnChange", [&](TNotifyEvent H) { Picture.SetOnChange(std::move(H)); },
         [&] { Picture.SetGraphic(Picture.Graphic() ? nullptr : &Bitmap); }},
        {"TControl.OnClick", [&](TNotifyEvent H) { Control->SetOnClick(std::move(H)); },
         [&] { Control->PerformClick(); }},
        {"TControl.OnResize", [&](TNotifyEvent H) { Control->SetOnResize(std::move(H)); },
         [&] {
           Control->HandleNeeded();
           Control->SetBounds(0, 0, Control->Width() + 1, 10);
         }},
    };
  }
};

TEST_F(EventSlots, AHandlerMayClearOrReplaceItsOwnSlotWhileItRuns) {
  for (const TSlotCase& Case : Cases()) {
    SCOPED_TRACE(Case.Name);
    std::string Seen;
    int Replacement = 0;
    Case.SetHandler([&, Case, Text = Payload()](TObject*) {
      Case.SetHandler(nullptr);  // a one-shot handler: its captures must outlive this line
      Seen = Text;
    });
    Case.Fire();
    EXPECT_EQ(Seen, Payload());
    Seen.clear();
    Case.Fire();  // cleared: nothing runs
    EXPECT_EQ(Seen, "");

    Case.SetHandler([&, Case, Text = Payload()](TObject*) {
      Case.SetHandler([&](TObject*) { ++Replacement; });
      Seen = Text;
    });
    Case.Fire();
    Case.Fire();
    EXPECT_EQ(Seen, Payload());
    EXPECT_EQ(Replacement, 1);
  }
}

TEST(EventSlot, GetterReturnsTheHandlerAndAnEmptyOneForAnEmptySlot) {
  TFont Font;
  EXPECT_FALSE(Font.OnChange());
  int Calls = 0;
  Font.SetOnChange([&](TObject*) { ++Calls; });
  ASSERT_TRUE(Font.OnChange());
  Font.OnChange()(&Font);
  EXPECT_EQ(Calls, 1);
  TSlot<std::function<int(int)>> Slot;
  EXPECT_EQ(Slot(4), 0);  // an empty slot answers the default value
  Slot = [](int X) { return X * 2; };
  EXPECT_EQ(Slot(4), 8);
}

TEST(ObjectGuard, TurnsNilWhenItsObjectIsFreedWhateverTheOrderOfGuards) {
  auto* Object = new TComponent(nullptr);
  auto First = std::make_unique<TObjectGuard<TComponent>>(Object);
  TObjectGuard<TComponent> Second(Object);
  auto Third = std::make_unique<TObjectGuard<TComponent>>(Object);
  First.reset();  // guards end in any order while the object lives
  EXPECT_EQ(Second.Get(), Object);
  Free(Object);
  EXPECT_FALSE(Second);
  EXPECT_FALSE(*Third);
  TObjectGuard<TComponent> OfNil(nullptr);
  EXPECT_FALSE(OfNil);
}

TEST(ObjectGuard, AnEventThatFreesItsSenderIsSeenByTheGuard) {
  THeadlessHost Host;
  auto* Control = new TCustomControl(nullptr);
  Control->SetOnClick([](TObject* Sender) { Free(Sender); });
  TObjectGuard<TCustomControl> Self(Control);
  Control->PerformClick();
  EXPECT_FALSE(Self);
}

// Records the phases of its end of life, and the class its virtual hook resolves to.
class TTracked : public TComponent {
 public:
  TTracked(TComponent* AOwner, std::vector<std::string>& Log, std::string Name)
      : TComponent(AOwner), FLog(Log), FName(std::move(Name)) {}
  ~TTracked() override {
    Release();
    FLog.push_back(FName + ": destroyed");
  }
  void BeforeDestruction() override {
    Release();
    TComponent::BeforeDestruction();
  }

 protected:
  virtual std::string Who() const { return "base"; }

 private:
  void Release() { FLog.push_back(FName + ": released by " + Who()); }
  std::vector<std::string>& FLog;
  std::string FName;
};

class TTrackedDescendant : public TTracked {
 public:
  using TTracked::TTracked;

 protected:
  std::string Who() const override { return "descendant"; }
};

TEST(TwoPhaseLifetime, OwnersAndFreeReachTheDescendantsOverridesOnce) {
  std::vector<std::string> Log;
  auto* Owner = new TTrackedDescendant(nullptr, Log, "owner");
  new TTrackedDescendant(Owner, Log, "child");
  Free(Owner);
  // The owner's own destructors run before the base frees what it owns.
  EXPECT_EQ(Log,
            (std::vector<std::string>{"owner: released by descendant", "owner: released by base",
                                      "owner: destroyed", "child: released by descendant",
                                      "child: released by base", "child: destroyed"}));

  Log.clear();
  TComponent Parent(nullptr);
  new TTrackedDescendant(&Parent, Log, "owned");
  Parent.DestroyComponents();
  EXPECT_EQ(Log.front(), "owned: released by descendant");
}

TEST(TwoPhaseLifetime, APlainDeleteSkipsTheFirstPhase) {
  std::vector<std::string> Log;
  delete new TTrackedDescendant(nullptr, Log, "plain");
  EXPECT_EQ(Log, (std::vector<std::string>{"plain: released by base", "plain: destroyed"}));
  Free(nullptr);  // nothing to free
}

template <typename... T>
constexpr bool NoneCopiedOrMoved() {
  return ((!std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T> &&
           !std::is_move_constructible_v<T> && !std::is_move_assignable_v<T>)&&...);
}

TEST(Identity, ObjectsOfTheClassHierarchyAreNotValues) {
  static_assert(NoneCopiedOrMoved<TObject, TPersistent, TComponent, TFont, TBrush, TPen, TBitmap,
                                  TPicture, TCanvas, TControl, TCustomControl>());
}

}  // namespace
