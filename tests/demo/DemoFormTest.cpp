// The demo's main form end to end on the offscreen platform: the real form read from its
// resource, its real Qt widgets, mouse clicks and key presses sent to them, and the status bar
// and the memo read back from the widgets the user sees. Every test also checks the form's
// record keeping: each TDayData made by MWInitializeDay is released by MWFreeDay exactly once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <monthweave/DateUtils.h>
#include <monthweave/Forms.h>
#include <monthweave/qt/QtWindowHost.h>
#include "../platform/GuiApp.h"
#include "UserDataMW.h"

using namespace mw;

using ::testing::Contains;
using ::testing::IsEmpty;

namespace {

TDayData* Record(const TDayCell* Cell) { return static_cast<TDayData*>(Cell->Data); }

// The user's short date format, asked of the locale here rather than of DateToStr.
String ShortDate(int Year, int Month, int Day) {
  return QLocale::system().toString(QDate(Year, Month, Day), QLocale::ShortFormat).toStdString();
}
String ShortDate(TDateTime D) {
  int Year = 0, Month = 0, Day = 0;
  DecodeDate(D, Year, Month, Day);
  return ShortDate(Year, Month, Day);
}

QPoint Centre(const QWidget* W) { return QPoint(W->width() / 2, W->height() / 2); }

void ClickWidget(QWidget* W, QPoint At, Qt::MouseButton Button = Qt::LeftButton,
                 Qt::KeyboardModifiers Keys = Qt::NoModifier) {
  const QPointF Local(At);
  QMouseEvent Press(QEvent::MouseButtonPress, Local, W->mapToGlobal(Local), Button, Button, Keys);
  QApplication::sendEvent(W, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, Local, W->mapToGlobal(Local), Button,
                      Qt::NoButton, Keys);
  QApplication::sendEvent(W, &Release);
}

void SendKey(QWidget* W, int Key, Qt::KeyboardModifiers Keys, const QString& Text = QString()) {
  QKeyEvent Press(QEvent::KeyPress, Key, Keys, Text);
  QApplication::sendEvent(W, &Press);
  QKeyEvent Release(QEvent::KeyRelease, Key, Keys, Text);
  QApplication::sendEvent(W, &Release);
}

struct TInfoTextRequest {
  PDayCell Cell;
  String Text;
  bool operator==(const TInfoTextRequest&) const = default;
};

void PrintTo(const TInfoTextRequest& R, std::ostream* Os) {
  *Os << "cell " << R.Cell->Index << " \"" << R.Text << '"';
}

}  // namespace

