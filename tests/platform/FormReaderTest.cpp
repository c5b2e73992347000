// Form resources: objects created in the order written with their parents, properties applied
// in order through the registry, fields and events bound by name, and clear errors.
#include <gtest/gtest.h>

#include <clocale>
#include <vector>

#include <monthweave/Controls.h>
#include <monthweave/FormReader.h>

using namespace mw;

namespace {

// A small tree of classes that record what the reader did to them, in order.
std::vector<String> Log;
// Kept apart from Log so the doubles can be compared exactly: std::to_string keeps six decimals
// and takes its decimal point from the C locale, the very thing one test changes.
std::vector<double> Floats;

class TProbeControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  // Notes the call before passing it on. The line starts with the control's own name, so an entry
  // such as "Outer.Parent=Main" also proves that the reader names a component before it gives it a
  // parent.
  void SetParent(TWinControl* Value) override {
    Log.push_back(Name() + ".Parent=" + (Value ? Value->Name() : "nil"));
    TWinControl::SetParent(Value);
  }
};

class TProbeRoot : public TWinControl {
 public:
  using TWinControl::TWinControl;
};

void RegisterProbes() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  TClassRegistry& R = TClassRegistry::Instance();
  R.RegisterClass("TProbeControl", [](TComponent* Owner) { return new TProbeControl(Owner); });
  R.RegisterProperty<TWinControl>(
      "Probe.Number", [](TWinControl& C, const TResourceValue& V, TFormReader&) {
        Log.push_back(C.Name() + ".Number=" + std::to_string(V.AsInteger()));
      });
  R.RegisterProperty<TWinControl>("Probe.Value",
                                  [](TWinControl& C, const TResourceValue& V, TFormReader&) {
                                    String Text;
                                    switch (V.Kind) {
                                      case TResourceValue::vkFloat:
                                        Text = "float " + std::to_string(V.Float);
                                        break;
                                      case TResourceValue::vkString:
                                        Text = "'" + V.Text + "'";
                                        break;
                                      case TResourceValue::vkIdent: Text = "ident " + V.Text; break;
                                      case TResourceValue::vkSet:
                                        Text = "set";
                                        for (const String& I : V.Items) Text += " " + I;
                                        break;
                                      case TResourceValue::vkList:
                                        Text = "list " + std::to_string(V.Items.size());
                                        break;
                                      case TResourceValue::vkInteger:
                                        Text = "int " + std::to_string(V.Integer);
                                        break;
                                      case TResourceValue::vkBinary:
                                        Text = "binary " + std::to_string(V.Text.size());
                                        break;
                                    }
                                    Log.push_back(C.Name() + ".Value=" + Text);
                                  });
  R.RegisterProperty<TWinControl>(
      "Probe.Float",
      [](TWinControl&, const TResourceValue& V, TFormReader&) { Floats.push_back(V.AsFloat()); });
  R.RegisterProperty<TWinControl>(
      "Probe.Refused", [](TWinControl&, const TResourceValue& V, TFormReader&) {
        throw EConvertError("'" + V.AsString() + "' is not a valid date");
      });
  R.RegisterProperty<TWinControl>("Probe.OnClick",
                                  [](TWinControl& C, const TResourceValue& V, TFormReader& Rd) {
                                    C.SetOnClick(Rd.Method(V.AsIdent(), NotifyEventType));
                                  });
}

// A resource of Depth objects, each inside the one before.
String Nested(int Depth) {
  String Text = "object Main: TProbeRoot\n";
  for (int I = 0; I < Depth; ++I) Text += "object C" + std::to_string(I) + ": TProbeControl\n";
  for (int I = 0; I < Depth; ++I) Text += "end\n";
  return Text + "end\n";
}

class FormReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log and Floats are shared by all tests, so they are emptied here or the exact comparisons
    // would see entries of earlier tests.
    RegisterProbes();
    Log.clear();
    Floats.clear();
  }
  TProbeRoot Root{nullptr};
};

}  // namespace

