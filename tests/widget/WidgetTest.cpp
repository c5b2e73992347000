// MonthweaveWidget in real Qt layouts on the offscreen platform: the control's size follows the
// layout and the hints come from its metrics, the signals carry the right dates beside the
// application's own handlers, several widgets live side by side and are created and destroyed
// at run time with every cell's data handed back, and the calendar follows reparenting, hiding
// and disabling of its widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <monthweave/Forms.h>
#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

QWidget* CalendarWindowOf(const MonthweaveWidget& W) {
  return TQtWindowHost::WidgetOf(*W.control());
}

// Runs the event loop until Done() holds or two seconds pass.
template <typename F>
bool WaitFor(F Done) {
  QElapsedTimer Clock;
  Clock.start();
  while (!Done() && Clock.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return Done();
}

// Where the grid lies in the widget: all of it below the navigation bar.
QRect GridArea(const MonthweaveWidget& W) {
  const auto* Bar = W.findChild<QWidget*>("monthweave_navigationbar");
  const int Top = Bar && !Bar->isHidden() ? Bar->geometry().bottom() + 1 : 0;
  return QRect(0, Top, W.width(), W.height() - Top);
}

bool WaitForPaint(const MonthweaveWidget& W) {
  const int Before = TQtWindowHost::PaintCountOf(*W.control());
  CalendarWindowOf(W)->update();
  return WaitFor([&] { return TQtWindowHost::PaintCountOf(*W.control()) > Before; });
}

// The centre of the cell of Date in the calendar window's coordinates (inside the border).
QPoint CellCentre(const MonthweaveWidget& W, TDateTime Date) {
  PDayCell Cell = W.control()->FindCell(Date);
  EXPECT_NE(Cell, nullptr);
  if (!Cell) return {};
  const TRect& R = Cell->CellRect;
  const int B = W.control()->FrameWidth();
  return QPoint((R.Left + R.Right) / 2 + B, (R.Top + R.Bottom) / 2 + B);
}

void Click(const MonthweaveWidget& W, TDateTime Date, Qt::KeyboardModifiers Mods = {}) {
  QTest::mouseClick(CalendarWindowOf(W), Qt::LeftButton, Mods, CellCentre(W, Date));
}

// A shown top-level window: a label above a calendar in a vertical layout.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    Window = std::make_unique<QWidget>();
    Layout = new QVBoxLayout(Window.get());
    Layout->addWidget(new QLabel("above"));
    Calendar = new MonthweaveWidget;
    Layout->addWidget(Calendar);
    Calendar->setSelectedDate(QDate(2003, 8, 6));
    Window->resize(600, 500);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    ASSERT_TRUE(WaitForPaint(*Calendar));
  }

  std::unique_ptr<QWidget> Window;
  QVBoxLayout* Layout = nullptr;
  MonthweaveWidget* Calendar = nullptr;
};

}  // namespace

TEST_F(WidgetTest, ControlFillsTheWidgetTheLayoutGivesItAndFollowsResizes) {
  for (const QSize Size : {QSize(600, 500), QSize(900, 700), QSize(420, 380)}) {
    Window->resize(Size);
    ASSERT_TRUE(WaitFor([&] { return Calendar->control()->Width() == Calendar->width(); }));
    ASSERT_TRUE(WaitForPaint(*Calendar));
    TMonthweave* C = Calendar->control();
    // The layout gives the calendar all the width and what the label leaves of the height; the
    // grid has what the navigation bar leaves.
    EXPECT_GT(Calendar->width(), Size.width() - 40);
    EXPECT_GT(Calendar->height(), Size.height() - 80);
    const QRect Grid = GridArea(*Calendar);
    EXPECT_GT(Grid.top(), 10);
    EXPECT_EQ(C->Width(), Grid.width());
    EXPECT_EQ(C->Height(), Grid.height());
    EXPECT_EQ(CalendarWindowOf(*Calendar)->geometry(), QRect(QPoint(), Grid.size()));
    // The grid is laid out for that size: seven columns across what the week bar leaves.
    EXPECT_EQ(C->CellWidth(), RectWidth(C->DaysRect()) / 7);
    EXPECT_GE(RectWidth(C->DaysRect()), C->ClientWidth() - RectWidth(C->WeekBarRect()) - 7);
  }
}

