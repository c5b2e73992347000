// Mouse presses on the calendar: what a press hits, which buttons and keys select, presses on
// selected and trailing days, and the relayout when a press moves to a month of other rows.
#include <ostream>
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

struct TPress {
  TMouseButton Button;
  TShiftState Shift;
  int32_t X, Y;
};

std::vector<int32_t> SelectedIndices(const TCustomMonthweave& MW) {
  std::vector<int32_t> Indices;
  for (int32_t I = 0; I < MW.SelectedCount(); ++I) Indices.push_back(MW.Selected(I)->Index);
  return Indices;
}

TPoint Centre(const TRect& R) { return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

}  // namespace

// August 2003 painted once, so that its cells have rectangles; 6 August (cell 10) is selected
// and focused. Every OnSelectDay and OnMouseDown is recorded.
class MouseTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    Window().PaintNow();
    // The layout the coordinates below rely on: 68 x 49 cells from (25, 20).
    ASSERT_EQ(MW->Cells(10)->CellRect, Rect(229, 69, 297, 118));
    MW->SetOnSelectDay([this](TCustomMonthweave* Sender, PDayCell Cell) {
      EXPECT_EQ(Sender, MW.get());
      SelectDays.push_back(Cell);
    });
    MW->SetOnMouseDown(
        [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
          EXPECT_EQ(Sender, MW.get());
          MouseDowns.push_back({Button, Shift, X, Y});
        });
    Window().ResetCounts();
  }

  // A press at a point; the selection must agree with the cells' flags afterwards.
  void PressAt(int32_t X, int32_t Y, TMouseButton Button = mbLeft, TShiftState Shift = {}) {
    Window().Press(Button, Shift, X, Y);
    EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
  }
  void PressCell(int32_t Index, TShiftState Shift = {}, TMouseButton Button = mbLeft) {
    const TPoint P = Centre(MW->Cells(Index)->CellRect);
    PressAt(P.X, P.Y, Button, Shift);
  }
  // Nothing but OnMouseDown happened since SetUp: August, 6 August selected and focused.
  void ExpectUntouched() {
    EXPECT_EQ(MW->Date(), Aug6_2003);
    EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{10});
    EXPECT_EQ(MW->FocusedCell(), MW->Cells(10));
    EXPECT_EQ(MW->StartDate(), EncodeDate(2003, 7, 27));
    EXPECT_TRUE(SelectDays.empty());
    EXPECT_EQ(Window().InvalidateCount(), 0);
  }

  std::vector<PDayCell> SelectDays;
  std::vector<TPress> MouseDowns;
};

TEST_F(MouseTest, PressOutsideTheCellsOnlyFiresOnMouseDown) {
  struct Case {
    const char* Name;
    int32_t X, Y;
  };
  const Case Cases[] = {
      {"header", 200, 10},
      {"week bar", 10, 100},
      {"corner of week bar and header", 10, 10},
      {"uncovered strip right of the grid", 501, 100},
      {"just below the last row", 200, 314},
      {"bottom edge of the client area", 200, 316},
      {"left of the client area (border)", -1, 100},
      {"above the client area (border)", 200, -1},
      {"right of the client area", 503, 100},
      {"far outside", 2000, 2000},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MouseDowns.clear();
    PressAt(C.X, C.Y);
    ExpectUntouched();
    ASSERT_EQ(MouseDowns.size(), 1u);
    EXPECT_EQ(MouseDowns[0].Button, mbLeft);
    EXPECT_EQ(MouseDowns[0].X, C.X);
    EXPECT_EQ(MouseDowns[0].Y, C.Y);
  }
}

TEST_F(MouseTest, EdgesOfTheGridBelongToTheCellsInside) {
  // Right and bottom edges are exclusive: (297, 69) is the first pixel of cell 11.
  PressAt(297, 69);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{11});
  PressAt(296, 117);  // the last pixel of cell 10
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{10});
  PressAt(92, 313);  // the last pixel of cell 35, 31 August, in the last row
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{35});
}

