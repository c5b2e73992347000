// Qt's image readers behind TPicture, with the decoding limit applied before any pixel is read.
//
// Qt's BMP, PNG and GIF readers report success for some truncated or damaged files without
// writing every pixel, leaving whatever the memory held. So the image is decoded into a buffer
// of our own, filled beforehand: where the reader writes into the buffer it is given (BMP and
// PNG do, when its size and format are the file's), a pixel that still holds the fill after
// the decode was either never written or happens to equal it, and a second decode over another
// fill tells the two apart. The fill is chosen so that opaque 32-bit pixels can never equal it,
// and the second decode is needed only for images that contain the fill's value. GIF data is
// checked before decoding, as its reader makes an image of its own.
#include <monthweave/qt/ImageReader.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <vector>

namespace mw {

namespace {

// Alpha 0xA5 with a colour: no opaque pixel has it, and a translucent one rarely does.
constexpr uint8_t FirstFill = 0xA5;
constexpr uint8_t SecondFill = 0x5A;
constexpr int ConvertRows = 64;

[[noreturn]] void Fail(const String& Name, const QString& Reason) {
  throw EInvalidGraphic(Name + ": " + Reason.toStdString());
}

[[noreturn]] void FailIncomplete(const String& Name) {
  Fail(Name, QStringLiteral("the image data ends before the last pixel"));
}

// One decode of the whole data through a fresh reader into Target.
bool Decode(const QByteArray& Bytes, const char* Format, QImage& Target, QString& Error) {
  QBuffer Buffer;
  Buffer.setData(Bytes);
  if (!Buffer.open(QIODevice::ReadOnly)) {
    Error = Buffer.errorString();
    return false;
  }
  QImageReader Reader(&Buffer, Format);
  Reader.setAllocationLimit(static_cast<int>(MaxDecodedImageBytes / (1024 * 1024)));
  if (Reader.read(&Target) && !Target.isNull()) return true;
  Error = Reader.errorString();
  return false;
}

void FillImage(QImage& Image, uint8_t Value) {
  std::memset(Image.bits(), Value, static_cast<size_t>(Image.sizeInBytes()));
}

// The bytes of one pixel (one byte of pixels below 8 bits) and the bytes of a row they cover.
int UnitBytes(const QImage& Image) { return Image.depth() >= 8 ? Image.depth() / 8 : 1; }
size_t UsedRowBytes(const QImage& Image) {
  return static_cast<size_t>(Image.width()) * static_cast<size_t>(Image.depth()) / 8;
}

bool HoldsFill(const uchar* Unit, int Bytes, uint8_t Fill) {
  for (int I = 0; I < Bytes; ++I)
    if (Unit[I] != Fill) return false;
  return true;
}

// Image was decoded in place over FirstFill. Raises EInvalidGraphic when some pixel was never
// written; the image then holds the second decode, which equals the first wherever it wrote.
void CheckEveryPixelWritten(const QByteArray& Bytes, const char* Format, QImage& Image,
                            const String& Name) {
  const int Unit = UnitBytes(Image);
  const size_t Units = UsedRowBytes(Image) / static_cast<size_t>(Unit);
  std::vector<bool> Suspect;
  bool Any = false;
  for (int Y = 0; Y < Image.height(); ++Y) {
    const uchar* Row = Image.constScanLine(Y);
    for (size_t X = 0; X < Units; ++X)
      if (HoldsFill(Row + X * Unit, Unit, FirstFill)) {
        if (!Any) Suspect.assign(Units * static_cast<size_t>(Image.height()), false);
        Any = true;
        Suspect[static_cast<size_t>(Y) * Units + X] = true;
      }
  }
  if (!Any) return;

  const uchar* const Pixels = Image.constBits();
  FillImage(Image, SecondFill);
  QString Error;
  if (!Decode(Bytes, Format, Image, Error)) Fail(Name, Error);
  if (Image.constBits() != Pixels) Fail(Name, QStringLiteral("the reader gave two results"));
  for (int Y = 0; Y < Image.height(); ++Y) {
    const uchar* Row = Image.constScanLine(Y);
    for (size_t X = 0; X < Units; ++X)
      if (Suspect[static_cast<size_t>(Y) * Units + X] &&
          HoldsFill(Row + X * Unit, Unit, SecondFill))
        FailIncomplete(Name);
  }
}

// ---- GIF: does the first image's data cover each of its pixels? ------------------------------

class TGifReader {
 public:
  TGifReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool Has(size_t N) const { return FAt + N <= FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  int Word() {
    const int Low = Byte();
    return Low | (Byte() << 8);
  }
  void Skip(size_t N) { FAt = FAt + N < FSize ? FAt + N : FSize; }
  void SkipSubBlocks() {
    while (Has(1)) {
      const uint8_t N = Byte();
      if (N == 0) return;
      Skip(N);
    }
  }
  // The next byte of the sub-block chain; false at its end or at the end of the data.
  bool NextDataByte(uint8_t& Out) {
    while (FLeft == 0) {
      if (FChainEnded || !Has(1)) return false;
      FLeft = Byte();
      if (FLeft == 0) {
        FChainEnded = true;
        return false;
      }
    }
    if (!Has(1)) return false;
    --FLeft;
    Out = Byte();
    return true;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
  size_t FLeft = 0;
  bool FChainEnded = false;
};

// The number of pixels the LZW data yields, counted without storing them, up to Wanted.
int64_t CountLzwPixels(TGifReader& In, int MinCodeSize, int64_t Wanted) {
  const int Clear = 1 << MinCodeSize, End = Clear + 1;
  std::vector<int32_t> Length(4096, 1);
  int CodeSize = MinCodeSize + 1, Next = Clear + 2, Prev = -1;
  uint32_t Bits = 0;
  int HeldBits = 0;
  int64_t Pixels = 0;
  while (Pixels < Wanted) {
    while (HeldBits < CodeSize) {
      uint8_t B;
      if (!In.NextDataByte(B)) return Pixels;
      Bits |= uint32_t{B} << HeldBits;
      HeldBits += 8;
    }
    const int Code = static_cast<int>(Bits & ((1u << CodeSize) - 1));
    Bits >>= CodeSize;
    HeldBits -= CodeSize;
    if (Code == Clear) {
      CodeSize = MinCodeSize + 1;
      Next = Clear + 2;
      Prev = -1;
      continue;
    }
    if (Code == End) return Pixels;
    if (Prev < 0) {
      if (Code >= Clear) return Pixels;  // no entry yet: corrupt
      Pixels += 1;
    } else {
      if (Code > Next || (Code == Next && Next >= 4096)) return Pixels;  // corrupt
      const int32_t Out = Code == Next ? Length[size_t(Prev)] + 1 : Length[size_t(Code)];
      if (Next < 4096) {
        Length[size_t(Next)] = Length[size_t(Prev)] + 1;
        ++Next;
        if (Next == (1 << CodeSize) && CodeSize < 12) ++CodeSize;
      }
      Pixels += Out;
    }
    Prev = Code;
  }
  return Pixels;
}

// Qt's GIF reader keeps the part of the first frame that the data reached and reports success,
// and leaves pixels unset where a frame lies outside the screen it declares. So the first
// frame must lie on the screen, with a valid code size and data for each of its pixels.
void CheckGifData(const uint8_t* Data, size_t Size, const String& Name) {
  TGifReader In(Data, Size);
  In.Skip(6);
  const int64_t ScreenWidth = In.Word(), ScreenHeight = In.Word();
  const uint8_t Flags = In.Byte();
  In.Skip(2);
  if (Flags & 0x80) In.Skip(size_t{3} << ((Flags & 7) + 1));
  while (In.Has(1)) {
    const uint8_t Kind = In.Byte();
    if (Kind == 0x21) {
      In.Skip(1);
      In.SkipSubBlocks();
    } else if (Kind == 0x2C) {
      const int64_t Left = In.Word(), Top = In.Word();
      const int64_t Width = In.Word(), Height = In.Word();
      if (Width == 0 || Height == 0 || Left + Width > ScreenWidth || Top + Height > ScreenHeight)
        Fail(Name, QStringLiteral("the first frame does not lie on the image"));
      const uint8_t ImageFlags = In.Byte();
      if (ImageFlags & 0x80) In.Skip(size_t{3} << ((ImageFlags & 7) + 1));
      if (!In.Has(1)) FailIncomplete(Name);
      const int MinCodeSize = In.Byte();
      if (MinCodeSize < 1 || MinCodeSize > 8) Fail(Name, QStringLiteral("invalid LZW code size"));
      const int64_t Wanted = Width * Height;
      if (CountLzwPixels(In, MinCodeSize, Wanted) < Wanted) FailIncomplete(Name);
      return;
    } else {
      break;  // the trailer, or data that is not a block
    }
  }
  FailIncomplete(Name);  // no frame
}

// ---- BMP: the size the header declares, and data that covers it ------------------------------

uint32_t Le32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}
uint16_t Le16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }

struct TBmpLayout {
  QSize Size;        // rows stored top-down count as many rows (Qt's reader says a negative size)
  bool Rle = false;  // run-length data may leave pixels unwritten, as the background
};

// Qt's BMP reader stops at the end of the data and reports success with the remaining rows
// unwritten (zeroed at 4 bits), and so is its run-length reader at a stream with no end code.
// Such data is refused here; a header this walk cannot read is left to the reader.
TBmpLayout CheckBmpData(const uint8_t* Data, size_t Size, const String& Name) {
  TBmpLayout Layout;
  if (Size < 26) return Layout;
  const uint32_t Offset = Le32(Data + 10), HeaderSize = Le32(Data + 14);
  int64_t Width, Height;
  int Bits;
  uint32_t Compression = 0, Colors = 0;
  if (HeaderSize == 12) {
    Width = Le16(Data + 18);
    Height = Le16(Data + 20);
    Bits = Le16(Data + 24);
  } else {
    if (HeaderSize < 40 || Size < 54) return Layout;
    Width = static_cast<int32_t>(Le32(Data + 18));
    Height = static_cast<int32_t>(Le32(Data + 22));
    Bits = Le16(Data + 28);
    Compression = Le32(Data + 30);
    Colors = Le32(Data + 46);
  }
  if (Height < 0) Height = -Height;
  if (Width <= 0 || Height <= 0 || Width > INT32_MAX || Height > INT32_MAX) return Layout;
  Layout.Size = QSize(static_cast<int>(Width), static_cast<int>(Height));
  if (Width * Height > MaxDecodedImageBytes / 4) return Layout;  // refused for its size
  const int64_t PaletteEntries = Bits <= 8 ? (Colors ? Colors : int64_t{1} << Bits) : 0;
  const int64_t Masks = HeaderSize == 40 ? (Compression == 3 ? 12 : Compression == 6 ? 16 : 0) : 0;
  const int64_t Start = std::max<int64_t>(
      Offset, 14 + int64_t{HeaderSize} + Masks + PaletteEntries * (HeaderSize == 12 ? 3 : 4));
  const int64_t Available = static_cast<int64_t>(Size);
  if (Compression == 1 || Compression == 2) {
    Layout.Rle = true;
    // Runs, escapes and absolute runs up to the end-of-bitmap code.
    for (int64_t At = Start;;) {
      if (At + 2 > Available) FailIncomplete(Name);
      const uint8_t Count = Data[At], Code = Data[At + 1];
      At += 2;
      if (Count != 0 || Code == 0) continue;
      if (Code == 1) break;
      if (Code == 2) {
        At += 2;
        continue;
      }
      const int64_t Bytes = Compression == 1 ? Code : (Code + 1) / 2;
      At += (Bytes + 1) & ~int64_t{1};
    }
  } else if (Compression == 0 || Compression == 3 || Compression == 6) {
    const int64_t RowBytes = ((Width * Bits + 31) / 32) * 4;
    if (Available - Start < RowBytes * Height) FailIncomplete(Name);
  }
  return Layout;
}

// ---- Conversion to the bitmap ----------------------------------------------------------------

// Copies Image into a new bitmap, converting a band of rows at a time so that no second full
// image exists beside the two.
std::unique_ptr<TBitmap> ConvertToBitmap(const QImage& Image, const String& Name) {
  const bool Alpha = Image.hasAlphaChannel();
  const QImage::Format Target = Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetPixelFormat(Alpha ? pf32bit : pfDevice);
  Bitmap->SetSize(Image.width(), Image.height());
  const size_t RowBytes = static_cast<size_t>(Image.width()) * 4;
  for (int Y0 = 0; Y0 < Image.height(); Y0 += ConvertRows) {
    const int Rows = std::min(ConvertRows, Image.height() - Y0);
    QImage Band(Image.constScanLine(Y0), Image.width(), Rows, Image.bytesPerLine(), Image.format());
    if (Image.colorCount() > 0) Band.setColorTable(Image.colorTable());
    const QImage Converted = Image.format() == Target ? Band : Band.convertToFormat(Target);
    if (Converted.isNull()) Fail(Name, QStringLiteral("not enough memory to convert the image"));
    for (int Y = 0; Y < Rows; ++Y)
      std::memcpy(Bitmap->ScanLine(Y0 + Y), Converted.constScanLine(Y), RowBytes);
  }
  return Bitmap;
}

}  // namespace

std::unique_ptr<TBitmap> ReadImageWithQt(const void* Data, size_t Size, const char* Format,
                                         const String& Name) {
  if (Size > static_cast<size_t>(INT32_MAX)) Fail(Name, "file exceeds the decoding limit");
  // Reads the caller's bytes in place; the buffers never outlive them.
  const QByteArray Bytes =
      QByteArray::fromRawData(static_cast<const char*>(Data), static_cast<qsizetype>(Size));
  QSize ImageSize;
  QImage::Format Native = QImage::Format_Invalid;
  {
    QBuffer Buffer;
    Buffer.setData(Bytes);
    if (!Buffer.open(QIODevice::ReadOnly)) Fail(Name, Buffer.errorString());
    QImageReader Reader(&Buffer, Format);
    ImageSize = Reader.size();
    Native = Reader.imageFormat();
  }
  bool Verify = true;
  uint8_t Fill = FirstFill;
  if (std::strcmp(Format, "bmp") == 0) {
    const TBmpLayout Layout = CheckBmpData(static_cast<const uint8_t*>(Data), Size, Name);
    if (Layout.Size.isValid()) ImageSize = Layout.Size;
    if (Layout.Rle) {
      Verify = false;
      Fill = 0;  // pixels the runs skip are the background, colour 0
    }
  }
  // The bitmap takes four bytes a pixel; a reader that decodes into more (16 bits a channel)
  // needs its own image of that size beside it, which must stay within the limit too.
  const int64_t BytesPerPixel =
      Native == QImage::Format_Invalid
          ? 4
          : std::max<int64_t>(4, QImage::toPixelFormat(Native).bitsPerPixel() / 8);
  if (ImageSize.isValid() &&
      int64_t{ImageSize.width()} * ImageSize.height() > MaxDecodedImageBytes / BytesPerPixel)
    Fail(Name, QStringLiteral("image of %1 x %2 pixels exceeds the decoding limit")
                   .arg(ImageSize.width())
                   .arg(ImageSize.height()));
  if (std::strcmp(Format, "gif") == 0) CheckGifData(static_cast<const uint8_t*>(Data), Size, Name);

  // Where the reader's format is the bitmap's, it decodes straight into the bitmap's pixels.
  std::unique_ptr<TBitmap> Bitmap;
  QImage Image;
  if (ImageSize.isValid() && !ImageSize.isEmpty()) {
    if (Native == QImage::Format_RGB32 || Native == QImage::Format_ARGB32) {
      Bitmap = std::make_unique<TBitmap>();
      Bitmap->SetPixelFormat(Native == QImage::Format_ARGB32 ? pf32bit : pfDevice);
      Bitmap->SetSize(ImageSize.width(), ImageSize.height());
      Image = QImage(Bitmap->ScanLine(0), ImageSize.width(), ImageSize.height(), Bitmap->Stride(),
                     Native);
    } else if (Native != QImage::Format_Invalid) {
      Image = QImage(ImageSize, Native);
      if (Image.isNull()) Fail(Name, QStringLiteral("not enough memory to decode the image"));
    }
  }
  const uchar* const Prepared = Image.isNull() ? nullptr : Image.constBits();
  if (Prepared) FillImage(Image, Fill);

  QString Error;
  if (!Decode(Bytes, Format, Image, Error)) Fail(Name, Error);
  if (Prepared && Image.constBits() == Prepared) {
    if (Verify) CheckEveryPixelWritten(Bytes, Format, Image, Name);
    if (Bitmap) return Bitmap;
  } else {
    Bitmap.reset();  // the reader made an image of its own
  }
  std::unique_ptr<TBitmap> Result = ConvertToBitmap(Image, Name);
  // Qt's GIF reader gives the transparent background a colour from memory it never set; a
  // transparent pixel has no colour.
  if (std::strcmp(Format, "gif") == 0 && Result->PixelFormat() == pf32bit)
    for (int32_t Y = 0; Y < Result->Height(); ++Y) {
      uint8_t* P = Result->ScanLine(Y);
      for (int32_t X = 0; X < Result->Width(); ++X, P += 4)
        if (P[3] == 0) P[0] = P[1] = P[2] = 0;
    }
  return Result;
}

}  // namespace mw
