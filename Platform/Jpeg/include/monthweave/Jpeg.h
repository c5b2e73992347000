// TJPEGImage: a JPEG decoded through libjpeg-turbo into a pf24bit bitmap. Bad data raises
// EInvalidGraphic naming the source and libjpeg's reason; the process is never ended by the
// library, and images whose pixels would exceed MaxDecodedImageBytes are refused unallocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <monthweave/Graphics.h>

namespace mw {

// Progressive files with more scans than this are refused: cameras and encoders write a dozen
// at most, and each scan costs a pass over the whole image.
inline constexpr int MaxJpegScans = 300;
// Scans times pixels beyond this are refused before decoding (about four seconds of work): an
// image at the size limit may have 48 scans, a 24-megapixel one 178.
inline constexpr int64_t MaxJpegScanPixels = int64_t{1} << 32;

// True when Data starts with a JPEG start-of-image marker (FF D8 FF).
bool IsJpegData(const void* Data, size_t Size);

// A JPEG image: its data decodes into a pf24bit bitmap when loaded, and drawing uses that
// bitmap.
class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  int32_t Width() const override { return FBitmap->Width(); }
  int32_t Height() const override { return FBitmap->Height(); }
  const TBitmap& Pixels() const override { return *FBitmap; }
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(TPersistent* Source) override;  // another TJPEGImage

  // Decodes Data, named Name in errors ("<Name>: <reason>"). On an error the image keeps the
  // pixels it had.
  void LoadFromMemory(const void* Data, size_t Size, const String& Name);

 private:
  std::unique_ptr<TBitmap> FBitmap;  // never nil; replaced whole by a successful decode
};

}  // namespace mw
