// QCalendarWidget's documented behaviour, run against QCalendarWidget itself and against
// MonthweaveWidget: the same test code for both (a program compiles against either), so a case
// that passes for the one and fails for the other is a difference of behaviour. Where the two
// differ on purpose (docs/MIGRATING.md) the test says so and checks ours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>

#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

// The enum names of both classes, so one test body reads the same for either.
template <typename W>
struct TNames;
template <>
struct TNames<QCalendarWidget> {
  using Widget = QCalendarWidget;
  static constexpr auto NoSelection = QCalendarWidget::NoSelection;
  static constexpr auto SingleSelection = QCalendarWidget::SingleSelection;
  static constexpr auto LongDayNames = QCalendarWidget::LongDayNames;
  static constexpr auto NoVerticalHeader = QCalendarWidget::NoVerticalHeader;
  static constexpr auto ISOWeekNumbers = QCalendarWidget::ISOWeekNumbers;
  static constexpr auto ShortDayNames = QCalendarWidget::ShortDayNames;
};
template <>
struct TNames<MonthweaveWidget> {
  using Widget = MonthweaveWidget;
  static constexpr auto NoSelection = MonthweaveWidget::NoSelection;
  static constexpr auto SingleSelection = MonthweaveWidget::SingleSelection;
  static constexpr auto LongDayNames = MonthweaveWidget::LongDayNames;
  static constexpr auto NoVerticalHeader = MonthweaveWidget::NoVerticalHeader;
  static constexpr auto ISOWeekNumbers = MonthweaveWidget::ISOWeekNumbers;
  static constexpr auto ShortDayNames = MonthweaveWidget::ShortDayNames;
};

template <typename W>
class CalendarCompatibilityTest : public ::testing::Test {
 protected:
  using N = TNames<W>;
  void SetUp() override {
    EnsureGuiApp();
    Calendar = std::make_unique<W>();
    Calendar->resize(400, 300);
  }
  std::unique_ptr<W> Calendar;
};

using Calendars = ::testing::Types<QCalendarWidget, MonthweaveWidget>;
TYPED_TEST_SUITE(CalendarCompatibilityTest, Calendars);

}  // namespace

TYPED_TEST(CalendarCompatibilityTest, DefaultsAreQCalendarWidgets) {
  auto& C = *this->Calendar;
  using N = typename TestFixture::N;
  EXPECT_EQ(C.selectedDate(), QDate::currentDate());
  EXPECT_EQ(C.monthShown(), QDate::currentDate().month());
  EXPECT_EQ(C.yearShown(), QDate::currentDate().year());
  EXPECT_EQ(C.firstDayOfWeek(), QLocale().firstDayOfWeek());
  EXPECT_FALSE(C.isGridVisible());
  EXPECT_EQ(C.selectionMode(), N::SingleSelection);
  EXPECT_EQ(C.horizontalHeaderFormat(), N::ShortDayNames);
  EXPECT_EQ(C.verticalHeaderFormat(), N::ISOWeekNumbers);
  EXPECT_TRUE(C.isNavigationBarVisible());
  EXPECT_TRUE(C.isDateEditEnabled());
  EXPECT_EQ(C.dateEditAcceptDelay(), 1500);
  EXPECT_TRUE(C.calendar().isGregorian());
}

// Every property of QCalendarWidget, set through the meta-object and read back.
TYPED_TEST(CalendarCompatibilityTest, PropertiesRoundTripThroughTheMetaObject) {
  auto& C = *this->Calendar;
  using N = typename TestFixture::N;
  const std::vector<std::pair<const char*, QVariant>> Values = {
      {"minimumDate", QDate(2001, 2, 3)},
      {"maximumDate", QDate(2030, 4, 5)},
      {"selectedDate", QDate(2024, 2, 29)},
      {"firstDayOfWeek", QVariant::fromValue(Qt::Wednesday)},
      {"gridVisible", true},
      {"selectionMode", QVariant::fromValue(N::NoSelection)},
      {"horizontalHeaderFormat", QVariant::fromValue(N::LongDayNames)},
      {"verticalHeaderFormat", QVariant::fromValue(N::NoVerticalHeader)},
      {"navigationBarVisible", false},
      {"dateEditEnabled", false},
      {"dateEditAcceptDelay", 250},
  };
  for (const auto& [Name, Value] : Values) {
    SCOPED_TRACE(Name);
    EXPECT_GE(C.metaObject()->indexOfProperty(Name), 0);
    EXPECT_TRUE(C.setProperty(Name, Value));
    EXPECT_EQ(C.property(Name), Value);
  }
  EXPECT_EQ(C.selectedDate(), QDate(2024, 2, 29));
  EXPECT_EQ(C.horizontalHeaderFormat(), N::LongDayNames);
}

