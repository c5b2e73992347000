// The selection operations: SelectCell, UnselectCell, UnselectAll, ClearSelection, the
// multi-select switch, the indexed access and the selection across a rebuild.
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

// Reads the selection through SelectedCount and Selected, so the result keeps the control's own
// order and a comparison checks order as well as membership. Each Selected(I) below the count must
// be non-nil, because its Index is read without a check.
std::vector<int32_t> SelectedIndices(const TCustomMonthweave& MW) {
  std::vector<int32_t> Indices;
  for (int32_t I = 0; I < MW.SelectedCount(); ++I) Indices.push_back(MW.Selected(I)->Index);
  return Indices;
}

}  // namespace

// August 2003 with 6 August (cell 10) selected and focused, and no paint pending.
class SelectionTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    // The pending paint is processed before the counts are reset, so each test starts at zero and
    // its exact InvalidateCount covers its own calls.
    Window().ProcessPaints();
    Window().ResetCounts();
  }

  PDayCell Cell(int32_t Index) { return MW->Cells(Index); }
  // Multi-select mode with 10, 12 and 14 selected in that order; nothing focused.
  void SelectThree() {
    // The mode is switched first: in single-select mode the next SelectCell would replace cell 10.
    // The switch keeps 10 as the last selected cell but drops the focus.
    MW->SetMultiSelect(true);
    MW->SelectCell(Cell(12));
    MW->SelectCell(Cell(14));
    // A failed ASSERT here leaves this helper, not the test that called it.
    ASSERT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 12, 14}));
    ASSERT_TRUE(SelectionAgreesWithFlags(*MW));
    Window().ResetCounts();
  }
};

TEST_F(SelectionTest, SelectCellOnASelectedCellChangesNothingNotEvenTheFocus) {
  // Had this gone through the replacing path, the focus would be lost and a repaint requested, as
  // happens with cell 12 in the next test.
  MW->SelectCell(Cell(10));
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{10});
  EXPECT_EQ(MW->FocusedCell(), Cell(10));
  EXPECT_EQ(Window().InvalidateCount(), 0);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  SelectThree();
  MW->SelectCell(Cell(10));  // already there: it does not move to the end
  EXPECT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 12, 14}));
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

TEST_F(SelectionTest, SelectCellReplacesInSingleSelectModeAndAppendsInMultiSelectMode) {
  MW->SelectCell(Cell(12));
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{12});
  EXPECT_EQ(MW->FocusedCell(), nullptr);  // the replaced selection took the focus with it
  // Cell 10 is 6 August, so cell 12 is the 8th, yet the date stays: SelectCell changes the
  // selection without moving the date.
  EXPECT_EQ(MW->Date(), Aug6_2003);
  EXPECT_EQ(Window().InvalidateCount(), 1);  // from dropping 10, not from adding 12
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  MW->SetMultiSelect(true);
  Window().ResetCounts();
  // The cells are picked out of index order, so 12, 3, 40 proves appending where a sorted list
  // would give 3, 12, 40.
  MW->SelectCell(Cell(3));
  MW->SelectCell(Cell(40));
  EXPECT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{12, 3, 40}));
  EXPECT_EQ(Window().InvalidateCount(), 0);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

TEST_F(SelectionTest, SelectedGivesTheOldestFirstAndNilAtOrPastTheCount) {
  SelectThree();
  EXPECT_EQ(MW->Selected(0), Cell(10));
  EXPECT_EQ(MW->Selected(1), Cell(12));
  EXPECT_EQ(MW->Selected(2), Cell(14));
  // With three cells selected, 3 is the first index past the end. Larger values also give nil,
  // while negative ones raise, as the next test shows.
  EXPECT_EQ(MW->Selected(3), nullptr);
  EXPECT_EQ(MW->Selected(42), nullptr);
  EXPECT_EQ(MW->Selected(INT32_MAX), nullptr);

  MW->ClearSelection();
  EXPECT_EQ(MW->Selected(0), nullptr);
}

