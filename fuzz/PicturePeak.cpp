// The hostile pictures of docs/RELIABILITY.md and what loading each costs.
//   picture_peak make DIR   writes the pictures into DIR
//   picture_peak FILE       loads FILE with TPicture::LoadFromFile and prints one table row:
//                           the file, the outcome (size or error text), the time, and the
//                           process's peak resident memory before and after the load
// scripts/picture-peak runs both, one process a file, so that each peak is the load's own.
#include <sys/resource.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "../tests/platform/ImageMaker.h"
#include <monthweave/Graphics.h>

using namespace mw;
using namespace mw::ImageMaker;

namespace {

// Linux gives ru_maxrss in KiB, so 204800 becomes 200. The value is a high-water mark that never
// falls when memory is freed, so a second load in one process could hide behind the first.
long PeakMiB() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss / 1024;
}

void Save(const std::string& Path, const TBytes& Data) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends.
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
}

QImage Flat(int Width, int Height, QImage::Format Format) {
  QImage Image(Width, Height, Format);
  Image.fill(QColor(40, 120, 200));
  return Image;
}

// An icon of one 32-bit bitmap, larger than any a designer writes (the directory says 256).
TBytes Icon(uint32_t Width, uint32_t Height) {
  TBytes D;
  const auto Put = [&D](uint32_t V, int Bytes) {
    for (int I = 0; I < Bytes; ++I) D.push_back(uint8_t(V >> (8 * I)));
  };
  const uint32_t MaskRow = (Width + 31) / 32 * 4;
  const uint32_t Size = 40 + Width * Height * 4 + Height * MaskRow;
  Put(0, 2), Put(1, 2), Put(1, 2);                             // an icon directory of one
  Put(0, 4), Put(1, 2), Put(32, 2), Put(Size, 4), Put(22, 4);  // its entry
  Put(40, 4), Put(Width, 4), Put(Height * 2, 4), Put(1, 2), Put(32, 2), D.resize(D.size() + 24, 0);
  D.resize(D.size() + size_t{Width} * Height * 4, 0x80);
  D.resize(D.size() + size_t{Height} * MaskRow, 0);
  return D;
}

