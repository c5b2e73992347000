// The registrations a back end makes for the core.
#include <monthweave/Backend.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace mw {

namespace {

// Each is a function-local static so that a back end may register from its static initialisers
// whatever their order with ours.
TWindowSystem*& System() {
  static TWindowSystem* TheSystem = nullptr;
  return TheSystem;
}

TBitmapCanvasFactory& CanvasFactory() {
  static TBitmapCanvasFactory TheFactory = nullptr;
  return TheFactory;
}

std::vector<TPictureFormat>& Formats() {
  static std::vector<TPictureFormat> TheFormats;
  return TheFormats;
}

TDateFormatter& DateFormatter() {
  static TDateFormatter TheFormatter = nullptr;
  return TheFormatter;
}

}  // namespace

TWindowSystem* WindowSystem() { return System(); }
TWindowSystem* SetWindowSystem(TWindowSystem* Value) { return std::exchange(System(), Value); }

TBitmapCanvasFactory SetBitmapCanvasFactory(TBitmapCanvasFactory Factory) {
  return std::exchange(CanvasFactory(), Factory);
}

std::unique_ptr<TCanvas> MakeBitmapCanvas(TBitmap& Bitmap) {
  if (!CanvasFactory())
    throw EInvalidOperation("A bitmap has no canvas: no platform back end is linked in");
  return CanvasFactory()(Bitmap);
}

void RegisterPictureFormat(const TPictureFormat& Format) {
  auto& All = Formats();
  auto Same = std::find_if(All.begin(), All.end(), [&](const TPictureFormat& F) {
    return std::strcmp(F.Name, Format.Name) == 0;
  });
  if (Same != All.end())
    *Same = Format;
  else
    All.push_back(Format);
}

const std::vector<TPictureFormat>& PictureFormats() { return Formats(); }

TDateFormatter SetShortDateFormatter(TDateFormatter Formatter) {
  return std::exchange(DateFormatter(), Formatter);
}

String FormatShortDate(int Year, int Month, int Day) {
  if (DateFormatter()) return DateFormatter()(Year, Month, Day);
  char Text[16];
  std::snprintf(Text, sizeof Text, "%04d-%02d-%02d", Year, Month, Day);
  return Text;
}

}  // namespace mw
