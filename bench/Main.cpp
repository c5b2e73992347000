// monthweave_bench: every figure beside its reference in one run, then one summary line of
// ratios. Flags of its own: --smoke (one iteration of everything, for the test suite),
// --dump-images=DIR (writes the painted pictures of the headless paint figures as PNG files)
// and --dump-windows=DIR (the same for the window figures, on the platform the program runs
// on, so that offscreen and xcb pictures can be compared). Google
// Benchmark's own flags (--benchmark_filter, --benchmark_repetitions, ...) work as usual.
#include <QApplication>
#include <QDir>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Bench.h"
#include "Scenes.h"

using namespace mw;

namespace {

TBenchSettings Settings;

// The console output as usual, while keeping each benchmark's mean time per iteration and its
// counters by name for the summary.
class TCollectingReporter : public benchmark::ConsoleReporter {
 public:
  struct TResult {
    double Seconds = 0;  // per iteration, mean over the repetitions
    int Runs = 0;
    std::map<std::string, double> Counters;
    bool FromMedian = false;
  };

  using ConsoleReporter::ConsoleReporter;

  // With repetitions the median is taken; otherwise the mean of the runs.
  void ReportRuns(const std::vector<Run>& Reports) override {
    ConsoleReporter::ReportRuns(Reports);
    for (const Run& R : Reports) {
      if (R.error_occurred) {
        FErrors.push_back(R.benchmark_name() + ": " + R.error_message);
        continue;
      }
      const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
      if (R.run_type != Run::RT_Iteration && !Median) continue;
      TResult& Result = FResults[R.run_name.function_name];
      if (Result.FromMedian) continue;
      if (Median) Result = TResult{0, 0, {}, true};
      const double Seconds =
          R.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(R.time_unit);
      Result.Seconds = (Result.Seconds * Result.Runs + Seconds) / (Result.Runs + 1);
      for (const auto& [Name, Counter] : R.counters)
        Result.Counters[Name] =
            (Result.Counters[Name] * Result.Runs + Counter.value) / (Result.Runs + 1);
      ++Result.Runs;
    }
  }

  std::optional<double> Seconds(const std::string& Name) const {
    auto It = FResults.find(Name);
    if (It == FResults.end()) return std::nullopt;
    return It->second.Seconds;
  }
  std::optional<double> Counter(const std::string& Name, const std::string& Counter) const {
    auto It = FResults.find(Name);
    if (It == FResults.end()) return std::nullopt;
    auto C = It->second.Counters.find(Counter);
    if (C == It->second.Counters.end()) return std::nullopt;
    return C->second;
  }
  const std::vector<std::string>& Errors() const { return FErrors; }

