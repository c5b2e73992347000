// The user paths in real windows, each beside its reference in the same process: a click on a
// day and the repaint it causes, a steady repaint, a month change and its paint, a resize by
// 3 pixels and its paint, and the background with seven blended days, at 503 x 317,
// 1920 x 1080 and 3840 x 2160. The contenders of a figure take turns (interleaved, the order
// alternating round by round), so that a change of load on the machine meets them all; each
// figure is the median over the rounds of the per-round ratio of medians.
#include <QApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bench.h"
#include "WindowScenes.h"

using namespace mw;

namespace {

using TClockTime = std::chrono::steady_clock;

// One user action, measured: its wall time and its malloc-level allocations.
struct TSample {
  double Seconds = 0;
  double Mallocs = 0;
};

template <typename TAction>
TSample Measure(TAction&& Action) {
  const uint64_t Before = AllocationCount();
  const auto Start = TClockTime::now();
  Action();
  const auto End = TClockTime::now();
  return TSample{std::chrono::duration<double>(End - Start).count(),
                 double(AllocationCount() - Before)};
}

struct TContender {
  std::string Name;
  std::function<TSample()> Step;
};

struct TSeries {
  std::vector<double> Seconds, Mallocs, RoundMedians;
};

// Rounds of Batch steps of each contender in turn, the order reversed every other round.
struct TRounds {
  int Rounds, Batch;
};

TRounds RoundsFor(QSize Size) {
  if (BenchSettings().Smoke) return {1, 1};
  const int64_t Pixels = int64_t(Size.width()) * Size.height();
  if (Pixels > 4'000'000) return {15, 6};
  if (Pixels > 1'000'000) return {21, 12};
  return {21, 30};
}

std::vector<TSeries> Interleave(const std::vector<TContender>& Contenders, TRounds R) {
  std::vector<TSeries> Series(Contenders.size());
  for (int Round = 0; Round < R.Rounds; ++Round) {
    for (size_t K = 0; K < Contenders.size(); ++K) {
      const size_t C = Round % 2 ? Contenders.size() - 1 - K : K;
      std::vector<double> Times;
      for (int I = 0; I < R.Batch; ++I) {
        const TSample S = Contenders[C].Step();
        Times.push_back(S.Seconds);
        Series[C].Seconds.push_back(S.Seconds);
        Series[C].Mallocs.push_back(S.Mallocs);
      }
      Series[C].RoundMedians.push_back(Median(Times));
    }
  }
  return Series;
}

// The median over the rounds of A's round median divided by B's.
double RoundRatio(const TSeries& A, const TSeries& B) {
  std::vector<double> Ratios;
  for (size_t I = 0; I < A.RoundMedians.size() && I < B.RoundMedians.size(); ++I)
    if (B.RoundMedians[I] > 0) Ratios.push_back(A.RoundMedians[I] / B.RoundMedians[I]);
  return Median(Ratios);
}

// Each contender's median time (us) and allocations, the first one's time as the iteration's.
void Report(benchmark::State& State, const std::vector<TContender>& Contenders,
            const std::vector<TSeries>& Series) {
  for (size_t C = 0; C < Contenders.size(); ++C) {
    State.counters[Contenders[C].Name + "_us"] = Median(Series[C].Seconds) * 1e6;
    State.counters[Contenders[C].Name + "_mallocs"] = Median(Series[C].Mallocs);
  }
  State.SetIterationTime(Median(Series[0].Seconds));
}

std::string Name(const char* Path, QSize Size) {
  return std::string("Window/") + Path + "/" + std::to_string(Size.width()) + "x" +
         std::to_string(Size.height());
}

// The share of pixels two pictures have in common (0 when their sizes differ).
double Shared(const QImage& A, const QImage& B) {
  if (A.size() != B.size() || A.isNull()) return 0;
  int64_t Same = 0;
  for (int Y = 0; Y < A.height(); ++Y) {
    const auto* RA = reinterpret_cast<const QRgb*>(A.constScanLine(Y));
    const auto* RB = reinterpret_cast<const QRgb*>(B.constScanLine(Y));
    for (int X = 0; X < A.width(); ++X) Same += RA[X] == RB[X];
  }
  return double(Same) / (double(A.width()) * A.height());
}

// The largest difference of one colour channel between two pictures of the same size.
int LargestShade(const QImage& A, const QImage& B) {
  int Largest = 0;
  for (int Y = 0; Y < A.height(); ++Y) {
    const auto* RA = reinterpret_cast<const QRgb*>(A.constScanLine(Y));
    const auto* RB = reinterpret_cast<const QRgb*>(B.constScanLine(Y));
    for (int X = 0; X < A.width(); ++X)
      Largest = std::max({Largest, std::abs(qRed(RA[X]) - qRed(RB[X])),
                          std::abs(qGreen(RA[X]) - qGreen(RB[X])),
                          std::abs(qBlue(RA[X]) - qBlue(RB[X]))});
  }
  return Largest;
}

// A reference must paint our pixels. Large day numbers are the one exception: the canvas blends
// them from kept coverage masks, which can come out a shade apart from the outlines QPainter
// fills, so pixels a few shades apart (at most MaxShade in a channel) are let through and
// counted; anything else stops the figure.
constexpr int MaxShade = 8;

bool CheckEqual(benchmark::State& State, TShownWindow& Ours, TShownWindow& Reference,
                const char* What) {
  const QImage A = Ours.Grab(), B = Reference.Grab();
  const double S = Shared(A, B);
  const int Shade = A.size() == B.size() ? LargestShade(A, B) : 256;
  State.counters["reference_shared_pixels"] = S;
  State.counters["reference_largest_shade"] = Shade;
  if (Shade <= MaxShade) return true;
  const std::string Error = std::string(What) + " shares only " + std::to_string(100 * S) +
                            "% of the calendar's pixels (a channel " + std::to_string(Shade) +
                            " apart)";
  State.SkipWithError(Error.c_str());
  return false;
}

// A calendar window laid out at Size, hidden from the screen: a model for the references.
std::unique_ptr<TOurCalendar> Model(QSize Size) {
  auto M = std::make_unique<TOurCalendar>();
  M->setAttribute(Qt::WA_DontShowOnScreen);
  M->resize(Size);
  M->show();
  M->grab();
  return M;
}

// ---- The paths
// -----------------------------------------------------------------------------------

// A click on one of two days in turn and the paint it causes; the empty window's repaint gives
// the allocations every repaint makes.
void Click(benchmark::State& State, QSize Size) {
  auto* OurCalendar = new TOurCalendar;
  auto* QtCalendar = new TQtCalendar;
  TShownWindow Ours(OurCalendar, Size), Theirs(QtCalendar, Size), Empty(new QWidget, Size);
  const QPoint OurDays[] = {OurCalendar->CellCentre(10), OurCalendar->CellCentre(17)};
  const QPoint TheirDays[] = {QtCalendar->CellCentre(2, 4), QtCalendar->CellCentre(3, 4)};
  int OurTurn = 0, TheirTurn = 0;
  for (int I = 0; I < 2; ++I) {  // the first clicks also give the focus
    Ours.Click(OurDays[OurTurn++ % 2]);
    Theirs.Click(TheirDays[TheirTurn++ % 2]);
  }
  bool Painted = true;
  const std::vector<TContender> Contenders{
      {"ours", [&] { return Measure([&] { Painted &= Ours.Click(OurDays[OurTurn++ % 2]); }); }},
      {"qcal",
       [&] { return Measure([&] { Painted &= Theirs.Click(TheirDays[TheirTurn++ % 2]); }); }},
      {"empty_repaint", [&] { return Measure([&] { Empty.Repaint(); }); }}};
  for (auto _ : State) {
    const auto Series = Interleave(Contenders, RoundsFor(Size));
    Report(State, Contenders, Series);
    State.counters["ratio"] = RoundRatio(Series[0], Series[1]);
    State.counters["extra_mallocs"] = Median(Series[0].Mallocs) - Median(Series[2].Mallocs);
  }
  if (!Painted) State.SkipWithError("a click was not followed by a paint");
}

// The whole calendar painted again, nothing changed.
void Repaint(benchmark::State& State, QSize Size) {
  auto* OurCalendar = new TOurCalendar;
  TShownWindow Ours(OurCalendar, Size);
  TShownWindow PreShaped(new TPreShapedWidget(*OurCalendar), Size);
  TShownWindow Empty(new QWidget, Size);
  if (!CheckEqual(State, Ours, PreShaped, "the pre-shaped widget")) return;
  const std::vector<TContender> Contenders{
      {"ours", [&] { return Measure([&] { Ours.Repaint(); }); }},
      {"preshaped", [&] { return Measure([&] { PreShaped.Repaint(); }); }},
      {"empty", [&] { return Measure([&] { Empty.Repaint(); }); }}};
  for (auto _ : State) {
    const auto Series = Interleave(Contenders, RoundsFor(Size));
    Report(State, Contenders, Series);
    State.counters["ratio"] = RoundRatio(Series[0], Series[1]);
    State.counters["ours_ns_per_px"] =
        Median(Series[0].Seconds) * 1e9 / (double(Size.width()) * Size.height());
    State.counters["extra_mallocs"] = Median(Series[0].Mallocs) - Median(Series[2].Mallocs);
  }
}

// The next month and its paint: new texts for ours (each from its date), and for the careful
// reference (the month's picture taken from a model calendar as data, outside the timing).
void Month(benchmark::State& State, QSize Size) {
  auto* OurCalendar = new TOurCalendar;
  auto* QtCalendar = new TQtCalendar;
  auto* Careful = new TCarefulWidget;
  TShownWindow Ours(OurCalendar, Size), Theirs(QtCalendar, Size), CarefulWindow(Careful, Size);
  const auto CarefulModel = Model(Size);
  bool Painted = true;
  std::vector<TContender> Contenders{{"ours",
                                      [&] {
                                        const int Before = PaintsSoFar();
                                        return Measure([&] {
                                          OurCalendar->control()->NextMonth();
                                          Painted &= WaitPainted(Before);
                                        });
                                      }},
                                     {"qcal", [&] {
                                        const int Before = PaintsSoFar();
                                        return Measure([&] {
                                          QtCalendar->showNextMonth();
                                          Painted &= WaitPainted(Before);
                                        });
                                      }}};
  Contenders.push_back({"careful", [&] {
                          CarefulModel->control()->NextMonth();
                          CarefulModel->grab();
                          auto Frame = std::make_unique<TCarefulFrame>(*CarefulModel->control());
                          const int Before = PaintsSoFar();
                          return Measure([&] {
                            Careful->SetFrame(std::move(Frame));
                            Painted &= WaitPainted(Before);
                          });
                        }});
  for (auto _ : State) {
    const auto Series = Interleave(Contenders, RoundsFor(Size));
    Report(State, Contenders, Series);
    State.counters["ratio"] = RoundRatio(Series[0], Series[1]);
    State.counters["careful_ratio"] = RoundRatio(Series[0], Series[2]);
  }
  // How close the careful picture is to ours, on the same month.
  while (CarefulModel->control()->CurrentMonth() != OurCalendar->control()->CurrentMonth() ||
         CarefulModel->control()->CurrentYear() != OurCalendar->control()->CurrentYear())
    CarefulModel->control()->NextMonth();
  CarefulModel->grab();
  Careful->SetFrame(std::make_unique<TCarefulFrame>(*CarefulModel->control()));
  WaitPainted(PaintsSoFar());
  State.counters["careful_shared_pixels"] = Shared(Ours.Grab(), CarefulWindow.Grab());
  if (!Painted) State.SkipWithError("a month change was not followed by a paint");
}

// The window 3 pixels smaller each way and back, each with its paint; the pre-shaped widget
// makes its frame again for the new size from its memo.
void Resize(benchmark::State& State, QSize Size) {
  const QSize Smaller = Size - QSize(3, 3);
  const auto Large = Model(Size), Small = Model(Smaller);
  auto* PreShapedWidget = new TPreShapedWidget(*Large);
  PreShapedWidget->AddModel(*Small);
  TShownWindow Ours(new TOurCalendar, Size), PreShaped(PreShapedWidget, Size);
  for (const QSize& S : {Smaller, Size}) {
    Ours.Resize(S);
    PreShaped.Resize(S);
    if (!CheckEqual(State, Ours, PreShaped, "the pre-shaped widget after a resize")) return;
  }
  bool Painted = true;
  int OurTurn = 0, TheirTurn = 0;
  const std::vector<TContender> Contenders{
      {"ours",
       [&] { return Measure([&] { Painted &= Ours.Resize(OurTurn++ % 2 ? Size : Smaller); }); }},
      {"preshaped", [&] {
         return Measure([&] { Painted &= PreShaped.Resize(TheirTurn++ % 2 ? Size : Smaller); });
       }}};
  for (auto _ : State) {
    const auto Series = Interleave(Contenders, RoundsFor(Size));
    Report(State, Contenders, Series);
    State.counters["ratio"] = RoundRatio(Series[0], Series[1]);
  }
  if (!Painted) State.SkipWithError("a resize was not followed by a paint");
}

// The plain calendar's repaint against the same calendar over the JPEG in each placement, seven
// days blended; the figure is the worst placement's extra time.
void Background(benchmark::State& State, QSize Size) {
  std::vector<std::unique_ptr<TShownWindow>> Windows;
  Windows.push_back(std::make_unique<TShownWindow>(new TOurCalendar, Size));
  std::vector<TContender> Contenders{
      {"plain", [&, W = Windows.back().get()] { return Measure([W] { W->Repaint(); }); }}};
  static constexpr const char* Names[] = {"lefttop", "leftbottom", "righttop", "rightbottom",
                                          "center",  "tile",       "stretch"};
  for (int D = dsLeftTop; D <= dsStretch; ++D) {
    TOurCalendarOptions Options;
    Options.Background = true;
    Options.Display = static_cast<TMonthweaveBackgroundDisplay>(D);
    Windows.push_back(std::make_unique<TShownWindow>(new TOurCalendar(Options), Size));
    Contenders.push_back(
        {Names[D], [W = Windows.back().get()] { return Measure([W] { W->Repaint(); }); }});
  }
  for (auto _ : State) {
    const auto Series = Interleave(Contenders, RoundsFor(Size));
    Report(State, Contenders, Series);
    double Worst = 0;
    for (size_t C = 1; C < Series.size(); ++C) {
      std::vector<double> Extra;
      for (size_t R = 0; R < Series[C].RoundMedians.size(); ++R)
        Extra.push_back(Series[C].RoundMedians[R] - Series[0].RoundMedians[R]);
      Worst = std::max(Worst, Median(Extra) * 1e3);
    }
    State.counters["extra_ms"] = Worst;
  }
}

const std::vector<QSize>& WindowSizes() {
  static const std::vector<QSize> Sizes{{503, 317}, {1920, 1080}, {3840, 2160}};
  return Sizes;
}

}  // namespace