TEST_F(MouseTest, PressBetweenARebuildAndTheNextPaintHitsNothing) {
  MW->SetDate(EncodeDate(2003, 10, 6));  // October: cells without rectangles until painted
  const PDayCell October6 = MW->FindCell(EncodeDate(2003, 10, 6));
  SelectDays.clear();
  Window().ResetCounts();

  for (int32_t Index : {0, 10, 20, 34}) {
    SCOPED_TRACE(Index);
    PressAt(25 + (Index % 7) * 68 + 34, 20 + (Index / 7) * 49 + 24);
    EXPECT_EQ(MW->Date(), EncodeDate(2003, 10, 6));
    EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{October6->Index});
    EXPECT_EQ(MW->FocusedCell(), October6);
  }
  EXPECT_TRUE(SelectDays.empty());
  EXPECT_EQ(MouseDowns.size(), 4u);

  // Once painted, the same press hits the new month's cell.
  Window().ProcessPaints();
  PressCell(20);
  EXPECT_EQ(MW->Date(), MW->Cells(20)->Date);
}

// Which presses select, and how the selection changes. Before each press 11 was selected with
// SelectCell: alone in single-select mode, next to 10 in multi-select mode; nothing is focused.
struct TButtonCase {
  const char* Name;
  bool Multi;
  TMouseButton Button;
  TShiftState Shift;
  bool RightClickSelect;
  std::vector<int32_t> Expected;  // the selection after a press on 12; empty: unchanged
};
void PrintTo(const TButtonCase& C, std::ostream* OS) { *OS << C.Name; }

class MouseButtonTest : public MouseTest, public ::testing::WithParamInterface<TButtonCase> {};

TEST_P(MouseButtonTest, PressOnAnUnselectedDay) {
  const TButtonCase& C = GetParam();
  SetOption(moRightClickSelect, C.RightClickSelect);
  MW->SetMultiSelect(C.Multi);
  MW->SelectCell(MW->Cells(11));
  const std::vector<int32_t> Before = SelectedIndices(*MW);
  ASSERT_EQ(MW->FocusedCell(), nullptr);
  Window().ResetCounts();

  PressCell(12, C.Shift, C.Button);

  ASSERT_EQ(MouseDowns.size(), 1u);
  EXPECT_EQ(MouseDowns[0].Button, C.Button);
  EXPECT_EQ(MouseDowns[0].Shift, C.Shift);
  if (C.Expected.empty()) {
    EXPECT_EQ(SelectedIndices(*MW), Before);
    EXPECT_EQ(MW->Date(), Aug6_2003);
    EXPECT_EQ(MW->FocusedCell(), nullptr);
    EXPECT_TRUE(SelectDays.empty());
    EXPECT_EQ(Window().InvalidateCount(), 0);
  } else {
    EXPECT_EQ(SelectedIndices(*MW), C.Expected);
    EXPECT_EQ(MW->Date(), EncodeDate(2003, 8, 8));
    EXPECT_EQ(MW->FocusedCell(), MW->Cells(12));
    EXPECT_EQ(SelectDays, std::vector<PDayCell>{MW->Cells(12)});
    EXPECT_TRUE(Window().PaintPending());
  }
  EXPECT_EQ(MW->MultiSelect(), C.Multi);
}

const TShiftState NoKeys{};
const TShiftState Ctrl{ssCtrl};
const TButtonCase ButtonCases[] = {
    {"Left", false, mbLeft, NoKeys, false, {12}},
    {"Middle", false, mbMiddle, NoKeys, false, {12}},
    {"RightIgnored", false, mbRight, NoKeys, false, {}},
    {"RightWithRightClickSelect", false, mbRight, NoKeys, true, {12}},
    {"ShiftAndAltDoNotCount", true, mbLeft, TShiftState{ssShift, ssAlt}, false, {12}},
    {"CtrlInSingleSelectReplaces", false, mbLeft, Ctrl, false, {12}},
    {"PlainInMultiSelectReplaces", true, mbLeft, NoKeys, false, {12}},
    {"CtrlInMultiSelectAdds", true, mbLeft, Ctrl, false, {10, 11, 12}},
    {"MiddleCtrlInMultiSelectAdds", true, mbMiddle, Ctrl, false, {10, 11, 12}},
    {"RightCtrlInMultiSelectIgnored", true, mbRight, Ctrl, false, {}},
    {"RightCtrlInMultiSelectWithRightClickSelect", true, mbRight, Ctrl, true, {10, 11, 12}},
};
INSTANTIATE_TEST_SUITE_P(Presses, MouseButtonTest, ::testing::ValuesIn(ButtonCases),
                         [](const auto& Info) { return String(Info.param.Name); });

