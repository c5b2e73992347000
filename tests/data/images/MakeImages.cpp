// Writes the small test images of this folder (run once; the images are kept in the tree).
// Build: g++ -std=c++20 MakeImages.cpp $(pkg-config --cflags --libs Qt6Gui libjpeg zlib) -fPIC
// Run from this folder: ./a.out
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <cstddef>
#include <cstdio>

// jpeglib.h uses size_t and FILE without declaring them, so it comes after the C headers.
#include <jpeglib.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Save(const std::string& Name, const Bytes& Data) {
  std::ofstream(Name, std::ios::binary)
      .write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
}

// Samples holds Width * Height pixels of Components bytes each in the colour space Space.
Bytes EncodeJpeg(int Width, int Height, const Bytes& Samples, int Components = 3,
                 J_COLOR_SPACE Space = JCS_RGB) {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Err{};
  Info.err = jpeg_std_error(&Err);
  jpeg_create_compress(&Info);
  unsigned char* Out = nullptr;
  unsigned long OutSize = 0;
  jpeg_mem_dest(&Info, &Out, &OutSize);
  Info.image_width = static_cast<JDIMENSION>(Width);
  Info.image_height = static_cast<JDIMENSION>(Height);
  Info.input_components = Components;
  Info.in_color_space = Space;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, 95, TRUE);
  for (int C = 0; C < Info.num_components; ++C)
    Info.comp_info[C].h_samp_factor = Info.comp_info[C].v_samp_factor = 1;
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Row = const_cast<unsigned char*>(&Samples[Info.next_scanline * Width * Components]);
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  Bytes Result(Out, Out + OutSize);
  jpeg_destroy_compress(&Info);
  free(Out);
  return Result;
}

Bytes FlatRgb(int Width, int Height, unsigned char R, unsigned char G, unsigned char B) {
  Bytes Rgb;
  for (int I = 0; I < Width * Height; ++I) Rgb.insert(Rgb.end(), {R, G, B});
  return Rgb;
}