TYPED_TEST(CalendarCompatibilityTest, SelectedDateIsClampedToTheRangeAndAnInvalidDateIgnored) {
  auto& C = *this->Calendar;
  C.setDateRange(QDate(2020, 1, 10), QDate(2020, 3, 20));
  struct TCase {
    const char* Name;
    QDate Set, Expected;
  } Cases[] = {
      {"inside", QDate(2020, 2, 29), QDate(2020, 2, 29)},
      {"before the minimum", QDate(2019, 12, 31), QDate(2020, 1, 10)},
      {"after the maximum", QDate(2021, 1, 1), QDate(2020, 3, 20)},
      {"invalid", QDate(), QDate(2020, 3, 20)},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    C.setSelectedDate(T.Set);
    EXPECT_EQ(C.selectedDate(), T.Expected);
    EXPECT_EQ(C.monthShown(), T.Expected.month());
  }
  // A range that leaves the selection out moves it to the nearer end.
  C.setMaximumDate(QDate(2020, 2, 1));
  EXPECT_EQ(C.selectedDate(), QDate(2020, 2, 1));
  // A minimum past the maximum moves the maximum with it.
  C.setMinimumDate(QDate(2020, 5, 5));
  EXPECT_EQ(C.maximumDate(), QDate(2020, 5, 5));
  EXPECT_EQ(C.selectedDate(), QDate(2020, 5, 5));
  C.setMaximumDate(QDate(2019, 1, 1));
  EXPECT_EQ(C.minimumDate(), QDate(2019, 1, 1));
  // Any day may be the range, 30 December 1899 too (the platform's day zero).
  C.setDateRange(QDate(1899, 12, 30), QDate(1899, 12, 30));
  EXPECT_EQ(C.selectedDate(), QDate(1899, 12, 30));
}

TYPED_TEST(CalendarCompatibilityTest, PagingMovesTheMonthShownAndStopsAtTheRange) {
  auto& C = *this->Calendar;
  struct TCase {
    const char* Name;
    QDate From;
    void (TypeParam::*Step)();
    int Year, Month;
  } Cases[] = {
      {"31 Jan + 1 month", QDate(2023, 1, 31), &TypeParam::showNextMonth, 2023, 2},
      {"Dec + 1 month", QDate(2023, 12, 15), &TypeParam::showNextMonth, 2024, 1},
      {"Jan - 1 month", QDate(2024, 1, 15), &TypeParam::showPreviousMonth, 2023, 12},
      {"29 Feb + 1 year", QDate(2024, 2, 29), &TypeParam::showNextYear, 2025, 2},
      {"29 Feb - 1 year", QDate(2024, 2, 29), &TypeParam::showPreviousYear, 2023, 2},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    C.setSelectedDate(T.From);
    QSignalSpy Pages(&C, &TypeParam::currentPageChanged);
    QSignalSpy Selection(&C, &TypeParam::selectionChanged);
    (C.*T.Step)();
    EXPECT_EQ(C.selectedDate(), T.From) << "paging leaves the selection";
    EXPECT_EQ(Selection.count(), 0);
    EXPECT_EQ(C.yearShown(), T.Year);
    EXPECT_EQ(C.monthShown(), T.Month);
    ASSERT_EQ(Pages.count(), 1);
    EXPECT_EQ(Pages.at(0).at(0).toInt(), T.Year);
    EXPECT_EQ(Pages.at(0).at(1).toInt(), T.Month);
  }
  const QDate Selected = C.selectedDate();
  C.setCurrentPage(1999, 6);
  EXPECT_EQ(C.yearShown(), 1999);
  EXPECT_EQ(C.monthShown(), 6);
  EXPECT_EQ(C.selectedDate(), Selected);
  C.showSelectedDate();
  EXPECT_EQ(C.monthShown(), C.selectedDate().month());
  C.showToday();
  EXPECT_EQ(C.monthShown(), QDate::currentDate().month());
}

