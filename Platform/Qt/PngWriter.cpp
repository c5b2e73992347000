// PNG writing for opaque 32-bit images, through libpng set up as Qt's PNG writer sets it up:
// the same header, pHYs chunk, compression level and zlib stream, so the file is the one
// QImage::save writes. Only the choice of each row's filter is made here: libpng tries all five
// filters byte by byte on every row (most of the encoding time); this computes the same five
// sums sixteen bytes at a time (SSE2) and hands libpng the winner, which it then applies alone.
// The first row is left to libpng's own choice: libpng keeps the row above only when the
// filters that read it were allowed when the image began.
#include <monthweave/qt/PngWriter.h>

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QString>

#include <png.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace mw {

namespace {

#ifdef __SSE2__
constexpr size_t Lanes = 16;
#else
constexpr size_t Lanes = 1;
#endif
// Zero bytes before each row buffer: the "pixel to the left" of the first pixel.
constexpr size_t Pad = 16;

inline unsigned Magnitude(unsigned V) { return V < 128 ? V : 256 - V; }

inline unsigned Paeth(int A, int B, int C) {
  const int P = B - C, Q = A - C;
  const int PA = P < 0 ? -P : P, PB = Q < 0 ? -Q : Q, PC = P + Q < 0 ? -(P + Q) : P + Q;
  return unsigned(PA <= PB && PA <= PC ? A : PB <= PC ? B : C);
}

#ifdef __SSE2__
// A filtered byte's magnitude as a signed byte, min(v, 256 - v), summed by eights.
inline __m128i MagnitudeSums(__m128i V) {
  const __m128i Zero = _mm_setzero_si128();
  return _mm_sad_epu8(_mm_min_epu8(V, _mm_sub_epi8(Zero, V)), Zero);
}

inline __m128i Abs16(__m128i V) { return _mm_max_epi16(V, _mm_sub_epi16(_mm_setzero_si128(), V)); }

// The Paeth predictor of eight pixels' bytes, widened to 16 bits: a where |p - a| is the
// smallest, else b where |p - b| is, else c.
inline __m128i Predict16(__m128i A, __m128i B, __m128i C) {
  const __m128i P = _mm_sub_epi16(B, C), Q = _mm_sub_epi16(A, C);
  const __m128i PA = Abs16(P), PB = Abs16(Q), PC = Abs16(_mm_add_epi16(P, Q));
  const __m128i Least = _mm_min_epi16(PA, _mm_min_epi16(PB, PC));
  const __m128i IsA = _mm_cmpeq_epi16(PA, Least), IsB = _mm_cmpeq_epi16(PB, Least);
  const __m128i BOrC = _mm_or_si128(_mm_and_si128(IsB, B), _mm_andnot_si128(IsB, C));
  return _mm_or_si128(_mm_and_si128(IsA, A), _mm_andnot_si128(IsA, BOrC));
}
#endif

// Row and Prev point Pad zero bytes into their buffers.
int ChooseFilter(const uint8_t* Row, const uint8_t* Prev, size_t Bytes, size_t Bpp) {
  uint64_t Sum[5] = {};
  size_t I = 0;
#ifdef __SSE2__
  __m128i Acc[5];
  for (__m128i& V : Acc) V = _mm_setzero_si128();
  const __m128i Zero = _mm_setzero_si128(), One = _mm_set1_epi8(1);
  for (; I + Lanes <= Bytes; I += Lanes) {
    const auto Load = [](const uint8_t* P) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    };
    const __m128i X = Load(Row + I), A = Load(Row + I - Bpp), B = Load(Prev + I),
                  C = Load(Prev + I - Bpp);
    // (a + b) / 2 rounded down: the rounded-up mean less the carried-out low bit.
    const __m128i Mean =
        _mm_sub_epi8(_mm_avg_epu8(A, B), _mm_and_si128(_mm_xor_si128(A, B), One));
    const __m128i Predictor =
        _mm_packus_epi16(Predict16(_mm_unpacklo_epi8(A, Zero), _mm_unpacklo_epi8(B, Zero),
                                   _mm_unpacklo_epi8(C, Zero)),
                         Predict16(_mm_unpackhi_epi8(A, Zero), _mm_unpackhi_epi8(B, Zero),
                                   _mm_unpackhi_epi8(C, Zero)));
    Acc[0] = _mm_add_epi64(Acc[0], MagnitudeSums(X));
    Acc[1] = _mm_add_epi64(Acc[1], MagnitudeSums(_mm_sub_epi8(X, A)));
    Acc[2] = _mm_add_epi64(Acc[2], MagnitudeSums(_mm_sub_epi8(X, B)));
    Acc[3] = _mm_add_epi64(Acc[3], MagnitudeSums(_mm_sub_epi8(X, Mean)));
    Acc[4] = _mm_add_epi64(Acc[4], MagnitudeSums(_mm_sub_epi8(X, Predictor)));
  }
  for (int F = 0; F < 5; ++F) {
    uint64_t Halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Halves), Acc[F]);
    Sum[F] = Halves[0] + Halves[1];
  }
