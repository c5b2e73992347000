// The calendar through Qt's accessibility interfaces, as a screen reader's bridge sees it: a
// table of seven columns headed by the day names, one cell per day named by its full date in
// the user's language with its texts and states, and the events that follow the keyboard; the
// widget's from the start, a form's only once the application switches it on.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTest>

#include <cstdlib>
#include <string>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <vector>

#include <monthweave/Forms.h>
#include <monthweave/MonthweaveAccessibility.h>
#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

struct TSeenEvent {
  QAccessible::Event Type;
  QString Name;  // of the object the event is about
};
std::vector<TSeenEvent>* GSeen = nullptr;

void Record(QAccessibleEvent* E) {
  if (!GSeen) return;
  QAccessibleInterface* I = E->accessibleInterface();
  GSeen->push_back({E->type(), I ? I->text(QAccessible::Name) : QString()});
}

// Whether an event of Type about the object named Name was seen.
bool HasEvent(const std::vector<TSeenEvent>& Events, QAccessible::Event Type, const char* Name) {
  for (const TSeenEvent& E : Events)
    if (E.Type == Type && E.Name == Name) return true;
  return false;
}

// Waits up to three seconds for the bridge to assistive technology. Events flow only while one
// is active: on the offscreen platform never; under X with QT_LINUX_ACCESSIBILITY_ALWAYS_ON once
// it has started.
bool BridgeActive() {
  QElapsedTimer Clock;
  Clock.start();
  while (!QAccessible::isActive() && Clock.elapsed() < 3000) QTest::qWait(20);
  return QAccessible::isActive();
}

// Records the accessibility events raised from now on into Seen, once a bridge is active.
// Without one the test is skipped, or fails under scripts/with-atspi, which provides the bridge
// (the caller returns when the test was skipped or failed).
void ListenForEvents(std::vector<TSeenEvent>& Seen) {
  GSeen = &Seen;
  QAccessible::installUpdateHandler(Record);
  if (BridgeActive()) return;
  if (std::getenv("MONTHWEAVE_WITH_ATSPI")) FAIL() << "the accessibility bridge did not start";
  GTEST_SKIP() << "no accessibility bridge is active here";
}

}  // namespace

// A shown calendar on 6 August 2003 (the grid runs from Sunday 27 July), painted once, with
// every cell given a static and an info text, in the locale a test chooses.
class AccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    OldLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    W = std::make_unique<MonthweaveWidget>();
    W->setFirstDayOfWeek(Qt::Sunday);  // the grid these tests read, whatever the locale
    W->resize(560, 400);
    W->control()->SetOnGetText([](TCustomMonthweave*, PDayCell Cell, TMWTextType Type, String& T) {
      if (DayOf(Cell->Date) == 6) T = Type == ttStaticText ? "Dentist" : "10:30, bring the card";
    });
    W->setSelectedDate(QDate(2003, 8, 6));
    W->show();
    Window = TQtWindowHost::WidgetOf(*W->control());
    ASSERT_NE(Window, nullptr);
    Window->grab();  // a paint: the cells are placed
    Table = QAccessible::queryAccessibleInterface(Window);
    ASSERT_NE(Table, nullptr);
  }
  void TearDown() override {
    QAccessible::installUpdateHandler(nullptr);
    GSeen = nullptr;
    W.reset();
    QLocale::setDefault(OldLocale);
  }

  QAccessibleInterface* CellAt(int Row, int Column) {
    return Table->tableInterface()->cellAt(Row, Column);
  }

  QLocale OldLocale;
  std::unique_ptr<MonthweaveWidget> W;
  QWidget* Window = nullptr;
  QAccessibleInterface* Table = nullptr;
};

