// Bytes loaded as a picture from memory (JPEG through libjpeg-turbo; PNG, BMP, GIF and ICO
// through Qt). Every input ends in a loaded graphic, or in EInvalidGraphic naming the data and
// leaving the picture as it was; anything else escaping, an empty or oversized result, or a
// failure to draw what was loaded is a finding. Allocations past the decoding limit are caught
// by libFuzzer's -malloc_limit_mb.
#include <cstdint>
#include <cstring>
#include <exception>

#include "FuzzSupport.h"
#include <monthweave/Graphics.h>

using namespace mw;

namespace {

constexpr const char* DataName = "fuzz-input";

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TPicture Picture;
  TBitmap Before;
  Before.SetSize(2, 2);
  Picture.SetGraphic(&Before);
  const TGraphic* Previous = Picture.Graphic();
  int Changes = 0;
  Picture.SetOnChange([&Changes](TObject*) { ++Changes; });

  try {
    Picture.LoadFromMemory(Data, Size, DataName);
  } catch (const EInvalidGraphic& E) {
    if (Picture.Graphic() != Previous || Changes != 0)
      Finding("a failed load changed the picture", E.what());
    if (std::strstr(E.what(), DataName) == nullptr)
      Finding("EInvalidGraphic does not name the data", E.what());
    return 0;
  } catch (const std::exception& E) {
    Finding("LoadFromMemory raised something other than EInvalidGraphic", E.what());
  } catch (...) {
    Finding("LoadFromMemory raised an exception of no standard type");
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
  return 0;
}