 private:
  std::map<std::string, TResult> FResults;
  std::vector<std::string> FErrors;
};

std::string Ratio(std::optional<double> Ours, std::optional<double> Reference, int Decimals = 3) {
  if (!Ours || !Reference || *Reference <= 0) return "n/a";
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.*f", Decimals, *Ours / *Reference);
  return Text;
}

std::string Number(std::optional<double> Value, int Decimals) {
  if (!Value) return "n/a";
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.*f", Decimals, *Value);
  return Text;
}

void PrintSummary(const TCollectingReporter& R) {
  // Cost per pixel at each size, and the largest size against the smallest.
  for (const char* Kind : {"Plain", "Background"}) {
    std::string Line = std::string("scaling ") + Kind + " ns_per_px:";
    const std::string Base = std::string("Scaling/") + Kind + "/";
    for (const char* Size : {"503x317", "1280x800", "1920x1080", "2560x1600", "3840x2160"})
      Line += std::string(" ") + Size + "=" + Number(R.Counter(Base + Size, "ns_per_px"), 3);
    Line += " 3840x2160_vs_503x317=" + Ratio(R.Counter(Base + "3840x2160", "ns_per_px"),
                                             R.Counter(Base + "503x317", "ns_per_px"));
    std::printf("%s\n", Line.c_str());
  }
  const auto Paint = R.Seconds("Paint/Monthweave");
  const auto Paint1080 = R.Seconds("Scaling/Plain/1920x1080");
  // The worst placement with seven blended days, beyond the plain paint.
  std::optional<double> Extra;
  std::string Worst = "n/a";
  for (int D = dsLeftTop; D <= dsStretch; ++D) {
    const std::string Name =
        PlacementName(TSceneSize{1920, 1080}, static_cast<TMonthweaveBackgroundDisplay>(D), true);
    const auto T = R.Seconds(Name);
    if (!T || !Paint1080) continue;
    const double Ms = (*T - *Paint1080) * 1e3;
    if (!Extra || Ms > *Extra) {
      Extra = Ms;
      Worst = Name;
    }
  }
  if (Extra) std::printf("worst background placement at 1920x1080: %s\n", Worst.c_str());
  // Start-up: the paired medians when they ran, else the two separate figures.
  auto Startup = R.Counter("Startup/Paired", "time_ratio");
  if (!Startup) {
    const auto Ours = R.Seconds("Startup/UserDataMWDemo"),
               Theirs = R.Seconds("Startup/QCalendarWidget");
    if (Ours && Theirs && *Theirs > 0) Startup = *Ours / *Theirs;
  }
  // Equal bytes: the ratio of throughputs is the inverse ratio of the times.
  std::printf(
      "summary: paint_vs_qcalendar=%s paint_vs_handwritten=%s alloc_per_month=%s "
      "blend_vs_memcpy=%s startup_vs_qcalendar=%s paint_vs_preshaped=%s "
      "paint_vs_preshaped_1080p=%s render_vs_qcalendar=%s background_extra_ms_1080p=%s "
      "px_cost_4k_vs_1080p=%s month_first_paint_vs_steady=%s resize_first_paint_vs_steady=%s "
      "paint_mallocs=%s month_mallocs=%s rss_vs_qcalendar=%s",
      Ratio(Paint, R.Seconds("Paint/QCalendarWidget")).c_str(),
      Ratio(Paint, R.Seconds("Paint/HandWritten")).c_str(),
      Number(R.Counter("Navigation/Monthweave/NextMonth", "allocs_per_call"), 3).c_str(),
      Ratio(R.Seconds("AlphaBlend/memcpy/1920x1080"), R.Seconds("AlphaBlend/Monthweave/1920x1080"))
          .c_str(),
      Number(Startup, 3).c_str(), Ratio(Paint, R.Seconds("Paint/PreShaped")).c_str(),
      Ratio(Paint1080, R.Seconds("Paint/PreShaped/1920x1080")).c_str(),
      Ratio(R.Seconds("Render/Monthweave"), R.Seconds("Paint/QCalendarWidget")).c_str(),
      Number(Extra, 3).c_str(),
      Ratio(R.Counter("Scaling/Plain/3840x2160", "ns_per_px"),
            R.Counter("Scaling/Plain/1920x1080", "ns_per_px"))
          .c_str(),
      Ratio(R.Seconds("Month/FirstPaint"), Paint).c_str(),
      Ratio(R.Seconds("Resize/FirstPaint/1920x1080"), Paint1080).c_str(),
      Number(R.Counter("Paint/Monthweave", "mallocs_per_paint"), 1).c_str(),
      Number(R.Counter("Navigation/Monthweave/NextMonth", "mallocs_per_call"), 3).c_str(),
      Number(R.Counter("Startup/Paired", "peak_ratio"), 3).c_str());
  // The window figures: ours against each reference in the same run.
  const std::pair<const char*, const char*> Sizes[] = {
      {"503", "503x317"}, {"1080", "1920x1080"}, {"4k", "3840x2160"}};
  auto Window = [&](const char* Path, const char* Size, const char* Counter) {
    return R.Counter(std::string("Window/") + Path + "/" + Size, Counter);
  };
  std::string Line;
  auto Add = [&](const std::string& Name, const std::string& Value) {
    Line += " " + Name + "=" + Value;
  };
  for (const auto& [Short, Size] : Sizes)
    Add(std::string("win_click_vs_qcal_") + Short, Number(Window("Click", Size, "ratio"), 3));
  for (const auto& [Short, Size] : Sizes)
    Add(std::string("win_repaint_vs_preshaped_") + Short,
        Number(Window("Repaint", Size, "ratio"), 3));
  for (const auto& [Short, Size] : Sizes)
    Add(std::string("win_month_vs_qcal_") + Short, Number(Window("Month", Size, "ratio"), 3));
  Add("month_first_vs_careful", Number(Window("Month", "503x317", "careful_ratio"), 3));
  for (const auto& [Short, Size] : Sizes)
    Add(std::string("win_resize_vs_preshaped_") + Short,
        Number(Window("Resize", Size, "ratio"), 3));
  Add("win_background_extra_ms_1080", Number(Window("Background", "1920x1080", "extra_ms"), 3));
  Add("win_px_cost_4k_vs_1080", Ratio(Window("Repaint", "3840x2160", "ours_ns_per_px"),
                                      Window("Repaint", "1920x1080", "ours_ns_per_px")));
  for (const char* Size : {"503x317", "1920x1080"}) {
    const std::string Short = Size[0] == '5' ? "503" : "1080";
    const std::string Name = std::string("Startup/Window/") + Size;
    Add("win_startup_vs_qcal_" + Short, Number(R.Counter(Name, "time_ratio"), 3));
  }
  for (const char* Size : {"503x317", "1920x1080"}) {
    const std::string Short = Size[0] == '5' ? "503" : "1080";
    Add("win_rss_vs_qcal_" + Short,
        Number(R.Counter(std::string("Startup/Window/") + Size, "peak_ratio"), 3));
  }
  Add("win_repaint_mallocs_1080", Number(Window("Repaint", "1920x1080", "extra_mallocs"), 1));
  Add("win_click_mallocs_1080", Number(Window("Click", "1920x1080", "extra_mallocs"), 1));
  std::printf("%s\n", Line.c_str());
  std::fflush(stdout);
}

// The share of pixels two pictures of the same size have in common.
double SharedPixels(const QImage& A, const QImage& B) {
  int64_t Same = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X) Same += A.pixel(X, Y) == B.pixel(X, Y);
  return double(Same) / (double(A.width()) * A.height());
}

