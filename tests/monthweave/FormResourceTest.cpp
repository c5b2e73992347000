// A TMonthweave in a form resource: every property and event it publishes is taken with the
// platform's types and applied, the picture data of its background image is decoded, and what
// it does not publish, or data that does not hold together, is an error naming the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <monthweave/FormReader.h>
#include <monthweave/Menus.h>
#include <monthweave/Monthweave.h>
#include <monthweave/MonthweaveEventTypes.h>
#include <monthweave/StdCtrls.h>

using namespace mw;

namespace {

class TFormRoot : public TWinControl {
 public:
  using TWinControl::TWinControl;
};

String FileBytes(const char* Name) {
  // Binary mode keeps the image bytes unchanged. A file that cannot be opened gives an empty
  // string rather than an error, so a test has to check for that itself.
  std::ifstream In(String(MONTHWEAVE_TEST_DATA) + "/images/" + Name, std::ios::binary);
  return String(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The classic picture data of a graphic class holding Bytes, as a { hex } block.
String PictureData(const String& ClassName, const String& Bytes, bool Sized = true) {
  // The layout is one length byte, the class name, a four-byte size with its lowest byte first,
  // then the bytes. TJPEGImage has 10 letters and so starts with 0A; 300 bytes would give the size
  // 2C 01 00 00. The name's length must fit in one byte, at most 255.
  String Raw(1, static_cast<char>(ClassName.size()));
  Raw += ClassName;
  if (Sized)
    for (int I = 0; I < 4; ++I) Raw += static_cast<char>((Bytes.size() >> (8 * I)) & 0xFF);
  Raw += Bytes;
  String Hex = "{";
  for (size_t I = 0; I < Raw.size(); ++I) {
    if (I % 32 == 0) Hex += "\n      ";
    char Pair[3];
    // The cast matters where char is signed: the byte FF would otherwise widen to a negative int
    // and print as eight digits, cut to fit Pair.
    std::snprintf(Pair, sizeof Pair, "%02X", static_cast<uint8_t>(Raw[I]));
    Hex += Pair;
  }
  return Hex + "}";
}

String Resource(const String& Lines) {
  return "object Main: TFormRoot\n  object MW: TMonthweave\n" + Lines +
         "  end\n  object Menu: TPopupMenu\n  end\nend\n";
}

class FormResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool Registered = [] {
      RegisterStandardClasses();
      RegisterMonthweave();
      return true;
    }();
    (void)Registered;
  }
  TMonthweave* Read(const String& Lines) {
    TFormReader Reader(Root);
    Reader.BindField("MW", MW);
    Reader.BindMethod("Entered", NotifyEventType, [this](TObject*) { Calls.push_back("enter"); });
    Reader.BindMethod("Exited", NotifyEventType, [this](TObject*) { Calls.push_back("exit"); });
    Reader.BindMethod("Moved", MouseMoveEventType,
                      [this](TObject*, TShiftState, int32_t X, int32_t) {
                        Calls.push_back("move " + std::to_string(X));
                      });
    Reader.BindMethod("Released", MouseEventType,
                      [this](TObject*, TMouseButton B, TShiftState, int32_t, int32_t) {
                        Calls.push_back("up " + std::to_string(int(B)));
                      });
    Reader.Read(Resource(Lines));
    return MW;
  }

  TFormRoot Root{nullptr};
  TMonthweave* MW = nullptr;
  std::vector<String> Calls;
};

TEST_F(FormResourceTest, EveryPublishedPropertyIsTakenAndApplied) {
  const String Jpeg = FileBytes("flat-24x16.jpg");
  ASSERT_FALSE(Jpeg.empty());
  // Width and Height come before the constraints, so 600 by 50 is set first and then bounded:
  // MaxWidth brings it down to 400 and MinHeight up to 100.
  Read(
      "    Width = 600\n"
      "    Height = 50\n"
      "    Cursor = crHandPoint\n"
      "    Hint = 'Days'\n"
      "    HelpType = htKeyword\n"
      "    HelpKeyword = 'calendar'\n"
      "    HelpContext = 42\n"
      "    BackgroundImage.Data = " +
      PictureData("TJPEGImage", Jpeg) +
      "\n"
      "    Anchors = [akLeft, akTop, akRight]\n"
      "    BevelEdges = [beLeft, beBottom]\n"
      "    BevelInner = bvNone\n"
      "    BevelOuter = bvRaised\n"
      "    BevelKind = bkFlat\n"
      "    BevelWidth = 3\n"
      "    BorderWidth = 4\n"
      "    BiDiMode = bdRightToLeft\n"
      "    Constraints.MaxHeight = 300\n"
      "    Constraints.MaxWidth = 400\n"
      "    Constraints.MinHeight = 100\n"
      "    Constraints.MinWidth = 120\n"
      "    DockSite = True\n"
      "    DragCursor = crNoDrop\n"
      "    DragKind = dkDock\n"
      "    DragMode = dmAutomatic\n"
      "    PopupMenu = Menu\n"
      "    OnEnter = Entered\n"
      "    OnExit = Exited\n"
      "    OnMouseMove = Moved\n"
      "    OnMouseUp = Released\n");
  ASSERT_NE(MW, nullptr);
  EXPECT_EQ(MW->Cursor(), crHandPoint);
  EXPECT_EQ(MW->Hint(), "Days");
  EXPECT_EQ(MW->HelpType(), htKeyword);
  EXPECT_EQ(MW->HelpKeyword(), "calendar");
  EXPECT_EQ(MW->HelpContext(), 42);
  ASSERT_NE(MW->BackgroundImage()->Graphic(), nullptr);
  EXPECT_EQ(MW->BackgroundImage()->Width(), 24);
  EXPECT_EQ(MW->BackgroundImage()->Height(), 16);
  EXPECT_EQ(MW->Anchors(), (TAnchors{akLeft, akTop, akRight}));
  EXPECT_EQ(MW->BevelEdges(), (TBevelEdges{beLeft, beBottom}));
  EXPECT_EQ(MW->BevelInner(), bvNone);
  EXPECT_EQ(MW->BevelOuter(), bvRaised);
  EXPECT_EQ(MW->BevelKind(), bkFlat);
  EXPECT_EQ(MW->BevelWidth(), 3);
  EXPECT_EQ(MW->BorderWidth(), 4);
  // Each side loses 6 pixels, 2 for the sunken edge and 4 for BorderWidth, leaving 388 by 88. The
  // bevel settings take nothing from the client area.
  EXPECT_EQ(MW->ClientRect(), Rect(0, 0, 400 - 2 * 6, 100 - 2 * 6)) << "sunken edge and band";
  EXPECT_EQ(MW->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(MW->Width(), 400) << "the constraints bound the size already set";
  EXPECT_EQ(MW->Height(), 100);
  EXPECT_EQ(MW->Constraints()->MinWidth(), 120);
  EXPECT_EQ(MW->Constraints()->MaxHeight(), 300);
  EXPECT_TRUE(MW->DockSite());
  EXPECT_EQ(MW->DragCursor(), crNoDrop);
  EXPECT_EQ(MW->DragKind(), dkDock);
  EXPECT_EQ(MW->DragMode(), dmAutomatic);
  ASSERT_NE(MW->PopupMenu(), nullptr) << "named before the menu is created";
  EXPECT_EQ(MW->PopupMenu()->Name(), "Menu");

  // Firing the events shows that each is tied to its own handler. Released logs the button's
  // ordinal, 1 for mbRight.
  MW->OnEnter()(MW);
  MW->OnExit()(MW);
  MW->PerformMouseMove(TShiftState(), 7, 8);
  MW->PerformMouseUp(mbRight, TShiftState(), 7, 8);
  EXPECT_EQ(Calls, (std::vector<String>{"enter", "exit", "move 7", "up 1"}));

  Free(MW->PopupMenu());
  EXPECT_EQ(MW->PopupMenu(), nullptr) << "a freed menu is not referred to";
}

TEST_F(FormResourceTest, TheDefaultsAreThePlatformsOwn) {
  Read("");
  EXPECT_EQ(MW->Cursor(), crDefault);
  EXPECT_EQ(MW->Anchors(), (TAnchors{akLeft, akTop}));
  EXPECT_EQ(MW->BevelEdges(), (TBevelEdges{beLeft, beTop, beRight, beBottom}));
  EXPECT_EQ(MW->BevelInner(), bvRaised);
  EXPECT_EQ(MW->BevelOuter(), bvLowered);
  EXPECT_EQ(MW->BevelKind(), bkNone);
  EXPECT_EQ(MW->BevelWidth(), 1);
  EXPECT_EQ(MW->BorderWidth(), 0);
  EXPECT_EQ(MW->BiDiMode(), bdLeftToRight);
  EXPECT_EQ(MW->DragCursor(), crDrag);
  EXPECT_EQ(MW->DragKind(), dkDrag);
  EXPECT_EQ(MW->DragMode(), dmManual);
  EXPECT_EQ(MW->HelpType(), htContext);
  EXPECT_EQ(MW->PopupMenu(), nullptr);
  EXPECT_EQ(MW->FrameWidth(), 2);
}

TEST_F(FormResourceTest, TheCentredNumberAndTheWholeGridAreRead) {
  Read("    DayNumberAlignment = daCenter\n    Options = [moTrailingDays, moGridLines]\n");
  ASSERT_NE(MW, nullptr);
  EXPECT_EQ(MW->DayNumberAlignment(), daCenter);
  EXPECT_EQ(MW->Options(), (TMonthweaveOptions{moTrailingDays, moGridLines}));
  TFormRoot Fresh(nullptr);
  TFormReader Reader(Fresh);
  try {
    Reader.Read(Resource("    DayNumberAlignment = daMiddle\n"));
    ADD_FAILURE() << "no error";
  } catch (const EReadError& E) {
    EXPECT_NE(E.Message().find("daMiddle"), String::npos) << E.Message();
  }
}

TEST_F(FormResourceTest, DateLimitsAndDisabledDaysApplyBeforeDate) {
  TFormReader Reader(Root);
  Reader.BindField("MW", MW);
  int Asked = 0;
  Reader.BindMethod("DayEnabled", MWGetDayEnabledEventType,
                    TMWGetDayEnabledEvent([&](TCustomMonthweave*, TDate, bool&) { ++Asked; }));
  Reader.Read(Resource(
      "    Colors.DisabledDay.ForegroundColor = clMaroon\n"
      "    MinDate = 37834.000000000000000000\n"
      "    MaxDate = 37860.000000000000000000\n"
      "    Options = [moTrailingDays, moRangeSelect, moSelectionKeepsDates, moWatchToday]\n"
      "    OnGetDayEnabled = DayEnabled\n"
      "    Date = 37900.000000000000000000\n"));
  ASSERT_NE(MW, nullptr);
  EXPECT_EQ(MW->Colors()->DisabledDay()->ForegroundColor(), clMaroon);
  EXPECT_EQ(MW->Options(), (TMonthweaveOptions{moTrailingDays, moRangeSelect, moSelectionKeepsDates,
                                               moWatchToday}));
  EXPECT_EQ(MW->MinDate(), 37834.0);
  EXPECT_EQ(MW->MaxDate(), 37860.0);
  EXPECT_EQ(MW->Date(), 37860.0) << "clamped by the limits read before it";
  EXPECT_TRUE(MW->IsDayEnabled(37850.0));
  EXPECT_EQ(Asked, 1);

  TFormRoot Fresh(nullptr);
  TFormReader Bad(Fresh);
  try {
    Bad.Read(Resource("    MaxDate = 37800.0\n    MinDate = 37900.0\n"));
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_NE(String(E.what()).find("MinDate"), String::npos) << E.what();
  }
}

TEST_F(FormResourceTest, WhatIsNotPublishedOrDoesNotHoldTogetherIsAnErrorNamingTheLine) {
  const String Jpeg = FileBytes("flat-24x16.jpg");
  struct TCase {
    const char* Name;
    String Lines;
    const char* Message;
  };
  const TCase Cases[] = {
      {"Color", "    Color = clRed\n", "Line 3: Property Color does not exist in TMonthweave"},
      {"Caption", "    Caption = 'x'\n", "Line 3: Property Caption does not exist in TMonthweave"},
      {"ShowHint", "    ShowHint = True\n",
       "Line 3: Property ShowHint does not exist in TMonthweave"},
      {"OnClick", "    OnClick = Entered\n",
       "Line 3: Property OnClick does not exist in TMonthweave"},
      {"TabOrder", "    TabOrder = 0\n", "Line 3: Property TabOrder does not exist in TMonthweave"},
      {"unknown cursor", "    Cursor = crBanana\n", "Line 3: Invalid cursor crBanana"},
      {"missing menu", "    PopupMenu = Nowhere\n", "Line 3: Component Nowhere not found"},
      {"not a menu", "    PopupMenu = Main\n", "Line 3: Main is not a TPopupMenu"},
      {"odd hex digits", "    BackgroundImage.Data = {0A0}\n",
       "Line 3: Binary data with an odd number of hex digits"},
      {"bad hex", "    BackgroundImage.Data = {0G}\n", "Line 3: Invalid character 'G'"},
      {"cut class name", "    BackgroundImage.Data = {0A544A}\n",
       "Line 3: Picture data ends inside its class name"},
      {"size beyond the data",
       "    BackgroundImage.Data = " + PictureData("TJPEGImage", Jpeg).substr(0, 40) + "}\n",
       "Line 3: Picture data declares"},
      {"unknown class", "    BackgroundImage.Data = " + PictureData("TMetafile", "abc") + "\n",
       "Line 3: Unknown picture class TMetafile"},
      {"not a picture", "    BackgroundImage.Data = " + PictureData("TJPEGImage", "garbage") + "\n",
       "Line 3: TJPEGImage data"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFormRoot Fresh(nullptr);
    TFormReader Reader(Fresh);
    Reader.BindMethod("Entered", NotifyEventType, [](TObject*) {});
    try {
      Reader.Read(Resource(C.Lines));
      ADD_FAILURE() << "no error";
    } catch (const EReadError& E) {
      EXPECT_NE(E.Message().find(C.Message), String::npos) << E.Message();
    }
  }
}

TEST_F(FormResourceTest, ValuesPastWhatThePropertyTakesAreErrorsNamingTheLineAndTheProperty) {
  struct TCase {
    const char* Line;
    const char* Message;
  };
  const TCase Cases[] = {
      {"Left = 2147483647",
       "Line 3: Value 2147483647 out of range (-16777216 to 16777216)"
       " (property Left)"},
      {"Width = 2147483647",
       "Line 3: Value 2147483647 out of range (0 to 32767)"
       " (property Width)"},
      {"Height = -1", "Line 3: Value -1 out of range (0 to 32767) (property Height)"},
      {"Width = 32768", "Line 3: Value 32768 out of range (0 to 32767) (property Width)"},
      {"BorderWidth = 1073741824",
       "Line 3: Value 1073741824 out of range (0 to 32767)"
       " (property BorderWidth)"},
      {"Font.Height = -2147483648",
       "Line 3: Value -2147483648 out of range (-32767 to 32767)"
       " (property Font.Height)"},
      {"Constraints.MaxWidth = 32768", "(property Constraints.MaxWidth)"},
      {"Header.Height = 2147483647", "(property Header.Height)"},
      {"WeekBar.Width = -5", "(property WeekBar.Width)"},
      {"Cursor = 40000", "Line 3: Value 40000 out of range (-32768 to 32767) (property Cursor)"},
      {"Font.Charset = 256", "(property Font.Charset)"},
      {"Colors.Line = 4294967296", "Line 3: Invalid colour 4294967296 (property Colors.Line)"},
      {"Tag = 2147483648", "Line 3: Integer value expected (property Tag)"},
      // The control refuses the date itself, with the platform's own error.
      {"Date = 1e300", "(property Date)"},
      // OnSelectDay and OnFreeDay handlers have the same C++ type, not the same event type.
      {"OnSelectDay = FreeDay",
       "Line 3: Method FreeDay is a TMWFreeDayEvent, not a TMWSelectDayEvent (property "
       "OnSelectDay)"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Line);
    TFormRoot Fresh(nullptr);
    TFormReader Reader(Fresh);
    Reader.BindMethod("FreeDay", MWFreeDayEventType, [](TCustomMonthweave*, PDayCell) {});
    try {
      Reader.Read(Resource(String("    ") + C.Line + "\n"));
      ADD_FAILURE() << "no error";
    } catch (const EReadError& E) {
      EXPECT_NE(E.Message().find(C.Message), String::npos) << E.Message();
    }
  }
  // The ends of each range are taken.
  Read("    Left = -16777216\n    Width = 32767\n    Font.Height = -32767\n");
  EXPECT_EQ(MW->Left(), -MaxControlOffset);
  EXPECT_EQ(MW->Width(), MaxControlExtent);
  EXPECT_EQ(MW->Font()->Height(), -32767);
}

TEST_F(FormResourceTest, PictureDataOfABitmapAndAnEmptyPicture) {
  const String Bmp = FileBytes("flat-8x6.bmp");
  ASSERT_FALSE(Bmp.empty());
  Read("    BackgroundImage.Data = " + PictureData("TBitmap", Bmp) + "\n");
  EXPECT_EQ(MW->BackgroundImage()->Width(), 8);
  // Passes the raw bytes straight in, without the hex form. A single zero is a class name of
  // length 0, which clears the bitmap loaded above.
  LoadPictureData(*MW->BackgroundImage(), String(1, '\0'));
  EXPECT_EQ(MW->BackgroundImage()->Graphic(), nullptr) << "no class name: no picture";
}

}  // namespace
