// The built program on a real X server: Xvfb is started, the demo runs on it through Qt's xcb
// platform, and the screen is captured to a PNG by a child process (this executable in its
// capture mode). The capture must show the calendar's header grey and the selected day's sky
// blue at the cells where the centred window puts them.
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib names a type with a macro the child process code below uses as a variable.
#undef Status

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr const char* CaptureVariable = "MONTHWEAVE_CAPTURE_SCREEN";

// Capture mode: with the variable set, this executable writes the primary screen to the PNG it
// names and exits before any test runs (gtest_main owns main, so this runs at start-up).
[[maybe_unused]] const bool CaptureMode = [] {
  const char* File = std::getenv(CaptureVariable);
  if (File == nullptr) return false;
  int Argc = 1;
  char Name[] = "capture";
  char* Argv[] = {Name, nullptr};
  bool Saved = false;
  {
    QGuiApplication App(Argc, Argv);
    if (QScreen* Screen = QGuiApplication::primaryScreen())
      Saved = Screen->grabWindow(0).save(QString::fromLocal8Bit(File), "PNG");
  }
  std::fflush(nullptr);
  std::_Exit(Saved ? 0 : 1);
}();

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

std::string FindProgram(const std::string& Name) {
  const char* Path = std::getenv("PATH");
  std::istringstream Dirs(Path != nullptr ? Path : "/usr/bin:/bin");
  for (std::string Dir; std::getline(Dirs, Dir, ':');) {
    const std::string Candidate = (Dir.empty() ? "." : Dir) + "/" + Name;
    if (access(Candidate.c_str(), X_OK) == 0) return Candidate;
  }
  return {};
}

std::string ReadFile(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The environment of this process with some variables replaced.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& Overrides) {
  std::vector<std::string> Env;
  for (char** E = environ; *E != nullptr; ++E) {
    const std::string Entry = *E;
    bool Replaced = false;
    for (const std::string& O : Overrides)
      if (Entry.compare(0, O.find('=') + 1, O, 0, O.find('=') + 1) == 0) Replaced = true;
    if (!Replaced) Env.push_back(Entry);
  }
  Env.insert(Env.end(), Overrides.begin(), Overrides.end());
  return Env;
}

// A child process that is ended (terminated, then killed) when this object goes, whatever path
// the test leaves by.
class TChild {
 public:
  TChild(const std::vector<std::string>& Args, const std::vector<std::string>& Env,
         const std::filesystem::path& Log) {
    std::vector<char*> Argv, Envp;
    for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    for (const std::string& E : Env) Envp.push_back(const_cast<char*>(E.c_str()));
    Envp.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&Actions, 1, 2);
    const int Rc = posix_spawn(&FPid, Args[0].c_str(), &Actions, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    if (Rc != 0) FPid = -1;
  }
  ~TChild() { Stop(); }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  bool Started() const { return FPid > 0; }
  bool Running() {
    if (FPid <= 0 || FExited) return false;
    int Status = 0;
    if (waitpid(FPid, &Status, WNOHANG) == FPid) {
      FExited = true;
      FStatus = Status;
    }
    return !FExited;
  }
  // The exit code when it ended within the time; nullopt when it is still running.
  std::optional<int> Wait(std::chrono::milliseconds Limit) {
    const auto End = TClock::now() + Limit;
    while (Running() && TClock::now() < End) std::this_thread::sleep_for(10ms);
    if (Running()) return std::nullopt;
    return WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : 128 + WTERMSIG(FStatus);
  }
  void Stop() {
    if (!Running()) return;
    kill(FPid, SIGTERM);
    if (!Wait(3000ms)) {
      kill(FPid, SIGKILL);
      waitpid(FPid, &FStatus, 0);
      FExited = true;
    }
  }

 private:
  pid_t FPid = -1;
  bool FExited = false;
  int FStatus = 0;
};