TEST_F(FormReaderTest, CreatesChildrenInOrderWithParentsBeforeProperties) {
  TProbeControl* Inner = nullptr;
  TFormReader Reader(Root);
  // Binding comes before Read, which fills the variable when it meets an object of that name.
  // Outer and Last have no field bound and are still read without an error.
  Reader.BindField("Inner", Inner);
  Reader.Read(R"(object Main: TProbeRoot
  Probe.Number = 1
  object Outer: TProbeControl
    Probe.Number = 2
    object Inner: TProbeControl
      Probe.Number = 3
    end
  end
  object Last: TProbeControl
    Probe.Number = -4
  end
end
)");
  // Each object's parent comes before its properties, and Outer is finished, Inner included,
  // before Last begins. Main has no Parent line because TProbeRoot does not log SetParent.
  const std::vector<String> Expected{"Main.Number=1",      "Outer.Parent=Main", "Outer.Number=2",
                                     "Inner.Parent=Outer", "Inner.Number=3",    "Last.Parent=Main",
                                     "Last.Number=-4"};
  EXPECT_EQ(Log, Expected);
  ASSERT_NE(Inner, nullptr);
  EXPECT_EQ(Inner->Name(), "Inner");
  EXPECT_EQ(Inner->Owner(), &Root) << "the root owns every created component";
  // Outer, Inner and Last. Inner counts here although its parent is Outer, since ownership goes to
  // the root whatever the nesting.
  EXPECT_EQ(Root.ComponentCount(), 3);
}

TEST_F(FormReaderTest, ReadsEveryKindOfValue) {
  TFormReader Reader(Root);
  // The same property is written eight times on purpose: every occurrence is applied in turn, so
  // one object is enough to show all kinds.
  Reader.Read(R"(object Main: TProbeRoot
  Probe.Value = 37839.000000000000000000
  Probe.Value = 'It''s ' + 'two'#33
  Probe.Value = clWindowText
  Probe.Value = [moLines, moHint]
  Probe.Value = []
  Probe.Value = <>
  Probe.Value = ('a' 'b')
  Probe.Value = -12
end)");
  // In the string a doubled quote stands for one apostrophe, + joins the pieces and #33 is the
  // character with code 33, "!". Both <> and the parenthesised strings arrive as lists, with 0 and
  // 2 items.
  const std::vector<String> Expected{"Main.Value=float 37839.000000",
                                     "Main.Value='It's two!'",
                                     "Main.Value=ident clWindowText",
                                     "Main.Value=set moLines moHint",
                                     "Main.Value=set",
                                     "Main.Value=list 0",
                                     "Main.Value=list 2",
                                     "Main.Value=int -12"};
  EXPECT_EQ(Log, Expected);
}

TEST_F(FormReaderTest, NumbersHaveAPointWhateverTheProcessLocale) {
  // Qt's application applies the user's locale to the C library at start.
  const String Saved = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns null and changes nothing when the locale is not installed, so skipping here
  // leaves nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/bootstrap generates it)";
  TFormReader Reader(Root);
  // An EReadError leaving the test here would pass over the setlocale call at the end and leave
  // German number rules to the tests that follow. ADD_FAILURE records the error and carries on.
  try {
    Reader.Read(
        "object Main: TProbeRoot\n  Probe.Float = 37839.5\n  Probe.Float = -0.25\n"
        "  Probe.Float = 1.5e3\n  Probe.Float = 2E-2\nend\n");
  } catch (const EReadError& E) {
    ADD_FAILURE() << E.Message();
  }
  TProbeRoot Fresh(nullptr);
  TFormReader Bad(Fresh);
  EXPECT_THROW(Bad.Read("object Main: TProbeRoot\n  Probe.Float = 1.5.5\nend\n"), EReadError);
  // The largest double is about 1.8e308, so this must be an error and not a silent infinity.
  EXPECT_THROW(Bad.Read("object Main: TProbeRoot\n  Probe.Float = 1e999\nend\n"), EReadError);
  std::setlocale(LC_NUMERIC, Saved.c_str());
  // Exactly four values: the two malformed numbers raised before anything was added to Floats.
  EXPECT_EQ(Floats, (std::vector<double>{37839.5, -0.25, 1500.0, 0.02}));
}

