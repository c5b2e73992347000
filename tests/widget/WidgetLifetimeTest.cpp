// Deleting a MonthweaveWidget from a handler the control calls during its paint: the paint
// ends without touching what went, with the keyboard focus on the calendar and elsewhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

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

TEST(WidgetLifetime, AHandlerOfThePaintMayDeleteTheWidget) {
  EnsureGuiApp();
  for (const bool CalendarFocused : {true, false}) {
    SCOPED_TRACE(CalendarFocused ? "focus on the calendar" : "focus elsewhere");
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Edit = new QLineEdit;
    Layout->addWidget(Edit);
    QPointer<MonthweaveWidget> Calendar = new MonthweaveWidget;
    Layout->addWidget(Calendar);
    Window.resize(400, 300);
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    Window.activateWindow();  // a window system gives the focus to the active window only
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    QWidget* Focus = CalendarFocused ? TQtWindowHost::WidgetOf(*Calendar->control()) : Edit;
    Focus->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Focus; }));

    bool Asked = false;
    Calendar->control()->SetOnGetText([&](TCustomMonthweave*, PDayCell, TMWTextType, String&) {
      Asked = true;
      delete Calendar.data();  // frees the control with it
    });
    TQtWindowHost::WidgetOf(*Calendar->control())->update();
    EXPECT_TRUE(WaitFor([&] { return Calendar.isNull(); }));
    EXPECT_TRUE(Asked);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window goes on painting and taking input.
    Window.repaint();
    Edit->setFocus();
    QTest::keyClicks(Edit, "ok");
    EXPECT_EQ(Edit->text(), "ok");
  }
}

}  // namespace