TEST_F(SelectionTest, SelectedRaisesTheListErrorForANegativeIndex) {
  for (int32_t Index : {-1, INT32_MIN}) {
    SCOPED_TRACE(Index);
    try {
      MW->Selected(Index);
      ADD_FAILURE() << "no error";
    } catch (const EListError& E) {
      EXPECT_EQ(String(E.what()), "List index out of bounds (" + std::to_string(Index) + ")");
    }
  }
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

TEST_F(SelectionTest, UnselectCellRemovesOneCell) {
  SelectThree();
  MW->UnselectCell(Cell(12));
  EXPECT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 14}));
  EXPECT_FALSE(Cell(12)->States.Contains(dcSelected));
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  // An unselected cell: nothing to remove.
  MW->UnselectCell(Cell(20));
  EXPECT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 14}));
  EXPECT_EQ(Window().InvalidateCount(), 0);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

TEST_F(SelectionTest, UnselectCellAndUnselectAllKeepTheFocusedCell) {
  ASSERT_EQ(MW->FocusedCell(), Cell(10));
  MW->UnselectCell(Cell(10));
  EXPECT_EQ(MW->SelectedCount(), 0);
  EXPECT_EQ(MW->FocusedCell(), Cell(10));
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  // Switching with nothing selected also clears the focus left on 10, so the dates below start
  // from neither a selection nor a focus.
  MW->SetMultiSelect(true);
  MW->SetDate(EncodeDate(2003, 8, 8));  // selects and focuses 12 next to nothing
  MW->SetDate(EncodeDate(2003, 8, 9));  // and 13 beside it
  ASSERT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{12, 13}));
  Window().ResetCounts();
  MW->UnselectAll();
  EXPECT_EQ(MW->SelectedCount(), 0);
  // The focus stays on the last date set and no repaint is requested, in contrast to
  // ClearSelection.
  EXPECT_EQ(MW->FocusedCell(), Cell(13));
  EXPECT_EQ(Window().InvalidateCount(), 0);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

TEST_F(SelectionTest, ClearSelectionDropsTheFocusAndRepaintsOnlyWhenSomethingWasSelected) {
  SelectThree();
  MW->SetDate(EncodeDate(2003, 8, 9));  // focuses 13
  Window().ResetCounts();
  MW->ClearSelection();
  EXPECT_EQ(MW->SelectedCount(), 0);
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_EQ(Window().InvalidateCount(), 1);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  // The selection is already empty, so the count stays at the 1 from the first call.
  MW->ClearSelection();
  EXPECT_EQ(Window().InvalidateCount(), 1);
}

// Switching the mode keeps only the most recently selected cell, and no cell is focused.
TEST_F(SelectionTest, SwitchingMultiSelectKeepsOnlyTheLastSelectedCell) {
  SelectThree();
  MW->SetDate(EncodeDate(2003, 8, 9));  // 13 joins, last, and takes the focus
  ASSERT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 12, 14, 13}));
  ASSERT_EQ(MW->FocusedCell(), Cell(13));
  Window().ResetCounts();

  // The order is 10, 12, 14, 13, so the survivor is 13, the last one added, and not 14, the
  // highest index.
  MW->SetMultiSelect(false);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{13});
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_TRUE(Window().PaintPending());
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  MW->SetMultiSelect(true);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{13});
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

TEST_F(SelectionTest, SwitchingMultiSelectWithNothingSelectedLeavesNoFocus) {
  // UnselectCell is used because it leaves the focus behind, giving a focused cell with an empty
  // selection.
  MW->UnselectCell(Cell(10));  // the focus stays on 10
  ASSERT_EQ(MW->FocusedCell(), Cell(10));
  MW->SetMultiSelect(true);
  EXPECT_EQ(MW->SelectedCount(), 0);
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_EQ(Window().InvalidateCount(), 0);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

TEST_F(SelectionTest, SettingMultiSelectToItsValueChangesNothing) {
  MW->SetMultiSelect(false);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{10});
  EXPECT_EQ(MW->FocusedCell(), Cell(10));
  EXPECT_EQ(Window().InvalidateCount(), 0);
}

TEST_F(SelectionTest, ARebuildLeavesOnlyTheNewDateSelectedAlsoInMultiSelectMode) {
  SelectThree();
  // 6 October lies outside the grid shown for August, so the cells are rebuilt. The new cell is
  // looked up by date, as its index differs from the old one.
  MW->SetDate(EncodeDate(2003, 10, 6));
  const PDayCell October6 = MW->FindCell(EncodeDate(2003, 10, 6));
  ASSERT_NE(October6, nullptr);
  EXPECT_EQ(MW->SelectedCount(), 1);
  EXPECT_EQ(MW->Selected(0), October6);
  EXPECT_EQ(MW->FocusedCell(), October6);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}