TEST_F(AccessibleTest, TheCalendarIsATableOfDaysUnderTheDayNames) {
  EXPECT_TRUE(Table->isValid());
  EXPECT_EQ(Table->role(), QAccessible::Table);
  EXPECT_EQ(Table->text(QAccessible::Name), "August 2003");
  EXPECT_EQ(Table->text(QAccessible::Description), "Wednesday, 6 August 2003");
  QAccessibleTableInterface* T = Table->tableInterface();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->columnCount(), 7);
  EXPECT_EQ(T->rowCount(), 6);
  EXPECT_EQ(Table->childCount(), 7 + 42 + 6) << "names, days, week numbers";
  EXPECT_EQ(T->cellAt(6, 0), nullptr);
  EXPECT_EQ(T->cellAt(0, 7), nullptr);

  const char* Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int Col = 0; Col < 7; ++Col) {
    QAccessibleInterface* Cell = CellAt(2, Col);
    ASSERT_NE(Cell, nullptr);
    const auto Headers = Cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(Headers.size(), 1);
    EXPECT_EQ(Headers[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(Headers[0]->text(QAccessible::Name), Days[Col]);
    EXPECT_EQ(T->columnDescription(Col), Days[Col]);
  }

  QAccessibleInterface* Wed6 = CellAt(1, 3);
  EXPECT_EQ(Wed6->role(), QAccessible::Cell);
  EXPECT_EQ(Wed6->text(QAccessible::Name), "Wednesday, 6 August 2003");
  EXPECT_EQ(Wed6->text(QAccessible::Description), "Dentist\n10:30, bring the card");
  EXPECT_TRUE(Wed6->state().selected);
  EXPECT_TRUE(Wed6->tableCellInterface()->isSelected());
  EXPECT_EQ(Wed6->tableCellInterface()->rowIndex(), 1);
  EXPECT_EQ(Wed6->tableCellInterface()->columnIndex(), 3);
  EXPECT_EQ(Wed6->parent(), Table);
  EXPECT_EQ(Table->child(Table->indexOfChild(Wed6)), Wed6);
  EXPECT_EQ(T->selectedCells(), QList<QAccessibleInterface*>{Wed6});
  // Hit testing on the screen finds the same cell.
  EXPECT_EQ(Table->childAt(Wed6->rect().center().x(), Wed6->rect().center().y()), Wed6);

  QAccessibleInterface* Jul27 = CellAt(0, 0);
  EXPECT_EQ(Jul27->text(QAccessible::Name), "Sunday, 27 July 2003");
  EXPECT_FALSE(Jul27->state().selected);
  EXPECT_FALSE(Jul27->state().invisible) << "trailing days are drawn";
  W->control()->SetOptions(W->control()->Options() - TMonthweaveOptions{moTrailingDays});
  EXPECT_TRUE(Jul27->state().invisible);
  EXPECT_TRUE(Jul27->state().disabled);
  EXPECT_FALSE(CellAt(1, 3)->state().invisible);
}

TEST_F(AccessibleTest, ColumnsFollowTheFirstDayAndRowsAreNamedByTheirWeekNumbers) {
  QAccessibleTableInterface* T = Table->tableInterface();
  for (int Row = 0; Row < 6; ++Row) {
    const auto Headers = CellAt(Row, 0)->tableCellInterface()->rowHeaderCells();
    ASSERT_EQ(Headers.size(), 1);
    EXPECT_EQ(Headers[0]->role(), QAccessible::RowHeader);
    EXPECT_EQ(Headers[0]->text(QAccessible::Name), QString::number(31 + Row));
    EXPECT_EQ(T->rowDescription(Row), QString::number(31 + Row));
    EXPECT_EQ(Table->child(7 + 42 + Row), Headers[0]);
    EXPECT_EQ(Table->childAt(Headers[0]->rect().center().x(), Headers[0]->rect().center().y()),
              Headers[0]);
  }

  TCustomMonthweave* C = W->control();
  C->SetFirstDayOfWeek(1);
  C->SetWeekNumberRule(wrIso8601);
  Window->grab();
  EXPECT_EQ(T->rowCount(), 5);
  EXPECT_EQ(Table->childCount(), 7 + 35 + 5);
  const char* Days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  for (int Col = 0; Col < 7; ++Col) EXPECT_EQ(T->columnDescription(Col), Days[Col]);
  EXPECT_EQ(CellAt(1, 2)->text(QAccessible::Name), "Wednesday, 6 August 2003");
  EXPECT_EQ(T->rowDescription(0), "31") << "ISO week of 28 July 2003";
  EXPECT_EQ(T->rowDescription(5), "");
}

TEST_F(AccessibleTest, NamesFollowTheWidgetsLanguage) {
  // The widget's locale, not the process's: it also brings Monday first, set back here.
  W->setLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(W->firstDayOfWeek(), Qt::Monday);
  W->setFirstDayOfWeek(Qt::Sunday);
  EXPECT_EQ(CellAt(1, 3)->text(QAccessible::Name), "Mittwoch, 6. August 2003");
  EXPECT_EQ(Table->tableInterface()->columnDescription(0), "So.");
  EXPECT_EQ(Table->text(QAccessible::Name), "August 2003");
  W->setLocale(QLocale(QLocale::French, QLocale::France));
  W->setFirstDayOfWeek(Qt::Sunday);
  EXPECT_EQ(CellAt(1, 3)->text(QAccessible::Name), "mercredi 6 août 2003");
}

// The day-data provider's texts are read out as the control's are, after them.
TEST_F(AccessibleTest, TheProvidersTextsAreInTheDescription) {
  W->setDayDataProvider([](QDate D, int Role) -> QVariant {
    if (D != QDate(2003, 8, 7)) return {};
    if (Role == MonthweaveWidget::StaticTextRole) return QStringLiteral("Train");
    if (Role == Qt::DisplayRole) return QStringLiteral("Platform 4, 9:12");
    return {};
  });
  EXPECT_EQ(CellAt(1, 4)->text(QAccessible::Description), "Train\nPlatform 4, 9:12");
  EXPECT_EQ(CellAt(1, 3)->text(QAccessible::Description), "Dentist\n10:30, bring the card")
      << "the control's handler comes first";
}

// A description the provider gives is read out in place of the day's texts.
TEST_F(AccessibleTest, TheProvidersDescriptionReplacesTheTexts) {
  W->setDayDataProvider([](QDate D, int Role) -> QVariant {
    if (Role == Qt::DisplayRole && D == QDate(2003, 8, 7)) return QStringLiteral("Train");
    if (Role == Qt::AccessibleDescriptionRole && D.day() == 6) return QStringLiteral("Busy day");
    return {};
  });
  EXPECT_EQ(CellAt(1, 3)->text(QAccessible::Description), "Busy day")
      << "the control's handler's texts are replaced too";
  EXPECT_EQ(CellAt(1, 4)->text(QAccessible::Description), "Train") << "no description given";
}

TEST_F(AccessibleTest, ADescriptionWhoseProviderDeletesTheWidgetEndsCleanly) {
  W->setDayDataProvider([this](QDate, int Role) -> QVariant {
    if (Role != Qt::AccessibleDescriptionRole) return {};
    delete W.release();
    return QStringLiteral("Gone");
  });
  EXPECT_EQ(CellAt(1, 3)->text(QAccessible::Description), "Gone");
  EXPECT_EQ(W, nullptr);
}

TEST_F(AccessibleTest, PressingACellClicksIt) {
  QAccessibleInterface* Thu7 = CellAt(1, 4);
  QAccessibleActionInterface* Action = Thu7->actionInterface();
  ASSERT_NE(Action, nullptr);
  ASSERT_TRUE(Action->actionNames().contains(QAccessibleActionInterface::pressAction()));
  Action->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(W->selectedDate(), QDate(2003, 8, 7));
  EXPECT_TRUE(Thu7->state().selected);
}

TEST_F(AccessibleTest, DisabledDaysAreReportedAndTodaySaysSo) {
  TMonthweave* C = W->control();
  C->SetOnGetDayEnabled([](TCustomMonthweave*, TDate D, bool& E) { E = DayOf(D) != 7; });
  C->SetMaxDate(EncodeDate(2003, 8, 20));
  QAccessibleInterface* Thu7 = CellAt(1, 4);
  EXPECT_TRUE(Thu7->state().disabled);
  EXPECT_TRUE(CellAt(3, 4)->state().disabled) << "21 August, past MaxDate";
  EXPECT_FALSE(CellAt(1, 3)->state().disabled);
  Thu7->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(W->date(), QDate(2003, 8, 6)) << "a disabled day is not pressed";
  EXPECT_FALSE(Thu7->state().selected);

  C->SetMaxDate(0);
  C->SetOnGetDayEnabled(nullptr);
  C->SetOnGetText(nullptr);
  C->GoToday();
  Window->grab();
  QAccessibleInterface* Today = nullptr;
  for (int I = 0; I < 42 && !Today; ++I)
    if (CellAt(I / 7, I % 7) && CellAt(I / 7, I % 7)->state().selected)
      Today = CellAt(I / 7, I % 7);
  ASSERT_NE(Today, nullptr);
  EXPECT_EQ(Today->text(QAccessible::Description), "Today");
  EXPECT_EQ(CellAt(0, 0)->text(QAccessible::Description), "") << "another day";
}

TEST_F(AccessibleTest, FocusAndSelectionEventsFollowTheKeyboard) {
  std::vector<TSeenEvent> Seen;
  ListenForEvents(Seen);
  if (IsSkipped() || HasFailure()) return;
  W->activateWindow();
  W->control()->SetFocus();
  QTest::qWait(10);
  ASSERT_TRUE(W->control()->Focused());
  const auto Has = [&](QAccessible::Event Type, const char* Name) {
    return HasEvent(Seen, Type, Name);
  };
  EXPECT_TRUE(Has(QAccessible::Focus, "Wednesday, 6 August 2003"));
  Seen.clear();
  QTest::keyClick(Window, Qt::Key_Right);
  EXPECT_TRUE(CellAt(1, 4)->state().focused);
  EXPECT_TRUE(Has(QAccessible::Focus, "Thursday, 7 August 2003"));
  EXPECT_TRUE(Has(QAccessible::SelectionAdd, "Thursday, 7 August 2003"));
  EXPECT_TRUE(Has(QAccessible::SelectionRemove, "Wednesday, 6 August 2003"));
  EXPECT_EQ(Table->focusChild(), CellAt(1, 4));

  Seen.clear();
  QTest::keyClick(Window, Qt::Key_PageDown);
  EXPECT_TRUE(Has(QAccessible::NameChanged, "September 2003"));
  EXPECT_TRUE(Has(QAccessible::Focus, "Sunday, 7 September 2003"));
}

// A handler may delete the widget from inside a query or an action of a screen reader: the
// query ends with what it has, and nothing of the freed calendar is touched afterwards.
TEST_F(AccessibleTest, ADescriptionWhoseTextHandlerDeletesTheWidgetEndsCleanly) {
  W->control()->SetOnGetText([this](TCustomMonthweave*, PDayCell, TMWTextType, String& T) {
    T = "Dentist";
    delete W.release();
  });
  EXPECT_EQ(CellAt(1, 3)->text(QAccessible::Description), "Dentist");
  EXPECT_EQ(W, nullptr);
}

TEST_F(AccessibleTest, APressWhoseSelectHandlerDeletesTheWidgetEndsCleanly) {
  W->control()->SetOnSelectDay([this](TCustomMonthweave*, PDayCell) { delete W.release(); });
  CellAt(1, 4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(W, nullptr);
}

namespace {
QAccessibleInterface* GPressOnRemove = nullptr;  // pressed once, when a selection is removed
void PressOnSelectionRemove(QAccessibleEvent* E) {
  Record(E);
  if (E->type() != QAccessible::SelectionRemove || !GPressOnRemove) return;
  std::exchange(GPressOnRemove, nullptr)
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
}
}  // namespace

// A listener that presses another day while told of a selection change: each change is told
// once, in order, and the last word is the day pressed.
TEST_F(AccessibleTest, AListenerPressingADayWhileToldOfASelectionSeesTheChangesInOrder) {
  std::vector<TSeenEvent> Seen;
  ListenForEvents(Seen);
  if (IsSkipped() || HasFailure()) return;
  W->activateWindow();
  W->control()->SetFocus();
  QTest::qWait(10);
  Seen.clear();
  GPressOnRemove = CellAt(2, 0);  // Sunday 10 August
  QAccessible::installUpdateHandler(PressOnSelectionRemove);
  QTest::keyClick(Window, Qt::Key_Right);
  EXPECT_EQ(W->date(), QDate(2003, 8, 10));
  std::vector<TSeenEvent> Selections;
  for (const TSeenEvent& E : Seen)
    if (E.Type == QAccessible::SelectionAdd || E.Type == QAccessible::SelectionRemove)
      Selections.push_back(E);
  ASSERT_FALSE(Selections.empty());
  EXPECT_EQ(Selections.back().Type, QAccessible::SelectionAdd);
  EXPECT_EQ(Selections.back().Name.toStdString(), "Sunday, 10 August 2003");
  int AddsOf7 = 0;
  for (const TSeenEvent& E : Selections)
    AddsOf7 += E.Type == QAccessible::SelectionAdd && E.Name == "Thursday, 7 August 2003";
  EXPECT_LE(AddsOf7, 1);
}

// A shown form holding a calendar on 6 August 2003 that takes the keyboard focus (TabStop),
// painted once. The switch lasts for the process: the first test here runs before any other
// turns it on.
class FormAccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    TQtWindowHost::Ensure();
    OldLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientSize(560, 400);
    MW = std::make_unique<TMonthweave>(nullptr);
    MW->SetParent(Form.get());
    MW->SetBounds(0, 0, 560, 400);
    MW->SetTabStop(true);
    MW->SetDate(EncodeDate(2003, 8, 6));
    Form->Show();
    Window = TQtWindowHost::WidgetOf(*MW);
    ASSERT_NE(Window, nullptr);
    Window->grab();
  }
  void TearDown() override {
    QAccessible::installUpdateHandler(nullptr);
    GSeen = nullptr;
    MW.reset();
    Form.reset();
    QLocale::setDefault(OldLocale);
  }

  QLocale OldLocale;
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TMonthweave> MW;
  QWidget* Window = nullptr;
};