// The hand-written frame is a fair reference only while it draws the calendar's picture.
constexpr double MinSharedPixels = 0.98;

double CheckHandWritten() {
  TCalendarScene Scene;
  const THandWrittenFrame Frame(Scene.Control());
  QImage HandWritten(Scene.BackBuffer().size(), QImage::Format_RGB32);
  Frame.Paint(HandWritten);
  const double Shared = SharedPixels(Scene.BackBuffer(), HandWritten);
  std::printf("reference check: the hand-written frame shares %.2f%% of the calendar's pixels\n",
              100 * Shared);
  return Shared;
}

const char* DisplayName(TMonthweaveBackgroundDisplay D) {
  static constexpr const char* Names[] = {"LeftTop", "LeftBottom", "RightTop", "RightBottom",
                                          "Center",  "Tile",       "Stretch"};
  return Names[D];
}

// Every scene the benchmark paints, each after the paint it measures, by a file name.
template <typename TVisit>
void ForEachScene(TVisit Visit) {
  {
    TCalendarScene Scene;
    Scene.Paint();
    Visit("monthweave", Scene.BackBuffer());
  }
  {
    TCalendarScene Scene(TSceneOptions{DemoClientWidth, DemoClientHeight, true});
    Scene.Paint();
    Visit("monthweave_background", Scene.BackBuffer());
  }
  // Text drawn as outlines (the large day numbers) can come out a shade apart depending on which
  // font sizes the process made before, so the scenes keep the order of the images taken
  // before the paint changes, and the sizes added since come last.
  const std::vector<TSceneSize> Sizes{{503, 317}, {1280, 800}, {2560, 1600}, {3840, 2160}};
  for (const TSceneSize& Size : Sizes)
    for (bool Background : {false, true}) {
      TCalendarScene Scene(TSceneOptions{Size.Width, Size.Height, Background});
      Scene.Paint();
      Visit(std::string("scaling_") + (Background ? "background_" : "plain_") + Size.Name(),
            Scene.BackBuffer());
    }
  for (const TSceneSize& Size : PlacementSizes()) {
    for (int D = dsLeftTop; D <= dsStretch; ++D)
      for (bool Blended : {false, true}) {
        const auto Display = static_cast<TMonthweaveBackgroundDisplay>(D);
        TCalendarScene Scene(TSceneOptions{Size.Width, Size.Height, true, Display, Blended});
        Scene.Paint();
        Visit(std::string("placement_") + Size.Name() + "_" + DisplayName(Display) +
                  (Blended ? "_blended" : "_plain"),
              Scene.BackBuffer());
      }
  }
  {
    TSceneOptions Options;
    Options.DatedTexts = true;
    TCalendarScene Scene(Options);
    Scene.Control().NextMonth();
    Scene.Paint();
    Visit("month_change", Scene.BackBuffer());
    Scene.Control().NextMonth();
    Scene.Paint();
    Visit("month_change_2", Scene.BackBuffer());
  }
  {
    TCalendarScene Scene(TSceneOptions{1920, 1080});
    Scene.Paint();
    Visit("scaling_plain_1920x1080", Scene.BackBuffer());
    Scene.Resize(1900, 1050);
    Scene.Paint();
    Visit("resize_1900x1050", Scene.BackBuffer());
  }
}

