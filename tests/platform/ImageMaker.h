// Valid image files made on the spot, for tests and the image fuzzer to damage: BMP of each
// depth (written here), GIF (written here), PNG and ICO (Qt's writers) and JPEG (libjpeg-turbo,
// with any scan script). Each is built from a pattern of pixels, so that a pixel left unwritten
// by a decoder shows.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace mw::ImageMaker {

using TBytes = std::vector<uint8_t>;

// A Width x Height pattern of colours from Seed; with Alpha, translucent in places.
QImage Pattern(int Width, int Height, uint32_t Seed, bool Alpha = false);

// Bits: 1, 4, 8 (a palette), 16, 24 or 32; Rle8 with 8 bits; TopDown stores the first row first.
TBytes Bmp(const QImage& Image, int Bits, bool TopDown = false, bool Rle8 = false);
// The OS/2 layout: a 12-byte header with 16-bit sizes and a palette of 3 bytes a colour.
TBytes Os2Bmp(const QImage& Image, int Bits);

struct TGifOptions {
  bool Interlaced = false;
  bool Transparent = false;
  bool LocalPalette = false;
  int Left = 0, Top = 0;  // the frame's place on a screen of the image's size plus these
};
TBytes Gif(const QImage& Image, const TGifOptions& Options = {});

// Format "png" (Interlaced: Adam7) or "ico"; Image's format decides the PNG colour type.
TBytes WithQt(const QImage& Image, const char* Format, bool Interlaced = false);
// An icon file of one icon stored as a PNG file (Qt's writer stores bitmaps).
TBytes PngIcon(const QImage& Image);

struct TJpegOptions {
  int Quality = 90;
  bool Gray = false;
  bool Subsampled = false;  // 2 x 2 chroma
  bool Progressive = false;
  int RestartRows = 0;
  bool Arithmetic = false;
  // From 0 (gray only): a valid progressive script of 1 + 63 * (Refinements + 1) scans, one a
  // coefficient and bit.
  int Refinements = -1;
};
// Empty if libjpeg refuses the settings.
TBytes Jpeg(const QImage& Image, const TJpegOptions& Options = {});

// Rewrites the size in a JPEG's frame header, leaving the data as it is.
void SetJpegSize(TBytes& Jpeg, int Width, int Height);

}  // namespace mw::ImageMaker
