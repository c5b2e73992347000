// The appearance settings: default colours and bar options, ColorOf, Assign between objects of
// the same class and the sources it refuses, and which changes reach the control as a repaint
// request or a layout.
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

// Gives eight upper-case digits with leading zeros, so 0x101010 becomes "00101010". The cast is
// there because %X takes an unsigned argument, and 16 bytes leave room for the eight digits and
// the terminator.
String Hex(TColor Color) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "%08X", static_cast<unsigned>(Color));
  return Buffer;
}

// Joins the colours in index order: background, foreground, static, info. The trailing space
// separates them from whatever the caller appends next.
String Describe(const TMonthweaveColor& Set) {
  String Text;
  for (int I = 0; I < 4; ++I) Text += Hex(Set.GetColor(I)) + " ";
  return Text;
}

// Every value of the control's settings objects, to compare a whole state at once.
String Describe(const TCustomMonthweave& MW) {
  String Text = "Line " + Hex(MW.Colors()->Line()) + "\n";
  for (int I = 0; I < 6; ++I) Text += "Set " + Describe(*MW.Colors()->GetColorSet(I)) + "\n";
  const TMonthweaveHeaderOption& H = *MW.Header();
  // std::to_string turns a bool into 1 or 0, so the flags print as bare digits. A header with its
  // default options ends in "101 20": bold, not flat, visible, height 20.
  Text += "Header " + Describe(*H.Color()) + std::to_string(H.Bold()) + std::to_string(H.Flat()) +
          std::to_string(H.Visible()) + " " + std::to_string(H.Height()) + "\n";
  // The week bar has no bold flag, so its default options end in "01 25": not flat, visible, width
  // 25.
  const TMonthweaveWeekBarOption& W = *MW.WeekBar();
  Text += "WeekBar " + Describe(*W.Color()) + std::to_string(W.Flat()) +
          std::to_string(W.Visible()) + " " + std::to_string(W.Width()) + "\n";
  return Text;
}

// Sets all four colours of a set to Base, Base + 1, Base + 2, Base + 3.
void SetFourColors(TMonthweaveColor& Set, TColor Base) {
  // Four consecutive values keep the roles apart: with Base 0x101010 the info colour is 0x101013,
  // so a swapped or skipped role shows up in a comparison.
  for (int I = 0; I < 4; ++I) Set.SetColor(I, Base + I);
}

// The derived classes add no behaviour. They serve as sources that are a TMonthweaveColor or an
// option by inheritance but not by exact class, which Assign refuses, naming the derived class in
// its message.
class TDerivedColor : public TMonthweaveColor {};
class TDerivedColors : public TMonthweaveColors {
  using TMonthweaveColors::TMonthweaveColors;
};
class TDerivedHeader : public TMonthweaveHeaderOption {
  using TMonthweaveHeaderOption::TMonthweaveHeaderOption;
};
class TDerivedWeekBar : public TMonthweaveWeekBarOption {
  using TMonthweaveWeekBarOption::TMonthweaveWeekBarOption;
};

}  // namespace

// The fixture's calendar painted once, with nothing pending and the counts at zero.
class SettingsTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    // Painting comes before the reset, so requests made while the control was being set up are
    // neither pending nor counted when a test begins.
    Window().PaintNow();
    Window().ResetCounts();
  }
};

// ---- Defaults ----------------------------------------------------------------------------------

struct DefaultColorsCase {
  const char* Name;
  // A getter rather than a pointer, so the table names a set by its path from the control and the
  // loop resolves it on the fixture's control.
  std::function<TMonthweaveColor*(TCustomMonthweave&)> Set;
  // The table rows list the colours in this order, which is also the index order of GetColor.
  TColor Background, Foreground, Static, Info;
};

