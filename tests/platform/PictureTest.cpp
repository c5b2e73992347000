// Pictures: loading each image format with its true size and colours, failing cleanly on bad
// files (the error names the file and the reason, the picture keeps what it had), and copying.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "GuiApp.h"
#include <monthweave/Jpeg.h>

using namespace mw;

namespace {

String ImagePath(const char* Name) { return String(MONTHWEAVE_TEST_DATA) + "/images/" + Name; }

std::vector<char> ReadAll(const String& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(In), {});
}

struct TPixel {
  uint8_t R, G, B, A;
};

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
      {"noise after a JPEG marker", ImagePath("noise-after-jpeg-marker.jpg"), ""},
      {"noise after a PNG signature", ImagePath("noise-after-png-signature.png"), ""},
      {"random bytes", ImagePath("random.bin"), "unknown image format"},
      {"empty file", ImagePath("empty.jpg"), "the file is empty"},
      {"missing file", ImagePath("missing.jpg"), "No such file or directory"},
      {"a directory", ImagePath(""), "Is a directory"},
  };
  TGraphic* const Held = Picture.Graphic();
  for (const TBadFile& File : Files) {
    SCOPED_TRACE(File.Case);
    try {
      Picture.LoadFromFile(File.Path);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& E) {
      const String Message = E.what();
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
    Picture.LoadFromMemory(Text, sizeof Text);
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& E) {
    EXPECT_STREQ(E.what(), "<memory>: unknown image format");
  }
  EXPECT_THROW(Picture.LoadFromMemory(Jpeg.data(), Jpeg.size() / 2, "half.jpg"), EInvalidGraphic);
  EXPECT_THROW(Picture.LoadFromMemory(nullptr, 0, "none"), EInvalidGraphic);
  EXPECT_EQ(Picture.Width(), 24);
}

TEST_F(PictureTest, AssignCopiesPicturesAndGraphicsAndNilClears) {
  TPicture Other;
  Other.Assign(&Picture);
  ASSERT_NE(Other.Graphic(), nullptr);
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
  Bitmap.SetSize(1, 1);
  EXPECT_EQ(Picture.Height(), 7);
  Picture.SetGraphic(nullptr);
  EXPECT_EQ(Picture.Graphic(), nullptr);
  EXPECT_EQ(Changes, 2);
}

TEST_F(PictureTest, ChangingTheHeldGraphicIsAChangeOfThePicture) {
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

}  // namespace
