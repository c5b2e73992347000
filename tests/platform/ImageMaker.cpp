#include "ImageMaker.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// jpeglib.h uses size_t and FILE without declaring them, so it comes after the C headers.
#include <jpeglib.h>

namespace mw::ImageMaker {

namespace {

void Word16(TBytes& D, unsigned V) {
  D.push_back(static_cast<uint8_t>(V & 0xFF));
  D.push_back(static_cast<uint8_t>((V >> 8) & 0xFF));
}

void Word32(TBytes& D, uint32_t V) {
  Word16(D, V & 0xFFFF);
  Word16(D, V >> 16);
}

// The palette index of a pattern pixel at the given depth.
int IndexOf(QRgb P, int Bits) { return (qRed(P) + qGreen(P) * 3 + qBlue(P) * 7) % (1 << Bits); }

// Spreads V evenly from 0 to 255 over the palette: index 5 of 16 gives V = 5 * 255 / 15 = 85 and
// the colour (85, 170, 169).
QRgb PaletteColor(int Index, int Bits) {
  const int Levels = 1 << Bits;
  const int V = Levels == 1 ? 0 : Index * 255 / (Levels - 1);
  return qRgb(V, 255 - V, (V * 5) & 0xFF);
}

// The pixel rows of a BMP file, bottom-up unless TopDown.
TBytes BmpRows(const QImage& Image, int Bits, bool TopDown, bool Rle8) {
  const int W = Image.width(), H = Image.height();
  const uint32_t RowBytes = ((uint32_t(W) * uint32_t(Bits) + 31) / 32) * 4;
  TBytes Pixels;
  for (int I = 0; I < H; ++I) {
    const int Y = TopDown ? I : H - 1 - I;
    TBytes Row;
    if (Bits <= 8) {
      std::vector<int> Indices;
      for (int X = 0; X < W; ++X) Indices.push_back(IndexOf(Image.pixel(X, Y), Bits));
      if (Rle8) {
        for (int X = 0; X < W;) {
          int Run = 1;
          while (X + Run < W && Run < 255 && Indices[size_t(X + Run)] == Indices[size_t(X)]) ++Run;
          Row.push_back(uint8_t(Run));
          Row.push_back(uint8_t(Indices[size_t(X)]));
          X += Run;
        }
        Row.insert(Row.end(), {0, 0});  // end of line
      } else {
        Row.assign(RowBytes, 0);
        for (int X = 0; X < W; ++X) {
          const int Bit = X * Bits;
          Row[size_t(Bit / 8)] |= uint8_t(Indices[size_t(X)] << (8 - Bits - Bit % 8));
        }
      }
    } else {
      for (int X = 0; X < W; ++X) {
        const QRgb P = Image.pixel(X, Y);
        if (Bits == 16) {
          Word16(Row, unsigned((qRed(P) >> 3) << 10 | (qGreen(P) >> 3) << 5 | (qBlue(P) >> 3)));
        } else {
          Row.insert(Row.end(), {uint8_t(qBlue(P)), uint8_t(qGreen(P)), uint8_t(qRed(P))});
          if (Bits == 32) Row.push_back(uint8_t(qAlpha(P)));
        }
      }
      Row.resize(RowBytes, 0);
    }
    Pixels.insert(Pixels.end(), Row.begin(), Row.end());
  }
  return Pixels;
}

}  // namespace

QImage Pattern(int Width, int Height, uint32_t Seed, bool Alpha) {
  QImage Image(Width, Height, Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const uint32_t H = (uint32_t(X) * 2654435761u) ^ (uint32_t(Y) * 40503u) ^ Seed;
      // The set bit keeps alpha at 16 or more, so no pixel is fully transparent.
      const int A = Alpha ? int((H >> 24) & 0xFF) | 0x10 : 255;
      Image.setPixel(X, Y, qRgba(int(H & 0xFF), int((H >> 8) & 0xFF), (X * 4 + Y) & 0xFF, A));
    }
  return Image;
}

TBytes Bmp(const QImage& Image, int Bits, bool TopDown, bool Rle8) {
  if (Rle8) Bits = 8;
  const int W = Image.width(), H = Image.height();
  const int Colors = Bits <= 8 ? 1 << Bits : 0;
  TBytes Pixels = BmpRows(Image, Bits, TopDown, Rle8);
  if (Rle8) Pixels.insert(Pixels.end(), {0, 1});  // end of bitmap

  const bool Masks = Bits == 32;
  const uint32_t Header = Masks ? 108 : 40;  // with 32 bits: BITMAPV4HEADER, with an alpha mask
  const uint32_t Offset = 14 + Header + uint32_t(Colors) * 4;
  TBytes D = {'B', 'M'};
  Word32(D, Offset + uint32_t(Pixels.size()));
  Word32(D, 0);
  Word32(D, Offset);
  Word32(D, Header);
  Word32(D, uint32_t(W));
  Word32(D, uint32_t(TopDown ? -H : H));
  Word16(D, 1);
  Word16(D, unsigned(Bits));
  Word32(D, Rle8 ? 1 : Masks ? 3 : 0);
  Word32(D, uint32_t(Pixels.size()));
  Word32(D, 2835);
  Word32(D, 2835);
  Word32(D, uint32_t(Colors));
  Word32(D, 0);
  if (Masks) {
    Word32(D, 0x00FF0000);
    Word32(D, 0x0000FF00);
    Word32(D, 0x000000FF);
    Word32(D, 0xFF000000);
    D.resize(D.size() + 52, 0);  // colour space, end points and gamma
  }
  for (int I = 0; I < Colors; ++I) {
    const QRgb C = PaletteColor(I, Bits);
    D.insert(D.end(), {uint8_t(qBlue(C)), uint8_t(qGreen(C)), uint8_t(qRed(C)), 0});
  }
  D.insert(D.end(), Pixels.begin(), Pixels.end());
  return D;
}

TBytes Os2Bmp(const QImage& Image, int Bits) {
  const int Colors = Bits <= 8 ? 1 << Bits : 0;
  const TBytes Pixels = BmpRows(Image, Bits, false, false);
  const uint32_t Offset = 14 + 12 + uint32_t(Colors) * 3;
  TBytes D = {'B', 'M'};
  Word32(D, Offset + uint32_t(Pixels.size()));
  Word32(D, 0);
  Word32(D, Offset);
  Word32(D, 12);
  Word16(D, unsigned(Image.width()));
  Word16(D, unsigned(Image.height()));
  Word16(D, 1);
  Word16(D, unsigned(Bits));
  for (int I = 0; I < Colors; ++I) {
    const QRgb C = PaletteColor(I, Bits);
    D.insert(D.end(), {uint8_t(qBlue(C)), uint8_t(qGreen(C)), uint8_t(qRed(C))});
  }
  D.insert(D.end(), Pixels.begin(), Pixels.end());
  return D;
}

TBytes PngIcon(const QImage& Image) {
  const TBytes Png = WithQt(Image, "png");
  TBytes D;
  Word16(D, 0);
  Word16(D, 1);
  Word16(D, 1);
  D.push_back(uint8_t(Image.width()));
  D.push_back(uint8_t(Image.height()));
  D.insert(D.end(), {0, 0});
  Word16(D, 1);
  Word16(D, 32);
  Word32(D, uint32_t(Png.size()));
  Word32(D, 6 + 16);
  D.insert(D.end(), Png.begin(), Png.end());
  return D;
}

TBytes Gif(const QImage& Image, const TGifOptions& Options) {
  const int W = Image.width(), H = Image.height();
  TBytes D = {'G', 'I', 'F', '8', '9', 'a'};
  Word16(D, unsigned(W + Options.Left));
  Word16(D, unsigned(H + Options.Top));
  auto Palette = [&D] {
    for (int I = 0; I < 256; ++I) {
      const QRgb C = PaletteColor(I, 8);
      D.insert(D.end(), {uint8_t(qRed(C)), uint8_t(qGreen(C)), uint8_t(qBlue(C))});
    }
  };
  D.insert(D.end(), {uint8_t(Options.LocalPalette ? 0x70 : 0xF7), 0, 0});
  if (!Options.LocalPalette) Palette();
  if (Options.Transparent) D.insert(D.end(), {0x21, 0xF9, 4, 1, 0, 0, 7, 0});
  D.push_back(0x2C);
  Word16(D, unsigned(Options.Left));
  Word16(D, unsigned(Options.Top));
  Word16(D, unsigned(W));
  Word16(D, unsigned(H));
  D.push_back(uint8_t((Options.LocalPalette ? 0x87 : 0) | (Options.Interlaced ? 0x40 : 0)));
  if (Options.LocalPalette) Palette();
  D.push_back(8);
  // Literal codes only, nine bits wide: a clear code comes before the table would widen them.
  std::vector<int> Codes = {256};
  int SinceClear = 0;
  auto Row = [](int Pass, int I) {
    if (Pass < 0) return I;
    static const int Start[] = {0, 4, 2, 1}, Step[] = {8, 8, 4, 2};
    return Start[Pass] + I * Step[Pass];
  };
  for (int Pass = Options.Interlaced ? 0 : -1; Pass < (Options.Interlaced ? 4 : 0); ++Pass)
    for (int I = 0;; ++I) {
      const int Y = Row(Pass, I);
      if (Y >= H) break;
      for (int X = 0; X < W; ++X) {
        Codes.push_back(IndexOf(Image.pixel(X, Y), 8));
        // The decoder's table starts at 258 and gains one entry a code after the first: 250 codes
        // reach 506, still below the 512 that would need ten bits.
        if (++SinceClear == 250) {
          Codes.push_back(256);
          SinceClear = 0;
        }
      }
    }
  Codes.push_back(257);
  TBytes Packed;
  uint32_t Acc = 0;
  int Bits = 0;
  for (int C : Codes) {
    // Codes are packed from the low bit up. At most 7 bits are left over before a code joins, so
    // Acc never holds more than 16.
    Acc |= uint32_t(C) << Bits;
    Bits += 9;
    while (Bits >= 8) {
      Packed.push_back(uint8_t(Acc & 0xFF));
      Acc >>= 8;
      Bits -= 8;
    }
  }
  if (Bits > 0) Packed.push_back(uint8_t(Acc));
  // Data goes out in blocks led by their length, 255 at most: 600 bytes make 255, 255 and 90. The
  // zero length after the loop ends them.
  for (size_t I = 0; I < Packed.size(); I += 255) {
    const size_t N = std::min<size_t>(255, Packed.size() - I);
    D.push_back(uint8_t(N));
    D.insert(D.end(), Packed.begin() + long(I), Packed.begin() + long(I + N));
  }
  D.push_back(0);
  D.push_back(0x3B);
  return D;
}

TBytes WithQt(const QImage& Image, const char* Format, bool Interlaced) {
  QByteArray Out;
  QBuffer Buffer(&Out);
  Buffer.open(QIODevice::WriteOnly);
  QImageWriter Writer(&Buffer, Format);
  Writer.setProgressiveScanWrite(Interlaced);
  if (!Writer.write(Image)) return {};
  return TBytes(Out.begin(), Out.end());
}

namespace {

// Pub has to stay the first member: libjpeg only knows a pointer to it, and JumpOut casts that
// back to the whole struct.
struct TJpegError {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
};

[[noreturn]] void JumpOut(j_common_ptr Info) {
  std::longjmp(reinterpret_cast<TJpegError*>(Info->err)->Jump, 1);
}

// No C++ object lives in this frame, as libjpeg errors longjmp out of it.
bool Compress(jpeg_compress_struct& Info, TJpegError& Err, const TJpegOptions& Options, int W,
              int H, const uint8_t* Samples, std::vector<jpeg_scan_info>& Scans,
              unsigned char** Out, unsigned long* Size) {
  // Set before the first library call, so an error in any later one comes back here, with a
  // nonzero value.
  if (setjmp(Err.Jump)) return false;
  jpeg_create_compress(&Info);
  jpeg_mem_dest(&Info, Out, Size);
  Info.image_width = JDIMENSION(W);
  Info.image_height = JDIMENSION(H);
  Info.input_components = Options.Gray ? 1 : 3;
  Info.in_color_space = Options.Gray ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the colour space set above and overwrite the settings made below, so
  // this call stays between them.
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, Options.Quality, TRUE);
  for (int C = 0; C < Info.num_components; ++C)
    Info.comp_info[C].h_samp_factor = Info.comp_info[C].v_samp_factor =
        C == 0 && Options.Subsampled ? 2 : 1;
  Info.restart_in_rows = Options.RestartRows;
  Info.arith_code = Options.Arithmetic ? TRUE : FALSE;
  if (Options.Progressive) jpeg_simple_progression(&Info);
  if (Options.Gray && Options.Refinements >= 0) {
    Scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int K = 1; K < 64; ++K) {
      // Each coefficient is sent first without its lowest Refinements bits, then one scan adds
      // each bit: with 1, the scans are (0,1) and (1,0).
      Scans.push_back({1, {0, 0, 0, 0}, K, K, 0, Options.Refinements});
      for (int A = Options.Refinements; A > 0; --A)
        Scans.push_back({1, {0, 0, 0, 0}, K, K, A, A - 1});
    }
    Info.scan_info = Scans.data();
    Info.num_scans = int(Scans.size());
  }
  jpeg_start_compress(&Info, TRUE);
  const int Stride = W * Info.input_components;
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Row = const_cast<uint8_t*>(Samples + size_t(Info.next_scanline) * size_t(Stride));
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  return true;
}

}  // namespace