TEST_F(SettingsTest, EveryColourSetStartsWithItsDefaults) {
  const DefaultColorsCase Cases[] = {
      {"Sunday", [](auto& M) { return M.Colors()->Sunday(); }, clWindow, clRed, clGray, clNavy},
      {"Saturday", [](auto& M) { return M.Colors()->Saturday(); }, clWindow, clGreen, clGray,
       clNavy},
      {"Today", [](auto& M) { return M.Colors()->Today(); }, clWindow, clWindowText, clGray,
       clNavy},
      {"Day", [](auto& M) { return M.Colors()->Day(); }, clWindow, clWindowText, clGray, clNavy},
      {"TrailingDay", [](auto& M) { return M.Colors()->TrailingDay(); }, clWindow, clBtnFace,
       clGray, clBtnFace},
      {"Selectday", [](auto& M) { return M.Colors()->Selectday(); }, clSkyBlue, clYellow, clGray,
       clWhite},
      {"Header", [](auto& M) { return M.Header()->Color(); }, clGray, clWhite, clWindowText,
       clBlue},
      {"WeekBar", [](auto& M) { return M.WeekBar()->Color(); }, clBtnFace, clGray, clGray, clNavy},
  };
  for (const DefaultColorsCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The lookup gives the control's own object, not a copy, which is why its OnChange can be
    // checked below.
    const TMonthweaveColor* Set = C.Set(*MW);
    EXPECT_EQ(Set->BackgroundColor(), C.Background);
    EXPECT_EQ(Set->ForegroundColor(), C.Foreground);
    EXPECT_EQ(Set->StaticColor(), C.Static);
    EXPECT_EQ(Set->InfoColor(), C.Info);
    EXPECT_TRUE(static_cast<bool>(Set->OnChange()));  // wired to its owner
  }
  // Today and Day start with equal colours, yet they are separate objects, as the pairwise check
  // below shows, so changing one leaves the other as it was.
  EXPECT_EQ(Describe(*MW->Colors()->Today()), Describe(*MW->Colors()->Day()));
  EXPECT_EQ(MW->Colors()->Line(), clBtnFace);
  // The six day-kind sets are distinct objects.
  for (int I = 0; I < 6; ++I)
    for (int J = I + 1; J < 6; ++J)
      EXPECT_NE(MW->Colors()->GetColorSet(I), MW->Colors()->GetColorSet(J));

  // A set made on its own has the colours of Day and an empty OnChange. The different defaults of
  // sets such as Sunday or Selectday, and the notification, therefore come from the object that
  // owns the set.
  const TMonthweaveColor Fresh;
  EXPECT_EQ(Describe(Fresh), Describe(*MW->Colors()->Day()));
  EXPECT_FALSE(static_cast<bool>(Fresh.OnChange()));
}

// The sizes matter beyond this test: header height 20 and week bar width 25 give the days area its
// top left corner at (25, 20), which the layout cases further down start from.
TEST_F(SettingsTest, BarsStartVisibleRaisedAndAtTheirSizes) {
  EXPECT_TRUE(MW->Header()->Bold());
  EXPECT_FALSE(MW->Header()->Flat());
  EXPECT_EQ(MW->Header()->Height(), 20);
  EXPECT_TRUE(MW->Header()->Visible());
  EXPECT_FALSE(MW->WeekBar()->Flat());
  EXPECT_EQ(MW->WeekBar()->Width(), 25);
  EXPECT_TRUE(MW->WeekBar()->Visible());
}

// ---- TMonthweaveColor --------------------------------------------------------------------------

// The settings objects and the control have identity, as the platform's objects do: Assign copies
// values from one to another, and nothing copies or moves an object (a copy would take the
// control's OnChange slot with it and go on pointing at the control after it is freed).
template <typename... T>
constexpr bool NoneCopiedOrMoved() {
  // The fold joins one condition per type with &&, so a single type with a usable copy or move
  // operation makes the whole result false. The move traits are tested separately because a class
  // may allow moving while its copy operations are deleted.
  return ((!std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T> &&
           !std::is_move_constructible_v<T> && !std::is_move_assignable_v<T>)&&...);
}

TEST(SettingsIdentityTest, NoSettingsObjectNorTheControlIsCopiedOrMoved) {
  // The check is made by the compiler: a listed type that becomes copyable or movable stops the
  // build instead of failing when the tests run.
  static_assert(NoneCopiedOrMoved<TMonthweaveColor, TMonthweaveColors, TMonthweaveBarOption,
                                  TMonthweaveHeaderOption, TMonthweaveWeekBarOption,
                                  TCustomMonthweave, TMonthweave>());
}

TEST(SettingsColorTest, ColorOfMapsTheRolesAndAnythingElseToTheBackground) {
  TMonthweaveColor Set;
  SetFourColors(Set, 0x101010);
  EXPECT_EQ(Set.ColorOf(ctBackgroundColor), 0x101010);
  EXPECT_EQ(Set.ColorOf(ctForegroundColor), 0x101011);
  EXPECT_EQ(Set.ColorOf(ctStaticsColor), 0x101012);
  EXPECT_EQ(Set.ColorOf(ctInfoColor), 0x101013);
  // Values outside the four roles, here 4 and 255, give the background colour rather than an
  // error.
  EXPECT_EQ(Set.ColorOf(static_cast<TMWColorType>(4)), 0x101010);
  EXPECT_EQ(Set.ColorOf(static_cast<TMWColorType>(255)), 0x101010);
}

TEST(SettingsColorTest, SetColorNotifiesOnlyARealChange) {
  TMonthweaveColor Set;
  // Keeping the senders, not just a count, lets one comparison check both how many notifications
  // came and which object sent them.
  std::vector<TObject*> Senders;
  Set.SetOnChange([&](TObject* Sender) { Senders.push_back(Sender); });
  Set.SetStaticColor(clGray);  // its value already
  EXPECT_TRUE(Senders.empty());
  Set.SetStaticColor(clRed);
  // Exactly one entry, and it is the set itself: the static colour reports through the set that
  // holds it.
  EXPECT_EQ(Senders, std::vector<TObject*>{&Set});
  EXPECT_EQ(Set.GetColor(2), clRed);
}

