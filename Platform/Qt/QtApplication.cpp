// The application's window-system side: the QApplication and its event loop, the message box
// for errors, the screenshot mode, released forms and the screen's work area.
#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <monthweave/Forms.h>
#include <monthweave/qt/QtWindow.h>
#include <monthweave/qt/QtWindowHost.h>

namespace mw {

struct TApplication::TImpl {
  // The QApplication keeps argc and argv by reference for its whole life.
  std::vector<String> Args;
  std::vector<char*> Argv;
  int Argc = 0;
  std::unique_ptr<QApplication> App;
  std::unique_ptr<TQtWindowHost> Host;
  bool Initialized = false;
  bool Screenshot = false;
  bool ShowingError = false;
  bool FreeQueued = false;
  bool HandlerInstalled = false;
  TExceptionHandler PreviousHandler;
};

namespace {

TApplication GApplication;

// Error text on one line of standard error.
void WriteErrorLine(const String& Message) {
  String Line = Message;
  for (char& C : Line)
    if (C == '\n' || C == '\r') C = ' ';
  std::fprintf(stderr, "%s\n", Line.c_str());
  std::fflush(stderr);
}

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

// Paints of the control's widget and its children's: a form covered by its children may
// never paint itself.
int TreePaintCount(const TWinControl& Control) {
  int Count = TQtWindowHost::PaintCountOf(Control);
  for (int I = 0; I < Control.ControlCount(); ++I)
    if (auto* W = dynamic_cast<const TWinControl*>(Control.Controls(I)))
      Count += TreePaintCount(*W);
  return Count;
}

}  // namespace

TApplication* Application = &GApplication;

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {}

TApplication::~TApplication() {
  ShutDown();
  if (Application == this) Application = nullptr;
}

void TApplication::ShutDown() {
  // Forms go while the window system they live in still exists.
  while (ComponentCount() > 0) Free(Components(ComponentCount() - 1));
  FReleased.clear();
  if (FImpl->HandlerInstalled) {
    SetApplicationExceptionHandler(std::move(FImpl->PreviousHandler));
    FImpl->HandlerInstalled = false;
  }
  FImpl->Host.reset();
  FImpl->App.reset();
  FImpl->Initialized = false;
}

void TApplication::Initialize() {
  if (FImpl->Initialized) return;
  QCoreApplication* Existing = QCoreApplication::instance();
  if (Existing && !qobject_cast<QApplication*>(Existing))
    throw EInvalidOperation("A Qt application without widgets is already running");
  if (!Existing) {
    FImpl->Args = Params();
    if (FImpl->Args.empty()) FImpl->Args.push_back("monthweave");
    FImpl->Argv.clear();
    for (String& A : FImpl->Args) FImpl->Argv.push_back(A.data());
    FImpl->Argv.push_back(nullptr);
    FImpl->Argc = static_cast<int>(FImpl->Args.size());
    // A screenshot needs no screen: without a display it is drawn off screen rather than
    // failing to start.
    if (AsksForScreenshot(FImpl->Args) && !EnvSet("QT_QPA_PLATFORM") && !EnvSet("DISPLAY") &&
        !EnvSet("WAYLAND_DISPLAY"))
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's device list is made before the application, so it outlives the fallback mouse the
    // application frees when it goes.
    (void)QInputDevice::devices();
    FImpl->App = std::make_unique<QApplication>(FImpl->Argc, FImpl->Argv.data());
    // Registered after Qt's statics exist, so it runs before they are destroyed.
    std::atexit([] {
      if (Application) Application->ShutDown();
    });
  }
  // Only the main form ends the event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  FImpl->Host = std::make_unique<TQtWindowHost>();
  FImpl->PreviousHandler =
      SetApplicationExceptionHandler([this](const std::exception& E) { HandleException(E); });
  FImpl->HandlerInstalled = true;
  FImpl->Initialized = true;
}

int TApplication::Run() {
  for (int I = 1; I <= ParamCount(); ++I) {
    const String Arg = ParamStr(I);
    if (Arg == "--screenshot") {
      if (I == ParamCount()) {
        WriteErrorLine("--screenshot needs the name of the PNG file to write");
        return 2;
      }
      return RunScreenshot(ParamStr(I + 1));
    }
    if (Arg.rfind("--screenshot=", 0) == 0) return RunScreenshot(Arg.substr(13));
  }
  Initialize();
  if (!FMainForm || FTerminated) return 0;
  FMainForm->Show();
  if (!FMainForm || FTerminated) return 0;
  return QApplication::exec();
}

// QImage's PNG quality 80 is zlib compression level 1.
constexpr int FastPngQuality = 80;

int TApplication::RunScreenshot(const String& FileName) {
  Initialize();
  TForm* Form = FMainForm;
  if (!Form) {
    WriteErrorLine("There is no main form to take a screenshot of");
    return 1;
  }
  TScopedValue<bool> Quiet(FImpl->Screenshot, true);  // no dialog may wait for a user now
  try {
    Form->HandleNeeded();
    QWidget* W = TQtWindowHost::WidgetOf(*Form);
    if (!W) {
      WriteErrorLine("The main form has no window to take a screenshot of");
      return 1;
    }
    W->setAttribute(Qt::WA_DontShowOnScreen, true);
    Form->Show();
    // The show and the first layout come through the event queue; then the window is painted at
    // once instead of waiting for the next update request.
    QCoreApplication::processEvents();
    if (FMainForm == Form && TreePaintCount(*Form) == 0) W->repaint();
    QElapsedTimer Clock;
    Clock.start();
    while (FMainForm == Form && TreePaintCount(*Form) == 0 && Clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (FMainForm == Form && TreePaintCount(*Form) == 0) QThread::msleep(5);
    }
    if (FMainForm != Form) {
      WriteErrorLine("The main form went away before its screenshot was taken");
      return 1;
    }
    const QPixmap Shot = W->grab();
    Form->Hide();
    W->setAttribute(Qt::WA_DontShowOnScreen, false);
    // zlib's fastest level: a screenshot is written to be looked at, not archived.
    if (Shot.isNull() || !Shot.save(QString::fromStdString(FileName), "PNG", FastPngQuality)) {
      WriteErrorLine("Cannot write the screenshot to " + FileName);
      return 1;
    }
  } catch (const std::exception& E) {
    WriteErrorLine(E.what());
    return 1;
  }
  return 0;
}

void TApplication::Terminate() {
  FTerminated = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  FreeReleasedForms();
}

void TApplication::ReleaseForm(TForm* Form) {
  if (std::find(FReleased.begin(), FReleased.end(), Form) == FReleased.end())
    FReleased.push_back(Form);
  QCoreApplication* App = QCoreApplication::instance();
  if (!App || FImpl->FreeQueued) return;  // without an event loop: at the next ProcessMessages
  FImpl->FreeQueued = true;
  QMetaObject::invokeMethod(
      App,
      [this] {
        FImpl->FreeQueued = false;
        FreeReleasedForms();
      },
      Qt::QueuedConnection);
}

void TApplication::FreeReleasedForms() {
  // A form is never freed from inside one of its own event handlers.
  if (QtHost::Dispatching()) {
    if (!FReleased.empty() && !FImpl->FreeQueued) ReleaseForm(FReleased.back());
    return;
  }
  // One at a time: freeing a form may free others in the list, which then leave it.
  while (!FReleased.empty()) {
    TForm* Form = FReleased.back();
    FReleased.pop_back();
    Free(Form);
  }
}

void TApplication::HandleException(const std::exception& E) {
  if (FOnException) {
    try {
      FOnException(this, E);
    } catch (const std::exception& Inner) {
      WriteErrorLine(Inner.what());
    } catch (...) {
      WriteErrorLine(E.what());
    }
    return;
  }
  QWidget* Main = FMainForm ? TQtWindowHost::WidgetOf(*FMainForm) : nullptr;
  if (Main && HasDisplay() && !FImpl->Screenshot && !FImpl->ShowingError) {
    // An error raised while the box is up goes to standard error.
    TScopedValue<bool> Showing(FImpl->ShowingError, true);
    try {
      QMessageBox::critical(Main, QCoreApplication::applicationName(),
                            QString::fromStdString(E.what()));
      return;
    } catch (...) {
    }
  }
  WriteErrorLine(E.what());
}

TRect ScreenWorkArea() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return EmptyRect;
  const QScreen* Screen = QGuiApplication::primaryScreen();
  if (!Screen) return EmptyRect;
  const QRect G = Screen->availableGeometry();
  return Rect(G.left(), G.top(), G.left() + G.width(), G.top() + G.height());
}

}  // namespace mw
