// The week's rules: the weekday the weeks start on, checked on the grid value for months whose
// ends go wrong in other calendars and on the control (header, columns, rows, the cells' data).
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/Backend.h>
#include <monthweave/FormReader.h>

using namespace mw;

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

constexpr TWeek Monday = 1, Saturday = 6, Sunday = 7;

std::vector<String> HeaderTexts(const TRecordingCanvas& Canvas) {
  std::vector<String> Texts;
  for (const TCanvasRecord& R : Canvas.Records())
    if (R.Op == coTextOut) Texts.push_back(R.Text);
  return Texts;
}

}  // namespace

TEST(MonthGridWeekTest, TheGridStartsOnTheFirstDayOfTheWeekAndCoversTheMonth) {
  struct TCase {
    const char* Name;
    TDateTime Date;
    TWeek First;
    TDateTime Start;
    int32_t Cells;
  };
  const TCase Cases[] = {
      {"Dec 2024 from Sunday", Day(2024, 12, 9), Sunday, Day(2024, 12, 1), 35},
      {"Dec 2024 from Monday", Day(2024, 12, 9), Monday, Day(2024, 11, 25), 42},
      {"Dec 2024 from Saturday", Day(2024, 12, 9), Saturday, Day(2024, 11, 30), 35},
      {"Jan 2021 from Sunday", Day(2021, 1, 1), Sunday, Day(2020, 12, 27), 42},
      {"Jan 2021 from Monday", Day(2021, 1, 1), Monday, Day(2020, 12, 28), 35},
      {"Jan 2021 from Saturday", Day(2021, 1, 1), Saturday, Day(2020, 12, 26), 42},
      {"Feb 2021 from Monday: four rows", Day(2021, 2, 14), Monday, Day(2021, 2, 1), 28},
      {"Feb 2021 from Sunday", Day(2021, 2, 14), Sunday, Day(2021, 1, 31), 35},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TMonthGrid G = TMonthGrid::Of(C.Date, C.First);
    EXPECT_EQ(G.StartDate, C.Start);
    EXPECT_EQ(G.CellCount, C.Cells);
    EXPECT_EQ(G.RowCount, C.Cells / 7);
  }
}

// Every month of 2020 to 2030 with every first day: whole weeks from that day, the month inside,
// no week of another month alone, and the cell of each date found back.
TEST(MonthGridWeekTest, EveryMonthAndFirstDayGivesWholeWeeksRoundTrip) {
  for (int Year = 2020; Year <= 2030; ++Year)
    for (int Month = 1; Month <= 12; ++Month)
      for (TWeek First = 1; First <= 7; ++First) {
        SCOPED_TRACE(std::to_string(Year) + "-" + std::to_string(Month) + " first " +
                     std::to_string(First));
        const TMonthGrid G = TMonthGrid::Of(Day(Year, Month, 15), First);
        const TDateTime Last = DateOf(EndOfTheMonth(G.MonthStart));
        ASSERT_EQ(DayOfTheWeek(G.StartDate), First);
        ASSERT_EQ(G.DayOfColumn(0), First);
        ASSERT_EQ(G.ColumnOf(First), 0);
        ASSERT_LE(G.StartDate, G.MonthStart);
        ASSERT_GT(G.StartDate + 7, G.MonthStart);
        ASSERT_GE(G.EndDate, Last);
        ASSERT_LT(G.EndDate - 7, Last);
        ASSERT_GE(G.RowCount, 4);
        ASSERT_LE(G.RowCount, 6);
        for (int32_t I = 0; I < G.CellCount; ++I) {
          ASSERT_EQ(G.IndexOf(G.StartDate + I), I);
          ASSERT_EQ(G.DayOfColumn(I % 7), DayOfTheWeek(G.StartDate + I));
        }
      }
}