TEST_F(WidgetTest, HintsComeFromTheControlsMetricsAndTheLayoutKeepsTheMinimum) {
  TMonthweave* C = Calendar->control();
  const QSize Min = Calendar->minimumSizeHint(), Hint = Calendar->sizeHint();
  ASSERT_GT(C->DigitExtent().cx, 0);
  EXPECT_LT(Min.width(), Hint.width());
  EXPECT_LT(Min.height(), Hint.height());

  // At the hint every cell has room for its static and info texts; at the minimum the day
  // number still fits.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  ASSERT_TRUE(WaitFor([&] { return Calendar->size() == Hint; }));
  ASSERT_TRUE(WaitForPaint(*Calendar));
  C->SetDate(EncodeDate(2003, 8, 6));
  for (int32_t I = 0; I < C->CellCount(); ++I) {
    EXPECT_FALSE(IsRectEmpty(C->Cells(I)->StaticRect)) << I;
    EXPECT_FALSE(IsRectEmpty(C->Cells(I)->InfoRect)) << I;
  }
  Layout->setSizeConstraint(QLayout::SetDefaultConstraint);
  Window->resize(50, 50);
  ASSERT_TRUE(WaitFor([&] { return Calendar->control()->Width() == Calendar->width(); }));
  ASSERT_TRUE(WaitForPaint(*Calendar));
  EXPECT_GE(Calendar->width(), Min.width());
  EXPECT_GE(Calendar->height(), Min.height());
  EXPECT_GE(RectWidth(C->Cells(0)->DayRect), C->DigitExtent().cx);
  EXPECT_GE(RectHeight(C->Cells(0)->DayRect), C->DigitExtent().cy);

  // A wider week bar, a hidden header and another border change the hints and the layout hears.
  C->WeekBar()->SetWidth(60);
  ASSERT_TRUE(WaitForPaint(*Calendar));
  EXPECT_EQ(Calendar->sizeHint().width(), Hint.width() + 35);
  // Without the header both hints lose its height, and the window's own minimum follows.
  const int HeaderHeight = RectHeight(C->HeaderRect());
  EXPECT_EQ(HeaderHeight, 20);
  const QSize Wider = Calendar->sizeHint(), WiderMin = Calendar->minimumSizeHint();
  const int WindowMin = Window->minimumSizeHint().height();
  C->Header()->SetVisible(false);
  EXPECT_EQ(Calendar->sizeHint(), Wider - QSize(0, HeaderHeight));
  EXPECT_EQ(Calendar->minimumSizeHint(), WiderMin - QSize(0, HeaderHeight));
  EXPECT_TRUE(
      WaitFor([&] { return Window->minimumSizeHint().height() == WindowMin - HeaderHeight; }));
}