// The main form as the program makes it (through the application object), shown and painted
// once. The calendar's day handlers are wrapped so that every record made and released is seen.
class DemoFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The suite's QApplication ends after the last test: the application object leaves one it
    // started and never ran to the process's end.
    EnsureGuiApp();
    Application->Initialize();
    Application->SetOnException(
        [this](TObject*, const std::exception& E) { Errors.push_back(E.what()); });
    Application->CreateForm(UserDataMWForm);
    Form = UserDataMWForm;
    ASSERT_NE(Form, nullptr);
    MW = Form->MW;
    ASSERT_NE(MW, nullptr);
    // Nothing is prepared before the first paint.
    for (int32_t I = 0; I < TCustomMonthweave::MaxCells; ++I)
      ASSERT_EQ(MW->Cells(I)->Data, nullptr) << "cell " << I;
    WrapDayHandlers();

    Form->Show();
    CalendarWidget = TQtWindowHost::WidgetOf(*MW);
    MemoEdit = qobject_cast<QPlainTextEdit*>(TQtWindowHost::WidgetOf(*Form->Memo));
    auto* Bar = qobject_cast<QStatusBar*>(TQtWindowHost::WidgetOf(*Form->StatusBar));
    StatusLabel = Bar != nullptr ? Bar->findChild<QLabel*>() : nullptr;
    ASSERT_NE(CalendarWidget, nullptr);
    ASSERT_NE(MemoEdit, nullptr);
    ASSERT_NE(StatusLabel, nullptr);
    ASSERT_TRUE(WaitForPaint()) << "the calendar never painted";
  }

  void TearDown() override {
    delete Form;
    UserDataMWForm = nullptr;
    EXPECT_THAT(Live, IsEmpty()) << "records never released through MWFreeDay";
    EXPECT_EQ(Created, Freed);
    Application->SetOnException({});
    EXPECT_THAT(Errors, IsEmpty());
  }

  void WrapDayHandlers() {
    const TMWInitializeDayEvent Initialize = MW->OnInitializeDay();
    const TMWFreeDayEvent Free = MW->OnFreeDay();
    const TMWGetTextEvent GetText = MW->OnGetText();
    ASSERT_TRUE(Initialize && Free && GetText) << "the resource did not bind the handlers";
    FormInitializeDay = Initialize;
    FormFreeDay = Free;
    FormGetText = GetText;
    MW->SetOnInitializeDay([this, Initialize](TCustomMonthweave* Sender, PDayCell Cell) {
      EXPECT_EQ(Cell->Data, nullptr) << "cell " << Cell->Index << " initialized twice";
      Initialize(Sender, Cell);
      ASSERT_NE(Cell->Data, nullptr);
      ++Created;
      EXPECT_TRUE(Live.insert(Cell->Data).second) << "one record on two cells";
    });
    MW->SetOnFreeDay([this, Free](TCustomMonthweave* Sender, PDayCell Cell) {
      void* Data = Cell->Data;
      Free(Sender, Cell);
      EXPECT_EQ(Cell->Data, nullptr) << "cell " << Cell->Index << " still points at its record";
      if (Data == nullptr) return;
      ++Freed;
      EXPECT_EQ(Live.erase(Data), 1u) << "a record released twice, or one never made";
    });
    MW->SetOnGetText([this, GetText](TCustomMonthweave* Sender, PDayCell Cell, TMWTextType TextType,
                                     String& Text) {
      GetText(Sender, Cell, TextType, Text);
      if (TextType == ttInfoText) InfoTexts.push_back({Cell, Text});
    });
  }

  // Frees the calendar, as a form may at run time, and puts a new one with its settings and
  // the form's handlers in its place. The old one hands all its records back as it goes.
  void RecreateCalendar() {
    TMonthweave* Old = MW;
    const TRect Bounds = Old->BoundsRect();
    const TDateTime Date = Old->Date();
    const TMWSelectDayEvent SelectDay = Old->OnSelectDay();
    auto* New = new TMonthweave(Form);
    New->SetColors(Old->Colors());
    New->SetHeader(Old->Header());
    New->SetWeekBar(Old->WeekBar());
    New->SetBorderStyle(Old->BorderStyle());
    New->SetBackgroundImageColor(Old->BackgroundImageColor());
    New->SetBackgroundDisplay(Old->BackgroundDisplay());
    New->Font()->Assign(Old->Font());
    TWinControl* Parent = Old->Parent();
    Free(Old);
    Form->MW = MW = New;
    New->SetOnInitializeDay(FormInitializeDay);
    New->SetOnFreeDay(FormFreeDay);
    New->SetOnGetText(FormGetText);
    New->SetOnSelectDay(SelectDay);
    WrapDayHandlers();
    New->SetBounds(Bounds.Left, Bounds.Top, RectWidth(Bounds), RectHeight(Bounds));
    New->SetDate(Date);
    New->SetParent(Parent);
    New->HandleNeeded();
    CalendarWidget = TQtWindowHost::WidgetOf(*New);
    ASSERT_NE(CalendarWidget, nullptr);
  }

  // Lets Qt deliver what is pending until the calendar has painted once more.
  bool WaitForPaint() {
    const int Before = TQtWindowHost::PaintCountOf(*MW);
    QElapsedTimer Timer;
    Timer.start();
    while (TQtWindowHost::PaintCountOf(*MW) == Before && Timer.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return TQtWindowHost::PaintCountOf(*MW) > Before;
  }
  void ProcessEvents() {
    for (int I = 0; I < 3; ++I) QCoreApplication::processEvents();
  }

  // A click at the centre of a day cell, in the calendar widget's coordinates (inside its edge).
  void ClickDay(PDayCell Cell, Qt::MouseButton Button = Qt::LeftButton,
                Qt::KeyboardModifiers Keys = Qt::NoModifier) {
    ASSERT_TRUE(Cell->States.Contains(dcRectsValid)) << "cell " << Cell->Index << " not placed";
    const TRect& R = Cell->CellRect;
    const int32_t B = MW->FrameWidth();
    ClickWidget(CalendarWidget, QPoint((R.Left + R.Right) / 2 + B, (R.Top + R.Bottom) / 2 + B),
                Button, Keys);
  }
  void ClickButton(TWinControl* Button) {
    QWidget* W = TQtWindowHost::WidgetOf(*Button);
    ASSERT_NE(W, nullptr);
    ClickWidget(W, Centre(W));
  }
  // Selects all of the memo and types over it, as the user would (a line break is Return).
  void TypeIntoMemo(const String& Text) {
    SendKey(MemoEdit, Qt::Key_A, Qt::ControlModifier);
    if (Text.empty()) SendKey(MemoEdit, Qt::Key_Backspace, Qt::NoModifier);
    for (QChar Ch : QString::fromStdString(Text)) {
      if (Ch == u'\n')
        SendKey(MemoEdit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      else
        SendKey(MemoEdit, Qt::Key_unknown, Qt::NoModifier, QString(Ch));
    }
  }

  String StatusText() const { return StatusLabel->text().toStdString(); }
  String MemoText() const { return MemoEdit->toPlainText().toStdString(); }
  PDayCell Day(int Year, int Month, int DayOfMonth) const {
    return MW->FindCell(EncodeDate(Year, Month, DayOfMonth));
  }
  std::vector<String> RecordTexts() const {
    std::vector<String> Texts;
    for (int32_t I = 0; I < MW->CellCount(); ++I)
      Texts.push_back(Record(MW->Cells(I)) != nullptr ? Record(MW->Cells(I))->Text : "<none>");
    return Texts;
  }

  TUserDataMWForm* Form = nullptr;
  TMonthweave* MW = nullptr;
  QWidget* CalendarWidget = nullptr;
  TMWInitializeDayEvent FormInitializeDay;  // the form's own handlers, before the wrapping
  TMWFreeDayEvent FormFreeDay;
  TMWGetTextEvent FormGetText;
  QPlainTextEdit* MemoEdit = nullptr;
  QLabel* StatusLabel = nullptr;
  int Created = 0, Freed = 0;
  std::set<void*> Live;
  std::vector<TInfoTextRequest> InfoTexts;
  std::vector<String> Errors;
};

TEST_F(DemoFormTest, StartsOnAugust2003WithSixAugustSelectedAndEmptyStatusAndMemo) {
  EXPECT_EQ(StatusText(), "");
  EXPECT_EQ(Form->StatusBar->SimpleText(), "");
  EXPECT_EQ(MemoText(), "");
  EXPECT_EQ(Form->Memo->Text(), "");

  EXPECT_EQ(MW->Date(), 37839.0);
  EXPECT_EQ(MW->RowCount(), 6);
  EXPECT_EQ(MW->StartDate(), EncodeDate(2003, 7, 27));
  ASSERT_EQ(MW->SelectedCount(), 1);
  EXPECT_EQ(MW->Selected(0)->Date, 37839.0);
  EXPECT_EQ(MW->FocusedCell(), MW->Selected(0));

  // The aligned layout of the resource: panels on top, status bar at the bottom, the calendar
  // in between, the Qt widgets where the controls are.
  EXPECT_EQ(Form->ClientWidth(), 507);
  EXPECT_EQ(Form->ClientHeight(), 462);
  EXPECT_EQ(Form->TopPanel->BoundsRect(), Rect(0, 0, 507, 73));
  EXPECT_EQ(Form->Memo->BoundsRect(), Rect(0, 0, 361, 73));
  EXPECT_EQ(Form->ChangePanel->BoundsRect(), Rect(0, 73, 507, 103));
  EXPECT_EQ(MW->BoundsRect(), Rect(0, 103, 507, 424));
  EXPECT_EQ(Form->StatusBar->BoundsRect(), Rect(0, 424, 507, 462));
  EXPECT_EQ(CalendarWidget->geometry(), QRect(0, 103, 507, 321));

  // "MS Shell Dlg 2", the resource's face, is found by the font system as an installed sans
  // serif face; the calendar asks for it at 9 points, the form's controls at 11 pixels.
  EXPECT_EQ(MW->Font()->Name(), "MS Shell Dlg 2");
  EXPECT_EQ(MW->Font()->Size(), 9);
  EXPECT_EQ(QFontInfo(MemoEdit->font()).family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(QFontInfo(MemoEdit->font()).pixelSize(), 11);

  // The first paint gave every cell in use, trailing days included, its own record, which is
  // empty or "InfoText " and a number below 999.
  const QRegularExpression Random(QStringLiteral("^(|InfoText (0|[1-9][0-9]{0,2}))$"));
  ASSERT_EQ(MW->CellCount(), 42);
  EXPECT_EQ(Created, 42);
  for (int32_t I = 0; I < MW->CellCount(); ++I) {
    const TDayData* Data = Record(MW->Cells(I));
    ASSERT_NE(Data, nullptr) << "cell " << I;
    EXPECT_TRUE(Random.match(QString::fromStdString(Data->Text)).hasMatch())
        << "cell " << I << ": \"" << Data->Text << '"';
  }
}

// Every click that selects another day: the day becomes the date (the month stays, also for a
// trailing day), its date goes into the status bar and its record's text into the memo.
TEST_F(DemoFormTest, ClickOnAnotherDayShowsItsDateAndItsRecordsText) {
  struct TCase {
    const char* Name;
    int Month, Day;
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Keys;
  };
  const TCase Cases[] = {
      {"left click on a day of the month", 8, 14, Qt::LeftButton, Qt::NoModifier},
      {"middle click", 8, 21, Qt::MiddleButton, Qt::NoModifier},
      {"ctrl-click on another day", 8, 19, Qt::LeftButton, Qt::ControlModifier},
      {"a trailing day of September", 9, 2, Qt::LeftButton, Qt::NoModifier},
      {"a trailing day of July", 7, 29, Qt::LeftButton, Qt::NoModifier},
      {"back to a day with an empty record", 8, 6, Qt::LeftButton, Qt::NoModifier},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const PDayCell Cell = Day(2003, C.Month, C.Day);
    ASSERT_NE(Cell, nullptr);
    const String Text = C.Day == 6 ? String() : "Record of " + std::to_string(C.Day);
    Record(Cell)->Text = Text;
    const int FreedBefore = Freed;

    ClickDay(Cell, C.Button, C.Keys);

    EXPECT_EQ(MW->Date(), EncodeDate(2003, C.Month, C.Day));
    EXPECT_EQ(MW->StartDate(), EncodeDate(2003, 7, 27)) << "the grid changed";
    EXPECT_EQ(Freed, FreedBefore);
    ASSERT_EQ(MW->SelectedCount(), 1);
    EXPECT_EQ(MW->Selected(0), Cell);
    EXPECT_EQ(MW->FocusedCell(), Cell);
    EXPECT_EQ(StatusText(), ShortDate(2003, C.Month, C.Day));
    EXPECT_EQ(MemoText(), Text);
    EXPECT_EQ(Form->Memo->Text(), Text);
    ProcessEvents();
  }
}

TEST_F(DemoFormTest, RightClickAndClickOnTheSelectedDayLeaveStatusAndMemoAlone) {
  ClickDay(Day(2003, 8, 14));
  TypeIntoMemo("typed, not stored");
  ASSERT_EQ(Form->Memo->Text(), "typed, not stored");

  ClickDay(Day(2003, 8, 20), Qt::RightButton);  // right-click selection is off
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 8, 14));
  EXPECT_EQ(MW->Selected(0), Day(2003, 8, 14));

  ClickDay(Day(2003, 8, 14));  // already selected: no OnSelectDay
  EXPECT_EQ(MW->Selected(0), Day(2003, 8, 14));
  EXPECT_EQ(StatusText(), ShortDate(2003, 8, 14));
  EXPECT_EQ(MemoText(), "typed, not stored");
}