// The year ends where calendars disagree, with weeks from Sunday, Monday and Saturday.
TEST(MonthGridWeekTest, WeekNumbersByRuleAtTheYearEnds) {
  using TNumbers = std::vector<int32_t>;
  struct TCase {
    const char* Name;
    TDateTime Date;
    TWeek First;
    TNumbers Iso, JanuaryFirst;
  };
  const TCase Cases[] = {
      {"Dec 2024 Sun", Day(2024, 12, 9), Sunday, {49, 50, 51, 52, 1}, {49, 50, 51, 52, 1}},
      {"Dec 2024 Mon", Day(2024, 12, 9), Monday, {48, 49, 50, 51, 52, 1}, {48, 49, 50, 51, 52, 1}},
      {"Dec 2024 Sat", Day(2024, 12, 9), Saturday, {49, 50, 51, 52, 1}, {49, 50, 51, 52, 1}},
      {"Jan 2021 Sun", Day(2021, 1, 9), Sunday, {53, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
      {"Jan 2021 Mon", Day(2021, 1, 9), Monday, {53, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
      {"Jan 2021 Sat", Day(2021, 1, 9), Saturday, {53, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
      {"Dec 2026 Sun", Day(2026, 12, 9), Sunday, {49, 50, 51, 52, 53}, {49, 50, 51, 52, 1}},
      {"Dec 2026 Mon", Day(2026, 12, 9), Monday, {49, 50, 51, 52, 53}, {49, 50, 51, 52, 1}},
      {"Dec 2026 Sat", Day(2026, 12, 9), Saturday, {49, 50, 51, 52, 53}, {49, 50, 51, 52, 1}},
      {"Jan 2027 Sun", Day(2027, 1, 9), Sunday, {53, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
      {"Jan 2027 Mon", Day(2027, 1, 9), Monday, {53, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
      {"Jan 2027 Sat", Day(2027, 1, 9), Saturday, {53, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
      {"Dec 2020 Sun: 53 ISO weeks",
       Day(2020, 12, 9),
       Sunday,
       {49, 50, 51, 52, 53},
       {49, 50, 51, 52, 1}},
      {"Dec 2020 Mon", Day(2020, 12, 9), Monday, {49, 50, 51, 52, 53}, {49, 50, 51, 52, 1}},
      {"Dec 2020 Sat", Day(2020, 12, 9), Saturday, {49, 50, 51, 52, 53}, {49, 50, 51, 52, 1}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TMonthGrid G = TMonthGrid::Of(C.Date, C.First);
    TNumbers Iso, JanuaryFirst;
    for (int32_t Row = 0; Row < G.RowCount; ++Row) {
      Iso.push_back(G.WeekNumber(Row, wrIso8601));
      JanuaryFirst.push_back(G.WeekNumber(Row, wrWeekOfJanuaryFirst));
    }
    EXPECT_EQ(Iso, C.Iso);
    EXPECT_EQ(JanuaryFirst, C.JanuaryFirst);
  }
  // The count from 1 January stays as it was: December 2026 reads 48 to 52.
  const TMonthGrid December = TMonthGrid::Of(Day(2026, 12, 9));
  TNumbers Counted;
  for (int32_t Row = 0; Row < December.RowCount; ++Row)
    Counted.push_back(December.WeekNumber(Row, wrCountFromJanuary));
  EXPECT_EQ(Counted, (TNumbers{48, 49, 50, 51, 52}));
}

// ISO weeks over 2020 to 2030 against the rule's definition: the week of the Thursday.
TEST(MonthGridWeekTest, IsoWeekIsTheWeekOfTheThursday) {
  for (TDateTime D = Day(2020, 1, 1); D <= Day(2030, 12, 31); D += 1) {
    const TDateTime Thursday = D + (4 - DayOfTheWeek(D));
    const int32_t Expected = static_cast<int32_t>(Thursday - StartOfTheYear(Thursday)) / 7 + 1;
    ASSERT_EQ(WeekOfTheYear(D), Expected) << DateToStr(D);
  }
  EXPECT_EQ(WeekOfTheYear(Day(2020, 12, 31)), 53);
  EXPECT_EQ(WeekOfTheYear(Day(2021, 1, 3)), 53);
  EXPECT_EQ(WeekOfTheYear(Day(2024, 12, 30)), 1);
}

class FirstDayOfWeekTest : public MonthweaveTest {};

TEST_F(FirstDayOfWeekTest, MondayFirstRebuildsTheMonthKeepingDateAndHandingTheDataBack) {
  int Token = 0;
  int Freed = 0;
  MW->SetOnInitializeDay([&](TCustomMonthweave*, PDayCell Cell) { Cell->Data = &Token; });
  MW->SetOnFreeDay([&](TCustomMonthweave*, PDayCell Cell) {
    ++Freed;
    Cell->Data = nullptr;
  });
  int Selected = 0;
  MW->SetOnSelectDay([&](TCustomMonthweave*, PDayCell) { ++Selected; });
  PaintRecorded();
  ASSERT_EQ(MW->RowCount(), 6);

  MW->SetFirstDayOfWeek(Monday);
  EXPECT_EQ(Freed, 42) << "the old cells' data goes back before they move";
  EXPECT_EQ(Selected, 0) << "Date did not change";
  EXPECT_EQ(MW->Date(), Aug6_2003);
  EXPECT_EQ(MW->StartDate(), Day(2003, 7, 28));
  EXPECT_EQ(MW->RowCount(), 5) << "August 2003 ends on a Sunday";
  ASSERT_NE(MW->FocusedCell(), nullptr);
  EXPECT_EQ(MW->FocusedCell()->Index, 9);
  EXPECT_EQ(MW->SelectedCount(), 1);
  EXPECT_EQ(MW->Selected(0), MW->FocusedCell());

  PaintRecorded();
  EXPECT_EQ(HeaderTexts(Recording()),
            (std::vector<String>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
  EXPECT_EQ(MW->CellHeight(), RectHeight(MW->DaysRect()) / 5) << "laid out for five rows";
  const TRect Sixth = MW->FindCell(Aug6_2003)->CellRect;
  EXPECT_EQ(MW->CellAt(Sixth.Left, Sixth.Top), MW->FindCell(Aug6_2003));
  EXPECT_EQ(Sixth.Left, MW->HeaderColumnRect(2).Left) << "a Wednesday, under the third name";

  MW->SetFirstDayOfWeek(Saturday);
  PaintRecorded();
  EXPECT_EQ(HeaderTexts(Recording()),
            (std::vector<String>{"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"}));
  MW.reset();  // the handlers count into this test's locals, also at the control's end
}

TEST_F(FirstDayOfWeekTest, AWeekdayOutsideOneToSevenIsRefusedAndChangesNothing) {
  for (int32_t Bad : {0, 8, -1, 263}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(MW->SetFirstDayOfWeek(Bad), EConvertError);
    EXPECT_EQ(MW->FirstDayOfWeek(), Sunday);
    EXPECT_EQ(MW->StartDate(), Day(2003, 7, 27));
  }
}

TEST_F(FirstDayOfWeekTest, TheFirstMonthOfYearOneShowsOnlyWithWeeksFromMonday) {
  MW->SetFirstDayOfWeek(Monday);
  MW->SetDate(Day(1, 1, 10));  // 1 January 1 is a Monday
  EXPECT_EQ(MW->StartDate(), Day(1, 1, 1));
  EXPECT_THROW(MW->SetFirstDayOfWeek(Sunday), EConvertError);
  EXPECT_EQ(MW->FirstDayOfWeek(), Monday);
  EXPECT_EQ(MW->StartDate(), Day(1, 1, 1));
}

TEST(FirstDayOfWeekFormTest, AFormResourceSetsItBeforeDateAndRefusesAnotherNumber) {
  RegisterStandardClasses();
  RegisterMonthweave();
  const auto Read = [](const String& Value) {
    auto Root = std::make_unique<TWinControl>(nullptr);
    TFormReader Reader(*Root);
    Reader.Read("object Main: TWinControl\n  object MW: TMonthweave\n    FirstDayOfWeek = " +
                Value + "\n    Date = 37839.0\n  end\nend\n");
    return Root;
  };
  const auto Root = Read("1");
  const auto* MW = dynamic_cast<TMonthweave*>(Root->Components(0));
  ASSERT_NE(MW, nullptr);
  EXPECT_EQ(MW->FirstDayOfWeek(), Monday);
  EXPECT_EQ(MW->StartDate(), Day(2003, 7, 28));
  try {
    Read("9");
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_NE(String(E.what()).find("FirstDayOfWeek must be a weekday from 1"), String::npos)
        << E.what();
  }
}

class WeekNumberRuleTest : public MonthweaveTest {
 protected:
  std::vector<String> PaintedNumbers() {
    PaintRecorded();
    std::vector<String> Numbers;
    for (const TCanvasRecord& R : Recording().Records())
      if (R.Op == coDrawText && R.R.Right <= MW->DaysRect().Left) Numbers.push_back(R.Text);
    return Numbers;
  }
};

TEST_F(WeekNumberRuleTest, TheBarShowsTheRulesNumbersAndTheEventMayReplaceThem) {
  MW->SetDate(Day(2026, 12, 9));
  EXPECT_EQ(PaintedNumbers(), (std::vector<String>{"48", "49", "50", "51", "52"}));
  MW->SetFirstDayOfWeek(Monday);
  MW->SetWeekNumberRule(wrIso8601);
  EXPECT_EQ(PaintedNumbers(), (std::vector<String>{"49", "50", "51", "52", "53"}));
  EXPECT_EQ(MW->WeekNumber(4), 53);

  std::vector<std::pair<TDate, TDate>> Asked;
  MW->SetOnGetWeekNumber([&](TCustomMonthweave* Sender, TDate First, TDate Last, int32_t& Week) {
    EXPECT_EQ(Sender, MW.get());
    Asked.emplace_back(First, Last);
    if (Week == 53) Week = 0;
  });
  EXPECT_EQ(PaintedNumbers(), (std::vector<String>{"49", "50", "51", "52", "0"}));
  ASSERT_EQ(Asked.size(), 5u);
  EXPECT_EQ(Asked[0], std::make_pair(Day(2026, 11, 30), Day(2026, 12, 6)));
  EXPECT_EQ(Asked[4], std::make_pair(Day(2026, 12, 28), Day(2027, 1, 3)));
  EXPECT_EQ(MW->WeekNumber(4), 0) << "the number shown is the event's";
  EXPECT_THROW(MW->WeekNumber(5), EListError);
  EXPECT_THROW(MW->WeekNumber(-1), EListError);
}

TEST_F(WeekNumberRuleTest, LocaleRuleIsIsoWhereTheWeekStartsOnMonday) {
  MW->SetDate(Day(2027, 1, 9));
  MW->SetWeekNumberRule(wrLocale);
  const TLocaleWeekReader Previous = SetLocaleWeekReader([](const String&, TLocaleWeek& Week) {
    Week.FirstDay = 1;
    return true;
  });
  EXPECT_EQ(MW->WeekNumber(0), 53) << "ISO: 27 December 2026 to 2 January 2027";
  SetLocaleWeekReader([](const String&, TLocaleWeek& Week) {
    Week.FirstDay = 7;
    return true;
  });
  EXPECT_EQ(MW->WeekNumber(0), 1) << "the week of 1 January";
  SetLocaleWeekReader(Previous);
}

TEST_F(WeekNumberRuleTest, AnUnknownRuleIsRefused) {
  MW->SetWeekNumberRule(wrIso8601);
  EXPECT_THROW(MW->SetWeekNumberRule(static_cast<TWeekNumberRule>(4)), EConvertError);
  EXPECT_EQ(MW->WeekNumberRule(), wrIso8601);

  RegisterStandardClasses();
  RegisterMonthweave();
  const auto Read = [](const String& Value) {
    auto Root = std::make_unique<TWinControl>(nullptr);
    TFormReader Reader(*Root);
    Reader.Read("object Main: TWinControl\n  object MW: TMonthweave\n    WeekNumberRule = " +
                Value + "\n  end\nend\n");
    return Root;
  };
  const auto Root = Read("wrWeekOfJanuaryFirst");
  EXPECT_EQ(dynamic_cast<TMonthweave*>(Root->Components(0))->WeekNumberRule(),
            wrWeekOfJanuaryFirst);
  try {
    Read("wrFiscal");
    ADD_FAILURE() << "no error";
  } catch (const EReadError& E) {
    EXPECT_NE(E.Message().find("Line 3"), String::npos) << E.Message();
    EXPECT_NE(E.Message().find("wrFiscal"), String::npos) << E.Message();
  }
}

class WeekendTest : public MonthweaveTest {
 protected:
  // The colour set of the unselected day D of August 2003 (not today).
  TMonthweaveColor* SetOf(int DayOfMonth) {
    return MW->GetDayColors(MW->FindCell(Day(2003, 8, DayOfMonth)));
  }
};

// 8 to 10 August 2003 are Friday to Sunday, 11 a Monday; 6 August (Date) is selected.
TEST_F(WeekendTest, WeekendDaysChooseTheColourSets) {
  TMonthweaveColors* C = MW->Colors();
  struct TCase {
    const char* Name;
    TWeekDays Weekend;
    TMonthweaveColor *Friday, *Saturday, *Sunday, *Monday;
  };
  const TCase Cases[] = {
      {"Saturday and Sunday", {6, 7}, C->Day(), C->Saturday(), C->Sunday(), C->Day()},
      {"Friday and Saturday", {5, 6}, C->Sunday(), C->Saturday(), C->Day(), C->Day()},
      {"Friday alone", {5}, C->Sunday(), C->Day(), C->Day(), C->Day()},
      {"Sunday alone", {7}, C->Day(), C->Day(), C->Sunday(), C->Day()},
      {"none", {}, C->Day(), C->Day(), C->Day(), C->Day()},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    MW->SetWeekendDays(T.Weekend);
    EXPECT_EQ(SetOf(8), T.Friday);
    EXPECT_EQ(SetOf(9), T.Saturday);
    EXPECT_EQ(SetOf(10), T.Sunday);
    EXPECT_EQ(SetOf(11), T.Monday);
    EXPECT_EQ(SetOf(6), C->Selectday()) << "the kinds before the weekday still win";
    EXPECT_EQ(MW->GetDayColors(MW->FindCell(Day(2003, 9, 6))), C->TrailingDay());
  }
  EXPECT_THROW(MW->SetWeekendDays(TWeekDays{0, 5}), EConvertError);
  EXPECT_EQ(MW->WeekendDays(), TWeekDays{});
}

TEST_F(WeekendTest, ALocaleGivesItsNamesFirstDayWeekendAndDatesToThisCalendarAlone) {
  TTestMonthweave Other(nullptr);
  MW->SetLocale("de_DE");
  Other.SetLocale("ar_SA");
  EXPECT_EQ(MW->FirstDayOfWeek(), Monday);
  EXPECT_EQ(MW->WeekendDays(), (TWeekDays{6, 7}));
  EXPECT_EQ(MW->HeaderText(1), "Mo.") << "a named locale speaks its language";
  EXPECT_EQ(MW->CellName(MW->FindCell(Aug6_2003)), "Mittwoch, 6. August 2003");
  EXPECT_EQ(Other.FirstDayOfWeek(), Sunday);
  EXPECT_EQ(Other.WeekendDays(), (TWeekDays{5, 6}));
  EXPECT_EQ(Other.HeaderText(1), FormatDayName("ar_SA", 1, false));
  EXPECT_NE(Other.HeaderText(1), MW->HeaderText(1));

  MW->SetWeekNumberRule(wrLocale);
  MW->SetDate(Day(2027, 1, 9));
  EXPECT_EQ(MW->WeekNumber(0), 53) << "German weeks are ISO weeks";
  Other.SetWeekNumberRule(wrLocale);
  Other.SetDate(Day(2027, 1, 9));
  EXPECT_EQ(Other.WeekNumber(0), 1);

  EXPECT_THROW(MW->SetLocale("xx_Nowhere"), EConvertError);
  EXPECT_EQ(MW->Locale(), "de_DE");
  EXPECT_EQ(MW->FirstDayOfWeek(), Monday);
}

TEST(WeekendFormTest, LocaleComesBeforeTheWeekSettingsWrittenAfterIt) {
  RegisterStandardClasses();
  RegisterMonthweave();
  const auto Read = [](const String& Lines) {
    auto Root = std::make_unique<TWinControl>(nullptr);
    TFormReader Reader(*Root);
    Reader.Read("object Main: TWinControl\n  object MW: TMonthweave\n" + Lines + "  end\nend\n");
    return Root;
  };
  const auto Root = Read(
      "    Locale = 'de_DE'\n"
      "    WeekendDays = [wdFriday, wdSaturday]\n");
  const auto* MW = dynamic_cast<TMonthweave*>(Root->Components(0));
  EXPECT_EQ(MW->Locale(), "de_DE");
  EXPECT_EQ(MW->FirstDayOfWeek(), Monday);
  EXPECT_EQ(MW->WeekendDays(), (TWeekDays{5, 6}));
  EXPECT_THROW(Read("    WeekendDays = [wdFunday]\n"), EReadError);
  EXPECT_THROW(Read("    Locale = 'xx_Nowhere'\n"), Exception);
}
