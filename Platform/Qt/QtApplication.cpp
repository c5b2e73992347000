// The window system TApplication runs on: the QApplication and its event loop, the message box
// for errors, the off-screen screenshot and the screen's work area.
#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QMessageBox>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <monthweave/Forms.h>
#include <monthweave/qt/PngWriter.h>
#include <monthweave/qt/QtBackend.h>
#include <monthweave/qt/QtWindow.h>
#include <monthweave/qt/QtWindowHost.h>

namespace mw {

namespace {

// Whether someone can see and dismiss a message box.
bool HasDisplay() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  const QString Platform = QGuiApplication::platformName();
  return Platform != QLatin1String("offscreen") && Platform != QLatin1String("minimal");
}

bool AsksForScreenshot(const std::vector<String>& Args) {
  for (const String& A : Args)
    if (A == "--screenshot" || A.rfind("--screenshot=", 0) == 0) return true;
  return false;
}

bool EnvSet(const char* Name) {
  const char* V = std::getenv(Name);
  return V && *V;
}

// Without XDG_RUNTIME_DIR (under sudo, xvfb-run, in containers) Qt warns at every start and
// then uses <temp>/runtime-<user>. We name that folder ourselves, made as Qt makes it; if it
// cannot be used as is, the variable stays unset and Qt says why.
void ProvideRuntimeDir() {
  if (EnvSet("XDG_RUNTIME_DIR")) return;
  const passwd* User = getpwuid(geteuid());
  const char* Temp = std::getenv("TMPDIR");
  const String Dir = String(Temp && *Temp ? Temp : "/tmp") + "/runtime-" +
                     (User ? String(User->pw_name) : std::to_string(geteuid()));
  mkdir(Dir.c_str(), 0700);
  struct stat Info {};
  if (lstat(Dir.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) && Info.st_uid == geteuid() &&
      (Info.st_mode & 0777) == 0700)
    setenv("XDG_RUNTIME_DIR", Dir.c_str(), 0);
}

// Paints of the control's widget and its children's: a form covered by its children may
// never paint itself.
int TreePaintCount(const TWinControl& Control) {
  int Count = TQtWindowHost::PaintCountOf(Control);
  for (int I = 0; I < Control.ControlCount(); ++I)
    if (auto* W = dynamic_cast<const TWinControl*>(Control.Controls(I)))
      Count += TreePaintCount(*W);
  return Count;
}

// The window's picture as it is now. Painted once more into the window's backing store when that
// is an image of the window's size and an opaque format (as on the off-screen platform), that
// image is the picture, shared rather than copied; otherwise the window is rendered into an
// image of its own, as QWidget::grab does.
QImage WindowPicture(QWidget& W) {
  if (QBackingStore* Store = W.backingStore()) {
    W.repaint();
    QPaintDevice* Device = Store->paintDevice();
    const QSize Pixels = (QSizeF(W.size()) * W.devicePixelRatio()).toSize();
    if (Device && Device->devType() == QInternal::Image) {
      const QImage& Buffer = *static_cast<const QImage*>(Device);
      if (Buffer.size() == Pixels && Buffer.format() == QImage::Format_RGB32) return Buffer;
    }
  }
  return W.grab().toImage();
}

// QImage's PNG quality 80 is zlib compression level 1.
constexpr int FastPngQuality = 80;

class TQtWindowSystem final : public TWindowSystem {
 public:
  bool Start(const std::vector<String>& Params) override {
    QCoreApplication* Existing = QCoreApplication::instance();
    if (Existing && !qobject_cast<QApplication*>(Existing))
      throw EInvalidOperation("A Qt application without widgets is already running");
    bool Started = false;
    if (!Existing) {
      Args = Params;
      if (Args.empty()) Args.push_back("monthweave");
      Argv.clear();
      for (String& A : Args) Argv.push_back(A.data());
      Argv.push_back(nullptr);
      Argc = static_cast<int>(Args.size());
      // A screenshot needs no screen: without a display it is drawn off screen rather than
      // failing to start.
      if (AsksForScreenshot(Args) && !EnvSet("QT_QPA_PLATFORM") && !EnvSet("DISPLAY") &&
          !EnvSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
      ProvideRuntimeDir();
      // Qt's device list is made before the application, so it outlives the fallback mouse the
      // application frees when it goes.
      (void)QInputDevice::devices();
      App = std::make_unique<QApplication>(Argc, Argv.data());
      Started = true;
    }
    // Only the main form ends the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    Host = std::make_unique<TQtWindowHost>();
    return Started;
  }

  void Stop() override {
    Host.reset();
    App.reset();
  }

  int Exec() override { return QApplication::exec(); }
  void Exit() override { QCoreApplication::exit(0); }
  void ProcessEvents() override {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
  bool Running() const override { return QCoreApplication::instance() != nullptr; }
  void Post(std::function<void()> Work) override {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(Work), Qt::QueuedConnection);
  }
  bool Dispatching() const override { return QtHost::Dispatching(); }

  bool ShowError(TForm& Form, const String& Message) override {
    QWidget* Main = TQtWindowHost::WidgetOf(Form);
    if (!Main || !HasDisplay()) return false;
    QMessageBox::critical(Main, QCoreApplication::applicationName(),
                          QString::fromStdString(Message));
    return true;
  }

  String Screenshot(TForm& Form, const String& FileName) override {
    Form.HandleNeeded();
    QWidget* W = TQtWindowHost::WidgetOf(Form);
    if (!W) return "The main form has no window to take a screenshot of";
    W->setAttribute(Qt::WA_DontShowOnScreen, true);
    Form.Show();
    // The show and the first layout come through the event queue; then the window is painted
    // at once instead of waiting for the next update request.
    auto StillMain = [&] { return Application && Application->MainForm() == &Form; };
    QCoreApplication::processEvents();
    if (StillMain() && W->size().isEmpty()) {
      // Nothing of it is painted: no paint is waited for.
      Form.Hide();
      W->setAttribute(Qt::WA_DontShowOnScreen, false);
      return "The main form has no pixels to take a screenshot of";
    }
    if (StillMain() && TreePaintCount(Form) == 0) W->repaint();
    QElapsedTimer Clock;
    Clock.start();
    while (StillMain() && TreePaintCount(Form) == 0 && Clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (StillMain() && TreePaintCount(Form) == 0) QThread::msleep(5);
    }
    if (!StillMain()) return "The main form went away before its screenshot was taken";
    const QImage Shot = WindowPicture(*W);
    Form.Hide();
    W->setAttribute(Qt::WA_DontShowOnScreen, false);
    // zlib's fastest level: a screenshot is written to be looked at, not archived.
    if (Shot.isNull() || !SavePng(Shot, QString::fromStdString(FileName), FastPngQuality))
      return "Cannot write the screenshot to " + FileName;
    return String();
  }

  TRect WorkArea() const override {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return EmptyRect;
    const QScreen* Screen = QGuiApplication::primaryScreen();
    if (!Screen) return EmptyRect;
    const QRect G = Screen->availableGeometry();
    return Rect(G.left(), G.top(), G.left() + G.width(), G.top() + G.height());
  }

 private:
  // The QApplication keeps argc and argv by reference for its whole life.
  std::vector<String> Args;
  std::vector<char*> Argv;
  int Argc = 0;
  std::unique_ptr<QApplication> App;
  std::unique_ptr<TQtWindowHost> Host;
};

}  // namespace

TWindowSystem& QtWindowSystem() {
  // Never destroyed: the application object, whose destruction stops it, may outlive any
  // static of ours.
  static auto* System = new TQtWindowSystem;
  return *System;
}

}  // namespace mw