// "Update" stores the memo into the focused day's record and repaints before it returns: the
// paint asks for the new info text while the click is still being handled.
TEST_F(DemoFormTest, TypedTextAndUpdateShowAtOnceAsTheDaysInfoText) {
  const PDayCell Cell = Day(2003, 8, 14);
  Record(Cell)->Text.clear();
  ClickDay(Cell);
  ASSERT_TRUE(WaitForPaint());
  const TColor Selected = ColorToRGB(MW->Colors()->Selectday()->BackgroundColor());
  const QColor SkyBlue(GetRValue(Selected), GetGValue(Selected), GetBValue(Selected));
  // Pixels of the info area that are not the selected day's background.
  const auto InkInInfoArea = [&] {
    const QImage Shot = CalendarWidget->grab().toImage();
    const TRect& R = Cell->InfoRect;
    const int32_t B = MW->FrameWidth();
    int Ink = 0;
    for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
      for (int32_t X = R.Left; X < R.Right; ++X)
        if (Shot.pixelColor(X + B, Y + B) != SkyBlue) ++Ink;
    return Ink;
  };
  ASSERT_FALSE(IsRectEmpty(Cell->InfoRect));
  EXPECT_EQ(InkInInfoArea(), 0);

  TypeIntoMemo("Dentist\nat 10");
  EXPECT_EQ(Form->Memo->Text(), "Dentist\nat 10");
  InfoTexts.clear();
  const int Paints = TQtWindowHost::PaintCountOf(*MW);
  ClickButton(Form->UpdateButton);  // no events are processed before the checks

  EXPECT_EQ(Record(Cell)->Text, "Dentist\nat 10");
  EXPECT_GT(TQtWindowHost::PaintCountOf(*MW), Paints) << "Update did not repaint at once";
  EXPECT_THAT(InfoTexts, Contains(TInfoTextRequest{Cell, "Dentist\nat 10"}));
  EXPECT_GT(InkInInfoArea(), 0) << "no info text drawn";

  // An empty memo empties the record, and the info text goes.
  TypeIntoMemo("");
  ASSERT_EQ(Form->Memo->Text(), "");
  InfoTexts.clear();
  ClickButton(Form->UpdateButton);
  EXPECT_EQ(Record(Cell)->Text, "");
  EXPECT_THAT(InfoTexts, Contains(TInfoTextRequest{Cell, ""}));
  EXPECT_EQ(InkInInfoArea(), 0);
}