// A GIF of one colour; LZW codes stay 3 bits wide because a clear code follows every two pixels.
Bytes FlatGif(int Width, int Height, unsigned char R, unsigned char G, unsigned char B) {
  Bytes D = {'G', 'I', 'F', '8', '9', 'a'};
  auto Word = [&D](int V) {
    D.insert(D.end(), {static_cast<unsigned char>(V & 0xFF), static_cast<unsigned char>(V >> 8)});
  };
  Word(Width);
  Word(Height);
  D.insert(D.end(), {0x80, 0, 0, R, G, B, 0, 0, 0});  // global table of two colours
  D.push_back(0x2C);
  Word(0);
  Word(0);
  Word(Width);
  Word(Height);
  D.push_back(0);
  D.push_back(2);  // minimum code size
  std::vector<int> Codes;
  for (int P = 0; P < Width * Height; ++P) {
    if (P % 2 == 0) Codes.push_back(4);
    Codes.push_back(0);
  }
  Codes.push_back(5);
  Bytes Packed;
  unsigned Acc = 0;
  int Bits = 0;
  for (int C : Codes) {
    Acc |= static_cast<unsigned>(C) << Bits;
    Bits += 3;
    while (Bits >= 8) {
      Packed.push_back(static_cast<unsigned char>(Acc & 0xFF));
      Acc >>= 8;
      Bits -= 8;
    }
  }
  if (Bits > 0) Packed.push_back(static_cast<unsigned char>(Acc));
  for (size_t I = 0; I < Packed.size(); I += 255) {
    const size_t N = std::min<size_t>(255, Packed.size() - I);
    D.push_back(static_cast<unsigned char>(N));
    D.insert(D.end(), Packed.begin() + static_cast<long>(I),
             Packed.begin() + static_cast<long>(I + N));
  }
  D.push_back(0);
  D.push_back(0x3B);
  return D;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication App(argc, argv);
  std::mt19937 Rng(20240601);
  auto RandomBytes = [&Rng](size_t N) {
    Bytes B(N);
    for (auto& V : B) V = static_cast<unsigned char>(Rng());
    return B;
  };

  const Bytes Flat = EncodeJpeg(24, 16, FlatRgb(24, 16, 220, 40, 30));
  Save("flat-24x16.jpg", Flat);
  Save("flat-gray-8x8.jpg", EncodeJpeg(8, 8, Bytes(64, 128), 1, JCS_GRAYSCALE));
  // Stored as Adobe does, inverted: full K and C, M, Y of 200, 100, 50 is RGB 200, 100, 50.
  Bytes Cmyk;
  for (int I = 0; I < 64; ++I) Cmyk.insert(Cmyk.end(), {200, 100, 50, 255});
  Save("flat-cmyk-8x8.jpg", EncodeJpeg(8, 8, Cmyk, 4, JCS_CMYK));

  // A gradient has a long entropy-coded segment, so cutting it ends the data inside the scan.
  Bytes Gradient;
  for (int Y = 0; Y < 48; ++Y)
    for (int X = 0; X < 64; ++X)
      Gradient.insert(Gradient.end(),
                      {static_cast<unsigned char>(X * 4), static_cast<unsigned char>(Y * 5),
                       static_cast<unsigned char>((X * Y) & 0xFF)});
  const Bytes Full = EncodeJpeg(64, 48, Gradient);
  Save("truncated.jpg",
       Bytes(Full.begin(), Full.begin() + static_cast<long>(Full.size() * 6 / 10)));

  Bytes Huge = Flat;
  for (size_t I = 0; I + 9 < Huge.size(); ++I)
    if (Huge[I] == 0xFF && Huge[I + 1] == 0xC0) {
      Huge[I + 5] = Huge[I + 7] = 60000 >> 8;
      Huge[I + 6] = Huge[I + 8] = 60000 & 0xFF;
      break;
    }
  Save("huge-60000x60000.jpg", Huge);

  // A PNG of 16 bits a channel, which Qt decodes into 8 bytes a pixel, declaring 6000 x 6000:
  // within the limit at 4 bytes a pixel, beyond it as the reader decodes it. Its data is cut.
  {
    Bytes Png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto Chunk = [&Png](const char* Type, const Bytes& Data) {
      const auto Be32 = [&Png](uLong V) {
        for (int Shift = 24; Shift >= 0; Shift -= 8) Png.push_back((V >> Shift) & 0xFF);
      };
      Be32(Data.size());
      Bytes Body(Type, Type + 4);
      Body.insert(Body.end(), Data.begin(), Data.end());
      Png.insert(Png.end(), Body.begin(), Body.end());
      Be32(crc32(0, Body.data(), static_cast<uInt>(Body.size())));
    };
    // Width and height 6000, 16 bits, RGBA, deflate, no filter method, no interlace.
    Chunk("IHDR", {0, 0, 0x17, 0x70, 0, 0, 0x17, 0x70, 16, 6, 0, 0, 0});
    Bytes Rows(64, 0);
    Bytes Packed(compressBound(static_cast<uLong>(Rows.size())));
    uLongf PackedSize = Packed.size();
    compress(Packed.data(), &PackedSize, Rows.data(), static_cast<uLong>(Rows.size()));
    Packed.resize(PackedSize);
    Chunk("IDAT", Packed);
    Chunk("IEND", {});
    Save("huge-16bit-6000x6000.png", Png);
  }

  Bytes Random = RandomBytes(256);
  Random[0] = 0x5A;  // no image format starts with 'Z'
  Save("random.bin", Random);
  Bytes JpegNoise = {0xFF, 0xD8, 0xFF, 0xE0};
  const Bytes Noise = RandomBytes(200);
  JpegNoise.insert(JpegNoise.end(), Noise.begin(), Noise.end());
  Save("noise-after-jpeg-marker.jpg", JpegNoise);
  Bytes PngNoise = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  PngNoise.insert(PngNoise.end(), Noise.begin(), Noise.end());
  Save("noise-after-png-signature.png", PngNoise);
  Save("empty.jpg", {});

  QImage Png(20, 10, QImage::Format_RGB32);
  Png.fill(QColor(30, 144, 255));
  Png.save("flat-20x10.png");
  QImage Alpha(4, 4, QImage::Format_ARGB32);
  Alpha.fill(QColor(255, 0, 0, 128));
  Alpha.save("alpha-4x4.png");
  QImage Bmp(8, 6, QImage::Format_RGB32);
  Bmp.fill(QColor(10, 200, 90));
  Bmp.save("flat-8x6.bmp");
  Save("flat-5x5.gif", FlatGif(5, 5, 250, 120, 10));
  QImage Icon(16, 16, QImage::Format_ARGB32);
  Icon.fill(QColor(250, 200, 0));
  QImageWriter IconWriter("icon-16x16.ico", "ico");
  IconWriter.write(Icon);
  return 0;
}
