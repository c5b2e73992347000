// Qt's image readers behind TPicture, with the decoding limit applied before any pixel is read.
#include <monthweave/qt/ImageReader.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>

namespace mw {

namespace {

[[noreturn]] void Fail(const String& Name, const QString& Reason) {
  throw EInvalidGraphic(Name + ": " + Reason.toStdString());
}

}  // namespace

std::unique_ptr<TBitmap> ReadImageWithQt(const void* Data, size_t Size, const char* Format,
                                         const String& Name) {
  if (Size > static_cast<size_t>(INT32_MAX)) Fail(Name, "file exceeds the decoding limit");
  // Reads the caller's bytes in place; the buffer never outlives them.
  const QByteArray Bytes =
      QByteArray::fromRawData(static_cast<const char*>(Data), static_cast<qsizetype>(Size));
  QBuffer Buffer;
  Buffer.setData(Bytes);
  if (!Buffer.open(QIODevice::ReadOnly)) Fail(Name, Buffer.errorString());
  QImageReader Reader(&Buffer, Format);
  Reader.setAllocationLimit(static_cast<int>(MaxDecodedImageBytes / (1024 * 1024)));

  const QSize ImageSize = Reader.size();
  if (ImageSize.isValid() &&
      int64_t{ImageSize.width()} * ImageSize.height() * 4 > MaxDecodedImageBytes)
    Fail(Name, QStringLiteral("image of %1 x %2 pixels exceeds the decoding limit")
                   .arg(ImageSize.width())
                   .arg(ImageSize.height()));
  QImage Image;
  if (!Reader.read(&Image) || Image.isNull()) Fail(Name, Reader.errorString());

  const bool Alpha = Image.hasAlphaChannel();
  Image.convertTo(Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (Image.isNull()) Fail(Name, QStringLiteral("not enough memory to convert the image"));

  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetPixelFormat(Alpha ? pf32bit : pfDevice);
  Bitmap->SetSize(Image.width(), Image.height());
  const size_t RowBytes = static_cast<size_t>(Image.width()) * 4;
  for (int Y = 0; Y < Image.height(); ++Y)
    std::memcpy(Bitmap->ScanLine(Y), Image.constScanLine(Y), RowBytes);
  return Bitmap;
}

}  // namespace mw