TEST_F(FormAccessibleTest, IsATableOnlyOnceTheApplicationSwitchesItOn) {
  // A widget installs the table for its own calendar, not for a form's, also one made after it.
  MonthweaveWidget Beside;
  ASSERT_EQ(
      QAccessible::queryAccessibleInterface(TQtWindowHost::WidgetOf(*Beside.control()))->role(),
      QAccessible::Table);
  TMonthweave Another(nullptr);
  Another.SetParent(Form.get());
  Another.HandleNeeded();
  for (QWidget* Plain : {Window, TQtWindowHost::WidgetOf(Another)}) {
    QAccessibleInterface* I = QAccessible::queryAccessibleInterface(Plain);
    ASSERT_NE(I, nullptr);
    EXPECT_NE(I->role(), QAccessible::Table);
    EXPECT_EQ(I->tableInterface(), nullptr);
  }

  EXPECT_TRUE(EnableMonthweaveAccessibility());
  EXPECT_TRUE(EnableMonthweaveAccessibility());  // again: nothing more
  // The calendar Qt was already asked about is a table from now on, as is one made later.
  QAccessibleInterface* Table = QAccessible::queryAccessibleInterface(Window);
  ASSERT_NE(Table, nullptr);
  EXPECT_EQ(Table->role(), QAccessible::Table);
  EXPECT_EQ(Table->text(QAccessible::Name), "August 2003");
  EXPECT_EQ(Table->childCount(), 7 + 42 + 6) << "names, days, week numbers";
  ASSERT_NE(Table->tableInterface(), nullptr);
  QAccessibleInterface* Wed6 = Table->tableInterface()->cellAt(1, 3);
  ASSERT_NE(Wed6, nullptr);
  EXPECT_EQ(Wed6->text(QAccessible::Name), "Wednesday, 6 August 2003");
  EXPECT_TRUE(Wed6->state().selected);

  TMonthweave Later(nullptr);
  Later.SetParent(Form.get());
  Later.HandleNeeded();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(TQtWindowHost::WidgetOf(Later))->role(),
            QAccessible::Table);
}

