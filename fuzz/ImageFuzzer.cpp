// Bytes loaded as a picture (JPEG through libjpeg-turbo; PNG, BMP, GIF and ICO through Qt). An
// input that starts like an image file is loaded as it is; any other input describes a valid
// image (format, variant, size, pattern), made here and then damaged by the operations the rest
// of the input lists (cuts, changed bytes and runs, inserted and repeated ranges, a cut with
// the format's end appended). Each file is loaded twice, once from memory and once from a file,
// with the heap pre-filled differently each time: the two must end alike, in an EInvalidGraphic
// naming the data and leaving the picture as it was, or in the same pixels. Anything else
// escaping, an empty or oversized result, or a failure to draw what was loaded is a finding.
// Allocations past the decoding limit are caught by libFuzzer's -malloc_limit_mb, and slow
// decodes (scan bombs) by its -timeout.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "../tests/platform/ImageMaker.h"
#include "FuzzSupport.h"
#include <monthweave/Graphics.h>

// The sanitizers' allocator hooks, where a sanitizer runtime is linked (weak: none otherwise).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void*,
                                                                        size_t),
                                                         void (*Free)(const volatile void*))
    __attribute__((weak));

using namespace mw;
using ImageMaker::TBytes;

namespace {

constexpr const char* DataName = "fuzz-input";

// ---- The heap's fill ---------------------------------------------------------------------------

// While non-negative, every small new allocation is filled with this byte, so that memory a
// decoder allocates and never writes differs between the two loads. Large ones come fresh from
// the system, zeroed (and calloc zeroes its block after the hook).
volatile int GHeapFill = -1;
constexpr size_t MaxFilledAllocation = 128 * 1024;

void OnMalloc(const volatile void* Block, size_t Size) {
  const int Fill = GHeapFill;
  if (Fill >= 0 && Block && Size <= MaxFilledAllocation)
    std::memset(const_cast<void*>(Block), Fill, Size);
}
void OnFree(const volatile void*) {}

struct THeapFill {
  explicit THeapFill(int Fill) { GHeapFill = Fill; }
  ~THeapFill() { GHeapFill = -1; }
};

// ---- Generated files ---------------------------------------------------------------------------

class TInput {
 public:
  TInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool Empty() const { return FAt >= FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  uint32_t Word() { return uint32_t{Byte()} | uint32_t{Byte()} << 8; }
  uint32_t Long() { return Word() | Word() << 16; }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

TBytes Generate(TInput& In) {
  using namespace ImageMaker;
  const uint8_t Kind = In.Byte();
  const uint8_t Variant = In.Byte();
  const int Width = 1 + In.Byte() % 96, Height = 1 + In.Byte() % 96;
  const uint32_t Seed = In.Long();
  const bool Alpha = Variant & 1;
  const QImage Image = Pattern(Width, Height, Seed, Alpha);
  switch (Kind % 5) {
    case 0: {
      static const int Bits[] = {1, 4, 8, 16, 24, 32};
      // The OS/2 layout in place of top-down run-length data, which BMP does not allow.
      static const int Os2Bits[] = {1, 4, 8, 24};
      if ((Variant & 0x70) == 0x70) return Os2Bmp(Image, Os2Bits[(Variant >> 1) % 4]);
      return Bmp(Image, Bits[(Variant >> 1) % 6], Variant & 0x10, (Variant & 0x60) == 0x60);
    }
    case 1: {
      TGifOptions Options;
      Options.Interlaced = Variant & 2;
      Options.Transparent = Variant & 4;
      Options.LocalPalette = Variant & 8;
      Options.Left = (Variant >> 4) & 3;
      Options.Top = (Variant >> 6) & 3;
      return Gif(Image, Options);
    }
    case 2: {
      static const QImage::Format Formats[] = {QImage::Format_RGB32,    QImage::Format_ARGB32,
                                               QImage::Format_Indexed8, QImage::Format_Grayscale8,
                                               QImage::Format_RGBA64,   QImage::Format_Mono};
      return WithQt(Image.convertToFormat(Formats[(Variant >> 1) % 6]), "png", Variant & 0x80);
    }
    case 3: return WithQt(Image.convertToFormat(QImage::Format_ARGB32), "ico");
    default: {
      TJpegOptions Options;
      Options.Quality = 10 + Variant % 90;
      Options.Gray = Variant & 1;
      Options.Subsampled = Variant & 2;
      Options.Progressive = Variant & 4;
      Options.RestartRows = (Variant >> 3) & 1;
      Options.Arithmetic = (Variant & 0x30) == 0x30;
      if ((Variant & 0xC0) == 0xC0) Options.Refinements = (Variant >> 3) & 7;
      return Jpeg(Image, Options);
    }
  }
}

// The bytes a cut file of the given format ends with, to keep its end marker.
TBytes TrailerOf(const TBytes& File) {
  if (File.size() >= 2 && File[0] == 0xFF && File[1] == 0xD8) return {0xFF, 0xD9};
  if (File.size() >= 4 && File[0] == 0x89 && File[1] == 'P')
    return {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  if (File.size() >= 3 && File[0] == 'G' && File[1] == 'I') return {0, 0x3B};
  return {0, 0};
}

void Damage(TBytes& File, TInput& In) {
  for (int Ops = 0; !In.Empty() && Ops < 16 && !File.empty(); ++Ops) {
    const uint8_t Op = In.Byte();
    const size_t At = In.Word() % File.size();
    switch (Op % 6) {
      case 0: File.resize(At); break;
      case 1: File[At] ^= static_cast<uint8_t>(In.Byte() | 1); break;
      case 2: {
        const size_t N = std::min<size_t>(In.Byte(), File.size() - At);
        std::memset(File.data() + At, In.Byte(), N);
        break;
      }
      case 3: {
        const size_t N = In.Byte();
        File.insert(File.begin() + static_cast<long>(At), N, In.Byte());
        break;
      }
      case 4: {
        const TBytes Trailer = TrailerOf(File);
        File.resize(At);
        File.insert(File.end(), Trailer.begin(), Trailer.end());
        break;
      }
      default: {
        // A range repeated: more chunks, blocks or scans than the file had.
        const size_t N = std::min<size_t>(In.Word() % 2048, File.size() - At);
        const int Times = 1 + In.Byte() % 32;
        const TBytes Range(File.begin() + static_cast<long>(At),
                           File.begin() + static_cast<long>(At + N));
        for (int I = 0; I < Times && File.size() < 65536; ++I)
          File.insert(File.begin() + static_cast<long>(At), Range.begin(), Range.end());
      }
    }
  }
}

bool LooksLikeAnImage(const uint8_t* Data, size_t Size) {
  auto Starts = [&](std::initializer_list<uint8_t> Magic) {
    return Size >= Magic.size() && std::equal(Magic.begin(), Magic.end(), Data);
  };
  return Starts({0xFF, 0xD8}) || Starts({0x89, 'P', 'N', 'G'}) || Starts({'G', 'I', 'F', '8'}) ||
         Starts({'B', 'M'}) || Starts({0, 0, 1, 0});
}

// ---- Loads
// ---------------------------------------------------------------------------------------

// Reads the first and the last byte of every row, so that a stride or size that does not match
// the store shows up under the address sanitizer.
void TouchRows(const TBitmap& Pixels) {
  const size_t RowBytes = static_cast<size_t>(Pixels.Width()) * Pixels.BytesPerPixel();
  if (static_cast<int64_t>(RowBytes) > Pixels.Stride()) Finding("a row is wider than the stride");
  volatile uint8_t Sink = 0;
  for (int32_t Y = 0; Y < Pixels.Height(); ++Y) {
    const uint8_t* Row = Pixels.ScanLine(Y);
    Sink = Sink ^ Row[0] ^ Row[RowBytes - 1];
  }
}

struct TOutcome {
  std::string Error;  // the reason after the data's name, if the load failed
  int Width = 0, Height = 0, Format = -1;
  std::vector<uint8_t> Pixels;
};

std::string TempPath() {
  static const std::string Path = [] {
    char Name[] = "/tmp/monthweave-image-fuzz-XXXXXX";
    const int Fd = mkstemp(Name);
    if (Fd < 0) Finding("no temporary file");
    close(Fd);
    return std::string(Name);
  }();
  return Path;
}

TOutcome Load(const uint8_t* Data, size_t Size, bool FromFile, int HeapFill) {
  const std::string Name = FromFile ? TempPath() : DataName;
  if (FromFile) {
    if (const char* Keep = std::getenv("IMAGE_FUZZ_KEEP")) {
      std::FILE* K = std::fopen(Keep, "wb");
      if (K) std::fwrite(Data, 1, Size, K), std::fclose(K);
    }
    std::FILE* F = std::fopen(Name.c_str(), "wb");
    if (!F || std::fwrite(Data, 1, Size, F) != Size || std::fclose(F) != 0)
      Finding("the input could not be written to a file");
  }
  TPicture Picture;
  TBitmap Before;
  Before.SetSize(2, 2);
  Picture.SetGraphic(&Before);
  const TGraphic* Previous = Picture.Graphic();
  int Changes = 0;
  Picture.SetOnChange([&Changes](TObject*) { ++Changes; });

  TOutcome Outcome;
  try {
    THeapFill Fill(HeapFill);
    if (FromFile)
      Picture.LoadFromFile(Name);
    else
      Picture.LoadFromMemory(Data, Size, Name);
  } catch (const EInvalidGraphic& E) {
    if (Picture.Graphic() != Previous || Changes != 0)
      Finding("a failed load changed the picture", E.what());
    const std::string Message = E.what();
    const size_t At = Message.find(Name);
    if (At == std::string::npos) Finding("EInvalidGraphic does not name the data", E.what());
    Outcome.Error = Message.substr(At + Name.size());
    return Outcome;
  } catch (const std::exception& E) {
    Finding("a load raised something other than EInvalidGraphic", E.what());
  } catch (...) {
    Finding("a load raised an exception of no standard type");
  }

  const TGraphic* Graphic = Picture.Graphic();
  if (Graphic == nullptr || Graphic == Previous) Finding("a successful load kept no new graphic");
  if (Changes != 1) Finding("a successful load did not notify exactly once");
  if (Graphic->Empty()) Finding("a successful load gave an empty graphic");
  const TBitmap& Pixels = Graphic->Pixels();
  if (Pixels.Width() != Graphic->Width() || Pixels.Height() != Graphic->Height())
    Finding("the graphic's size and its pixels' size differ");
  if (int64_t{Pixels.Stride()} * Pixels.Height() > MaxDecodedImageBytes)
    Finding("the decoded pixels exceed the decoding limit");
  TouchRows(Pixels);
  Outcome.Width = Pixels.Width();
  Outcome.Height = Pixels.Height();
  Outcome.Format = Pixels.PixelFormat();
  const size_t RowBytes = static_cast<size_t>(Pixels.Width()) * Pixels.BytesPerPixel();
  Outcome.Pixels.reserve(RowBytes * static_cast<size_t>(Pixels.Height()));
  for (int32_t Y = 0; Y < Pixels.Height(); ++Y)
    Outcome.Pixels.insert(Outcome.Pixels.end(), Pixels.ScanLine(Y), Pixels.ScanLine(Y) + RowBytes);

  // Drawn as the calendar draws its background: at a position, and stretched over a region.
  try {
    TBitmap Target;
    Target.SetSize(8, 8);
    Target.Canvas()->Draw(-1, -1, Graphic);
    Target.Canvas()->StretchDraw(Rect(0, 0, 8, 8), Graphic);
    Target.Canvas()->Flush();
    TPicture Copy;
    Copy.Assign(&Picture);
    if (Copy.Width() != Picture.Width() || Copy.Height() != Picture.Height())
      Finding("a copy of the picture has another size");
  } catch (const std::exception& E) {
    Finding("a loaded graphic could not be drawn or copied", E.what());
  }
  return Outcome;
}

void Check(const uint8_t* Data, size_t Size) {
  const TOutcome Memory = Load(Data, Size, /*FromFile=*/false, 0x3C);
  const TOutcome File = Load(Data, Size, /*FromFile=*/true, 0xC3);
  if (Memory.Error != File.Error)
    Finding("loads from memory and from a file ended differently",
            (Memory.Error + " |" + File.Error).c_str());
  if (Memory.Width != File.Width || Memory.Height != File.Height || Memory.Format != File.Format)
    Finding("two loads of the same data gave different sizes");
  if (Memory.Pixels != File.Pixels) {
    size_t At = 0;
    while (Memory.Pixels[At] == File.Pixels[At]) ++At;
    char Detail[160];
    std::snprintf(Detail, sizeof Detail,
                  "%d x %d, format %d, %02x%02x%02x%02x..., first at byte %zu", Memory.Width,
                  Memory.Height, Memory.Format, Data[0], Size > 1 ? Data[1] : 0,
                  Size > 2 ? Data[2] : 0, Size > 3 ? Data[3] : 0, At);
    Finding("two loads of the same data gave different pixels", Detail);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzApplication();
  if (__sanitizer_install_malloc_and_free_hooks)
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0 || LooksLikeAnImage(Data, Size)) {
    Check(Data, Size);
    return 0;
  }
  TInput In(Data, Size);
  TBytes File = Generate(In);
  if (File.empty()) return 0;  // settings the encoder refused
  Damage(File, In);
  Check(File.data(), File.size());
  return 0;
}