// An X server on a free display, ended with this object.
class TXvfb {
 public:
  TXvfb(const std::string& Program, const std::filesystem::path& Dir) {
    // Xvfb picks a free display itself and writes its number to the pipe once it accepts
    // clients.
    int Pipe[2];
    if (pipe(Pipe) != 0) return;
    fcntl(Pipe[0], F_SETFD, FD_CLOEXEC);
    FServer = std::make_unique<TChild>(
        std::vector<std::string>{Program, "-displayfd", std::to_string(Pipe[1]), "-screen", "0",
                                 "1024x768x24", "-nolisten", "tcp"},
        EnvironmentWith({}), Dir / "xvfb.log");  // inherits the pipe's write end
    close(Pipe[1]);
    std::string Number;
    pollfd Ready{Pipe[0], POLLIN, 0};
    while (FServer->Started() && poll(&Ready, 1, 10000) > 0) {
      char Buffer[16];
      const ssize_t N = read(Pipe[0], Buffer, sizeof Buffer);
      if (N <= 0) break;
      Number.append(Buffer, static_cast<size_t>(N));
      if (Number.find('\n') != std::string::npos) {
        FDisplay = ":" + Number.substr(0, Number.find('\n'));
        break;
      }
    }
    close(Pipe[0]);
  }
  // ":N", or "" when the server did not start.
  const std::string& Display() const { return FDisplay; }

 private:
  std::unique_ptr<TChild> FServer;
  std::string FDisplay;
};

struct TBand {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
};

bool Is(const QImage& Image, int X, int Y, QColor Colour) {
  return X >= 0 && Y >= 0 && X < Image.width() && Y < Image.height() &&
         Image.pixelColor(X, Y) == Colour;
}

const QColor HeaderGrey(0x80, 0x80, 0x80);  // clGray
const QColor SkyBlue(166, 202, 240);        // clSkyBlue
const QColor White(255, 255, 255);

// The tallest run of rows in which most pixels of a long stretch are the header grey (the
// weekday names interrupt it); nullopt when there is none.
std::optional<TBand> FindHeaderBand(const QImage& Image) {
  std::optional<TBand> Best;
  int RunTop = -1;
  for (int Y = 0; Y <= Image.height(); ++Y) {
    int Grey = 0;
    for (int X = 0; Y < Image.height() && X < Image.width(); ++X)
      if (Image.pixelColor(X, Y) == HeaderGrey) ++Grey;
    const bool InBand = Grey >= 250;
    if (InBand && RunTop < 0) RunTop = Y;
    if (!InBand && RunTop >= 0) {
      if (!Best || Y - RunTop > Best->Bottom - Best->Top) Best = TBand{0, RunTop, 0, Y};
      RunTop = -1;
    }
  }
  if (!Best) return std::nullopt;
  const int Middle = (Best->Top + Best->Bottom) / 2;
  Best->Left = Image.width();
  for (int X = 0; X < Image.width(); ++X)
    if (Image.pixelColor(X, Middle) == HeaderGrey) {
      Best->Left = std::min(Best->Left, X);
      Best->Right = X + 1;
    }
  return Best;
}

// The bounding box of every pixel of the colour; empty when there is none.
TBand BoxOf(const QImage& Image, QColor Colour) {
  TBand Box{Image.width(), Image.height(), 0, 0};
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (Image.pixelColor(X, Y) == Colour) {
        Box.Left = std::min(Box.Left, X);
        Box.Top = std::min(Box.Top, Y);
        Box.Right = std::max(Box.Right, X + 1);
        Box.Bottom = std::max(Box.Bottom, Y + 1);
      }
  return Box;
}

}  // namespace

