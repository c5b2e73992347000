// A form's calendar freed by a handler of its own paint, on the Qt host: the paint ends
// without reaching the freed control (its frame and the area around its drawing included),
// and the form goes on painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

#include <monthweave/Forms.h>
#include <monthweave/Monthweave.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

struct TFreedCase {
  const char* Name;
  int32_t BorderWidth;
  int32_t Width, Height;
};

TEST(QtPaintLifetime, ACalendarFreedByItsOwnPaintLeavesTheFormSound) {
  EnsureGuiApp();
  const TFreedCase Cases[] = {
      {"a blank band around the client", 3, 200, 150},
      {"no band", 0, 200, 150},
      {"a window past the size of a picture", 0, 16000, 4300},
  };
  for (const TFreedCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TQtWindowHost Host;
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetClientSize(220, 170);
    auto* MW = new TMonthweave(nullptr);
    MW->SetParent(Form.get());
    MW->SetBorderWidth(Case.BorderWidth);
    MW->SetBounds(4, 4, Case.Width, Case.Height);
    bool Freed = false;
    MW->SetOnGetText([&](TCustomMonthweave* Sender, PDayCell, TMWTextType, String&) {
      if (Freed) return;
      Freed = true;
      Free(Sender);
    });
    Form->Show();
    QPointer<QWidget> Widget = TQtWindowHost::WidgetOf(*MW);
    ASSERT_NE(Widget, nullptr);
    QImage Part(8, 8, QImage::Format_RGB32);
    Widget->render(&Part, QPoint(), QRegion(0, 0, 8, 8));
    EXPECT_TRUE(Freed);
    EXPECT_EQ(Form->ControlCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Widget.isNull());
    TQtWindowHost::WidgetOf(*Form)->repaint();
  }
}

}  // namespace