TEST_F(FormAccessibleTest, FocusEventsFollowItsKeysOnceSwitchedOn) {
  EnableMonthweaveAccessibility();
  std::vector<TSeenEvent> Events;
  ListenForEvents(Events);
  if (IsSkipped() || HasFailure()) return;
  // A form's calendar is told at its paints: the events come from the event loop.
  const auto Arrives = [&](QAccessible::Event Type, const char* Name) {
    QElapsedTimer Clock;
    Clock.start();
    while (!HasEvent(Events, Type, Name) && Clock.elapsed() < 2000) QTest::qWait(10);
    return HasEvent(Events, Type, Name);
  };
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window->window()));
  MW->SetFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return MW->Focused(); }, 2000));
  EXPECT_TRUE(Arrives(QAccessible::Focus, "Wednesday, 6 August 2003"));
  Events.clear();
  QTest::keyClick(Window, Qt::Key_Right);
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 8, 7));
  EXPECT_TRUE(Arrives(QAccessible::Focus, "Thursday, 7 August 2003"));
  EXPECT_TRUE(HasEvent(Events, QAccessible::SelectionAdd, "Thursday, 7 August 2003"));
  EXPECT_TRUE(HasEvent(Events, QAccessible::SelectionRemove, "Wednesday, 6 August 2003"));

  Events.clear();
  QTest::keyClick(Window, Qt::Key_PageDown);
  EXPECT_TRUE(Arrives(QAccessible::Focus, "Sunday, 7 September 2003"));
  EXPECT_TRUE(HasEvent(Events, QAccessible::NameChanged, "September 2003"));
}