TEST_F(WidgetTest, SignalsCarryTheDayBesideTheApplicationsOwnHandler) {
  TMonthweave* C = Calendar->control();
  std::vector<std::string> Order;
  C->SetOnSelectDay([&](TCustomMonthweave*, PDayCell Cell) {
    Order.push_back("handler " + ToQDate(Cell->Date).toString(Qt::ISODate).toStdString());
  });
  QObject::connect(Calendar, &MonthweaveWidget::daySelected, [&](QDate D) {
    Order.push_back("signal " + D.toString(Qt::ISODate).toStdString());
  });
  QSignalSpy Days(Calendar, &MonthweaveWidget::daySelected);
  QSignalSpy Selection(Calendar, &MonthweaveWidget::selectionChanged);
  QSignalSpy Months(Calendar, &MonthweaveWidget::currentPageChanged);

  struct TCase {
    const char* What;
    std::function<void()> Act;
    QDate Day;  // daySelected's date; invalid: none
    bool SelectionMoves;
    int Year, Month;  // monthChanged's; 0: none
  };
  const std::vector<TCase> Cases = {
      {"a click", [&] { Click(*Calendar, EncodeDate(2003, 8, 20)); }, QDate(2003, 8, 20), true, 0,
       0},
      {"SetDate", [&] { C->SetDate(EncodeDate(2003, 8, 7)); }, QDate(2003, 8, 7), true, 0, 0},
      {"the same date again", [&] { C->SetDate(EncodeDate(2003, 8, 7)); }, QDate(2003, 8, 7), false,
       0, 0},
      {"NextMonth", [&] { C->NextMonth(); }, QDate(2003, 9, 7), true, 2003, 9},
      {"PrevYear", [&] { C->PrevYear(); }, QDate(2002, 9, 7), true, 2002, 9},
      {"a trailing day", [&] { Click(*Calendar, EncodeDate(2002, 10, 1)); }, QDate(2002, 10, 1),
       true, 2002, 10},
      {"setDate", [&] { Calendar->setSelectedDate(QDate(2024, 2, 29)); }, QDate(2024, 2, 29), true,
       2024, 2},
      // With one day selectable the selection is the selected date, as QCalendarWidget's.
      {"UnselectAll", [&] { C->UnselectAll(); }, QDate(), false, 0, 0},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.What);
    Days.clear();
    Selection.clear();
    Months.clear();
    Order.clear();
    T.Act();
    ASSERT_TRUE(WaitForPaint(*Calendar));  // a change from a direct call arrives from the loop
    if (T.Day.isValid()) {
      ASSERT_EQ(Days.count(), 1);
      EXPECT_EQ(Days.at(0).at(0).toDate(), T.Day);
      const std::string Iso = T.Day.toString(Qt::ISODate).toStdString();
      EXPECT_EQ(Order, (std::vector<std::string>{"handler " + Iso, "signal " + Iso}));
      EXPECT_EQ(Calendar->selectedDate(), T.Day);
    } else {
      EXPECT_EQ(Days.count(), 0);
    }
    EXPECT_EQ(Selection.count(), T.SelectionMoves ? 1 : 0);
    if (T.Year) {
      ASSERT_EQ(Months.count(), 1);
      EXPECT_EQ(Months.at(0).at(0).toInt(), T.Year);
      EXPECT_EQ(Months.at(0).at(1).toInt(), T.Month);
    } else {
      EXPECT_EQ(Months.count(), 0);
    }
  }

  // Ctrl on a selected day of a multi-select calendar only unselects it: no day is selected.
  C->SetMultiSelect(true);
  C->SetDate(EncodeDate(2024, 2, 10));
  ASSERT_TRUE(WaitForPaint(*Calendar));
  Days.clear();
  Selection.clear();
  Click(*Calendar, EncodeDate(2024, 2, 10), Qt::ControlModifier);
  EXPECT_EQ(Days.count(), 0);
  EXPECT_EQ(Selection.count(), 1);
  EXPECT_EQ(C->SelectedCount(), 0);
}

TEST_F(WidgetTest, AFailingHandlerStillLetsTheSignalOutAndTheErrorReachesTheApplication) {
  std::vector<std::string> Errors;
  const TExceptionEvent Previous = Application->OnException();
  Application->SetOnException(
      [&](TObject*, const std::exception& E) { Errors.push_back(E.what()); });
  Calendar->control()->SetOnSelectDay(
      [](TCustomMonthweave*, PDayCell) { throw EInvalidOperation("handler failed"); });
  QSignalSpy Days(Calendar, &MonthweaveWidget::daySelected);
  Click(*Calendar, EncodeDate(2003, 8, 14));
  Application->SetOnException(Previous);
  ASSERT_EQ(Days.count(), 1);
  EXPECT_EQ(Days.at(0).at(0).toDate(), QDate(2003, 8, 14));
  EXPECT_EQ(Errors, std::vector<std::string>{"handler failed"});
}

