// Pictures: loading each image format with its true size and colours, failing cleanly on bad
// files (the error names the file and the reason, the picture keeps what it had), and copying.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "GuiApp.h"
#include "ImageMaker.h"
#include <monthweave/Jpeg.h>

using namespace mw;
using ImageMaker::TBytes;

namespace {

String ImagePath(const char* Name) { return String(MONTHWEAVE_TEST_DATA) + "/images/" + Name; }

// A file that can't be opened gives an empty vector, not an error.
std::vector<char> ReadAll(const String& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(In), {});
}

struct TPixel {
  uint8_t R, G, B, A;
};

// Pixels are stored blue, green, red and, with four bytes, alpha; three-byte pixels count as
// opaque. At 3 bytes a pixel, X = 3 reads bytes 9 to 11. Callers keep X and Y inside the bitmap.
TPixel PixelOf(const TBitmap& B, int X, int Y) {
  const uint8_t* P = B.ScanLine(Y) + X * B.BytesPerPixel();
  return TPixel{P[2], P[1], P[0], B.BytesPerPixel() == 4 ? P[3] : uint8_t{0xFF}};
}

// A picture holding a 20 x 10 PNG, counting its OnChange calls.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    Picture.LoadFromFile(ImagePath("flat-20x10.png"));
    // The handler goes in after the first load, so Changes starts at 0 and counts only what a test
    // does.
    Picture.SetOnChange([this](TObject*) { ++Changes; });
  }
  TPicture Picture;
  int Changes = 0;
};

struct TGoodImage {
  const char* File;
  int Width, Height;
  TPixelFormat Format;
  TPixel Color;
  int Tolerance;  // JPEG is lossy
};

TEST_F(PictureTest, LoadsEachFormatWithItsSizeAndColours) {
  const TGoodImage Images[] = {
      {"flat-24x16.jpg", 24, 16, pf24bit, {220, 40, 30, 255}, 4},
      {"flat-gray-8x8.jpg", 8, 8, pf24bit, {128, 128, 128, 255}, 2},
      {"flat-cmyk-8x8.jpg", 8, 8, pf24bit, {200, 100, 50, 255}, 4},
      {"flat-20x10.png", 20, 10, pfDevice, {30, 144, 255, 255}, 0},
      {"alpha-4x4.png", 4, 4, pf32bit, {255, 0, 0, 128}, 0},
      {"flat-8x6.bmp", 8, 6, pfDevice, {10, 200, 90, 255}, 0},
      {"flat-5x5.gif", 5, 5, pfDevice, {250, 120, 10, 255}, 0},
      {"icon-16x16.ico", 16, 16, pf32bit, {250, 200, 0, 255}, 0},
  };
  for (const TGoodImage& Image : Images) {
    SCOPED_TRACE(Image.File);
    const int Before = Changes;
    Picture.LoadFromFile(ImagePath(Image.File));
    EXPECT_EQ(Changes, Before + 1);
    ASSERT_NE(Picture.Graphic(), nullptr);
    EXPECT_EQ(Picture.Width(), Image.Width);
    EXPECT_EQ(Picture.Height(), Image.Height);
    const TBitmap& Pixels = Picture.Graphic()->Pixels();
    EXPECT_EQ(Pixels.PixelFormat(), Image.Format);
    // Wrong pixels are counted and reported once for the image. Tolerance covers red, green and
    // blue; alpha has to match exactly even for a JPEG.
    int Off = 0;
    for (int Y = 0; Y < Image.Height; ++Y)
      for (int X = 0; X < Image.Width; ++X) {
        const TPixel P = PixelOf(Pixels, X, Y);
        Off += std::abs(P.R - Image.Color.R) > Image.Tolerance ||
               std::abs(P.G - Image.Color.G) > Image.Tolerance ||
               std::abs(P.B - Image.Color.B) > Image.Tolerance || P.A != Image.Color.A;
      }
    EXPECT_EQ(Off, 0) << "pixels off colour";
  }
  Picture.LoadFromFile(ImagePath("flat-24x16.jpg"));
  // A JPEG stays a TJPEGImage inside the picture rather than becoming a plain bitmap.
  EXPECT_NE(dynamic_cast<TJPEGImage*>(Picture.Graphic()), nullptr);
}