int DumpWindows(const std::string& Folder) {
  const QString Dir = QString::fromStdString(Folder);
  bool Saved = QDir().mkpath(Dir);
  auto Save = [&](TShownWindow& W, const std::string& Name) {
    Saved = W.Grab().save(Dir + "/" + QString::fromStdString(Name) + ".png", "PNG", 1) && Saved;
  };
  for (const QSize& Size : WindowSizes()) {
    const std::string Suffix =
        "_" + std::to_string(Size.width()) + "x" + std::to_string(Size.height());
    auto* OurCalendar = new TOurCalendar;
    TShownWindow Ours(OurCalendar, Size), Theirs(new TQtCalendar, Size);
    TShownWindow PreShaped(new TPreShapedWidget(*OurCalendar), Size);
    Save(Ours, "window_monthweave" + Suffix);
    Save(Theirs, "window_qcalendarwidget" + Suffix);
    Save(PreShaped, "window_preshaped" + Suffix);
    auto* Careful = new TCarefulWidget;
    TShownWindow CarefulWindow(Careful, Size);
    OurCalendar->control()->NextMonth();
    WaitPainted(PaintsSoFar());
    const auto CarefulModel = Model(Size);
    CarefulModel->control()->NextMonth();
    CarefulModel->grab();
    Careful->SetFrame(std::make_unique<TCarefulFrame>(*CarefulModel->control()));
    WaitPainted(PaintsSoFar());
    Save(Ours, "window_monthweave_next_month" + Suffix);
    Save(CarefulWindow, "window_careful_next_month" + Suffix);
  }
  TOurCalendarOptions Options;
  Options.Background = true;
  TShownWindow Background(new TOurCalendar(Options), QSize(1920, 1080));
  Save(Background, "window_monthweave_background_1920x1080");
  if (!Saved) {
    std::fprintf(stderr, "error: could not write every window picture to %s\n", Folder.c_str());
    return 1;
  }
  std::printf("window pictures written to %s (platform %s)\n", Folder.c_str(),
              qPrintable(QGuiApplication::platformName()));
  return 0;
}

void RegisterWindowBenchmarks() {
  using TPath = void (*)(benchmark::State&, QSize);
  const std::pair<const char*, TPath> Paths[] = {
      {"Click", Click}, {"Repaint", Repaint}, {"Month", Month}, {"Resize", Resize}};
  for (const auto& [Path, Run] : Paths)
    for (const QSize& Size : WindowSizes())
      Configure(benchmark::RegisterBenchmark(Name(Path, Size).c_str(), Run, Size), 0, ckManualTime)
          ->Iterations(1)
          ->Unit(benchmark::kMicrosecond);
  Configure(benchmark::RegisterBenchmark(Name("Background", QSize(1920, 1080)).c_str(), Background,
                                         QSize(1920, 1080)),
            0, ckManualTime)
      ->Iterations(1)
      ->Unit(benchmark::kMicrosecond);
}