TEST_F(DemoFormTest, MonthForwardFirstSelectsSixSeptemberOnTheAugustGridThenShowsOctober) {
  const PDayCell Last = MW->Cells(41);
  ASSERT_EQ(Last->Date, EncodeDate(2003, 9, 6));
  Record(Last)->Text = "September's record";

  ClickButton(Form->NextMonthButton);
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 9, 6));
  EXPECT_EQ(MW->StartDate(), EncodeDate(2003, 7, 27));
  EXPECT_EQ(MW->RowCount(), 6);
  EXPECT_EQ(MW->Selected(0), Last);
  EXPECT_EQ(MW->FocusedCell(), Last);
  EXPECT_EQ(Freed, 0);
  EXPECT_EQ(StatusText(), ShortDate(2003, 9, 6));
  EXPECT_EQ(MemoText(), "September's record");
  ProcessEvents();

  // The memo shows the new month's day, whose record is made as it is selected; what was
  // typed without "Update" is not carried into it.
  TypeIntoMemo("not carried over");
  ClickButton(Form->NextMonthButton);
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 10, 6));
  EXPECT_EQ(MW->CurrentMonth(), 10);
  EXPECT_EQ(MW->FirstWeekDay(), 3);  // 1 October 2003 is a Wednesday
  EXPECT_EQ(MW->StartDate(), EncodeDate(2003, 9, 28));
  EXPECT_EQ(MW->EndDate(), EncodeDate(2003, 11, 1));
  EXPECT_EQ(MW->RowCount(), 5);
  EXPECT_EQ(Freed, 42) << "the August records";
  EXPECT_EQ(StatusText(), ShortDate(2003, 10, 6));
  ASSERT_NE(Record(MW->FocusedCell()), nullptr);
  EXPECT_EQ(MemoText(), Record(MW->FocusedCell())->Text);
  EXPECT_EQ(Form->Memo->Text(), Record(MW->FocusedCell())->Text);

  // The next paint prepares October, placed for five rows.
  ASSERT_TRUE(WaitForPaint());
  EXPECT_EQ(Created, 42 + 35);
  const PDayCell Focused = MW->FocusedCell();
  ASSERT_NE(Focused, nullptr);
  EXPECT_EQ(Focused->Date, EncodeDate(2003, 10, 6));
  EXPECT_EQ(MW->CellHeight(), 59);  // the grid's 297 pixels in five rows
  EXPECT_EQ(RectHeight(Focused->CellRect), 59);
}