// Cell data as an application keeps it: a record per day, counted.
struct TDayRecords {
  std::set<void*> Live;
  int Freed = 0;
  void Attach(TMonthweave* C) {
    C->SetOnInitializeDay([this](TCustomMonthweave*, PDayCell Cell) {
      Cell->Data = new std::string(std::to_string(Cell->Index));
      Live.insert(Cell->Data);
    });
    C->SetOnFreeDay([this](TCustomMonthweave*, PDayCell Cell) {
      ASSERT_EQ(Live.erase(Cell->Data), 1u);
      delete static_cast<std::string*>(Cell->Data);
      Cell->Data = nullptr;
      ++Freed;
    });
  }
};

TEST_F(WidgetTest, SeveralWidgetsComeAndGoAtRunTimeAndEachHandsBackAllItsData) {
  TDayRecords Records;
  Records.Attach(Calendar->control());
  std::vector<MonthweaveWidget*> Extra;
  for (int I = 0; I < 3; ++I) {
    auto* W = new MonthweaveWidget;
    Records.Attach(W->control());
    W->setSelectedDate(QDate(2010 + I, 3, 15));
    Layout->addWidget(W);
    Extra.push_back(W);
  }
  for (MonthweaveWidget* W : Extra) ASSERT_TRUE(WaitForPaint(*W));
  ASSERT_TRUE(WaitForPaint(*Calendar));
  int Cells = Calendar->control()->CellCount();
  for (MonthweaveWidget* W : Extra) Cells += W->control()->CellCount();
  EXPECT_EQ(int(Records.Live.size()), Cells);

  // Each calendar keeps its own month and signals; a click reaches only its own.
  QSignalSpy First(Extra[0], &MonthweaveWidget::daySelected);
  QSignalSpy Second(Extra[1], &MonthweaveWidget::daySelected);
  Click(*Extra[1], EncodeDate(2011, 3, 9));
  EXPECT_EQ(First.count(), 0);
  ASSERT_EQ(Second.count(), 1);
  EXPECT_EQ(Second.at(0).at(0).toDate(), QDate(2011, 3, 9));
  EXPECT_EQ(Extra[0]->selectedDate(), QDate(2010, 3, 15));

  // Destroyed while its cells hold data: every record comes back, the others keep theirs.
  const int Gone = Extra[1]->control()->CellCount();
  Records.Freed = 0;
  delete Extra[1];
  EXPECT_EQ(Records.Freed, Gone);
  EXPECT_EQ(int(Records.Live.size()), Cells - Gone);
  ASSERT_TRUE(WaitForPaint(*Extra[2]));
  Click(*Extra[2], EncodeDate(2012, 3, 21));
  EXPECT_EQ(Extra[2]->selectedDate(), QDate(2012, 3, 21));

  // One made after the others were shown appears in the layout with its data.
  auto* Late = new MonthweaveWidget;
  Records.Attach(Late->control());
  Layout->addWidget(Late);
  ASSERT_TRUE(WaitForPaint(*Late));
  EXPECT_TRUE(CalendarWindowOf(*Late)->isVisible());
  EXPECT_EQ(Late->control()->Width(), Late->width());

  // The window goes with its children: every remaining record comes back.
  Window.reset();
  EXPECT_TRUE(Records.Live.empty());
}

