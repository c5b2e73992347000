// Qt's image readers behind TPicture, with the decoding limit applied before any pixel is read.
//
// Qt's BMP, PNG and GIF readers report success for some truncated or damaged files without
// writing every pixel, leaving whatever the memory held. So every picture is decoded into an
// image of our own, filled beforehand, and checked: a pixel that still holds the fill after the
// decode was either never written or happens to equal it, and a second decode over another
// fill tells the two apart. The fill is chosen so that opaque 32-bit pixels can never equal it,
// and the second decode is needed only for images that contain the fill's value. A reader that
// gives an image of another size or format than it announced decodes again into one of ours of
// that shape. The GIF and ICO readers always make an image of their own: their data is checked
// to cover every pixel before decoding, and nothing else may end without the check.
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

// The bytes of one pixel (one byte of pixels below 8 bits) and the bytes of a row they cover,
// the last, partly used byte of a row under 8 bits included.
int UnitBytes(const QImage& Image) { return Image.depth() >= 8 ? Image.depth() / 8 : 1; }
size_t UsedRowBytes(const QImage& Image) {
  return (static_cast<size_t>(Image.width()) * static_cast<size_t>(Image.depth()) + 7) / 8;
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
// unwritten (zeroed at 4 bits), and so is its run-length reader at a stream with no end code;
// it reads a header of a size it does not know as the 12-byte one, its pixels from wherever
// the failed seek past it left. Such data is refused here, and so is every header this walk
// cannot read.
TBmpLayout CheckBmpData(const uint8_t* Data, size_t Size, const String& Name) {
  TBmpLayout Layout;
  if (Size < 18) FailIncomplete(Name);
  const uint32_t Offset = Le32(Data + 10), HeaderSize = Le32(Data + 14);
  if (HeaderSize != 12 && HeaderSize != 40 && HeaderSize != 64 && HeaderSize != 108 &&
      HeaderSize != 124)
    Fail(Name, QStringLiteral("unknown BMP header of %1 bytes").arg(HeaderSize));
  if (Size < 14 + size_t{HeaderSize}) FailIncomplete(Name);
  int64_t Width, Height;
  int Bits;
  uint32_t Compression = 0, Colors = 0;
  if (HeaderSize == 12) {
    Width = Le16(Data + 18);
    Height = Le16(Data + 20);
    Bits = Le16(Data + 24);
  } else {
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

// ---- ICO: the first icon's data covers it -----------------------------------------------------

// Where the first icon of an ICO file lies, and whether it is a PNG file of its own.
struct TIcoEntry {
  size_t Offset = 0, Size = 0;
  bool Png = false;
};

// Qt's ICO reader decodes the first icon into an image of its own, from a PNG file or from a
// device-independent bitmap: the colour rows, then a row of mask bits for each. The bitmap's
// rows must all be in the data (a PNG icon is checked as a PNG).
TIcoEntry CheckIcoData(const uint8_t* Data, size_t Size, const String& Name) {
  if (Size < 6 + 16 || Le16(Data + 4) == 0) FailIncomplete(Name);
  TIcoEntry Entry;
  Entry.Size = Le32(Data + 6 + 8);
  Entry.Offset = Le32(Data + 6 + 12);
  if (Entry.Offset > Size || Entry.Size > Size - Entry.Offset) FailIncomplete(Name);
  const uint8_t* Icon = Data + Entry.Offset;
  Entry.Png = Entry.Size >= 8 && std::memcmp(Icon, "\x89PNG\r\n\x1a\n", 8) == 0;
  if (Entry.Png) return Entry;
  if (Entry.Size < 40) FailIncomplete(Name);
  const int64_t Width = static_cast<int32_t>(Le32(Icon + 4));
  const int64_t Height = static_cast<int32_t>(Le32(Icon + 8)) / 2;
  int64_t Bits = Le16(Icon + 14);
  if (Bits == 0) Bits = Le16(Data + 6 + 6);
  if (Width <= 0 || Height <= 0 || Bits <= 0 || Bits > 32 || Width * Height > MaxDecodedImageBytes)
    Fail(Name, QStringLiteral("invalid icon header"));
  const int64_t Colors = Bits <= 8 ? (Le32(Icon + 32) ? Le32(Icon + 32) : int64_t{1} << Bits) : 0;
  const int64_t ColorRow = ((Width * Bits + 31) / 32) * 4, MaskRow = ((Width + 31) / 32) * 4;
  const int64_t Needed = int64_t{Le32(Icon)} + Colors * 4 + Height * (ColorRow + MaskRow);
  if (Needed > static_cast<int64_t>(Entry.Size)) FailIncomplete(Name);
  return Entry;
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

namespace {

bool Is(const char* Format, const char* Name) { return std::strcmp(Format, Name) == 0; }

bool IsBitmapFormat(QImage::Format Format) {
  return Format == QImage::Format_RGB32 || Format == QImage::Format_ARGB32;
}

// What a decode of Size holds at once must stay within the limit: the bitmap, and beside it the
// reader's image where that is not the bitmap (another format, or a reader's image of its own).
void CheckWithinLimit(QSize Size, QImage::Format Reader, bool OwnImage, const String& Name) {
  if (!Size.isValid()) return;
  const int64_t Pixels = int64_t{Size.width()} * Size.height();
  const int ReaderBits =
      Reader == QImage::Format_Invalid
          ? 32
          : std::max<int>(QImage::toPixelFormat(Reader).bitsPerPixel(), OwnImage ? 32 : 1);
  const int64_t BesideBits = !OwnImage && IsBitmapFormat(Reader) ? 0 : ReaderBits;
  if (Pixels > MaxDecodedImageBytes / 4 || Pixels * (32 + BesideBits) / 8 > MaxDecodedImageBytes)
    Fail(Name, QStringLiteral("image of %1 x %2 pixels exceeds the decoding limit")
                   .arg(Size.width())
                   .arg(Size.height()));
}

// An image of ours to decode into, in the shape the reader announced: where that is the
// bitmap's format, straight in the bitmap's pixels (Bitmap is then set).
QImage Prepare(QSize Size, QImage::Format Format, std::unique_ptr<TBitmap>& Bitmap,
               const String& Name) {
  Bitmap.reset();
  if (!Size.isValid() || Size.isEmpty() || Format == QImage::Format_Invalid) return QImage();
  CheckWithinLimit(Size, Format, false, Name);
  if (IsBitmapFormat(Format)) {
    Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetPixelFormat(Format == QImage::Format_ARGB32 ? pf32bit : pfDevice);
    Bitmap->SetSize(Size.width(), Size.height());
    return QImage(Bitmap->ScanLine(0), Size.width(), Size.height(), Bitmap->Stride(), Format);
  }
  QImage Image(Size, Format);
  if (Image.isNull()) Fail(Name, QStringLiteral("not enough memory to decode the image"));
  return Image;
}

}  // namespace

std::unique_ptr<TBitmap> ReadImageWithQt(const void* Data, size_t Size, const char* Format,
                                         const String& Name) {
  if (Size > static_cast<size_t>(INT32_MAX)) Fail(Name, "file exceeds the decoding limit");
  const auto* const Bytes8 = static_cast<const uint8_t*>(Data);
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
  // Readers that decode into an image of their own, held beside the bitmap they are copied to.
  bool OwnImage = false;
  if (Is(Format, "bmp")) {
    const TBmpLayout Layout = CheckBmpData(Bytes8, Size, Name);
    if (Layout.Size.isValid()) ImageSize = Layout.Size;
    if (Layout.Rle) {
      Verify = false;
      Fill = 0;  // pixels the runs skip are the background, colour 0
    }
  } else if (Is(Format, "ico")) {
    const TIcoEntry Icon = CheckIcoData(Bytes8, Size, Name);
    // A PNG icon is a PNG file: read as one, into an image of ours.
    if (Icon.Png) return ReadImageWithQt(Bytes8 + Icon.Offset, Icon.Size, "png", Name);
    OwnImage = true;
  } else if (Is(Format, "gif")) {
    OwnImage = true;
  }
  CheckWithinLimit(ImageSize, Native, OwnImage, Name);
  if (Is(Format, "gif")) CheckGifData(Bytes8, Size, Name);

  std::unique_ptr<TBitmap> Bitmap;
  QImage Image = OwnImage ? QImage() : Prepare(ImageSize, Native, Bitmap, Name);
  for (int Attempt = 0;; ++Attempt) {
    const uchar* const Prepared = Image.isNull() ? nullptr : Image.constBits();
    if (Prepared) FillImage(Image, Fill);
    QString Error;
    if (!Decode(Bytes, Format, Image, Error)) Fail(Name, Error);
    if (Prepared && Image.constBits() == Prepared) {
      if (Verify) CheckEveryPixelWritten(Bytes, Format, Image, Name);
      if (Bitmap) return Bitmap;
      break;
    }
    if (OwnImage) break;  // its data was checked above
    // The reader announced another shape than it gave: once more, into ours of that shape.
    if (Attempt > 0) Fail(Name, QStringLiteral("the reader does not decode into a given image"));
    const QSize Given = Image.size();
    const QImage::Format GivenFormat = Image.format();
    Image = QImage();
    Image = Prepare(Given, GivenFormat, Bitmap, Name);
  }
  std::unique_ptr<TBitmap> Result = ConvertToBitmap(Image, Name);
  // Qt's GIF reader gives the transparent background a colour from memory it never set; a
  // transparent pixel has no colour.
  if (Is(Format, "gif") && Result->PixelFormat() == pf32bit)
    for (int32_t Y = 0; Y < Result->Height(); ++Y) {
      uint8_t* P = Result->ScanLine(Y);
      for (int32_t X = 0; X < Result->Width(); ++X, P += 4)
        if (P[3] == 0) P[0] = P[1] = P[2] = 0;
    }
  return Result;
}

}  // namespace mw