// The five buttons share one handler that acts on their tags; pressed one after the other.
TEST_F(DemoFormTest, EachNavigationButtonMovesTheDateItsOwnWay) {
  struct TStep {
    TSpeedButton* TUserDataMWForm::*Button;
    TDateTime Expected;
  };
  const TStep Steps[] = {
      {&TUserDataMWForm::PrevYearButton, EncodeDate(2002, 8, 6)},
      {&TUserDataMWForm::NextYearButton, EncodeDate(2003, 8, 6)},
      {&TUserDataMWForm::PrevMonthButton, EncodeDate(2003, 7, 6)},
      {&TUserDataMWForm::NextMonthButton, EncodeDate(2003, 8, 6)},  // a trailing day of July
      {&TUserDataMWForm::TodayButton, Today()},
  };
  for (const TStep& S : Steps) {
    TSpeedButton* Button = Form->*S.Button;
    SCOPED_TRACE(Button->Caption());
    ClickButton(Button);
    EXPECT_EQ(MW->Date(), S.Expected);
    EXPECT_EQ(StatusText(), ShortDate(S.Expected));
    ProcessEvents();
  }
}

// Right after a month change, before the calendar paints, the memo shows the new day's own
// text and "Update" stores into the new day's record, never into another day's. (A real click
// cannot come that early: pressing the button repaints it, and Qt paints the calendar's pending
// update with it, so the handler is called directly here.)
TEST_F(DemoFormTest, UpdateRightAfterAMonthChangeStoresIntoTheNewDay) {
  ClickDay(Day(2003, 8, 14));
  TypeIntoMemo("typed for 14 August 2003");
  ClickButton(Form->NextYearButton);
  ASSERT_EQ(MW->Date(), EncodeDate(2004, 8, 14));
  const PDayCell Focused = MW->FocusedCell();
  ASSERT_NE(Focused, nullptr);
  ASSERT_NE(Record(Focused), nullptr);
  EXPECT_EQ(MemoText(), Record(Focused)->Text);

  TypeIntoMemo("for 14 August 2004");
  Form->UpdateButtonClick(Form->UpdateButton);
  EXPECT_EQ(Record(Focused)->Text, "for 14 August 2004");
  ProcessEvents();  // Update painted at once; the paint keeps the record made before it
  EXPECT_EQ(MW->FocusedCell(), Focused);
  EXPECT_EQ(Record(Focused)->Text, "for 14 August 2004");
  EXPECT_EQ(Created, 42 + MW->CellCount()) << "one record per day of each month";
}