// A shown calendar whose accessible table was asked for is still alive when the application
// ends: the program exits cleanly, as it does with a QCalendarWidget left the same way. The
// program is this executable, run once more to do only that.
namespace {
constexpr const char* LeaveVariable = "MONTHWEAVE_LEAVE_A_WIDGET";
}

TEST(AccessibleExitTest, LeavesAShownWidgetToTheApplicationsEnd) {
  if (std::getenv(LeaveVariable) == nullptr) return;  // only in the child run below
  EnsureGuiApp();
  auto* Left = new MonthweaveWidget;  // never deleted: the application ends first
  Left->show();
  QWidget* Window = TQtWindowHost::WidgetOf(*Left->control());
  ASSERT_NE(Window, nullptr);
  Window->grab();
  QAccessibleInterface* Table = QAccessible::queryAccessibleInterface(Window);
  ASSERT_NE(Table, nullptr);
  for (int I = 0; I < Table->childCount(); ++I) QAccessible::uniqueId(Table->child(I));
}

TEST(AccessibleExitTest, AShownWidgetAliveAtTheApplicationsEndExitsCleanly) {
  const std::string Command = std::string(LeaveVariable) + "=1 /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=AccessibleExitTest.LeavesAShownWidget* "
                              ">/dev/null 2>&1";
  const int Status = std::system(Command.c_str());
  ASSERT_TRUE(WIFEXITED(Status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(Status), 0);
}