struct TBadFile {
  const char* Case;
  String Path;
  String Reason;  // a part of the message after the file's name
};

TEST_F(PictureTest, BadFilesRaiseNamingTheFileAndReasonAndKeepThePicture) {
  const TBadFile Files[] = {
      {"truncated JPEG", ImagePath("truncated.jpg"), "Premature end of JPEG file"},
      {"60000 x 60000 JPEG", ImagePath("huge-60000x60000.jpg"),
       "image of 60000 x 60000 pixels exceeds the decoding limit"},
      // Refused before its 288 MB of 16-bit pixels are made, not once decoding them fails.
      {"16-bit PNG of 6000 x 6000", ImagePath("huge-16bit-6000x6000.png"),
       "image of 6000 x 6000 pixels exceeds the decoding limit"},
      {"noise after a JPEG marker", ImagePath("noise-after-jpeg-marker.jpg"), ""},
      {"noise after a PNG signature", ImagePath("noise-after-png-signature.png"), ""},
      {"random bytes", ImagePath("random.bin"), "unknown image format"},
      {"empty file", ImagePath("empty.jpg"), "the file is empty"},
      {"missing file", ImagePath("missing.jpg"), "No such file or directory"},
      {"a directory", ImagePath(""), "Is a directory"},
  };
  // The pointer itself is compared later, so a failed load may not even swap the graphic for an
  // equal one.
  TGraphic* const Held = Picture.Graphic();
  for (const TBadFile& File : Files) {
    SCOPED_TRACE(File.Case);
    try {
      Picture.LoadFromFile(File.Path);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& E) {
      const String Message = E.what();
      // Text may stand before the path; after it come a colon, a space and the reason, which is
      // checked on its own so that a word in the path can't satisfy it.
      const size_t At = Message.find(File.Path);
      ASSERT_NE(At, String::npos) << Message;
      const String After = Message.substr(At + File.Path.size());
      EXPECT_EQ(After.substr(0, 2), ": ") << Message;
      EXPECT_GT(After.size(), 2u) << "no reason: " << Message;
      EXPECT_NE(After.find(File.Reason), String::npos) << Message;
    }
    EXPECT_EQ(Picture.Graphic(), Held);
    EXPECT_EQ(Picture.Width(), 20);
    EXPECT_EQ(Changes, 0);
  }
}

TEST_F(PictureTest, LoadFromMemoryNamesTheSourceInErrors) {
  const std::vector<char> Jpeg = ReadAll(ImagePath("flat-24x16.jpg"));
  Picture.LoadFromMemory(Jpeg.data(), Jpeg.size());
  EXPECT_EQ(Picture.Width(), 24);
  const char Text[] = "plain text, not an image";
  try {
    // With no name passed, the message uses the default one checked below. The size includes the
    // closing zero byte of the text.
    Picture.LoadFromMemory(Text, sizeof Text);
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& E) {
    EXPECT_STREQ(E.what(), "<memory>: unknown image format");
  }
  EXPECT_THROW(Picture.LoadFromMemory(Jpeg.data(), Jpeg.size() / 2, "half.jpg"), EInvalidGraphic);
  EXPECT_THROW(Picture.LoadFromMemory(nullptr, 0, "none"), EInvalidGraphic);
  // Three failed loads later the picture still holds the JPEG from the start of the test.
  EXPECT_EQ(Picture.Width(), 24);
}

TEST_F(PictureTest, AssignCopiesPicturesAndGraphicsAndNilClears) {
  TPicture Other;
  Other.Assign(&Picture);
  ASSERT_NE(Other.Graphic(), nullptr);
  // Assign copies: the two pictures do not share one graphic, so each can change or drop its own.
  EXPECT_NE(Other.Graphic(), Picture.Graphic());
  EXPECT_EQ(Other.Width(), 20);

  Other.LoadFromFile(ImagePath("flat-24x16.jpg"));
  Picture.Assign(Other.Graphic());
  EXPECT_NE(dynamic_cast<TJPEGImage*>(Picture.Graphic()), nullptr);
  EXPECT_NE(Picture.Graphic(), Other.Graphic());
  EXPECT_EQ(PixelOf(Picture.Graphic()->Pixels(), 3, 3).R,
            PixelOf(Other.Graphic()->Pixels(), 3, 3).R);
  Picture.Assign(nullptr);
  EXPECT_EQ(Picture.Graphic(), nullptr);
  EXPECT_EQ(Picture.Width(), 0);
  // The graphic assigned and the nil make 2; being read by Other.Assign doesn't count, nor does
  // loading into Other.
  EXPECT_EQ(Changes, 2);

  TFont NotAGraphic;
  EXPECT_THROW(Picture.Assign(&NotAGraphic), EConvertError);
}