TEST(DemoXvfbTest, TheProgramsWindowShowsTheHeaderGreyAndTheSelectedDaysSkyBlue) {
  const std::string Xvfb = FindProgram("Xvfb");
  if (Xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb to run this)";
  const std::string Demo = MONTHWEAVE_BINARY_DIR "/UserDataMWDemo";
  ASSERT_EQ(access(Demo.c_str(), X_OK), 0) << Demo << " is not built";

  std::string Pattern = (std::filesystem::path(testing::TempDir()) / "demo-xvfb-XXXXXX").string();
  ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
  const std::filesystem::path Dir = Pattern;
  const std::filesystem::path Shot = Dir / "screen.png";

  TXvfb Server(Xvfb, Dir);
  ASSERT_FALSE(Server.Display().empty()) << "Xvfb did not start:\n" << ReadFile(Dir / "xvfb.log");
  const std::string Display = Server.Display();

  const std::vector<std::string> XcbEnv =
      EnvironmentWith({"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb"});
  TChild Program({Demo}, XcbEnv, Dir / "demo.log");
  ASSERT_TRUE(Program.Started()) << "cannot start " << Demo;

  // Capture until the window has painted its calendar (or the time is up).
  QImage Screen;
  std::optional<TBand> Header;
  std::vector<std::string> CaptureEnv = XcbEnv;
  CaptureEnv.push_back(std::string(CaptureVariable) + "=" + Shot.string());
  const auto End = TClock::now() + 20s;
  while (TClock::now() < End) {
    ASSERT_TRUE(Program.Running()) << "the demo ended early:\n" << ReadFile(Dir / "demo.log");
    std::filesystem::remove(Shot);
    TChild Capture({"/proc/self/exe"}, CaptureEnv, Dir / "capture.log");
    ASSERT_TRUE(Capture.Started());
    ASSERT_EQ(Capture.Wait(10s), 0) << "the capture failed:\n" << ReadFile(Dir / "capture.log");
    ASSERT_TRUE(Screen.load(QString::fromStdString(Shot.string()), "PNG"));
    Header = FindHeaderBand(Screen);
    if (Header && BoxOf(Screen, SkyBlue).Right > 0) break;
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(Header.has_value()) << "no calendar header on the screen: " << Shot;
  ASSERT_EQ(Screen.size(), QSize(1024, 768));
  SCOPED_TRACE("capture: " + Shot.string());

  // The window (507 x 462, no frame without a window manager) is centred; its calendar sits
  // below the two panels (103 pixels), inside a two-pixel edge, right of the 25-pixel week bar.
  const int WindowLeft = (1024 - 507) / 2, WindowTop = (768 - 462) / 2;
  EXPECT_NEAR(Header->Left, WindowLeft + 2 + 25, 2);
  EXPECT_NEAR(Header->Top, WindowTop + 103 + 2, 2);
  EXPECT_NEAR(Header->Right, WindowLeft + 507 - 2, 2);
  EXPECT_NEAR(Header->Bottom - Header->Top, 20, 3);

  // Seven header cells, each grey with a white weekday name in it.
  const int CellWidth = (Header->Right - Header->Left) / 7;
  for (int Column = 0; Column < 7; ++Column) {
    SCOPED_TRACE("header column " + std::to_string(Column));
    const int Left = Header->Left + Column * CellWidth;
    EXPECT_TRUE(Is(Screen, Left + 3, Header->Top + 2, HeaderGrey));
    EXPECT_TRUE(Is(Screen, Left + CellWidth - 4, Header->Bottom - 3, HeaderGrey));
    int WhitePixels = 0;
    for (int Y = Header->Top; Y < Header->Bottom; ++Y)
      for (int X = Left; X < Left + CellWidth; ++X) WhitePixels += Is(Screen, X, Y, White);
    EXPECT_GT(WhitePixels, 5) << "no weekday name";
  }

  // All of the screen's sky blue is one cell: Wednesday (column 3) of the second week, the
  // selected 6 August 2003, inside its grid lines and focus frame. The six rows share the
  // calendar's height below its edge and the header.
  const TBand Selected = BoxOf(Screen, SkyBlue);
  const int RowHeight = (321 - 2 * 2 - 20) / 6;
  EXPECT_NEAR(Selected.Left, Header->Left + 3 * CellWidth, 4);
  EXPECT_NEAR(Selected.Right, Header->Left + 4 * CellWidth, 4);
  EXPECT_NEAR(Selected.Top, Header->Bottom + RowHeight, 4);
  EXPECT_NEAR(Selected.Bottom, Header->Bottom + 2 * RowHeight, 4);
  int Blue = 0;
  for (int Y = Selected.Top; Y < Selected.Bottom; ++Y)
    for (int X = Selected.Left; X < Selected.Right; ++X) Blue += Is(Screen, X, Y, SkyBlue);
  EXPECT_GT(Blue, (Selected.Right - Selected.Left) * (Selected.Bottom - Selected.Top) / 2)
      << "the cell is not filled";

  Program.Stop();
  if (!HasFailure()) std::filesystem::remove_all(Dir);
}

// Started where XDG_RUNTIME_DIR is unset (sudo, xvfb-run, containers), the program says nothing:
// Qt's warning about it used to open every run.
TEST(DemoProgramTest, AScreenshotRunWithoutARuntimeFolderPrintsNothing) {
  const std::string Demo = MONTHWEAVE_BINARY_DIR "/UserDataMWDemo";
  ASSERT_EQ(access(Demo.c_str(), X_OK), 0) << Demo << " is not built";
  std::string Pattern = (std::filesystem::path(testing::TempDir()) / "demo-quiet-XXXXXX").string();
  ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
  const std::filesystem::path Dir = Pattern;

  std::vector<std::string> Env;
  for (const std::string& Entry :
       EnvironmentWith({"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + Dir.string()}))
    if (Entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) Env.push_back(Entry);
  TChild Program({Demo, "--screenshot", (Dir / "demo.png").string()}, Env, Dir / "demo.log");
  ASSERT_TRUE(Program.Started());
  ASSERT_EQ(Program.Wait(30s), 0) << ReadFile(Dir / "demo.log");
  EXPECT_EQ(ReadFile(Dir / "demo.log"), "");
  EXPECT_TRUE(std::filesystem::exists(Dir / "demo.png"));
  if (!HasFailure()) std::filesystem::remove_all(Dir);
}

namespace {

// A client of the X server that acts as the user: the mouse and keyboard through the XTest
// extension, and the window manager's close request.
class TXUser {
 public:
  explicit TXUser(const std::string& Display) : FX(XOpenDisplay(Display.c_str())) {
    // A window may go between listing it and asking for its attributes (the error box closing);
    // Xlib's default handler would end the test for that. The call's result says it.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  }
  ~TXUser() {
    if (FX != nullptr) XCloseDisplay(FX);
  }
  TXUser(const TXUser&) = delete;
  TXUser& operator=(const TXUser&) = delete;

  bool Connected() const { return FX != nullptr; }

  // The shown top-level windows: the main window is the one named Caption.
  struct TTopLevel {
    Window Id;
    std::string Name;
    int X, Y, Width, Height;
  };
  std::vector<TTopLevel> Shown() {
    std::vector<TTopLevel> Result;
    Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(FX, DefaultRootWindow(FX), &Root, &Parent, &Children, &Count) == 0) return {};
    for (unsigned I = 0; I < Count; ++I) {
      XWindowAttributes A;
      if (XGetWindowAttributes(FX, Children[I], &A) == 0 || A.map_state != IsViewable) continue;
      char* Name = nullptr;
      XFetchName(FX, Children[I], &Name);
      Result.push_back({Children[I], Name != nullptr ? Name : "", A.x, A.y, A.width, A.height});
      if (Name != nullptr) XFree(Name);
    }
    if (Children != nullptr) XFree(Children);
    return Result;
  }

  void Click(int X, int Y) {
    XTestFakeMotionEvent(FX, -1, X, Y, CurrentTime);
    XTestFakeButtonEvent(FX, 1, True, CurrentTime);
    XTestFakeButtonEvent(FX, 1, False, CurrentTime);
    XFlush(FX);
  }
  void PressReturnOver(const TTopLevel& W) {
    XTestFakeMotionEvent(FX, -1, W.X + W.Width / 2, W.Y + W.Height / 2, CurrentTime);
    const KeyCode Return = XKeysymToKeycode(FX, XK_Return);
    XTestFakeKeyEvent(FX, Return, True, CurrentTime);
    XTestFakeKeyEvent(FX, Return, False, CurrentTime);
    XFlush(FX);
  }
  // What a window manager sends when the user closes the window.
  void AskToClose(Window W) {
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = W;
    E.xclient.message_type = XInternAtom(FX, "WM_PROTOCOLS", False);
    E.xclient.format = 32;
    E.xclient.data.l[0] = static_cast<long>(XInternAtom(FX, "WM_DELETE_WINDOW", False));
    E.xclient.data.l[1] = CurrentTime;
    XSendEvent(FX, W, False, NoEventMask, &E);
    XFlush(FX);
  }

 private:
  ::Display* FX;
};

const char* const DemoCaption = "User Data Usage of Monthweave...";

}  // namespace

// The user passes year 1 with "<< Year" (2,003 clicks from 2003), dismisses the error box with
// Return and closes the window: a top-level window came and went during the run, and the
// program still ends with status 0.
TEST(DemoXvfbTest, ClosingTheWindowAfterTheErrorBoxEndsWithStatusZero) {
  const std::string Xvfb = FindProgram("Xvfb");
  if (Xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb to run this)";
  const std::string Demo = MONTHWEAVE_BINARY_DIR "/UserDataMWDemo";
  ASSERT_EQ(access(Demo.c_str(), X_OK), 0) << Demo << " is not built";
  std::string Pattern = (std::filesystem::path(testing::TempDir()) / "demo-exit-XXXXXX").string();
  ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
  const std::filesystem::path Dir = Pattern;
  TXvfb Server(Xvfb, Dir);
  ASSERT_FALSE(Server.Display().empty()) << "Xvfb did not start:\n" << ReadFile(Dir / "xvfb.log");
  // Under the sanitizers the exit status counts leaks too, but not the system libraries'.
  TChild Program(
      {Demo},
      EnvironmentWith({"DISPLAY=" + Server.Display(), "QT_QPA_PLATFORM=xcb",
                       "LSAN_OPTIONS=suppressions=" MONTHWEAVE_TEST_DATA "/../lsan.supp"}),
      Dir / "demo.log");
  ASSERT_TRUE(Program.Started());
  TXUser User(Server.Display());
  ASSERT_TRUE(User.Connected());

  auto WaitFor = [&](auto Condition, std::chrono::seconds Limit = 60s) {
    const auto End = TClock::now() + Limit;
    while (!Condition() && Program.Running() && TClock::now() < End)
      std::this_thread::sleep_for(20ms);
    return Condition();
  };
  auto Main = [&]() -> std::optional<TXUser::TTopLevel> {
    for (const TXUser::TTopLevel& W : User.Shown())
      if (W.Name == DemoCaption) return W;
    return std::nullopt;
  };
  auto Box = [&]() -> std::optional<TXUser::TTopLevel> {
    for (const TXUser::TTopLevel& W : User.Shown())
      if (W.Name != DemoCaption) return W;
    return std::nullopt;
  };
  ASSERT_TRUE(WaitFor([&] { return Main().has_value(); })) << ReadFile(Dir / "demo.log");
  const TXUser::TTopLevel Window = *Main();
  // "<< Year" lies in the change panel below the memo's panel (73 pixels).
  const int ButtonX = Window.X + 6 + 67 / 2, ButtonY = Window.Y + 73 + 4 + 22 / 2;
  // Clicks past the error are refused while the box is up; a few more follow while it has not
  // come, in case a busy program (a sanitized build on a loaded machine) missed some.
  for (int I = 0; I < 2003; ++I) User.Click(ButtonX, ButtonY);
  for (int Round = 0; Round < 10 && !WaitFor([&] { return Box().has_value(); }, 10s); ++Round)
    for (int I = 0; I < 20; ++I) User.Click(ButtonX, ButtonY);
  const std::optional<TXUser::TTopLevel> Error = Box();
  ASSERT_TRUE(Error.has_value()) << "no error box:\n" << ReadFile(Dir / "demo.log");
  User.PressReturnOver(*Error);
  ASSERT_TRUE(WaitFor([&] { return !Box(); })) << "the error box stayed";
  User.AskToClose(Window.Id);
  EXPECT_EQ(Program.Wait(20s), std::optional<int>(0)) << ReadFile(Dir / "demo.log");
  if (!HasFailure()) std::filesystem::remove_all(Dir);
}

// Without a display, or with an option it does not know, the program says what is wrong and
// exits non-zero instead of aborting in Qt's platform plug-in.
TEST(DemoProgramTest, NoDisplayOrABadOptionGivesAClearMessage) {
  const std::string Demo = MONTHWEAVE_BINARY_DIR "/UserDataMWDemo";
  ASSERT_EQ(access(Demo.c_str(), X_OK), 0) << Demo << " is not built";
  std::string Pattern = (std::filesystem::path(testing::TempDir()) / "demo-args-XXXXXX").string();
  ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
  const std::filesystem::path Dir = Pattern;
  std::vector<std::string> NoDisplay;
  for (const std::string& Entry : EnvironmentWith({}))
    if (Entry.rfind("DISPLAY=", 0) != 0 && Entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
        Entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
      NoDisplay.push_back(Entry);
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  } Cases[] = {
      {"no display", {}, 1, "no display"},
      {"an unknown option", {"--fullscreen"}, 2, "unknown option --fullscreen"},
      {"a screenshot without a file", {"--screenshot"}, 2, "needs the name"},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    std::vector<std::string> Command{Demo};
    Command.insert(Command.end(), T.Args.begin(), T.Args.end());
    TChild Program(Command, NoDisplay, Dir / "demo.log");
    ASSERT_TRUE(Program.Started());
    EXPECT_EQ(Program.Wait(30s), T.Status);
    EXPECT_NE(ReadFile(Dir / "demo.log").find(T.Says), std::string::npos)
        << ReadFile(Dir / "demo.log");
  }
  std::filesystem::remove_all(Dir);
}