TEST_F(DemoFormTest, TodayTwiceReloadsTheMemoFromTodaysRecord) {
  ClickButton(Form->TodayButton);
  EXPECT_EQ(MW->Date(), Today());
  EXPECT_EQ(StatusText(), ShortDate(Today()));
  ASSERT_TRUE(WaitForPaint());
  ASSERT_NE(Record(MW->FocusedCell()), nullptr);
  Record(MW->FocusedCell())->Text = "today's record";

  TypeIntoMemo("typed without Update");
  ClickButton(Form->TodayButton);
  EXPECT_EQ(MW->Date(), Today());
  EXPECT_EQ(StatusText(), ShortDate(Today()));
  EXPECT_EQ(MemoText(), "today's record");
  EXPECT_EQ(Record(MW->FocusedCell())->Text, "today's record");
}

TEST_F(DemoFormTest, CtrlClickOnTheSelectedDayThenUpdateChangesNoRecord) {
  const PDayCell Sixth = Day(2003, 8, 6);
  ClickDay(Sixth, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(MW->SelectedCount(), 0);
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_EQ(StatusText(), "");  // no OnSelectDay

  const std::vector<String> Before = RecordTexts();
  TypeIntoMemo("goes nowhere");
  ClickButton(Form->UpdateButton);
  EXPECT_EQ(RecordTexts(), Before);
  ProcessEvents();
  EXPECT_EQ(RecordTexts(), Before);
}

// A date with a time of day (6 September 2003, noon) matches no cell: September is built and
// shown, nothing is focused, and "Update" writes into no day the user did not pick.
TEST_F(DemoFormTest, ADateWithATimeOfDayLeavesNothingForUpdateToWriteInto) {
  MW->SetDate(37870.5);
  EXPECT_EQ(MW->StartDate(), EncodeDate(2003, 8, 31));
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  ASSERT_TRUE(WaitForPaint());  // the rebuild asked for it; every September day has its record

  const std::vector<String> Before = RecordTexts();
  TypeIntoMemo("goes nowhere");
  ClickButton(Form->UpdateButton);
  EXPECT_EQ(RecordTexts(), Before);
}

// A long session, thousands of random clicks, navigations and updates from a fixed seed. After
// every step the records alive are exactly those of the cells in use, nothing is released while
// the grid stays, and every text "Update" stored is still in its record until the grid changes.
TEST_F(DemoFormTest, ARandomSessionReleasesEveryRecordOnceAndKeepsStoredTexts) {
  std::mt19937 Rng(20030806);
  const auto Below = [&Rng](int N) { return std::uniform_int_distribution<int>(0, N - 1)(Rng); };
  TSpeedButton* const Navigation[] = {Form->PrevYearButton, Form->PrevMonthButton,
                                      Form->TodayButton, Form->NextMonthButton,
                                      Form->NextYearButton};
  const char* const Texts[] = {"", "note", "Zahnarzt um 10 \xc3\xbc", "two\nlines", "x"};
  std::map<int32_t, String> Stored;  // cell index -> text "Update" put there

  const TRect Normal = MW->BoundsRect();
  // A side from 1 to Max pixels, as many small as large ones.
  const auto Side = [&Rng](int Max) {
    return int(
        std::lround(std::exp(std::uniform_real_distribution<double>(0, std::log(Max))(Rng))));
  };
  int Resizes = 0, Recreations = 0;
  // Longer sessions (under the sanitizers, say) name their length in the environment.
  const char* Length = std::getenv("MONTHWEAVE_SESSION_STEPS");
  const int Steps = Length != nullptr && std::atoi(Length) > 0 ? std::atoi(Length) : 3000;
  for (int Step = 0; Step < Steps; ++Step) {
    SCOPED_TRACE("step " + std::to_string(Step));
    const TDateTime GridBefore = MW->StartDate();
    const int FreedBefore = Freed;
    bool Recreated = false;
    const int Op = Below(10);
    if (Below(40) == 0) {
      // The calendar from 1 x 1 to 16000 x 12000 pixels, painted; then back, mostly.
      MW->SetBounds(Normal.Left, Normal.Top, Side(16000), Side(12000));
      ProcessEvents();
      if (Below(4) != 0)
        MW->SetBounds(Normal.Left, Normal.Top, RectWidth(Normal), RectHeight(Normal));
      ++Resizes;
    } else if (Below(100) == 0) {
      ASSERT_NO_FATAL_FAILURE(RecreateCalendar());
      Recreated = true;
      ++Recreations;
    } else if (Op < 4) {
      // Anywhere on the days, mostly with the left button.
      const TRect D = MW->DaysRect();
      if (IsRectEmpty(D)) continue;  // a calendar too small for its days
      const int32_t B = MW->FrameWidth();
      const Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                         Qt::MiddleButton, Qt::RightButton};
      const Qt::KeyboardModifiers Keys = Below(4) == 0 ? Qt::ControlModifier : Qt::NoModifier;
      ClickWidget(CalendarWidget,
                  QPoint(D.Left + Below(RectWidth(D)) + B, D.Top + Below(RectHeight(D)) + B),
                  Buttons[Below(5)], Keys);
    } else if (Op < 7) {
      ClickButton(Navigation[Below(5)]);
    } else if (Op < 8) {
      TypeIntoMemo(String(Texts[Below(5)]) + (Below(2) ? std::to_string(Step) : ""));
    } else {
      // The focused day's record takes the memo, also before the paint has made it.
      const PDayCell Focused = MW->FocusedCell();
      ClickButton(Form->UpdateButton);
      if (Focused != nullptr && MW->FocusedCell() == Focused) {
        ASSERT_NE(Record(Focused), nullptr);
        EXPECT_EQ(Record(Focused)->Text, Form->Memo->Text());
        Stored[Focused->Index] = Form->Memo->Text();
      }
    }
    if (Below(4) != 0) ProcessEvents();  // now and then a step comes before the paint

    if (MW->StartDate() == GridBefore && !Recreated) {
      EXPECT_EQ(Freed, FreedBefore) << "records released while the grid stayed";
    } else {
      Stored.clear();
    }
    std::set<void*> OnCells;
    for (int32_t I = 0; I < TCustomMonthweave::MaxCells; ++I) {
      void* Data = MW->Cells(I)->Data;
      if (I >= MW->CellCount())
        EXPECT_EQ(Data, nullptr) << "cell " << I << " is out of use";
      else if (Data != nullptr)
        OnCells.insert(Data);
    }
    ASSERT_EQ(OnCells, Live);
    for (const auto& [Index, Text] : Stored) {
      ASSERT_NE(Record(MW->Cells(Index)), nullptr);
      EXPECT_EQ(Record(MW->Cells(Index))->Text, Text) << "cell " << Index;
    }
  }
  EXPECT_GT(Freed, 10 * 35) << "the session hardly left its month";
  EXPECT_GT(Resizes, 30);
  EXPECT_GT(Recreations, 10);
  EXPECT_EQ(Created - Freed, int(Live.size()));
}

TEST_F(DemoFormTest, TheUsersLanguageWhenSwitchedOnNamesTheDaysInHeaderAndStatusBar) {
  const QLocale Old;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(MW->HeaderText(3), "Wed") << "off by default";
  Form->SetUserLanguage(true);
  EXPECT_EQ(MW->HeaderText(3), "Mi.");
  EXPECT_EQ(Form->StatusBar->SimpleText(), "Mittwoch, 6. August 2003");
  ClickDay(Day(2003, 8, 14), Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(StatusText(), "Donnerstag, 14. August 2003");
  Form->SetUserLanguage(false);
  EXPECT_EQ(MW->HeaderText(3), "Wed");
  EXPECT_EQ(StatusText(), ShortDate(2003, 8, 14));
  QLocale::setDefault(Old);
}