TBytes Jpeg(const QImage& Image, const TJpegOptions& Options) {
  const int W = Image.width(), H = Image.height();
  TBytes Samples;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const QRgb P = Image.pixel(X, Y);
      if (Options.Gray)
        Samples.push_back(uint8_t(qGray(P)));
      else
        Samples.insert(Samples.end(), {uint8_t(qRed(P)), uint8_t(qGreen(P)), uint8_t(qBlue(P))});
    }
  jpeg_compress_struct Info{};
  TJpegError Err{};
  Info.err = jpeg_std_error(&Err.Pub);
  Err.Pub.error_exit = JumpOut;
  Err.Pub.output_message = [](j_common_ptr) {};
  std::vector<jpeg_scan_info> Scans;
  // Room for the whole script, so Compress adds scans without moving them: with 4 refinements 321
  // places for 1 + 63 * 5 = 316 scans.
  Scans.reserve(size_t(64) * size_t(std::max(Options.Refinements, 0) + 1) + 1);
  unsigned char* Out = nullptr;
  unsigned long Size = 0;
  const bool Done = Compress(Info, Err, Options, W, H, Samples.data(), Scans, &Out, &Size);
  TBytes Result;
  if (Done) Result.assign(Out, Out + Size);
  jpeg_destroy_compress(&Info);
  std::free(Out);
  return Result;
}

// Looks for the first frame-header marker after the two start bytes, where height comes before
// width, high byte first: 9000 is stored as 23 28. If none is found, the data is left as it is.
void SetJpegSize(TBytes& Jpeg, int Width, int Height) {
  for (size_t I = 2; I + 9 < Jpeg.size(); ++I)
    if (Jpeg[I] == 0xFF && (Jpeg[I + 1] == 0xC0 || Jpeg[I + 1] == 0xC1 || Jpeg[I + 1] == 0xC2 ||
                            Jpeg[I + 1] == 0xC9 || Jpeg[I + 1] == 0xCA)) {
      Jpeg[I + 5] = uint8_t(Height >> 8);
      Jpeg[I + 6] = uint8_t(Height & 0xFF);
      Jpeg[I + 7] = uint8_t(Width >> 8);
      Jpeg[I + 8] = uint8_t(Width & 0xFF);
      return;
    }
}

}  // namespace mw::ImageMaker