TEST_F(FormReaderTest, BindsEventsToTheRootsMethodsByName) {
  int Clicks = 0;
  TFormReader Reader(Root);
  Reader.BindMethod("RootClick", NotifyEventType, [&](TObject*) { ++Clicks; });
  Reader.Read(
      "object Main: TProbeRoot\n  Probe.OnClick = RootClick\n"
      "  object Button: TProbeControl\n    Probe.OnClick = RootClick\n  end\nend\n");
  Root.PerformClick();
  dynamic_cast<TControl*>(Root.Components(0))->PerformClick();
  EXPECT_EQ(Clicks, 2) << "one handler serves every event of its type";
}

TEST_F(FormReaderTest, AMethodServesOnlyEventsOfTheTypeItWasBoundFor) {
  // The same C++ type as TNotifyEvent, declared as another event type.
  constexpr TEventType<TNotifyEvent> OtherType{"TOtherEvent"};
  TFormReader Reader(Root);
  Reader.BindMethod("Other", OtherType, [](TObject*) {});
  try {
    Reader.Read("object Main: TProbeRoot\n  Probe.OnClick = Other\nend\n");
    ADD_FAILURE() << "a TOtherEvent handler was taken for a TNotifyEvent";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(),
              "Line 2: Method Other is a TOtherEvent, not a TNotifyEvent (property Probe.OnClick)");
  }
  EXPECT_FALSE(Root.OnClick());
}

TEST_F(FormReaderTest, ObjectsNestUpToTheLimit) {
  TFormReader Reader(Root);
  Reader.Read(Nested(TFormReader::MaxNesting));
  EXPECT_EQ(Root.ComponentCount(), TFormReader::MaxNesting);
}

TEST_F(FormReaderTest, ErrorsNameTheLineAndTheProblem) {
  struct Case {
    const char* Name;
    String Text;
    const char* Message;
  };
  const Case Cases[] = {
      {"unknown property", "object Main: TProbeRoot\n  Nope = 1\nend",
       "Line 2: Property Nope does not exist in TProbeRoot"},
      {"unknown class", "object Main: TProbeRoot\n  object X: TNoSuchClass\n  end\nend",
       "Class TNoSuchClass not found"},
      {"missing method", "object Main: TProbeRoot\n  Probe.OnClick = Missing\nend",
       "Line 2: Method Missing not found"},
      {"wrong root class", "object Main: TOther\nend",
       "Line 1: The resource describes a TOther, not a TProbeRoot"},
      {"no end", "object Main: TProbeRoot\n  Probe.Number = 1\n", "'end' expected"},
      {"unterminated string", "object Main: TProbeRoot\n  Probe.Value = 'abc\nend",
       "Line 2: Unterminated string"},
      {"wrong value kind", "object Main: TProbeRoot\n  Probe.Number = 'x'\nend",
       "Line 2: Integer value expected"},
      {"unknown class, with its line", "object Main: TProbeRoot\n\n  object X: TNoSuchClass\n",
       "Line 3: Class TNoSuchClass not found"},
      {"a setter's own error", "object Main: TProbeRoot\n  Probe.Refused = 'x'\nend",
       "Line 2: 'x' is not a valid date (property Probe.Refused)"},
      {"character code past 32 bits", "object Main: TProbeRoot\n  Probe.Value = #4294967361\nend",
       "Line 2: Character code above 127"},
      {"character code of many digits",
       "object Main: TProbeRoot\n  Probe.Value = #0000000000000000000065999\nend",
       "Line 2: Character code above 127"},
      {"no character code", "object Main: TProbeRoot\n  Probe.Value = 'a'#\nend",
       "Line 2: Character code expected after '#'"},
      {"nested too deep", Nested(TFormReader::MaxNesting + 1),
       "Line 258: Objects nested more than 256 levels deep"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TProbeRoot Fresh(nullptr);
    TFormReader Reader(Fresh);
    try {
      Reader.Read(C.Text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& E) {
      EXPECT_NE(E.Message().find(C.Message), String::npos) << E.Message();
    }
  }
}