TEST_F(MouseTest, CtrlPressOnTheSelectedDayUnselectsItThenAPlainPressSelectsItUnfocused) {
  PressCell(10, {ssCtrl});
  EXPECT_EQ(MW->SelectedCount(), 0);
  EXPECT_FALSE(MW->IsSelected(MW->Cells(10)));
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_EQ(MW->Date(), Aug6_2003);
  EXPECT_TRUE(SelectDays.empty());
  EXPECT_TRUE(Window().PaintPending());

  // Date is unchanged, so SetDate only fires OnSelectDay: the day comes back without focus.
  PressCell(10);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{10});
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_EQ(MW->Date(), Aug6_2003);
  EXPECT_EQ(SelectDays, std::vector<PDayCell>{MW->Cells(10)});
}

TEST_F(MouseTest, CtrlPressOnOneOfSeveralSelectedDaysUnselectsOnlyIt) {
  MW->SetMultiSelect(true);
  PressCell(12, {ssCtrl});
  PressCell(14, {ssCtrl});
  ASSERT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 12, 14}));
  SelectDays.clear();

  PressCell(12, {ssCtrl});
  EXPECT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 14}));
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 8, 10));
  EXPECT_TRUE(SelectDays.empty());
}

TEST_F(MouseTest, PlainPressOnOneOfSeveralSelectedDaysShrinksTheSelectionToIt) {
  MW->SetMultiSelect(true);
  PressCell(12, {ssCtrl});
  PressCell(14, {ssCtrl});
  ASSERT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 12, 14}));
  SelectDays.clear();
  Window().ResetCounts();

  PressCell(12);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{12});
  EXPECT_EQ(MW->FocusedCell(), MW->Cells(12));
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 8, 10));  // stays on 14's date
  EXPECT_TRUE(SelectDays.empty());
  EXPECT_TRUE(Window().PaintPending());
  EXPECT_TRUE(MW->MultiSelect());
}

TEST_F(MouseTest, SecondPressOfADoubleClickFiresNoSecondOnSelectDay) {
  PressCell(12);
  PressCell(12, {ssDouble});
  EXPECT_EQ(SelectDays, std::vector<PDayCell>{MW->Cells(12)});
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{12});
  EXPECT_EQ(MW->FocusedCell(), MW->Cells(12));
  ASSERT_EQ(MouseDowns.size(), 2u);
  EXPECT_EQ(MouseDowns[1].Shift, TShiftState{ssDouble});
}

// A press on a trailing day: with moClickTrailingDay the day's month is built, and when its
// row count differs the layout follows at once, before the repaint.
struct TTrailingCase {
  const char* Name;
  bool ClickTrailingDay;
  bool StartInSeptember;  // else August 2003, as the fixture leaves it
  int32_t Pressed;
  TDateTime PressedDate;
  TDateTime StartDate;  // of the grid after the press
  int32_t Rows;
  int32_t CellHeight;
  int32_t SelectedIndex;
};
void PrintTo(const TTrailingCase& C, std::ostream* OS) { *OS << C.Name; }

class MouseTrailingTest : public MouseTest, public ::testing::WithParamInterface<TTrailingCase> {};