TEST_F(PictureTest, SetGraphicStoresACopy) {
  TBitmap Bitmap;
  Bitmap.SetSize(3, 7);
  Picture.SetGraphic(&Bitmap);
  ASSERT_NE(Picture.Graphic(), nullptr);
  EXPECT_NE(Picture.Graphic(), &Bitmap);
  EXPECT_EQ(Picture.Height(), 7);
  // Shrinking the source must not reach the stored copy, and is not counted as a change either:
  // the 2 below are the set and the clear.
  Bitmap.SetSize(1, 1);
  EXPECT_EQ(Picture.Height(), 7);
  Picture.SetGraphic(nullptr);
  EXPECT_EQ(Picture.Graphic(), nullptr);
  EXPECT_EQ(Changes, 2);
}

TEST_F(PictureTest, ChangingTheHeldGraphicIsAChangeOfThePicture) {
  // The PNG from the fixture is held as a TBitmap, and the picture passes on a change made to it
  // directly; one resize gives one call.
  auto* Bitmap = dynamic_cast<TBitmap*>(Picture.Graphic());
  ASSERT_NE(Bitmap, nullptr);
  Bitmap->SetSize(5, 5);
  EXPECT_EQ(Changes, 1);
}

TEST(PictureJpeg, CloneAndDrawTheDecodedPixels) {
  EnsureGuiApp();
  const std::vector<char> Data = ReadAll(ImagePath("flat-24x16.jpg"));
  TJPEGImage Jpeg;
  Jpeg.LoadFromMemory(Data.data(), Data.size(), "flat.jpg");
  const std::unique_ptr<TGraphic> Copy = Jpeg.Clone();
  ASSERT_NE(dynamic_cast<TJPEGImage*>(Copy.get()), nullptr);
  EXPECT_EQ(Copy->Width(), 24);
  EXPECT_NE(&Copy->Pixels(), &Jpeg.Pixels());

  TBitmap Target;
  Target.SetSize(30, 20);
  // The 24 x 16 image lands on columns 2 to 25 and rows 2 to 17, so (10,10) is inside it and (1,1)
  // is untouched background.
  Target.Canvas()->Draw(2, 2, Copy.get());
  const TPixel P = PixelOf(Target, 10, 10);
  EXPECT_NEAR(P.R, 220, 4);
  EXPECT_NEAR(P.G, 40, 4);
  EXPECT_NEAR(P.B, 30, 4);
  EXPECT_EQ(PixelOf(Target, 1, 1).R, 0);

  // A failed decode keeps the image it had.
  EXPECT_THROW(Jpeg.LoadFromMemory(Data.data(), 40, "cut.jpg"), EInvalidGraphic);
  EXPECT_EQ(Jpeg.Width(), 24);
  EXPECT_THROW(Jpeg.LoadFromMemory("GIF89a", 6, "gif"), EInvalidGraphic);
}

// ---- Damaged files: an error, or the same pixels every time ----------------------------------

// Leaves freed heap blocks of about Bytes holding Value, so that memory a decoder allocates
// and never writes shows Value.
void PrefillHeap(size_t Bytes, uint8_t Value) {
  // Called through a volatile pointer so the compiler can't drop the writes as dead, which it may
  // do to a memset followed by free.
  static void* (*volatile Fill)(void*, int, size_t) = std::memset;
  std::vector<void*> Blocks;
  for (size_t Size = 16; Size < 4096; Size += 16)
    if (void* P = std::malloc(Size)) {
      Fill(P, Value, Size);
      Blocks.push_back(P);
    }
  for (size_t Size = Bytes / 2; Size < Bytes * 2 + 4096; Size += Bytes / 16 + 16)
    if (void* P = std::malloc(Size)) {
      Fill(P, Value, Size);
      Blocks.push_back(P);
    }
  // Freed only once all are filled; freeing inside the loops could let malloc reuse one block for
  // several sizes and leave little memory filled.
  for (void* P : Blocks) std::free(P);
}