TEST_F(WidgetTest, FollowsReparentingHidingAndDisabling) {
  QSignalSpy Days(Calendar, &MonthweaveWidget::daySelected);

  // Disabled, a click selects nothing; enabled again, it does.
  Calendar->setEnabled(false);
  EXPECT_FALSE(CalendarWindowOf(*Calendar)->isEnabled());
  Click(*Calendar, EncodeDate(2003, 8, 12));
  EXPECT_EQ(Days.count(), 0);
  Calendar->setEnabled(true);
  Click(*Calendar, EncodeDate(2003, 8, 12));
  EXPECT_EQ(Days.count(), 1);

  // Hidden and shown with its widget; the layout gives the room to the others meanwhile.
  Calendar->hide();
  EXPECT_FALSE(CalendarWindowOf(*Calendar)->isVisible());
  Calendar->show();
  ASSERT_TRUE(WaitForPaint(*Calendar));
  EXPECT_TRUE(CalendarWindowOf(*Calendar)->isVisible());

  // Moved into another window's layout: it lives there, at the size that layout gives it.
  QWidget Other;
  auto* OtherLayout = new QVBoxLayout(&Other);
  OtherLayout->addWidget(Calendar);
  Other.resize(700, 420);
  Other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Other));
  ASSERT_TRUE(
      WaitFor([&] { return Calendar->control()->Height() == GridArea(*Calendar).height(); }));
  ASSERT_TRUE(WaitForPaint(*Calendar));
  EXPECT_EQ(CalendarWindowOf(*Calendar)->window(), &Other);
  EXPECT_GT(Calendar->width(), 650);
  EXPECT_EQ(Calendar->control()->Width(), Calendar->width());
  Click(*Calendar, EncodeDate(2003, 8, 27));
  EXPECT_EQ(Calendar->selectedDate(), QDate(2003, 8, 27));
  delete Calendar;  // before Other, which would take it along
}

TEST_F(WidgetTest, TabAndClicksFocusTheCalendarAndItsKeysSelectDays) {
  auto* Before = new QLineEdit;
  Layout->insertWidget(0, Before);
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  Before->setFocus();
  ASSERT_TRUE(WaitFor([&] { return Before->hasFocus(); }));
  QTest::keyClick(Before, Qt::Key_Tab);
  EXPECT_TRUE(CalendarWindowOf(*Calendar)->hasFocus());
  EXPECT_TRUE(Calendar->control()->Focused());

  QSignalSpy Days(Calendar, &MonthweaveWidget::daySelected);
  QSignalSpy Months(Calendar, &MonthweaveWidget::currentPageChanged);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  ASSERT_EQ(Days.count(), 1);
  EXPECT_EQ(Days.at(0).at(0).toDate(), QDate(2003, 9, 6));
  ASSERT_EQ(Months.count(), 1);
  EXPECT_EQ(Months.at(0).at(1).toInt(), 9);

  // A click from elsewhere focuses it too, also once its window was made again (in the widget).
  const QPointer<QWidget> Old = CalendarWindowOf(*Calendar);
  Calendar->control()->SetBorderStyle(bsNone);
  ASSERT_NE(CalendarWindowOf(*Calendar), Old.data()) << "a new window";
  EXPECT_EQ(CalendarWindowOf(*Calendar)->parentWidget()->parentWidget(), Calendar);
  EXPECT_EQ(Calendar->focusProxy()->focusProxy(), CalendarWindowOf(*Calendar));
  EXPECT_EQ(CalendarWindowOf(*Calendar)->geometry(), QRect(QPoint(), GridArea(*Calendar).size()));
  Before->setFocus();
  ASSERT_TRUE(WaitForPaint(*Calendar));
  Click(*Calendar, EncodeDate(2003, 9, 18));
  EXPECT_TRUE(CalendarWindowOf(*Calendar)->hasFocus());
  EXPECT_EQ(Calendar->selectedDate(), QDate(2003, 9, 18));
}

TEST(WidgetHost, NeedsNothingButAQApplicationAndRefusesAnotherKindOfWindowHost) {
  EnsureGuiApp();
  TWindowHost* Previous = SetWindowHost(nullptr);
  {
    MonthweaveWidget W;  // installs the Qt host itself
    EXPECT_NE(dynamic_cast<TQtWindowHost*>(WindowHost()), nullptr);
    EXPECT_EQ(CalendarWindowOf(W)->parentWidget()->parentWidget(), &W);
  }
  struct TOtherHost : TWindowHost {
    std::unique_ptr<TWindow> CreateWindow(TWinControl&, const TCreateParams&) override {
      return nullptr;
    }
  } Other;
  SetWindowHost(&Other);
  EXPECT_THROW(MonthweaveWidget W, EInvalidOperation);
  SetWindowHost(Previous);
}