TYPED_TEST(CalendarCompatibilityTest, SelectionChangedComesOncePerChange) {
  auto& C = *this->Calendar;
  C.setSelectedDate(QDate(2010, 5, 5));
  QSignalSpy Changes(&C, &TypeParam::selectionChanged);
  C.setSelectedDate(QDate(2010, 5, 5));
  EXPECT_EQ(Changes.count(), 0) << "the same date";
  C.setSelectedDate(QDate(2010, 5, 6));
  EXPECT_EQ(Changes.count(), 1);
  C.setSelectedDate(QDate(2011, 7, 1));
  EXPECT_EQ(Changes.count(), 2) << "another month";
  C.setDateRange(QDate(2012, 1, 1), QDate(2012, 12, 31));
  EXPECT_EQ(Changes.count(), 3) << "moved into the range";
  C.setDateRange(QDate(2012, 1, 1), QDate(2012, 12, 31));
  EXPECT_EQ(Changes.count(), 3);
}

TYPED_TEST(CalendarCompatibilityTest, FirstDayOfWeekFollowsTheLocale) {
  const QLocale Old;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    TypeParam German;
    EXPECT_EQ(German.firstDayOfWeek(), Qt::Monday) << "QLocale::setDefault at construction";
    German.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(German.firstDayOfWeek(), Qt::Sunday) << "setLocale";
  }
  QLocale::setDefault(Old);
}

TYPED_TEST(CalendarCompatibilityTest, TextFormatsAreSetReadBackAndReset) {
  auto& C = *this->Calendar;
  QTextCharFormat Red;
  Red.setForeground(Qt::red);
  QTextCharFormat Bold;
  Bold.setFontWeight(QFont::Bold);
  C.setDateTextFormat(QDate(2024, 3, 1), Red);
  C.setDateTextFormat(QDate(2024, 3, 2), Bold);
  EXPECT_EQ(C.dateTextFormat(QDate(2024, 3, 1)), Red);
  EXPECT_EQ(C.dateTextFormat().size(), 2);
  EXPECT_EQ(C.dateTextFormat(QDate(2024, 3, 3)), QTextCharFormat());
  C.setDateTextFormat(QDate(), QTextCharFormat());
  EXPECT_TRUE(C.dateTextFormat().isEmpty());

  C.setWeekdayTextFormat(Qt::Wednesday, Bold);
  EXPECT_EQ(C.weekdayTextFormat(Qt::Wednesday), Bold);
  C.setHeaderTextFormat(Red);
  EXPECT_EQ(C.headerTextFormat(), Red);
}

// Dates no calendar can take: QCalendarWidget ignores or clamps them, and so does ours (with a
// warning); nothing throws, also from a timer's callback, where an exception would abort.
TYPED_TEST(CalendarCompatibilityTest, BadDatesAreIgnoredOrClampedAndNothingThrows) {
  auto& C = *this->Calendar;
  const QDate Bad[] = {QDate(),        QDate(10000, 1, 1), QDate(9999, 12, 31),
                       QDate(1, 1, 1), QDate(-44, 3, 15),  QDate(2023, 2, 29)};
  for (const QDate D : Bad) {
    SCOPED_TRACE(D.toString(Qt::ISODate).toStdString());
    EXPECT_NO_THROW(C.setSelectedDate(D));
    EXPECT_NO_THROW(C.setMinimumDate(D));
    EXPECT_NO_THROW(C.setMaximumDate(D));
    EXPECT_NO_THROW(C.setDateRange(D, D));
    EXPECT_NO_THROW(C.setDateTextFormat(D, QTextCharFormat()));
    EXPECT_TRUE(C.selectedDate().isValid());
    EXPECT_LE(C.minimumDate(), C.maximumDate());
  }
  for (const auto& [Year, Month] : {std::pair{10000, 1}, {0, 13}, {-1, 0}, {9999, 12}, {1, 1}})
    EXPECT_NO_THROW(C.setCurrentPage(Year, Month));
  bool Ran = false;
  QTimer::singleShot(0, &C, [&] {
    C.setSelectedDate(QDate(10000, 1, 1));
    C.setCurrentPage(10000, 1);
    Ran = true;
  });
  QTest::qWait(20);
  EXPECT_TRUE(Ran);
}

// Where ours does more than QCalendarWidget.
class WidgetBeyondQCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
};

TEST_F(WidgetBeyondQCalendarTest, PagingStopsAtTheMonthsOfTheRange) {
  MonthweaveWidget C;
  C.setDateRange(QDate(2000, 1, 15), QDate(2000, 12, 15));
  C.setSelectedDate(QDate(2000, 1, 20));
  C.showPreviousMonth();
  C.showPreviousYear();
  EXPECT_EQ(C.yearShown(), 2000);
  EXPECT_EQ(C.monthShown(), 1);
  C.setCurrentPage(2000, 12);
  C.showNextMonth();
  C.showNextYear();
  EXPECT_EQ(C.yearShown(), 2000);
  EXPECT_EQ(C.monthShown(), 12);
  C.setCurrentPage(1999, 6);
  EXPECT_EQ(C.yearShown(), 2000);
  EXPECT_EQ(C.monthShown(), 1);
}

