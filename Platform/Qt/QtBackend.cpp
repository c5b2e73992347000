// Installs the Qt back end's registrations before main runs.
#include <monthweave/qt/QtBackend.h>

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <initializer_list>

#include <monthweave/Jpeg.h>
#include <monthweave/qt/ImageReader.h>
#include <monthweave/qt/QtWindow.h>
#include <monthweave/qt/RasterCanvas.h>

// Defined (not only declared) here: the symbol the linker is told to keep.
int monthweave_qt_backend = 0;

namespace mw {

namespace {

// The size is compared first, so data shorter than the signature is rejected without being read:
// three bytes against PNG's eight give false.
bool StartsWith(const uint8_t* Data, size_t Size, std::initializer_list<uint8_t> Magic) {
  return Size >= Magic.size() && std::equal(Magic.begin(), Magic.end(), Data);
}

std::unique_ptr<TGraphic> DecodeJpeg(const void* Data, size_t Size, const String& Name) {
  auto Jpeg = std::make_unique<TJPEGImage>();
  Jpeg->LoadFromMemory(Data, Size, Name);
  return Jpeg;
}

// The format name is a template argument so that each instantiation is a plain function with the
// same three parameters as DecodeJpeg, as the table needs.
template <const char* Format>
std::unique_ptr<TGraphic> DecodeWithQt(const void* Data, size_t Size, const String& Name) {
  return ReadImageWithQt(Data, Size, Format, Name);
}

// Named arrays rather than literals, because a string literal cannot be a template argument.
constexpr char Png[] = "png", Gif[] = "gif", Bmp[] = "bmp", Ico[] = "ico";

const TPictureFormat Formats[] = {
    {"jpeg", [](const uint8_t* D, size_t S) { return IsJpegData(D, S); }, DecodeJpeg},
    {Png,
     [](const uint8_t* D, size_t S) {
       return StartsWith(D, S, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
     },
     DecodeWithQt<Png>},
    {Gif,
     [](const uint8_t* D, size_t S) {
       return StartsWith(D, S, {'G', 'I', 'F', '8', '7', 'a'}) ||
              StartsWith(D, S, {'G', 'I', 'F', '8', '9', 'a'});
     },
     DecodeWithQt<Gif>},
    {Bmp,
     [](const uint8_t* D, size_t S) {
       return StartsWith(D, S, {'B', 'M'});
     },
     DecodeWithQt<Bmp>},
    {Ico,
     [](const uint8_t* D, size_t S) {
       return StartsWith(D, S, {0x00, 0x00, 0x01, 0x00});
     },
     DecodeWithQt<Ico>},
};

// A single shot aimed at an object of the timer's own: destroying the timer destroys the
// object, which cancels the shot.
class TQtTimer final : public TTimer {
 public:
  TQtTimer(uint32_t Milliseconds, std::function<void()> OnTimeout) {
    QTimer::singleShot(std::chrono::milliseconds(Milliseconds), &FTarget,
                       [Action = std::move(OnTimeout)] { QtHost::Guarded(Action); });
  }

 private:
  QObject FTarget;
};

std::unique_ptr<TTimer> StartQtTimer(uint32_t Milliseconds, std::function<void()> OnTimeout) {
  return std::make_unique<TQtTimer>(Milliseconds, std::move(OnTimeout));
}

// Its initialiser runs the installation during static initialisation. It has to stay below
// Formats, which the installation reads: within one file such objects are initialised in the order
// they are defined.
const bool Installed = [] {
  InstallQtBackend();
  return true;
}();

}  // namespace

void InstallQtBackend() {
  SetWindowSystem(&QtWindowSystem());
  SetBitmapCanvasFactory(CreateBitmapCanvas);
  for (const TPictureFormat& Format : Formats) RegisterPictureFormat(Format);
  SetShortDateFormatter(QtShortDate);
  SetDayNameFormatter(QtDayName);
  SetLongDateFormatter(QtLongDate);
  SetSystemPaletteReader(QtSystemPalette);
  SetLocaleWeekReader(QtLocaleWeek);
  SetTimerStarter(StartQtTimer);
}

}  // namespace mw
