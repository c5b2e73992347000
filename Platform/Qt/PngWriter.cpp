// PNG writing for opaque 32-bit images: the file QImage::save writes, made here with zlib.
//
// Qt's PNG writer hands the image to libpng with a zlib level and a pHYs chunk. libpng then
// writes the signature, IHDR and pHYs; filters each row with the filter its heuristic picks
// (the one whose output has the smallest sum of byte magnitudes); feeds every filtered row to
// one deflate stream (window 15, memory level 8, Z_FILTERED) without flushing; cuts the stream
// into IDAT chunks of 8 KiB as its buffer fills, the last one shorter; and ends with IEND.
// This does the same, choosing and applying the filters sixteen bytes at a time (SSE2) where
// libpng tries all five byte by byte, which is most of the encoding time. For images of at most
// 16 KiB of row data libpng narrows zlib's window and rewrites the stream's header; those few
// small images, and every other kind of image, are left to QImage::save.
#include <monthweave/qt/PngWriter.h>

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QString>

#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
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
// libpng's IDAT buffer, and so the size of every IDAT chunk but the last.
constexpr size_t ChunkBytes = 8192;
// Row data up to this size makes libpng shrink zlib's window.
constexpr size_t SmallImageBytes = 16384;

enum TFilter { fNone, fSub, fUp, fAverage, fPaeth, FilterCount };

inline unsigned Magnitude(unsigned V) { return V < 128 ? V : 256 - V; }

inline unsigned Paeth(int A, int B, int C) {
  const int P = B - C, Q = A - C;
  const int PA = P < 0 ? -P : P, PB = Q < 0 ? -Q : Q, PC = P + Q < 0 ? -(P + Q) : P + Q;
  return unsigned(PA <= PB && PA <= PC ? A : PB <= PC ? B : C);
}

// X filtered with F, given its left (A), upper (B) and upper-left (C) neighbours.
inline uint8_t Residual(int F, unsigned X, unsigned A, unsigned B, unsigned C) {
  switch (F) {
    case fSub: return uint8_t(X - A);
    case fUp: return uint8_t(X - B);
    case fAverage: return uint8_t(X - (A + B) / 2);
    case fPaeth: return uint8_t(X - Paeth(int(A), int(B), int(C)));
    default: return uint8_t(X);
  }
}

#ifdef __SSE2__
inline __m128i Load(const uint8_t* P) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
}

// The magnitudes of sixteen filtered bytes read as signed, min(v, 256 - v), summed by eights.
inline __m128i MagnitudeSums(__m128i V) {
  const __m128i Zero = _mm_setzero_si128();
  return _mm_sad_epu8(_mm_min_epu8(V, _mm_sub_epi8(Zero, V)), Zero);
}

inline __m128i Abs16(__m128i V) { return _mm_max_epi16(V, _mm_sub_epi16(_mm_setzero_si128(), V)); }

// The Paeth predictor of eight bytes widened to 16 bits: a where |p - a| is the smallest, else
// b where |p - b| is, else c.
inline __m128i Predict16(__m128i A, __m128i B, __m128i C) {
  const __m128i P = _mm_sub_epi16(B, C), Q = _mm_sub_epi16(A, C);
  const __m128i PA = Abs16(P), PB = Abs16(Q), PC = Abs16(_mm_add_epi16(P, Q));
  const __m128i Least = _mm_min_epi16(PA, _mm_min_epi16(PB, PC));
  const __m128i IsA = _mm_cmpeq_epi16(PA, Least), IsB = _mm_cmpeq_epi16(PB, Least);
  const __m128i BOrC = _mm_or_si128(_mm_and_si128(IsB, B), _mm_andnot_si128(IsB, C));
  return _mm_or_si128(_mm_and_si128(IsA, A), _mm_andnot_si128(IsA, BOrC));
}

inline __m128i PaethPredictor(__m128i A, __m128i B, __m128i C) {
  const __m128i Zero = _mm_setzero_si128();
  return _mm_packus_epi16(
      Predict16(_mm_unpacklo_epi8(A, Zero), _mm_unpacklo_epi8(B, Zero), _mm_unpacklo_epi8(C, Zero)),
      Predict16(_mm_unpackhi_epi8(A, Zero), _mm_unpackhi_epi8(B, Zero),
                _mm_unpackhi_epi8(C, Zero)));
}

// (a + b) / 2 rounded down: the rounded-up mean less the low bit the sum carries out.
inline __m128i Mean(__m128i A, __m128i B) {
  return _mm_sub_epi8(_mm_avg_epu8(A, B), _mm_and_si128(_mm_xor_si128(A, B), _mm_set1_epi8(1)));
}
#endif