// A role or day kind outside the list is the platform's list error, and nothing changes.
TEST(SettingsColorTest, AnIndexOutsideTheRolesOrDayKindsRaisesEListError) {
  TMonthweaveColor Set;
  TMonthweaveColors Sets(nullptr);
  for (int Index : {-1, 4, 7, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(Index);
    EXPECT_THROW(Set.GetColor(Index), EListError);
    EXPECT_THROW(Set.SetColor(Index, clRed), EListError);
    if (Index != 4) {
      EXPECT_THROW(Sets.GetColorSet(Index), EListError);
      EXPECT_THROW(Sets.SetColorSet(Index, &Set), EListError);
    }
  }
  EXPECT_EQ(Set.GetColor(3), clNavy);
  EXPECT_NE(Sets.GetColorSet(6), nullptr);
}

TEST(SettingsColorTest, AssignCopiesTheColoursAndNotifiesPerChangedColourButKeepsOnChange) {
  TMonthweaveColor Source, Target;
  int SourceChanges = 0, TargetChanges = 0;
  Source.SetOnChange([&](TObject*) { ++SourceChanges; });
  Target.SetOnChange([&](TObject*) { ++TargetChanges; });
  // Two of the four colours now differ from the defaults that Target still has, so the Assign
  // below should notify Target twice, not four times.
  Source.SetBackgroundColor(clRed);
  Source.SetInfoColor(clLime);
  // The two changes above have already been heard. Starting again from zero lets the last check
  // show that neither Assign nor a later change to Target reaches the handler of Source.
  SourceChanges = 0;

  Target.Assign(&Source);
  EXPECT_EQ(Describe(Target), Describe(Source));
  EXPECT_EQ(TargetChanges, 2);
  // If Assign had copied OnChange as well, this change would raise SourceChanges and leave
  // TargetChanges at 2.
  Target.SetForegroundColor(clAqua);
  EXPECT_EQ(TargetChanges, 3);
  EXPECT_EQ(SourceChanges, 0);
}

// ---- Assign ------------------------------------------------------------------------------------

TEST_F(SettingsTest, AssignCopiesEveryValueIntoTheControlsOwnObjects) {
  // Held by pointer so that the source can be destroyed in the middle of the test, while the
  // control that copied from it lives on.
  auto Other = std::make_unique<TMonthweave>(nullptr);
  Other->Colors()->SetLine(clMaroon);
  // The bases lie 0x010000 apart, so set 0 holds 0x010000 to 0x010003 and set 5 holds 0x060000 to
  // 0x060003. With 0x070000 and 0x080000 for the bars, all 32 colours differ, and a value copied
  // into the wrong set or role is noticed.
  for (int I = 0; I < 6; ++I) SetFourColors(*Other->Colors()->GetColorSet(I), 0x010000 * (I + 1));
  SetFourColors(*Other->Header()->Color(), 0x070000);
  SetFourColors(*Other->WeekBar()->Color(), 0x080000);
  // Each option below is given a value other than its default, so a member that Assign left out
  // would still show the old value in the comparison.
  Other->Header()->SetBold(false);
  Other->Header()->SetFlat(true);
  Other->Header()->SetHeight(33);
  Other->Header()->SetVisible(false);
  Other->WeekBar()->SetFlat(true);
  Other->WeekBar()->SetWidth(40);
  Other->WeekBar()->SetVisible(false);

  // The addresses are taken before the assignment to show afterwards that the setters filled the
  // existing objects and did not replace them, so a pointer to a settings object stays good across
  // an assignment.
  TMonthweaveColors* const Colors = MW->Colors();
  std::vector<TMonthweaveColor*> Sets;
  for (int I = 0; I < 6; ++I) Sets.push_back(Colors->GetColorSet(I));
  TMonthweaveHeaderOption* const Header = MW->Header();
  TMonthweaveColor* const HeaderColor = Header->Color();
  TMonthweaveWeekBarOption* const WeekBar = MW->WeekBar();
  TMonthweaveColor* const WeekBarColor = WeekBar->Color();
  // Remembered to show that the assignment alone leaves the days area where it was.
  const TRect Days = MW->DaysRect();

  MW->SetColors(Other->Colors());
  MW->SetHeader(Other->Header());
  MW->SetWeekBar(Other->WeekBar());

  // Comparing the full descriptions covers the line colour, all eight sets and the bar options at
  // once.
  EXPECT_EQ(Describe(*MW), Describe(*Other));
  EXPECT_EQ(MW->Colors(), Colors);
  for (int I = 0; I < 6; ++I) EXPECT_EQ(Colors->GetColorSet(I), Sets[static_cast<size_t>(I)]);
  EXPECT_EQ(MW->Header(), Header);
  EXPECT_EQ(Header->Color(), HeaderColor);
  EXPECT_EQ(MW->WeekBar(), WeekBar);
  EXPECT_EQ(WeekBar->Color(), WeekBarColor);
  // Only the colours notify, one request each (eight sets of four); the hidden bars wait for the
  // next layout.
  EXPECT_EQ(Window().InvalidateCount(), 32);
  // Both bars are already hidden in the settings, but the rectangle is still the one from the
  // previous layout. It takes CalcLayout to give the days the whole client area.
  EXPECT_EQ(MW->DaysRect(), Days);
  MW->CalcLayout();
  EXPECT_EQ(MW->DaysRect(), MW->ClientRect());

  // Nothing refers to the source: it can go, and the copies still report to the control.
  Other.reset();
  Window().ResetCounts();
  // One colour is changed in each of the three assigned objects. Three requests show that every
  // one still notifies this control now that the source has been destroyed.
  MW->Colors()->Sunday()->SetForegroundColor(clPurple);
  MW->Header()->Color()->SetForegroundColor(clPurple);
  MW->WeekBar()->Color()->SetForegroundColor(clPurple);
  EXPECT_EQ(Window().InvalidateCount(), 3);
}

// A settings object made without an owner is a plain source: it starts with its defaults,
// every setter works and notifies nobody, and the control copies it like any other.
TEST_F(SettingsTest, ObjectsWithoutAnOwnerAreChangeableSourcesForTheControl) {
  // The sets inside these objects have the same defaults as those of a control, so they come from
  // the settings objects themselves and not from an owner.
  TMonthweaveColors Colors(nullptr);
  TMonthweaveHeaderOption Header(nullptr);
  TMonthweaveWeekBarOption WeekBar(nullptr);
  EXPECT_EQ(Colors.Selectday()->BackgroundColor(), clSkyBlue);
  EXPECT_EQ(Header.Color()->BackgroundColor(), clGray);
  EXPECT_EQ(WeekBar.Color()->BackgroundColor(), clBtnFace);
  EXPECT_EQ(Header.Height(), 20);
  EXPECT_EQ(WeekBar.Width(), 25);

  // This second control receives the same values through the same setters and serves as the
  // expected state, since Describe takes a whole control.
  auto Other = std::make_unique<TMonthweave>(nullptr);
  Other->Colors()->SetLine(clMaroon);
  Colors.SetLine(clMaroon);
  for (int I = 0; I < 6; ++I) {
    SetFourColors(*Other->Colors()->GetColorSet(I), 0x010000 * (I + 1));
    SetFourColors(*Colors.GetColorSet(I), 0x010000 * (I + 1));
  }
  SetFourColors(*Other->Header()->Color(), 0x070000);
  SetFourColors(*Header.Color(), 0x070000);
  SetFourColors(*Other->WeekBar()->Color(), 0x080000);
  SetFourColors(*WeekBar.Color(), 0x080000);
  // One loop drives both the owned and the unowned option, which keeps their values equal and runs
  // every setter once with an owner and once without.
  for (TMonthweaveHeaderOption* H : {Other->Header(), &Header}) {
    H->SetBold(false);
    H->SetFlat(true);
    H->SetHeight(33);
    H->SetVisible(false);
  }
  for (TMonthweaveWeekBarOption* W : {Other->WeekBar(), &WeekBar}) {
    W->SetFlat(true);
    W->SetWidth(40);
    W->SetVisible(false);
  }
  TMonthweaveColor Plain;
  // The first SetColor overwrites the set with the defaults held by Plain and the second puts the
  // wanted colours back. Both calls thus have real changes to make without an owner, and the
  // header ends up equal to the expected one.
  Header.SetColor(&Plain);
  Header.SetColor(Other->Header()->Color());
  WeekBar.SetColor(&Plain);
  WeekBar.SetColor(Other->WeekBar()->Color());
  // The fixture's control has not been touched so far, so nothing done to the sources may have
  // reached its window.
  EXPECT_EQ(Window().InvalidateCount(), 0);

  MW->SetColors(&Colors);
  MW->SetHeader(&Header);
  MW->SetWeekBar(&WeekBar);
  EXPECT_EQ(Describe(*MW), Describe(*Other));
  // A lower bound is enough here, as the exact number of requests for an assignment is checked in
  // the test before.
  EXPECT_GT(Window().InvalidateCount(), 0);
}

struct RefusedAssignCase {
  const char* Name;
  // Returning the base class lets one table cover all four kinds of settings object, with Assign
  // called through TPersistent.
  std::function<TPersistent*(TCustomMonthweave&)> Target;
  std::function<std::unique_ptr<TPersistent>(TCustomMonthweave& Owner)> Source;  // nil: none
  // The complete text is compared, so it must name the exact class of the source, or "nil", and
  // then the class of the target.
  const char* Message;
};

TEST_F(SettingsTest, AssignRefusesEveryOtherClassAndChangesNothing) {
  // The return types are spelled out because each lambda would otherwise return its own class, and
  // the rows share one function type.
  auto Day = [](TCustomMonthweave& M) -> TPersistent* { return M.Colors()->Day(); };
  auto Colors = [](TCustomMonthweave& M) -> TPersistent* { return M.Colors(); };
  auto Header = [](TCustomMonthweave& M) -> TPersistent* { return M.Header(); };
  auto WeekBar = [](TCustomMonthweave& M) -> TPersistent* { return M.WeekBar(); };
  auto None = [](TCustomMonthweave&) { return std::unique_ptr<TPersistent>(); };
  // The colours differ from the defaults on purpose: if a refused source were copied even in part,
  // the description of the control would change.
  auto Color = [](TCustomMonthweave&) {
    auto Set = std::make_unique<TMonthweaveColor>();
    SetFourColors(*Set, 0x123456);
    return std::unique_ptr<TPersistent>(std::move(Set));
  };
  const RefusedAssignCase Cases[] = {
      {"NilToColor", Day, None, "Cannot assign a nil to a TMonthweaveColor"},
      {"DerivedToColor", Day,
       [](auto&) {
         auto Set = std::make_unique<TDerivedColor>();
         SetFourColors(*Set, 0x123456);
         return std::unique_ptr<TPersistent>(std::move(Set));
       },
       "Cannot assign a TDerivedColor to a TMonthweaveColor"},
      {"PictureToColor", Day,
       [](auto&) { return std::unique_ptr<TPersistent>(std::make_unique<TPicture>()); },
       "Cannot assign a TPicture to a TMonthweaveColor"},
      {"NilToColors", Colors, None, "Cannot assign a nil to a TMonthweaveColors"},
      {"ColorToColors", Colors, Color, "Cannot assign a TMonthweaveColor to a TMonthweaveColors"},
      {"DerivedToColors", Colors,
       [](auto& Owner) {
         // The derived source differs from the control in its line colour, so copying it by
         // mistake would be visible.
         auto Set = std::make_unique<TDerivedColors>(&Owner);
         Set->SetLine(clRed);
         return std::unique_ptr<TPersistent>(std::move(Set));
       },
       "Cannot assign a TDerivedColors to a TMonthweaveColors"},
      {"NilToHeader", Header, None, "Cannot assign a nil to a TMonthweaveHeaderOption"},
      {"ColorToHeader", Header, Color,
       "Cannot assign a TMonthweaveColor to a TMonthweaveHeaderOption"},
      {"WeekBarToHeader", Header,
       [](auto& Owner) {
         return std::unique_ptr<TPersistent>(std::make_unique<TMonthweaveWeekBarOption>(&Owner));
       },
       "Cannot assign a TMonthweaveWeekBarOption to a TMonthweaveHeaderOption"},
      {"DerivedToHeader", Header,
       [](auto& Owner) {
         auto Option = std::make_unique<TDerivedHeader>(&Owner);
         // A height of 50 against the control's 20 makes an accidental copy visible in the
         // description.
         Option->SetHeight(50);
         return std::unique_ptr<TPersistent>(std::move(Option));
       },
       "Cannot assign a TDerivedHeader to a TMonthweaveHeaderOption"},
      {"NilToWeekBar", WeekBar, None, "Cannot assign a nil to a TMonthweaveWeekBarOption"},
      {"HeaderToWeekBar", WeekBar,
       [](auto& Owner) {
         return std::unique_ptr<TPersistent>(std::make_unique<TMonthweaveHeaderOption>(&Owner));
       },
       "Cannot assign a TMonthweaveHeaderOption to a TMonthweaveWeekBarOption"},
      {"DerivedToWeekBar", WeekBar,
       [](auto& Owner) {
         auto Option = std::make_unique<TDerivedWeekBar>(&Owner);
         Option->SetWidth(60);
         return std::unique_ptr<TPersistent>(std::move(Option));
       },
       "Cannot assign a TDerivedWeekBar to a TMonthweaveWeekBarOption"},
  };
  // Declared outside the loop, so it outlives every source: each one is destroyed at the end of
  // its iteration while its owner still exists.
  TMonthweave Owner(nullptr);  // owns the option sources; has no window
  const String Before = Describe(*MW);
  for (const RefusedAssignCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<TPersistent> Source = C.Source(Owner);
    try {
      // A case passes only through the exception. A normal return reaches the line below and is
      // recorded as a failure, and the loop still goes on to the next case.
      C.Target(*MW)->Assign(Source.get());
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    // Checked after every case, so a leftover change is reported under the case that caused it.
    // Since nothing at all may differ, a refusal has to come before the first value is copied.
    EXPECT_EQ(Describe(*MW), Before);
    EXPECT_EQ(Window().InvalidateCount(), 0);
  }
  // The control's setters go through the same Assign.
  EXPECT_THROW(MW->SetColors(nullptr), EConvertError);
  EXPECT_THROW(MW->SetHeader(nullptr), EConvertError);
  EXPECT_THROW(MW->Colors()->SetSunday(nullptr), EConvertError);
  EXPECT_THROW(MW->Header()->SetColor(nullptr), EConvertError);
  EXPECT_EQ(Describe(*MW), Before);
}

// ---- What a change asks of the control ---------------------------------------------------------

struct ChangeCase {
  const char* Name;
  std::function<void(TCustomMonthweave&)> Prepare;  // before the counts start; may be empty
  std::function<void(TCustomMonthweave&)> Change;
  // The exact number of requests, so a duplicate notification fails as surely as a missing one.
  int Invalidates;
  // An expected rectangle may equal the starting one. It still means that a layout ran, which the
  // test then recognises by the cells having lost dcRectsValid.
  std::optional<TRect> DaysRect;  // after a layout; none: the layout is not recomputed
};

// GoogleTest finds this overload through the namespace of ChangeCase, so it has to stay in the
// same one. Failures then show the name of the case instead of the raw bytes of the struct.
void PrintTo(const ChangeCase& C, std::ostream* OS) { *OS << C.Name; }

// The parameter comes from WithParamInterface because SettingsTest already derives from
// ::testing::Test. Adding TestWithParam would bring in that base a second time.
class SettingsChangeTest : public SettingsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SettingsChangeTest, RequestsItsRepaintsAndLayout) {
  const ChangeCase& C = GetParam();
  // A row that gives {} leaves the function empty, and calling an empty std::function throws,
  // hence the test before the call.
  if (C.Prepare) C.Prepare(*MW);
  // Repaints requested by Prepare are worked off and the counts cleared, so only Change is
  // measured.
  Window().ProcessPaints();
  Window().ResetCounts();
  const TRect Days = MW->DaysRect();
  // The starting point for the whole table: left 25 is the week bar's width and top 20 the
  // header's height. The expected rectangles vary one of these two and keep the right and bottom
  // edges at 503 and 317.
  ASSERT_EQ(Days, Rect(25, 20, 503, 317));

  C.Change(*MW);

  EXPECT_EQ(Window().InvalidateCount(), C.Invalidates);
  // Without an expected rectangle, the area must be the one remembered before the change.
  EXPECT_EQ(MW->DaysRect(), C.DaysRect.value_or(Days));
  // A layout leaves every cell to have its rectangles computed again.
  for (int32_t I = 0; I < MW->CellCount(); ++I)
    ASSERT_EQ(MW->Cells(I)->States.Contains(dcRectsValid), !C.DaysRect.has_value()) << I;
}

namespace {

// Takes moLines out and leaves the other options alone. The option is on by default, which is why
// the LineWithMoLines case needs no preparation.
const auto WithoutLines = [](TCustomMonthweave& M) {
  M.SetOptions(M.Options() - TMonthweaveOptions{moLines});
};

// A copy of the header option that differs from the control's only in Height.
void AssignHeaderOfHeight(TCustomMonthweave& M, int32_t Height) {
  // A fresh control has the same header defaults as the fixture's, so after SetHeight the height
  // is the one difference. It can go out of scope here, because SetHeader copies values and keeps
  // no reference to the source.
  TMonthweave Other(nullptr);
  Other.Header()->SetHeight(Height);
  M.SetHeader(Other.Header());
  // Confirms that the value did arrive. The case that uses this helper expects no repaint and no
  // layout, which would also hold if nothing had been assigned.
  EXPECT_EQ(M.Header()->Height(), Height);
}

// Another colour set holding Set's colours, with Changes of them altered.
void AssignCopyOf(TMonthweaveColor& Set, int Changes,
                  const std::function<void(TMonthweaveColor*)>& Apply) {
  TMonthweaveColor Copy;
  // Copy starts equal to Set but is another object with no OnChange, so altering it below causes
  // no request. What gets counted comes from Apply.
  Copy.Assign(&Set);
  // The XOR flips the lowest bit of each of the three low bytes, so the result differs from the
  // original whatever that was: 0x000000 becomes 0x010101, and 0x010101 becomes 0. Changes may run
  // from 0 to 4, as a set has four colours.
  for (int I = 0; I < Changes; ++I) Copy.SetColor(I, Set.GetColor(I) ^ 0x010101);
  // Apply receives a pointer to a local object, which is valid only during the call, so the callee
  // has to copy what it needs.
  Apply(&Copy);
}

}  // namespace

// Each row runs as a test of its own with a newly built control, so the rows do not influence one
// another. The last argument turns Name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Changes, SettingsChangeTest,
                         ::testing::
                             Values(ChangeCase{"DayColourToItsValue",
                                               {},
                                               [](auto& M) {
                                                 // clRed is already Sunday's default foreground, so
                                                 // no change takes place and nothing is requested.
                                                 M.Colors()->Sunday()->SetForegroundColor(clRed);
                                               },
                                               0,
                                               {}},
                                    ChangeCase{"DayColour",
                                               {},
                                               [](auto& M) {
                                                 M.Colors()->Sunday()->SetForegroundColor(clBlue);
                                               },
                                               1,
                                               {}},
                                    ChangeCase{"LineWithoutMoLines",
                                               WithoutLines,
                                               [](auto& M) { M.Colors()->SetLine(clRed); },
                                               0,
                                               {}},
                                    ChangeCase{"LineWithMoLines",
                                               {},
                                               [](auto& M) { M.Colors()->SetLine(clRed); },
                                               1,
                                               {}},
                                    ChangeCase{"LineToItsValue",
                                               {},
                                               [](auto& M) { M.Colors()->SetLine(clBtnFace); },
                                               0,
                                               {}},
                                    ChangeCase{"DaySetToAnotherDifferingInTwo",
                                               {},
                                               [](auto& M) {
                                                 // The copy differs in background and foreground, the
                                                 // colours at index 0 and 1. Each changed colour
                                                 // makes one request and SetDay adds none of its own,
                                                 // which gives 2.
                                                 AssignCopyOf(*M.Colors()->Day(), 2,
                                                              [&](TMonthweaveColor* S) {
                                                                M.Colors()->SetDay(S);
                                                              });
                                               },
                                               2,
                                               {}},
                                    ChangeCase{"ColorsDifferingOnlyInLine",
                                               {},
                                               [](auto& M) {
                                                 // Assigning the line colour takes the value over
                                                 // without a request, even though the lines are
                                                 // shown. The LineWithMoLines case, which calls
                                                 // SetLine on the control's own object, gets one.
                                                 TMonthweave Other(nullptr);
                                                 Other.Colors()->SetLine(clRed);
                                                 M.SetColors(Other.Colors());
                                                 EXPECT_EQ(M.Colors()->Line(), clRed);
                                               },
                                               0,
                                               {}},
                                    ChangeCase{
                                        "HeaderColorToItsOwnSet",
                                        {},
                                        [](auto& M) { M.Header()->SetColor(M.Header()->Color()); },
                                        0,
                                        {}},
                                    ChangeCase{"HeaderColorToAnEqualSet",
                                               {},
                                               [](auto& M) {
                                                 // No colour differs, so the single request comes
                                                 // from the header's SetColor itself. It is made for
                                                 // any other object but not for the header's own set,
                                                 // as the case before shows.
                                                 AssignCopyOf(*M.Header()->Color(), 0,
                                                              [&](TMonthweaveColor* S) {
                                                                M.Header()->SetColor(S);
                                                              });
                                               },
                                               1,
                                               {}},
                                    ChangeCase{"HeaderColorToASetDifferingInOne",
                                               {},
                                               [](auto& M) {
                                                 // The two sources of requests add up: one for the
                                                 // colour that changed and one for SetColor, giving
                                                 // 2.
                                                 AssignCopyOf(*M.Header()->Color(), 1,
                                                              [&](TMonthweaveColor* S) {
                                                                M.Header()->SetColor(S);
                                                              });
                                               },
                                               2,
                                               {}},
                                    ChangeCase{
                                        "HeaderColour",
                                        {},
                                        [](auto& M) { M.Header()->Color()->SetInfoColor(clRed); },
                                        1,
                                        {}},
                                    ChangeCase{"WeekBarColorToAnEqualSet",
                                               {},
                                               [](auto& M) {
                                                 // The week bar behaves like the header: an equal but
                                                 // separate set still costs one repaint.
                                                 AssignCopyOf(*M.WeekBar()->Color(), 0,
                                                              [&](TMonthweaveColor* S) {
                                                                M.WeekBar()->SetColor(S);
                                                              });
                                               },
                                               1,
                                               {}},
                                    ChangeCase{"WeekBarColour",
                                               {},
                                               [](auto& M) {
                                                 // The control hears of the change through the set's
                                                 // OnChange. One changed colour gives one request and
                                                 // no layout.
                                                 M.WeekBar()->Color()->SetBackgroundColor(clRed);
                                               },
                                               1,
                                               {}},
                                    ChangeCase{"HeaderBold",
                                               {},
                                               [](auto& M) { M.Header()->SetBold(false); },
                                               1,
                                               {}},
                                    ChangeCase{"HeaderBoldToItsValue",
                                               {},
                                               [](auto& M) { M.Header()->SetBold(true); },
                                               0,
                                               {}},
                                    ChangeCase{"HeaderFlat",
                                               {},
                                               [](auto& M) { M.Header()->SetFlat(true); },
                                               1,
                                               {}},
                                    ChangeCase{"WeekBarFlat",
                                               {},
                                               [](auto& M) { M.WeekBar()->SetFlat(true); },
                                               1,
                                               {}},
                                    ChangeCase{"HeaderHeight",
                                               {},
                                               [](auto& M) { M.Header()->SetHeight(40); },
                                               1,
                                               Rect(25, 40, 503, 317)},
                                    ChangeCase{"HeaderHeightToItsValue",
                                               {},
                                               [](auto& M) { M.Header()->SetHeight(20); },
                                               0,
                                               {}},
                                    ChangeCase{"HeaderHeightBelowTheMinimum",
                                               {},
                                               [](auto& M) {
                                                 // The option stores 5 as given and the getter
                                                 // returns it, but the layout does not go below its
                                                 // minimum and the top of the days area stays at 20.
                                                 // The rectangle equals the starting one, so the
                                                 // cells' cleared dcRectsValid is what proves that a
                                                 // layout ran.
                                                 M.Header()->SetHeight(5);
                                                 EXPECT_EQ(M.Header()->Height(), 5);
                                               },
                                               1,
                                               Rect(25, 20, 503, 317)},
                                    ChangeCase{"HeaderHidden",
                                               {},
                                               [](auto& M) { M.Header()->SetVisible(false); },
                                               1,
                                               Rect(25, 0, 503, 317)},
                                    ChangeCase{"WeekBarWidth",
                                               {},
                                               [](auto& M) { M.WeekBar()->SetWidth(40); },
                                               1,
                                               Rect(40, 20, 503, 317)},
                                    ChangeCase{"WeekBarWidthBelowTheMinimum",
                                               {},
                                               [](auto& M) {
                                                 // The same split between stored and applied size:
                                                 // Width returns 10, while the days area still begins
                                                 // at 25.
                                                 M.WeekBar()->SetWidth(10);
                                                 EXPECT_EQ(M.WeekBar()->Width(), 10);
                                               },
                                               1,
                                               Rect(25, 20, 503, 317)},
                                    ChangeCase{"WeekBarHidden",
                                               {},
                                               [](auto& M) { M.WeekBar()->SetVisible(false); },
                                               1,
                                               Rect(0, 20, 503, 317)},
                                    ChangeCase{"HeaderAssignDifferingOnlyInHeight",
                                               {},
                                               [](auto& M) { AssignHeaderOfHeight(M, 40); },
                                               0,
                                               {}},
                                    ChangeCase{"WeekBarAssignDifferingOnlyInWidth",
                                               {},
                                               [](auto& M) {
                                                 // Assign takes the width of 60 without a repaint or
                                                 // a layout, so the days area keeps its left edge at
                                                 // 25. Calling SetWidth on the control's own week bar
                                                 // does both, as the WeekBarWidth case shows.
                                                 TMonthweave Other(nullptr);
                                                 Other.WeekBar()->SetWidth(60);
                                                 M.SetWeekBar(Other.WeekBar());
                                                 // Without this check the expected zero requests
                                                 // would also fit an assignment that did nothing.
                                                 EXPECT_EQ(M.WeekBar()->Width(), 60);
                                               },
                                               0,
                                               {}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- OnChange is a single slot -----------------------------------------------------------------

TEST_F(SettingsTest, ReplacingAnOwnedSetsOnChangeCutsTheControlOff) {
  // One set from each of the three owners, because the colours, the header and the week bar each
  // connect their own sets.
  const struct {
    const char* Name;
    TMonthweaveColor* Set;
  } Cases[] = {
      {"Colors.Sunday", MW->Colors()->Sunday()},
      {"Header.Color", MW->Header()->Color()},
      {"WeekBar.Color", MW->WeekBar()->Color()},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    int Heard = 0;
    // This replaces the handler that the control's settings had installed. There is one slot and
    // no chaining, so from here on the change reaches this function and not the window.
    C.Set->SetOnChange([&](TObject* Sender) {
      EXPECT_EQ(Sender, C.Set);
      ++Heard;
    });
    Window().ResetCounts();
    C.Set->SetForegroundColor(clFuchsia);
    EXPECT_EQ(Heard, 1);
    EXPECT_EQ(Window().InvalidateCount(), 0);
    // The handler refers to Heard, a local of this iteration, so it is removed before that
    // variable goes away. Clearing the slot does not bring the earlier handler back.
    C.Set->SetOnChange({});
  }
  // Sunday now reports to nobody, so the last check uses Saturday, another set of the same owner,
  // whose slot was never replaced.
  Window().ResetCounts();
  MW->Colors()->Saturday()->SetForegroundColor(clFuchsia);  // the others still report
  EXPECT_EQ(Window().InvalidateCount(), 1);
}