void Make(const std::string& Dir) {
  const auto At = [&Dir](const char* Name) { return Dir + "/" + Name; };
  const QImage Small = Pattern(16, 16, 1);

  TBytes Huge = Jpeg(Small);
  SetJpegSize(Huge, 60000, 60000);
  Save(At("jpeg-declares-60000x60000.jpg"), Huge);
  Save(At("jpeg-316-scans.jpg"), Jpeg(Small, {.Gray = true, .Refinements = 4}));
  TBytes Bomb = Jpeg(Small, {.Gray = true, .Refinements = 7});  // 505 scans
  SetJpegSize(Bomb, 9400, 9400);
  Save(At("jpeg-505-scans-9400x9400.jpg"), Bomb);
  TBytes Work = Jpeg(Small, {.Gray = true, .Refinements = 0});  // 64 scans
  SetJpegSize(Work, 9000, 9000);
  Save(At("jpeg-64-scans-9000x9000.jpg"), Work);
  TBytes Coefficients = Jpeg(Small, {.Gray = true, .Progressive = true});
  SetJpegSize(Coefficients, 9000, 9000);
  Save(At("jpeg-progressive-9000x9000.jpg"), Coefficients);
  TBytes Cut = Jpeg(Pattern(64, 48, 5));
  Cut.resize(Cut.size() * 6 / 10);
  Cut.insert(Cut.end(), {0xFF, 0xD9});
  Save(At("jpeg-cut-end-marker-kept.jpg"), Cut);
  Save(At("jpeg-baseline-9400x9400.jpg"),
       Jpeg(Flat(9400, 9400, QImage::Format_RGB32), {.Gray = true}));
  Save(At("jpeg-progressive-6000x4000.jpg"),
       Jpeg(Flat(6000, 4000, QImage::Format_RGB32), {.Subsampled = true, .Progressive = true}));

  Save(At("png-8192x8192.png"), WithQt(Flat(8192, 8192, QImage::Format_RGB32), "png"));
  Save(At("png-palette-8192x8192.png"),
       WithQt(Flat(8192, 8192, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8),
              "png"));
  TBytes HugePng = WithQt(Small, "png");
  for (int I : {16, 20}) {  // IHDR width and height: 100000 each (the CRC no longer matches)
    HugePng[size_t(I)] = 0;
    HugePng[size_t(I) + 1] = 0x01;
    HugePng[size_t(I) + 2] = 0x86;
    HugePng[size_t(I) + 3] = 0xA0;
  }
  Save(At("png-declares-100000x100000.png"), HugePng);
  TBytes HalfBmp = Bmp(Pattern(64, 64, 3), 24);
  HalfBmp.resize(HalfBmp.size() / 2);
  Save(At("bmp-24-bit-cut-in-half.bmp"), HalfBmp);
  TBytes HugeBmp = Bmp(Small, 24);
  HugeBmp[18] = 0x50, HugeBmp[19] = 0xC3, HugeBmp[20] = HugeBmp[21] = 0;  // 50000 wide
  HugeBmp[22] = 0x50, HugeBmp[23] = 0xC3, HugeBmp[24] = HugeBmp[25] = 0;  // 50000 high
  Save(At("bmp-declares-50000x50000.bmp"), HugeBmp);
  Save(At("bmp-8192x8192.bmp"), Bmp(Flat(8192, 8192, QImage::Format_RGB32), 24));
  TBytes ShortGif = Gif(Pattern(64, 64, 3));
  ShortGif.resize(ShortGif.size() * 3 / 4);
  Save(At("gif-cut.gif"), ShortGif);
  TBytes Outside = Gif(Pattern(8, 8, 3), {.Left = 0});
  Outside[6] = 4;  // the screen is 4 pixels wide, the frame 8
  Save(At("gif-frame-off-its-screen.gif"), Outside);
  Save(At("png-small.png"), WithQt(Small, "png"));
  Save(At("png-palette-7300x7300.png"),
       WithQt(Flat(7300, 7300, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8),
              "png"));
  Save(At("png-16-bit-4700x4700.png"), WithQt(Flat(4700, 4700, QImage::Format_RGBA64), "png"));
  Save(At("gif-5790x5790.gif"), Gif(Flat(5790, 5790, QImage::Format_Indexed8)));
  Save(At("gif-8192x8192.gif"), Gif(Flat(8192, 8192, QImage::Format_Indexed8)));
  Save(At("ico-256x256.ico"), Icon(256, 256));
  Save(At("ico-8192x8192.ico"), Icon(8192, 8192));
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 2) {
    std::fprintf(stderr, "usage: %s make DIR | %s FILE\n", Argv[0], Argv[0]);
    return 2;
  }
  // Qt reads this variable while the application object is built, so it must be set first; the 0
  // keeps a platform the caller has already chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication App(Argc, Argv);
  if (std::string(Argv[1]) == "make" && Argc == 3) {
    Make(Argv[2]);
    return 0;
  }
  const std::string File = Argv[1];
  // Taken after Qt has started, so its start-up memory counts as before. A load that stays below
  // that earlier peak shows two equal figures.
  const long Before = PeakMiB();
  const auto Start = std::chrono::steady_clock::now();
  std::string Outcome;
  {
    TPicture Picture;
    // A refused picture is a result too: its error text fills the row and the exit status stays 0.
    // Other exception types are not caught here.
    try {
      Picture.LoadFromFile(File);
      Outcome =
          "loads, " + std::to_string(Picture.Width()) + " x " + std::to_string(Picture.Height());
    } catch (const EInvalidGraphic& E) {
      Outcome = E.what();
      // The path in the error text is shortened, so the row does not depend on the directory.
      const size_t Name = Outcome.find(File);
      if (Name != std::string::npos) Outcome.replace(Name, File.size(), "…");
    }
  }
  // Picture has left its block by now, so the time includes releasing it.
  const double Ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  const size_t Slash = File.rfind('/');
  std::printf("| %s | %s | %.1f ms | %ld MiB (%ld before) |\n",
              File.substr(Slash == std::string::npos ? 0 : Slash + 1).c_str(), Outcome.c_str(), Ms,
              PeakMiB(), Before);
  return 0;
}