// QCalendarWidget takes the default locale's first day at construction, whatever its parent's.
TEST_F(WidgetBeyondQCalendarTest, FirstDayOfWeekFollowsAParentsLocale) {
  QWidget Parent;
  Parent.setLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
  auto* Child = new MonthweaveWidget(&Parent);
  EXPECT_EQ(Child->firstDayOfWeek(), QLocale(QLocale::Arabic, QLocale::Egypt).firstDayOfWeek());
  Parent.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(Child->firstDayOfWeek(), Qt::Sunday);
  Parent.setLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(Child->firstDayOfWeek(), Qt::Monday);
}

// QCalendarWidget leaves its contents margins out of its hints.
TEST_F(WidgetBeyondQCalendarTest, ContentsMarginsAreInTheSizeHints) {
  MonthweaveWidget C;
  const QSize Hint = C.sizeHint(), Min = C.minimumSizeHint();
  C.setContentsMargins(10, 20, 30, 40);
  EXPECT_EQ(C.sizeHint(), Hint + QSize(40, 60));
  EXPECT_EQ(C.minimumSizeHint(), Min + QSize(40, 60));
  C.resize(C.minimumSizeHint());
  C.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&C));
  const QWidget* Bar = C.findChild<QWidget*>("monthweave_navigationbar");
  ASSERT_NE(Bar, nullptr);
  EXPECT_EQ(Bar->geometry().topLeft(), QPoint(10, 20));
  EXPECT_EQ(C.control()->Width(), C.width() - 40);
}

TEST_F(WidgetBeyondQCalendarTest, TheMetaObjectListsOurPropertiesToo) {
  MonthweaveWidget C;
  C.setSelectionMode(MonthweaveWidget::ExtendedSelection);
  const std::vector<std::pair<const char*, QVariant>> Values = {
      {"trailingDaysVisible", false},
      {"autoFontSize", false},
      {"selectionMode", QVariant::fromValue(MonthweaveWidget::ExtendedSelection)},
      {"verticalHeaderFormat", QVariant::fromValue(MonthweaveWidget::CountedWeekNumbers)},
  };
  for (const auto& [Name, Value] : Values) {
    SCOPED_TRACE(Name);
    EXPECT_TRUE(C.setProperty(Name, Value));
    EXPECT_EQ(C.property(Name), Value);
  }
  C.setSelectedDate(QDate(2024, 5, 10));
  const QList<QDate> Days{QDate(2024, 5, 3), QDate(2024, 5, 10), QDate(2024, 5, 21)};
  EXPECT_TRUE(
      C.setProperty("selectedDates", QVariant::fromValue(QList<QDate>{Days[2], Days[0], Days[1]})));
  EXPECT_EQ(C.property("selectedDates").value<QList<QDate>>(), Days) << "in date order";
  // Out-of-range values of an enum are refused with a warning.
  C.setSelectionMode(MonthweaveWidget::SelectionMode(17));
  EXPECT_EQ(C.selectionMode(), MonthweaveWidget::ExtendedSelection);
}

// Ranges over the date-keyed selection: they last over month changes, span months, and every
// change is told at once, also one made through control().
TEST_F(WidgetBeyondQCalendarTest, RangesSpanMonthsAndSelectionChangedIsSynchronous) {
  MonthweaveWidget C;
  C.setSelectionMode(MonthweaveWidget::ExtendedSelection);
  C.setSelectedDate(QDate(2024, 1, 30));
  QSignalSpy Changes(&C, &MonthweaveWidget::selectionChanged);
  C.setSelectedDates(
      {QDate(2024, 2, 2), QDate(2024, 1, 30), QDate(2024, 1, 31), QDate(2024, 2, 1)});
  EXPECT_EQ(Changes.count(), 1);
  const QList<QDate> Span{QDate(2024, 1, 30), QDate(2024, 1, 31), QDate(2024, 2, 1),
                          QDate(2024, 2, 2)};
  EXPECT_EQ(C.selectedDates(), Span);
  C.showNextMonth();
  C.showNextMonth();
  EXPECT_EQ(C.monthShown(), 3);
  EXPECT_EQ(C.selectedDates(), Span) << "paging keeps the selection";
  EXPECT_EQ(Changes.count(), 1);

  C.control()->SelectDates(EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 6));
  EXPECT_EQ(Changes.count(), 2) << "told before the call returns";
  EXPECT_EQ(C.selectedDates().size(), 3);

  // One span only: the contiguous mode makes a span of what it is given.
  C.setSelectionMode(MonthweaveWidget::ContiguousSelection);
  C.setSelectedDates({QDate(2024, 3, 10), QDate(2024, 3, 12)});
  EXPECT_EQ(C.selectedDates(),
            (QList<QDate>{QDate(2024, 3, 10), QDate(2024, 3, 11), QDate(2024, 3, 12)}));
}