TEST_P(MouseTrailingTest, PressOnATrailingDay) {
  const TTrailingCase& C = GetParam();
  SetOption(moClickTrailingDay, C.ClickTrailingDay);
  if (C.StartInSeptember) {
    MW->NextMonth();
    Window().PaintNow();
  }
  ASSERT_TRUE(MW->IsTrailingDay(MW->Cells(C.Pressed)));
  ASSERT_EQ(MW->Cells(C.Pressed)->Date, C.PressedDate);
  SelectDays.clear();
  Window().ResetCounts();

  PressCell(C.Pressed);

  // Checked before any repaint: the press itself laid the grid out for its rows.
  EXPECT_EQ(Window().PaintCount(), 0);
  EXPECT_TRUE(Window().PaintPending());
  EXPECT_EQ(MW->Date(), C.PressedDate);
  EXPECT_EQ(MW->StartDate(), C.StartDate);
  EXPECT_EQ(MW->RowCount(), C.Rows);
  EXPECT_EQ(MW->CellHeight(), C.CellHeight);
  EXPECT_EQ(MW->CellWidth(), 68);
  EXPECT_EQ(MW->DaysRect(), Rect(25, 20, 503, 317));
  const PDayCell Cell = MW->Cells(C.SelectedIndex);
  EXPECT_EQ(Cell->Date, C.PressedDate);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{C.SelectedIndex});
  EXPECT_EQ(MW->FocusedCell(), Cell);
  EXPECT_EQ(SelectDays, std::vector<PDayCell>{Cell});

  // The paint then places the cell by the new cell size.
  Window().ProcessPaints();
  const int32_t Row = C.SelectedIndex / 7, Column = C.SelectedIndex % 7;
  EXPECT_EQ(Cell->CellRect, Rect(25 + Column * 68, 20 + Row * C.CellHeight, 93 + Column * 68,
                                 20 + (Row + 1) * C.CellHeight));
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

const TTrailingCase TrailingCases[] = {
    {"AugustToSeptemberSixToFiveRows", true, false, 36, EncodeDate(2003, 9, 1),
     EncodeDate(2003, 8, 31), 5, 59, 1},
    {"SeptemberToAugustFiveToSixRows", true, true, 0, EncodeDate(2003, 8, 31),
     EncodeDate(2003, 7, 27), 6, 49, 35},
    {"SeptemberToOctoberSameRows", true, true, 31, EncodeDate(2003, 10, 1), EncodeDate(2003, 9, 28),
     5, 59, 3},
    {"AugustToJulySixToFiveRows", true, false, 0, EncodeDate(2003, 7, 27), EncodeDate(2003, 6, 29),
     5, 59, 28},
    {"WithoutClickTrailingDayTheGridStays", false, false, 36, EncodeDate(2003, 9, 1),
     EncodeDate(2003, 7, 27), 6, 49, 36},
};
INSTANTIATE_TEST_SUITE_P(Presses, MouseTrailingTest, ::testing::ValuesIn(TrailingCases),
                         [](const auto& Info) { return String(Info.param.Name); });

TEST_F(MouseTest, TrailingDateWithoutRebuildMakesTheShownMonthTrailing) {
  SetOption(moClickTrailingDay, false);
  PressCell(36);  // 1 September becomes Date; August stays on screen
  EXPECT_EQ(MW->CurrentMonth(), 9);
  EXPECT_TRUE(MW->IsTrailingDay(MW->Cells(20)));
  EXPECT_FALSE(MW->IsTrailingDay(MW->Cells(37)));

  // The August days now are the trailing ones, so without moTrailingDays they ignore presses.
  SetOption(moTrailingDays, false);
  SelectDays.clear();
  PressCell(20);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{36});
  EXPECT_TRUE(SelectDays.empty());
  PressCell(37);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{37});
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 9, 2));
}

TEST_F(MouseTest, PressOnATrailingDayWithoutTrailingDaysChangesNothing) {
  SetOption(moTrailingDays, false);
  Window().ResetCounts();
  for (int32_t Index : {0, 4, 36, 41}) {
    for (TShiftState Shift : {TShiftState{}, TShiftState{ssCtrl}}) {
      SCOPED_TRACE(testing::Message() << "cell " << Index << (Shift.Empty() ? "" : " with Ctrl"));
      PressCell(Index, Shift);
      ExpectUntouched();
    }
  }
  EXPECT_EQ(MouseDowns.size(), 8u);
  // The first day of the month still takes a press.
  PressCell(5);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{5});
}