// The pictures behind the paint figures, for a look, and where the calendar and the
// hand-written frame differ (red over a faded copy of the calendar).
int DumpImages(const std::string& Folder) {
  TCalendarScene Scene;
  const THandWrittenFrame Frame(Scene.Control());
  QImage HandWritten(Scene.BackBuffer().size(), QImage::Format_RGB32);
  Frame.Paint(HandWritten);
  TQCalendarScene Peer;
  const QImage& A = Scene.BackBuffer();
  QImage Difference(A.size(), QImage::Format_RGB32);
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X) {
      const int Grey = 192 + qGray(A.pixel(X, Y)) / 4;
      Difference.setPixel(
          X, Y,
          A.pixel(X, Y) == HandWritten.pixel(X, Y) ? qRgb(Grey, Grey, Grey) : qRgb(255, 0, 0));
    }
  const QString Dir = QString::fromStdString(Folder);
  bool Saved = QDir().mkpath(Dir) && HandWritten.save(Dir + "/handwritten.png") &&
               Difference.save(Dir + "/difference.png") &&
               Peer.Image().save(Dir + "/qcalendarwidget.png");
  ForEachScene([&](const std::string& Name, const QImage& Image) {
    // MONTHWEAVE_DUMP_ONLY=part writes only the scenes whose name contains it.
    if (const char* Only = std::getenv("MONTHWEAVE_DUMP_ONLY");
        Only && Name.find(Only) == std::string::npos)
      return;
    Saved = Image.save(Dir + "/" + QString::fromStdString(Name) + ".png", "PNG", 1) && Saved;
  });
  if (!Saved) {
    std::fprintf(stderr, "error: could not write every image to %s\n", Folder.c_str());
    return 1;
  }
  std::printf("images written to %s; the hand-written frame shares %.2f%% of the pixels\n",
              Folder.c_str(), 100 * SharedPixels(A, HandWritten));
  return 0;
}

// The pre-shaped frame is a fair reference only while its pixels are the calendar's, all of them.
double CheckPreShaped(const TSceneSize& Size) {
  TCalendarScene Scene(TSceneOptions{Size.Width, Size.Height});
  const TPreShapedFrame Frame(Scene.Control());
  QImage Image(Scene.BackBuffer().size(), QImage::Format_RGB32);
  Image.fill(Qt::black);
  Frame.Paint(Image);
  const double Shared = SharedPixels(Scene.BackBuffer(), Image);
  std::printf(
      "reference check: the pre-shaped frame at %s shares %.4f%% of the calendar's pixels\n",
      Size.Name().c_str(), 100 * Shared);
  return Shared;
}

}  // namespace

const TBenchSettings& BenchSettings() { return Settings; }
void SetBenchSettings(const TBenchSettings& S) { Settings = S; }

benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* B, double MinSeconds,
                                          TClock Clock) {
  if (Clock == ckManualTime)
    B->UseManualTime();
  else
    B->UseRealTime();
  if (Settings.Smoke) return B->Iterations(1);
  if (MinSeconds > 0) B->MinTime(MinSeconds);
  return B;
}

int main(int argc, char** argv) {
  // The widgets and fonts need a platform; no window is ever put on a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication App(argc, argv);

  std::string DumpFolder, WindowFolder;
  std::vector<char*> Rest{argv[0]};
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--smoke") == 0)
      Settings.Smoke = true;
    else if (std::strncmp(argv[I], "--dump-images=", 14) == 0)
      DumpFolder = argv[I] + 14;
    else if (std::strncmp(argv[I], "--dump-windows=", 15) == 0)
      WindowFolder = argv[I] + 15;
    else
      Rest.push_back(argv[I]);
  }
  if (!DumpFolder.empty()) return DumpImages(DumpFolder);
  if (!WindowFolder.empty()) return DumpWindows(WindowFolder);

  int Count = static_cast<int>(Rest.size());
  benchmark::Initialize(&Count, Rest.data());
  if (benchmark::ReportUnrecognizedArguments(Count, Rest.data())) return 2;

  RegisterPaintBenchmarks();
  RegisterScalingBenchmarks();
  RegisterNavigationBenchmarks();
  RegisterBlendBenchmarks();
  RegisterStartupBenchmarks();
  RegisterFairBenchmarks();
  RegisterWindowBenchmarks();
  RegisterWindowStartupBenchmarks();

  const bool FairReference = CheckHandWritten() >= MinSharedPixels &&
                             CheckPreShaped(TSceneSize{DemoClientWidth, DemoClientHeight}) == 1.0 &&
                             CheckPreShaped(TSceneSize{1920, 1080}) == 1.0;
  if (!FairReference)
    std::fprintf(stderr,
                 "error: a QPainter reference no longer draws the calendar's picture; "
                 "see --dump-images\n");

  TCollectingReporter Reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                     : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  PrintSummary(Reporter);
  for (const std::string& E : Reporter.Errors()) std::fprintf(stderr, "error: %s\n", E.c_str());
  return Reporter.Errors().empty() && FairReference ? 0 : 1;
}