TEST_F(WidgetBeyondQCalendarTest, ReturnAndADoubleClickActivateTheDay) {
  MonthweaveWidget C;
  C.resize(500, 400);
  C.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&C));
  C.setSelectedDate(QDate(2024, 5, 14));
  QSignalSpy Activated(&C, &MonthweaveWidget::activated);
  QSignalSpy Clicked(&C, &MonthweaveWidget::clicked);
  C.setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(Activated.count(), 1);
  EXPECT_EQ(Activated.at(0).at(0).toDate(), QDate(2024, 5, 14));

  QWidget* Grid = TQtWindowHost::WidgetOf(*C.control());
  Grid->repaint();  // the cells are placed at a paint
  const TRect& R = C.control()->FindCell(EncodeDate(2024, 5, 16))->CellRect;
  const QPoint At((R.Left + R.Right) / 2 + C.control()->FrameWidth(),
                  (R.Top + R.Bottom) / 2 + C.control()->FrameWidth());
  QTest::mouseDClick(Grid, Qt::LeftButton, {}, At);
  ASSERT_EQ(Activated.count(), 2);
  EXPECT_EQ(Activated.at(1).at(0).toDate(), QDate(2024, 5, 16));
  EXPECT_GE(Clicked.count(), 1);
  EXPECT_EQ(Clicked.at(0).at(0).toDate(), QDate(2024, 5, 16));
}

// As QCalendarWidget's: a digit typed on the grid opens a date editor whose date is taken after
// the accept delay; a key the editor leaves comes back to the calendar and goes no further.
TEST_F(WidgetBeyondQCalendarTest, ADigitOpensTheDateEditorAndItsDateIsTakenAfterTheDelay) {
  MonthweaveWidget C;
  C.setDateEditAcceptDelay(50);
  C.setSelectedDate(QDate(2024, 5, 14));
  C.resize(500, 400);
  C.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&C));
  C.setFocus();
  QTest::keyClicks(QApplication::focusWidget(), "2");
  auto* Editor = C.findChild<QWidget*>("monthweave_dateedit");
  ASSERT_NE(Editor, nullptr);
  EXPECT_TRUE(Editor->isVisible());
  QTest::keyClicks(Editor, "5");  // the day: 25
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Editor->isVisible(); }, 2000));
  EXPECT_EQ(C.selectedDate(), QDate(2024, 5, 25));

  // Hidden, the calendar opens no editor, and the key ends with it.
  C.hide();
  QKeyEvent Digit(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
  QApplication::sendEvent(&C, &Digit);
  EXPECT_FALSE(Editor->isVisible());
  EXPECT_EQ(C.selectedDate(), QDate(2024, 5, 25));
}

// The keys stop at the default range's ends too, where the grid still shows days before them.
TEST_F(WidgetBeyondQCalendarTest, KeysStopAtTheEndsOfTheDefaultRange) {
  MonthweaveWidget C;
  C.setFirstDayOfWeek(Qt::Sunday);
  C.resize(500, 400);
  C.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&C));
  C.setFocus();
  for (const auto& [From, Key] :
       {std::pair{C.minimumDate(), Qt::Key_Left}, std::pair{C.maximumDate(), Qt::Key_Right}}) {
    C.setSelectedDate(From);
    QTest::keyClick(QApplication::focusWidget(), Key);
    EXPECT_EQ(C.selectedDate(), From);
  }
  // A range ending at the platform's day zero, which the control cannot hold as a limit.
  C.setDateRange(QDate(1899, 11, 1), QDate(1899, 12, 30));
  C.setSelectedDate(QDate(1899, 12, 30));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(C.selectedDate(), QDate(1899, 12, 30));
  C.setDateRange(QDate(1899, 12, 30), QDate(1900, 2, 1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(C.selectedDate(), QDate(1899, 12, 30));
}