// The filter libpng's heuristic picks. Row and Prev have Pad zero bytes before them.
int ChooseFilter(const uint8_t* Row, const uint8_t* Prev, size_t Bytes, size_t Bpp) {
  uint64_t Sum[FilterCount] = {};
  size_t I = 0;
#ifdef __SSE2__
  __m128i Acc[FilterCount];
  for (__m128i& V : Acc) V = _mm_setzero_si128();
  for (; I + Lanes <= Bytes; I += Lanes) {
    const __m128i X = Load(Row + I), A = Load(Row + I - Bpp), B = Load(Prev + I),
                  C = Load(Prev + I - Bpp);
    Acc[fNone] = _mm_add_epi64(Acc[fNone], MagnitudeSums(X));
    Acc[fSub] = _mm_add_epi64(Acc[fSub], MagnitudeSums(_mm_sub_epi8(X, A)));
    Acc[fUp] = _mm_add_epi64(Acc[fUp], MagnitudeSums(_mm_sub_epi8(X, B)));
    Acc[fAverage] = _mm_add_epi64(Acc[fAverage], MagnitudeSums(_mm_sub_epi8(X, Mean(A, B))));
    Acc[fPaeth] =
        _mm_add_epi64(Acc[fPaeth], MagnitudeSums(_mm_sub_epi8(X, PaethPredictor(A, B, C))));
  }
  for (int F = 0; F < FilterCount; ++F) {
    uint64_t Halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Halves), Acc[F]);
    Sum[F] = Halves[0] + Halves[1];
  }
#endif
  for (; I < Bytes; ++I)
    for (int F = 0; F < FilterCount; ++F)
      Sum[F] += Magnitude(Residual(F, Row[I], Row[I - Bpp], Prev[I], Prev[I - Bpp]));
  int Best = fNone;
  for (int F = fSub; F < FilterCount; ++F)
    if (Sum[F] < Sum[Best]) Best = F;
  return Best;
}

// Row filtered with F into Out (Bytes bytes); Row and Prev as for ChooseFilter.
void ApplyFilter(int F, const uint8_t* Row, const uint8_t* Prev, size_t Bytes, size_t Bpp,
                 uint8_t* Out) {
  size_t I = 0;
#ifdef __SSE2__
  for (; I + Lanes <= Bytes; I += Lanes) {
    const __m128i X = Load(Row + I), A = Load(Row + I - Bpp), B = Load(Prev + I);
    __m128i R = X;
    switch (F) {
      case fSub: R = _mm_sub_epi8(X, A); break;
      case fUp: R = _mm_sub_epi8(X, B); break;
      case fAverage: R = _mm_sub_epi8(X, Mean(A, B)); break;
      case fPaeth: R = _mm_sub_epi8(X, PaethPredictor(A, B, Load(Prev + I - Bpp))); break;
      default: break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + I), R);
  }
#endif
  for (; I < Bytes; ++I) Out[I] = Residual(F, Row[I], Row[I - Bpp], Prev[I], Prev[I - Bpp]);
}

// The file, written chunk by chunk; Ok turns false at the first failed write.
class TPngFile {
 public:
  explicit TPngFile(std::FILE* File) : FFile(File) {}

  void Bytes(const void* Data, size_t Size) {
    if (FOk && Size > 0 && std::fwrite(Data, 1, Size, FFile) != Size) FOk = false;
  }
  void Chunk(const char (&Type)[5], const uint8_t* Data, size_t Size) {
    uint8_t Head[8];
    Put32(Head, uint32_t(Size));
    std::memcpy(Head + 4, Type, 4);
    uLong Crc = crc32(0L, Head + 4, 4);
    if (Size > 0) Crc = crc32(Crc, Data, uInt(Size));
    uint8_t Tail[4];
    Put32(Tail, uint32_t(Crc));
    Bytes(Head, sizeof Head);
    Bytes(Data, Size);
    Bytes(Tail, sizeof Tail);
  }
  bool Ok() const { return FOk; }

  static void Put32(uint8_t* P, uint32_t V) {
    P[0] = uint8_t(V >> 24);
    P[1] = uint8_t(V >> 16);
    P[2] = uint8_t(V >> 8);
    P[3] = uint8_t(V);
  }

 private:
  std::FILE* FFile;
  bool FOk = true;
};

// The filtered rows through one deflate stream, out as IDAT chunks of ChunkBytes.
class TIdatStream {
 public:
  TIdatStream(TPngFile& File, int Level) : FFile(File), FBuffer(ChunkBytes) {
    FStarted = deflateInit2(&FStream, Level, Z_DEFLATED, 15, 8, Z_FILTERED) == Z_OK;
    FStream.next_out = FBuffer.data();
    FStream.avail_out = uInt(FBuffer.size());
  }
  ~TIdatStream() {
    if (FStarted) deflateEnd(&FStream);
  }
  TIdatStream(const TIdatStream&) = delete;
  TIdatStream& operator=(const TIdatStream&) = delete;