// The pixels a load gives, or nothing when it raises EInvalidGraphic (its text in Error).
std::vector<uint8_t> LoadPixels(const TBytes& Data, uint8_t Prefill, String& Error) {
  TPicture Picture;
  // Sized for a Samples() image, 48 x 40 at four bytes a pixel, and run right before the load so
  // that few other allocations take the blocks.
  PrefillHeap(48 * 40 * 4, Prefill);
  try {
    Picture.LoadFromMemory(Data.data(), Data.size(), "damaged");
  } catch (const EInvalidGraphic& E) {
    Error = E.what();
    return {};
  }
  const TBitmap& B = Picture.Graphic()->Pixels();
  std::vector<uint8_t> Pixels;
  // Copies the pixel bytes of each row and not any padding after them, which could differ between
  // loads without a pixel being wrong. Rows needn't be next to each other in memory.
  for (int Y = 0; Y < B.Height(); ++Y)
    Pixels.insert(Pixels.end(), B.ScanLine(Y), B.ScanLine(Y) + B.Width() * B.BytesPerPixel());
  return Pixels;
}

struct TSample {
  const char* Name;
  TBytes Data;
};

std::vector<TSample> Samples() {
  using namespace ImageMaker;
  const QImage P = Pattern(48, 40, 7), A = Pattern(48, 40, 9, /*Alpha=*/true);
  QImage Gray = P.convertToFormat(QImage::Format_Grayscale8);
  return {
      {"bmp 1 bit", Bmp(P, 1)},
      {"bmp 4 bits", Bmp(P, 4)},
      {"bmp 8 bits", Bmp(P, 8)},
      {"bmp 8 bits top-down", Bmp(P, 8, /*TopDown=*/true)},
      {"bmp rle8", Bmp(P, 8, false, /*Rle8=*/true)},
      {"bmp 16 bits", Bmp(P, 16)},
      {"bmp 24 bits", Bmp(P, 24)},
      {"bmp 32 bits with alpha", Bmp(A, 32)},
      {"gif", Gif(P)},
      {"gif interlaced, transparent, placed", Gif(P, {true, true, true, 3, 2})},
      {"gif of one pixel on a wider screen, transparent",
       Gif(Pattern(1, 1, 0), {true, true, true, 2, 0})},
      {"png", WithQt(P, "png")},
      {"png alpha", WithQt(A, "png")},
      {"png palette", WithQt(P.convertToFormat(QImage::Format_Indexed8), "png")},
      {"png gray", WithQt(Gray, "png")},
      {"png interlaced", WithQt(P, "png", /*Interlaced=*/true)},
      {"ico", WithQt(A.scaled(32, 32), "ico")},
      {"ico holding a png", PngIcon(A)},
      {"jpeg", Jpeg(P)},
      {"jpeg progressive", Jpeg(P, {.Progressive = true})},
      {"jpeg restarts", Jpeg(P, {.Subsampled = true, .RestartRows = 1})},
  };
}

// Each damaged file is loaded twice, over memory filled with 0x00 and then with 0xFF. A pixel the
// decoder leaves unwritten can show the filling, so the two results would differ; an error has to
// be the same text both times.
TEST(PictureDamage, DamagedFilesFailOrGiveTheSamePixelsEveryTime) {
  EnsureGuiApp();
  for (const TSample& Sample : Samples()) {
    SCOPED_TRACE(Sample.Name);
    ASSERT_GT(Sample.Data.size(), 20u);
    String Error;
    // The undamaged file has to load first; otherwise a sample that never loads would pass the
    // checks below with two equal errors.
    ASSERT_FALSE(LoadPixels(Sample.Data, 0, Error).empty()) << Error;
    const size_t N = Sample.Data.size();
    struct TDamage {
      const char* Name;
      TBytes Data;
      // Set for cuts, which have to be refused; a changed byte may still give a readable image.
      bool LosesPixels;
    };
    std::vector<TDamage> Damages;
    for (int Percent : {25, 50, 75})
      Damages.push_back({"cut",
                         TBytes(Sample.Data.begin(), Sample.Data.begin() + long(N * Percent / 100)),
                         true});
    for (int Percent : {40, 60, 80, 97}) {
      TBytes Flipped = Sample.Data;
      // XOR with a nonzero value is sure to change the byte, and at 97 percent the index is still
      // inside the file: 970 of 1000.
      Flipped[N * size_t(Percent) / 100] ^= 0x5C;
      Damages.push_back({"byte changed", Flipped, false});
    }
    for (const TDamage& Damage : Damages) {
      SCOPED_TRACE(Damage.Name);
      String First, Second;
      const std::vector<uint8_t> A = LoadPixels(Damage.Data, 0x00, First);
      const std::vector<uint8_t> B = LoadPixels(Damage.Data, 0xFF, Second);
      EXPECT_EQ(First, Second);
      EXPECT_TRUE(A == B) << "two loads of one file differ";
      if (Damage.LosesPixels) {
        EXPECT_TRUE(A.empty()) << "a cut file loaded";
      }
    }
  }
}