#endif
  for (; I < Bytes; ++I) {
    const unsigned X = Row[I], A = Row[I - Bpp], B = Prev[I], C = Prev[I - Bpp];
    Sum[0] += Magnitude(X);
    Sum[1] += Magnitude((X - A) & 0xFF);
    Sum[2] += Magnitude((X - B) & 0xFF);
    Sum[3] += Magnitude((X - (A + B) / 2) & 0xFF);
    Sum[4] += Magnitude((X - Paeth(int(A), int(B), int(C))) & 0xFF);
  }
  int Best = 0;
  for (int F = 1; F < 5; ++F)
    if (Sum[F] < Sum[Best]) Best = F;
  return Best;
}

struct TOutput {
  std::FILE* File = nullptr;
};

void WriteData(png_structp Png, png_bytep Data, size_t Size) {
  auto* Out = static_cast<TOutput*>(png_get_io_ptr(Png));
  if (std::fwrite(Data, 1, Size, Out->File) != Size) png_error(Png, "write error");
}

void FlushData(png_structp) {}

[[noreturn]] void OnError(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }

void OnWarning(png_structp, png_const_charp) {}

// One image through libpng. Rows holds two row buffers of Pad + Stride bytes, zeroed. Nothing
// here has a destructor, since an error returns through longjmp.
bool Encode(const QImage& Image, TOutput& Out, int Level, uint8_t* Rows, size_t Stride) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!Png) return false;
  png_set_benign_errors(Png, 1);
  png_infop Info = png_create_info_struct(Png);
  if (!Info) {
    png_destroy_write_struct(&Png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  if (Level >= 0) png_set_compression_level(Png, Level);
  png_set_write_fn(Png, &Out, WriteData, FlushData);
  const int Width = Image.width(), Height = Image.height();
  png_set_IHDR(Png, Info, png_uint_32(Width), png_uint_32(Height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (Image.dotsPerMeterX() > 0 || Image.dotsPerMeterY() > 0)
    png_set_pHYs(Png, Info, png_uint_32(Image.dotsPerMeterX()), png_uint_32(Image.dotsPerMeterY()),
                 PNG_RESOLUTION_METER);
  png_write_info(Png, Info);

  static constexpr int FilterBits[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP,
                                        PNG_FILTER_AVG, PNG_FILTER_PAETH};
  const size_t Bytes = size_t(Width) * 3;
  uint8_t* Prev = Rows + Pad;
  uint8_t* Row = Rows + Pad + Stride + Pad;
  for (int Y = 0; Y < Height; ++Y) {
    const auto* Source = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    uint8_t* D = Row;
    for (int X = 0; X < Width; ++X, D += 3) {
      const QRgb P = Source[X];
      D[0] = uint8_t(qRed(P));
      D[1] = uint8_t(qGreen(P));
      D[2] = uint8_t(qBlue(P));
    }
    if (Y > 0)
      png_set_filter(Png, PNG_FILTER_TYPE_BASE, FilterBits[ChooseFilter(Row, Prev, Bytes, 3)]);
    png_write_row(Png, Row);
    std::swap(Row, Prev);
  }
  png_write_end(Png, Info);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

bool WrittenHere(const QImage& Image) {
  return Image.format() == QImage::Format_RGB32 && Image.width() >= 2 && Image.height() >= 2 &&
         Image.textKeys().isEmpty() && !Image.colorSpace().isValid() && Image.offset().isNull();
}

}  // namespace

int ChoosePngFilter(const uint8_t* Row, const uint8_t* Prev, size_t Bytes, int Bpp) {
  if (Bytes == 0 || Bpp <= 0) return 0;
  const size_t Left = size_t(Bpp);
  std::vector<uint8_t> R(Left + Bytes + Lanes), P(Left + Bytes + Lanes);
  std::memcpy(R.data() + Left, Row, Bytes);
  std::memcpy(P.data() + Left, Prev, Bytes);
  return ChooseFilter(R.data() + Left, P.data() + Left, Bytes, Left);
}

bool SavePng(const QImage& Image, const QString& FileName, int Quality) {
  if (!WrittenHere(Image)) return Image.save(FileName, "PNG", Quality);
  // Qt's mapping of quality to zlib's level; no quality leaves libpng's default.
  const int Level = Quality < 0 ? -1 : (100 - std::min(Quality, 100)) * 9 / 91;
  const size_t Stride = size_t(Image.width()) * 3;
  std::vector<uint8_t> Rows(2 * (Pad + Stride));
  TOutput Out;
  Out.File = std::fopen(QFile::encodeName(FileName).constData(), "wb");
  if (!Out.File) return false;
  const bool Encoded = Encode(Image, Out, Level, Rows.data(), Stride);
  const bool Closed = std::fclose(Out.File) == 0;
  return Encoded && Closed;
}

}  // namespace mw