TEST(WidgetDates, ConvertBothWaysAndRefuseWhatIsNoDate) {
  struct TCase {
    int Y, M, D;
  };
  for (const TCase& T : {TCase{1, 1, 1}, TCase{1899, 12, 30}, TCase{1899, 12, 29},
                         TCase{2024, 2, 29}, TCase{9999, 12, 31}}) {
    const TDate Date = EncodeDate(T.Y, T.M, T.D);
    EXPECT_EQ(ToQDate(Date), QDate(T.Y, T.M, T.D));
    EXPECT_EQ(FromQDate(QDate(T.Y, T.M, T.D)), Date);
    const std::chrono::year_month_day Ymd = std::chrono::year{T.Y} / T.M / T.D;
    EXPECT_EQ(ToYearMonthDay(Date), Ymd);
    EXPECT_EQ(FromYearMonthDay(Ymd), Date);
  }
  // The time of day is dropped, before the epoch too.
  EXPECT_EQ(ToQDate(EncodeDate(2003, 8, 6) + 0.75), QDate(2003, 8, 6));
  EXPECT_EQ(ToQDate(-1.25), QDate(1899, 12, 29));

  // What is no date gives the other side's "no date", with a warning, and raises nothing.
  for (const QDate Q : {QDate(), QDate(10000, 1, 1), QDate(-1, 12, 31)})
    EXPECT_TRUE(std::isnan(FromQDate(Q))) << qPrintable(Q.toString());
  EXPECT_TRUE(std::isnan(FromYearMonthDay(std::chrono::year{2023} / 2 / 29)));
  EXPECT_TRUE(std::isnan(FromYearMonthDay(std::chrono::year{10000} / 1 / 1)));
  EXPECT_FALSE(ToQDate(std::numeric_limits<double>::quiet_NaN()).isValid());
  EXPECT_FALSE(ToQDate(MinDateTime - 1).isValid());
  EXPECT_FALSE(ToYearMonthDay(MaxDateTime + 1).ok());
  // The control refuses the "no date" as it refuses any date it cannot hold.
  TMonthweave Control(nullptr);
  EXPECT_THROW(Control.SetDate(FromQDate(QDate())), EConvertError);
}

TEST_F(WidgetTest, AHandlerMayDeleteTheWidgetAndNothingIsReportedAfterwards) {
  int Signals = 0;
  QObject::connect(Calendar, &MonthweaveWidget::daySelected, [&](QDate) { ++Signals; });
  Calendar->control()->SetOnSelectDay([&](TCustomMonthweave*, PDayCell) {
    delete Calendar;  // frees the control with it
    Calendar = nullptr;
  });
  TMonthweave* Control = Calendar->control();
  Control->SetDate(EncodeDate(2003, 8, 21));
  EXPECT_EQ(Calendar, nullptr);
  EXPECT_EQ(Signals, 0);
}