// The header-size field decides how a BMP reader reads the rest: a size it does not know, with
// high bits set or of any value, must not leave pixels unwritten.
TEST(PictureDamage, BmpHeaderSizesOfAnyValueFailOrGiveTheSamePixelsEveryTime) {
  EnsureGuiApp();
  using namespace ImageMaker;
  std::vector<uint32_t> Sizes = {0x8000000C, 0x9200000C, 0x10C, 0x1000C, 12, 16, 40, 52, 64, 108};
  uint32_t Random = 0x2545F491;
  for (int I = 0; I < 48; ++I) {
    Random = Random * 1664525u + 1013904223u;
    Sizes.push_back(I % 2 ? Random : Random % 300);
  }
  // Small files too (under the 54 bytes of the usual headers), where a reader may take the
  // pixels for the rest of a header.
  std::vector<TSample> Files;
  for (const QSize Size : {QSize(1, 1), QSize(2, 2), QSize(3, 1), QSize(4, 3), QSize(9, 2)})
    for (const int Bits : {1, 4, 8, 24}) {
      const QImage P = Pattern(Size.width(), Size.height(), 11);
      Files.push_back({"os/2", Os2Bmp(P, Bits)});
      Files.push_back({"windows", Bmp(P, Bits)});
    }
  for (const TSample& File : Files) {
    SCOPED_TRACE(testing::Message() << File.Name << ", " << File.Data.size() << " bytes");
    String Error;
    ASSERT_FALSE(LoadPixels(File.Data, 0, Error).empty()) << Error;
    for (const uint32_t Size : Sizes) {
      SCOPED_TRACE(testing::Message() << "header size " << std::hex << Size);
      TBytes Damaged = File.Data;
      for (int B = 0; B < 4; ++B) Damaged[size_t(14 + B)] = uint8_t(Size >> (8 * B));
      String First, Second;
      const std::vector<uint8_t> A = LoadPixels(Damaged, 0x00, First);
      const std::vector<uint8_t> B = LoadPixels(Damaged, 0xFF, Second);
      EXPECT_EQ(First, Second);
      EXPECT_TRUE(A == B) << "two loads of one file differ";
      // Rows are stored in multiples of 4 bytes: without its last 4 the file lacks a pixel.
      Damaged.resize(Damaged.size() - 4);
      EXPECT_TRUE(LoadPixels(Damaged, 0, Error).empty()) << "a cut file loaded";
    }
  }
}

TEST(PictureDamage, FilesEndingBeforeTheLastPixelNameIt) {
  EnsureGuiApp();
  using namespace ImageMaker;
  const QImage P = Pattern(64, 64, 3);
  TBytes Bmp24 = Bmp(P, 24);
  // The file is 54 + 64 * 192 = 12342 bytes; half of it, 6171, keeps the headers and not quite 32
  // of the 64 rows.
  Bmp24.resize(Bmp24.size() / 2);
  TBytes ShortGif = Gif(P);
  ShortGif.resize(ShortGif.size() * 3 / 4);
  // A GIF whose code stream ends early but whose blocks and trailer are whole.
  TBytes EarlyEnd = Gif(Pattern(64, 64, 3));
  const TBytes Small = Gif(Pattern(64, 32, 3));
  EarlyEnd = Small;
  // The low byte of the screen height, after six signature bytes and two of width; the high byte
  // is already 0.
  EarlyEnd[8] = 64;  // the screen says 64 rows: the frame is 64 x 32 and covers its top half
  const TBytes Files[] = {Bmp24, ShortGif};
  for (const TBytes& File : Files) {
    String Error;
    EXPECT_TRUE(LoadPixels(File, 0, Error).empty());
    EXPECT_EQ(Error, "damaged: the image data ends before the last pixel");
  }
  // A frame smaller than the screen is a whole image: the rest is background.
  String Error;
  EXPECT_FALSE(LoadPixels(EarlyEnd, 0, Error).empty()) << Error;
}