  bool Write(const uint8_t* Data, size_t Size) {
    FStream.next_in = const_cast<Bytef*>(Data);
    FStream.avail_in = uInt(Size);
    while (FStarted && FStream.avail_in > 0) {
      if (deflate(&FStream, Z_NO_FLUSH) != Z_OK) return false;
      if (FStream.avail_out == 0) Emit(FBuffer.size());
    }
    return FStarted;
  }
  bool Finish() {
    for (int Result = Z_OK; FStarted && Result != Z_STREAM_END;) {
      Result = deflate(&FStream, Z_FINISH);
      if (Result != Z_OK && Result != Z_STREAM_END) return false;
      if (FStream.avail_out == 0 || Result == Z_STREAM_END)
        Emit(FBuffer.size() - FStream.avail_out);
    }
    return FStarted;
  }

 private:
  void Emit(size_t Size) {
    if (Size > 0) FFile.Chunk("IDAT", FBuffer.data(), Size);
    FStream.next_out = FBuffer.data();
    FStream.avail_out = uInt(FBuffer.size());
  }

  TPngFile& FFile;
  std::vector<uint8_t> FBuffer;
  z_stream FStream{};
  bool FStarted = false;
};

size_t RowDataBytes(const QImage& Image) {
  return size_t(Image.height()) * (1 + size_t(Image.width()) * 3);
}

bool WrittenHere(const QImage& Image) {
  return Image.format() == QImage::Format_RGB32 && Image.width() >= 2 && Image.height() >= 2 &&
         RowDataBytes(Image) > SmallImageBytes && Image.textKeys().isEmpty() &&
         !Image.colorSpace().isValid() && Image.offset().isNull();
}

bool Encode(const QImage& Image, TPngFile& File, int Level) {
  static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  File.Bytes(Signature, sizeof Signature);
  const int Width = Image.width(), Height = Image.height();
  uint8_t Header[13];
  TPngFile::Put32(Header, uint32_t(Width));
  TPngFile::Put32(Header + 4, uint32_t(Height));
  // 8 bits a sample, truecolour, deflate, adaptive filtering, no interlace.
  const uint8_t Format[5] = {8, 2, 0, 0, 0};
  std::memcpy(Header + 8, Format, sizeof Format);
  File.Chunk("IHDR", Header, sizeof Header);
  if (Image.dotsPerMeterX() > 0 || Image.dotsPerMeterY() > 0) {
    uint8_t Phys[9];
    TPngFile::Put32(Phys, uint32_t(Image.dotsPerMeterX()));
    TPngFile::Put32(Phys + 4, uint32_t(Image.dotsPerMeterY()));
    Phys[8] = 1;  // the unit is the metre
    File.Chunk("pHYs", Phys, sizeof Phys);
  }

  const size_t Bytes = size_t(Width) * 3;
  std::vector<uint8_t> Buffers(2 * (Pad + Bytes) + 1 + Bytes);
  uint8_t* Prev = Buffers.data() + Pad;
  uint8_t* Row = Prev + Bytes + Pad;
  uint8_t* Filtered = Row + Bytes;  // the filter's type, then the row
  TIdatStream Stream(File, Level);
  for (int Y = 0; Y < Height; ++Y) {
    const auto* Source = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    uint8_t* D = Row;
    for (int X = 0; X < Width; ++X, D += 3) {
      const QRgb P = Source[X];
      D[0] = uint8_t(qRed(P));
      D[1] = uint8_t(qGreen(P));
      D[2] = uint8_t(qBlue(P));
    }
    const int F = ChooseFilter(Row, Prev, Bytes, 3);
    Filtered[0] = uint8_t(F);
    ApplyFilter(F, Row, Prev, Bytes, 3, Filtered + 1);
    if (!Stream.Write(Filtered, 1 + Bytes)) return false;
    std::swap(Row, Prev);
  }
  if (!Stream.Finish()) return false;
  File.Chunk("IEND", nullptr, 0);
  return File.Ok();
}

}  // namespace

int ChoosePngFilter(const uint8_t* Row, const uint8_t* Prev, size_t Bytes, int Bpp) {
  if (Bytes == 0 || Bpp <= 0) return fNone;
  const size_t Left = std::max<size_t>(size_t(Bpp), Pad);
  std::vector<uint8_t> R(Left), P(Left);
  R.insert(R.end(), Row, Row + Bytes);
  P.insert(P.end(), Prev, Prev + Bytes);
  return ChooseFilter(R.data() + Left, P.data() + Left, Bytes, size_t(Bpp));
}

bool SavePng(const QImage& Image, const QString& FileName, int Quality) {
  if (!WrittenHere(Image)) return Image.save(FileName, "PNG", Quality);
  // Qt's mapping of quality to zlib's level; without a quality, zlib's default.
  const int Level = Quality < 0 ? Z_DEFAULT_COMPRESSION : (100 - std::min(Quality, 100)) * 9 / 91;
  // "e": closed on exec, as Qt opens its files.
  std::FILE* Out = std::fopen(QFile::encodeName(FileName).constData(), "wbe");
  if (!Out) return false;
  TPngFile File(Out);
  const bool Encoded = Encode(Image, File, Level);
  const bool Closed = std::fclose(Out) == 0;
  return Encoded && Closed;
}

}  // namespace mw