// Plain delete from every signal of ours and from the control's input handlers, with the
// widget's own click or key still on the stack: nothing is touched afterwards (the sanitizer
// run proves it), and the window goes on working.
TEST_F(WidgetTest, PlainDeleteFromAnySignalOrInputHandlerIsSafe) {
  enum TInput { ClickDay, KeyPageDown, KeyRight, KeyReturn, BarNext };
  struct TCase {
    const char* Name;
    TInput Input;
    std::function<void(MonthweaveWidget*, std::function<void()>)> Connect;
  };
  using Deleter = std::function<void()>;
  const TCase Cases[] = {
      {"daySelected on a click", ClickDay,
       [](MonthweaveWidget* W, Deleter D) {
         QObject::connect(W, &MonthweaveWidget::daySelected, D);
       }},
      {"selectionChanged on a click", ClickDay,
       [](MonthweaveWidget* W, Deleter D) {
         QObject::connect(W, &MonthweaveWidget::selectionChanged, D);
       }},
      {"clicked", ClickDay,
       [](MonthweaveWidget* W, Deleter D) { QObject::connect(W, &MonthweaveWidget::clicked, D); }},
      {"currentPageChanged on Page Down", KeyPageDown,
       [](MonthweaveWidget* W, Deleter D) {
         QObject::connect(W, &MonthweaveWidget::currentPageChanged, D);
       }},
      {"selectionChanged on Right", KeyRight,
       [](MonthweaveWidget* W, Deleter D) {
         QObject::connect(W, &MonthweaveWidget::selectionChanged, D);
       }},
      {"activated on Return", KeyReturn,
       [](MonthweaveWidget* W, Deleter D) {
         QObject::connect(W, &MonthweaveWidget::activated, D);
       }},
      {"the control's OnMouseDown", ClickDay,
       [](MonthweaveWidget* W, Deleter D) {
         W->control()->SetOnMouseDown(
             [D](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { D(); });
       }},
      {"the control's OnKeyDown", KeyRight,
       [](MonthweaveWidget* W, Deleter D) {
         W->control()->SetOnKeyDown([D](TObject*, uint16_t&, TShiftState) { D(); });
       }},
      {"currentPageChanged from the bar's next button", BarNext,
       [](MonthweaveWidget* W, Deleter D) {
         QObject::connect(W, &MonthweaveWidget::currentPageChanged, D);
       }},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    auto* W = new MonthweaveWidget;
    Layout->addWidget(W);
    W->setSelectedDate(QDate(2003, 8, 6));
    ASSERT_TRUE(WaitForPaint(*W));
    QPointer<MonthweaveWidget> Watch(W);
    T.Connect(W, [&Watch] { delete Watch.data(); });
    W->setFocus();
    // QTest's clicks would touch the widget between press and release: each half goes alone.
    const auto Press = [](QWidget* Target, QPoint At) {
      const QPointer<QWidget> Alive(Target);
      QTest::mousePress(Target, Qt::LeftButton, {}, At);
      if (Alive) QTest::mouseRelease(Target, Qt::LeftButton, {}, At);
    };
    const auto Key = [](Qt::Key K) {
      const QPointer<QWidget> Alive(QApplication::focusWidget());
      QTest::keyPress(Alive, K);
      if (Alive) QTest::keyRelease(Alive, K);
    };
    switch (T.Input) {
      case ClickDay: Press(CalendarWindowOf(*W), CellCentre(*W, EncodeDate(2003, 8, 12))); break;
      case KeyPageDown: Key(Qt::Key_PageDown); break;
      case KeyRight: Key(Qt::Key_Right); break;
      case KeyReturn: Key(Qt::Key_Return); break;
      case BarNext: {
        QWidget* Next = W->findChild<QWidget*>("monthweave_nextmonth");
        Press(Next, Next->rect().center());
        break;
      }
    }
    WaitFor([&] { return Watch.isNull(); });
    EXPECT_TRUE(Watch.isNull());
    if (Watch) delete Watch.data();
  }
  // The window still works.
  ASSERT_TRUE(WaitForPaint(*Calendar));
  Click(*Calendar, EncodeDate(2003, 8, 20));
  EXPECT_EQ(Calendar->selectedDate(), QDate(2003, 8, 20));
}

namespace {
TDateTime GWidgetClock = 0;
TDateTime ReadWidgetClock() { return GWidgetClock; }
}  // namespace

// A shown widget watches the local date, as a form's calendar does only with moWatchToday:
// at midnight it repaints and tells OnTodayChange, with no call of the application's.
TEST_F(WidgetTest, AShownWidgetNoticesMidnight) {
  GWidgetClock = EncodeDate(2026, 12, 31) + (86400 - 0.2) / 86400;  // 23:59:59.8
  const TClockReader SystemClock = SetClockReader(ReadWidgetClock);
  {
    MonthweaveWidget Calendar;
    int Changes = 0;
    Calendar.control()->SetOnTodayChange([&](TCustomMonthweave*) { ++Changes; });
    Calendar.resize(400, 300);
    Calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Calendar));
    Calendar.repaint();
    GWidgetClock = EncodeDate(2027, 1, 1) + 1.0 / 86400;
    QElapsedTimer Clock;
    Clock.start();
    while (Changes == 0 && Clock.elapsed() < 3000) QTest::qWait(20);
    EXPECT_EQ(Changes, 1);
  }
  SetClockReader(SystemClock);
}