// ---- JPEG: lost data, scan bombs and memory --------------------------------------------------

String JpegError(const TBytes& Data) {
  TJPEGImage Jpeg;
  try {
    Jpeg.LoadFromMemory(Data.data(), Data.size(), "j");
  } catch (const EInvalidGraphic& E) {
    return E.what();
  }
  return "";
}

TEST(PictureJpeg, DataCutBeforeTheEndMarkerIsAnError) {
  EnsureGuiApp();
  for (const bool Progressive : {false, true}) {
    SCOPED_TRACE(Progressive);
    TBytes Data = ImageMaker::Jpeg(ImageMaker::Pattern(64, 48, 5), {.Progressive = Progressive});
    ASSERT_EQ(JpegError(Data), "");
    // Cut in the last scan's data, then the end-of-image marker.
    Data.resize(Data.size() * 6 / 10);
    // With the end marker put back the file looks finished, so the decoder has to notice that the
    // scan data itself ran short.
    Data.insert(Data.end(), {0xFF, 0xD9});
    EXPECT_EQ(JpegError(Data), "j: Corrupt JPEG data: premature end of data segment");
  }
}

TEST(PictureJpeg, ScanBombsAreRefusedBeforeTheirWork) {
  EnsureGuiApp();
  const QImage Small = ImageMaker::Pattern(16, 16, 1);
  // 253 valid scans load; 316 are more than any encoder writes.
  EXPECT_EQ(JpegError(ImageMaker::Jpeg(Small, {.Gray = true, .Refinements = 3})), "");
  // 1 + 63 * 5 = 316 scans, against 1 + 63 * 4 = 253 for three refinements: one more refinement
  // crosses the limit of 300.
  const TBytes Bomb = ImageMaker::Jpeg(Small, {.Gray = true, .Refinements = 4});
  EXPECT_EQ(JpegError(Bomb), "j: 316 scans, more than the 300 a JPEG may have");
  // 64 scans are few, but not over 81 megapixels.
  TBytes Large = ImageMaker::Jpeg(Small, {.Gray = true, .Refinements = 0});
  // Only the header changes; the data still codes 16 x 16 pixels. The refusal therefore has to
  // come from the announced size and the scan count.
  ImageMaker::SetJpegSize(Large, 9000, 9000);
  EXPECT_EQ(JpegError(Large),
            "j: 64 scans of 9000 x 9000 pixels need more decoding work than the limit allows");
}

TEST(PictureJpeg, CoefficientsAndPixelsTogetherStayWithinTheLimit) {
  EnsureGuiApp();
  // A progressive 9000 x 9000 gray image keeps 162 MB of coefficients beside a 243 MB bitmap.
  TBytes Data =
      ImageMaker::Jpeg(ImageMaker::Pattern(16, 16, 1), {.Gray = true, .Progressive = true});
  // 81 million pixels at two bytes a coefficient make 162 MB and at three bytes a bitmap pixel 243
  // MB, 405 MB together.
  ImageMaker::SetJpegSize(Data, 9000, 9000);
  EXPECT_EQ(JpegError(Data), "j: decoding needs more memory than the decoding limit");
  // The same size decoded a row at a time needs no coefficients.
  TBytes Baseline = ImageMaker::Jpeg(ImageMaker::Pattern(16, 16, 1), {.Gray = true});
  ImageMaker::SetJpegSize(Baseline, 9000, 9000);
  // Only the memory refusal is ruled out; the data is far too short for 9000 x 9000, so another
  // error may still come.
  EXPECT_EQ(JpegError(Baseline).find("memory"), String::npos);
}

}  // namespace
