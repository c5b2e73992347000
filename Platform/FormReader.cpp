// Reading form resources: a small lexer and a recursive reader over the object tree.
#include <monthweave/FormReader.h>

#include <monthweave/Controls.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace mw {

// ---- Values ------------------------------------------------------------------------------------

int32_t TResourceValue::AsInteger() const {
  // The lexer's integers are parsed into a wider field, so a value that does not fit 32 bits is
  // rejected here instead of being cut by the cast.
  if (Kind != vkInteger || Integer < INT32_MIN || Integer > INT32_MAX)
    throw EReadError("Integer value expected");
  return static_cast<int32_t>(Integer);
}

int32_t TResourceValue::AsInteger(int32_t Min, int32_t Max) const {
  const int32_t Value = AsInteger();
  if (Value < Min || Value > Max)
    throw EReadError("Value " + std::to_string(Value) + " out of range (" + std::to_string(Min) +
                     " to " + std::to_string(Max) + ")");
  return Value;
}

double TResourceValue::AsFloat() const {
  if (Kind == vkFloat) return Float;
  // The lexer yields an integer token for a number written without a point or exponent, so a
  // floating-point property written as 3 arrives as vkInteger and has to be accepted.
  if (Kind == vkInteger) return static_cast<double>(Integer);
  throw EReadError("Floating-point value expected");
}

const String& TResourceValue::AsString() const {
  if (Kind != vkString) throw EReadError("String value expected");
  return Text;
}

// Binary data and strings share the Text field; only Kind tells them apart, so a quoted string is
// not accepted where a hex block is expected.
const String& TResourceValue::AsBinary() const {
  if (Kind != vkBinary) throw EReadError("Binary data expected");
  return Text;
}

const String& TResourceValue::AsIdent() const {
  if (Kind != vkIdent) throw EReadError("Identifier expected");
  return Text;
}

bool TResourceValue::AsBoolean() const {
  if (Kind == vkIdent && Text == "True") return true;
  if (Kind == vkIdent && Text == "False") return false;
  throw EReadError("Boolean value expected");
}

TColor TResourceValue::AsColor() const {
  // Written signed or as the unsigned $AABBGGRR.
  if (Kind == vkInteger && Integer >= INT32_MIN && Integer <= UINT32_MAX)
    return static_cast<TColor>(static_cast<uint32_t>(Integer));
  if (Kind == vkInteger) throw EReadError("Invalid colour " + std::to_string(Integer));
  TColor Color;
  if (Kind == vkIdent && IdentToColor(Text, Color)) return Color;
  throw EReadError("Invalid colour " + Text);
}

// ---- Picture data ------------------------------------------------------------------------------

void LoadPictureData(TPicture& Picture, const String& Data) {
  if (Data.empty()) throw EReadError("Picture data is empty");
  // The data starts with one length byte and a class name of that length. For TBitmap and
  // TJPEGImage a four-byte size follows, then the image; for the other classes the image follows
  // at once. With "TBitmap" the length byte is 7, the size starts at offset 8 and the image at
  // offset 12.
  const size_t NameLength = static_cast<uint8_t>(Data[0]);
  if (NameLength == 0) {
    Picture.SetGraphic(nullptr);
    return;
  }
  if (1 + NameLength > Data.size()) throw EReadError("Picture data ends inside its class name");
  const String ClassName = Data.substr(1, NameLength);
  size_t Start = 1 + NameLength;
  size_t Size = Data.size() - Start;
  if (ClassName == "TBitmap" || ClassName == "TJPEGImage") {
    if (Data.size() - Start < 4) throw EReadError("Picture data ends inside its size");
    uint32_t Declared = 0;
    // The size is stored low byte first, so the loop runs from the last byte down. The bytes 10 02
    // 00 00 in hex give 0, 0, 2 and finally 0x210, which is 528.
    for (int I = 3; I >= 0; --I)
      Declared = (Declared << 8) | static_cast<uint8_t>(Data[Start + static_cast<size_t>(I)]);
    Start += 4;
    // Start is at most Data.size() here, so the subtraction cannot wrap. Bytes beyond the declared
    // size are tolerated and left out of Size.
    if (Declared > Data.size() - Start)
      throw EReadError("Picture data declares " + std::to_string(Declared) + " bytes but holds " +
                       std::to_string(Data.size() - Start));
    Size = Declared;
  } else if (ClassName != "TPngImage" && ClassName != "TPNGObject" && ClassName != "TIcon" &&
             ClassName != "TGIFImage") {
    throw EReadError("Unknown picture class " + ClassName);
  }
  try {
    // The class name has only decided where the image starts. LoadFromMemory picks the decoder by
    // matching the bytes themselves and uses the name passed here to label its errors.
    Picture.LoadFromMemory(Data.data() + Start, Size, ClassName + " data");
  } catch (const EInvalidGraphic& E) {
    // ReadObject adds the line number to EReadError only, so a decoding failure has to change its
    // type to be reported with its place in the resource.
    throw EReadError(E.Message());
  }
}

// ---- Registry ----------------------------------------------------------------------------------

TClassRegistry& TClassRegistry::Instance() {
  static TClassRegistry Registry;
  return Registry;
}

void TClassRegistry::RegisterClass(const String& ClassName, TFactory Factory) {
  // Registering a name again replaces the earlier factory.
  FClasses[ClassName] = std::move(Factory);
}

TComponent* TClassRegistry::Create(const String& ClassName, TComponent* Owner) const {
  auto It = FClasses.find(ClassName);
  if (It == FClasses.end()) throw EReadError("Class " + ClassName + " not found");
  return It->second(Owner);
}

void TClassRegistry::SetProperty(TComponent& Instance, const String& Property,
                                 const TResourceValue& Value, TFormReader& Reader) const {
  // A class that lists its published names takes those and no others, whatever its bases take.
  for (const TPublished& P : FPublished)
    if (P.Applies(Instance)) {
      const String Head = Property.substr(0, Property.find('.'));
      if (P.Names.count(Head) == 0)
        throw EReadError("Property " + Property + " does not exist in " + Instance.ClassName());
      break;
    }
  auto It = FProperties.find(Property);
  if (It != FProperties.end())
    for (const TSetter& Setter : It->second) {
      bool Applied;
      try {
        Applied = Setter(Instance, Value, Reader);
      } catch (const Exception& E) {
        // A value the property refuses (a date out of range, a size past its limit) is the
        // resource's error as much as a value of the wrong kind.
        throw EReadError(E.Message() + " (property " + Property + ")");
      }
      if (Applied) return;
    }
  throw EReadError("Property " + Property + " does not exist in " + Instance.ClassName());
}

// ---- Lexer -------------------------------------------------------------------------------------

struct TFormReader::TLexer {
  enum TToken : uint8_t { tkEnd, tkIdent, tkInteger, tkFloat, tkString, tkSymbol };

  // Reads the first token at once, so Token and Value describe the current token from the start.
  // Text is held by reference and must outlive the lexer.
  explicit TLexer(const String& AText) : Text(AText) { Next(); }

  [[noreturn]] void Error(const String& Message) const { Error(Line, Message); }
  [[noreturn]] static void Error(int AtLine, const String& Message) {
    throw EReadError("Line " + std::to_string(AtLine) + ": " + Message);
  }

  void Next() {
    SkipBlanks();
    Value.clear();
    if (Pos >= Text.size()) {
      Token = tkEnd;
      return;
    }
    const char C = Text[Pos];
    if (std::isalpha(static_cast<unsigned char>(C)) || C == '_') {
      ReadIdent();
    } else if (std::isdigit(static_cast<unsigned char>(C)) ||
               (C == '-' && Pos + 1 < Text.size() &&
                std::isdigit(static_cast<unsigned char>(Text[Pos + 1])))) {
      ReadNumber();
    } else if (C == '\'' || C == '#') {
      ReadString();
    } else {
      Token = tkSymbol;
      Value = String(1, C);
      ++Pos;
    }
  }

  bool IsSymbol(char C) const { return Token == tkSymbol && Value[0] == C; }
  // Keywords are plain identifiers compared with exact case, so "End" does not close an object.
  bool IsKeyword(const char* Word) const { return Token == tkIdent && Value == Word; }
  void Expect(char C) {
    if (!IsSymbol(C)) Error(String("'") + C + "' expected");
    Next();
  }
  String ExpectIdent() {
    if (Token != tkIdent) Error("Identifier expected");
    String Result = Value;
    Next();
    return Result;
  }

  const String& Text;
  size_t Pos = 0;
  int Line = 1;
  TToken Token = tkEnd;
  String Value;

 private:
  void SkipBlanks() {
    while (Pos < Text.size()) {
      const char C = Text[Pos];
      if (C == '\n') ++Line;
      if (!std::isspace(static_cast<unsigned char>(C))) break;
      ++Pos;
    }
  }

  void ReadIdent() {
    const size_t Start = Pos;
    while (Pos < Text.size()) {
      const char C = Text[Pos];
      // A dot belongs to the identifier only when a letter follows, so "Font.Color" is one token,
      // while in "Font.1" the identifier ends before the dot.
      const bool Dot = C == '.' && Pos + 1 < Text.size() &&
                       std::isalpha(static_cast<unsigned char>(Text[Pos + 1]));
      if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_' && !Dot) break;
      ++Pos;
    }
    Token = tkIdent;
    Value = Text.substr(Start, Pos - Start);
  }

  // Collects the characters of a number without checking its form. "1.2.3" becomes one tkFloat
  // token, which ReadValue rejects because from_chars stops before its end. A sign is taken only
  // right after an e, as in "1e-5"; "1-2" gives the two tokens 1 and -2.
  void ReadNumber() {
    const size_t Start = Pos;
    ++Pos;
    bool IsFloat = false;
    while (Pos < Text.size()) {
      const char C = Text[Pos];
      if (C == '.' || C == 'e' || C == 'E' ||
          ((C == '+' || C == '-') && (Text[Pos - 1] == 'e' || Text[Pos - 1] == 'E'))) {
        IsFloat = true;
      } else if (!std::isdigit(static_cast<unsigned char>(C))) {
        break;
      }
      ++Pos;
    }
    Token = IsFloat ? tkFloat : tkInteger;
    Value = Text.substr(Start, Pos - Start);
  }

 public:
  // The bytes of a { hex } block, whose '{' was just read: pairs of hex digits, spaces and line
  // breaks anywhere between them.
  String ReadBinary() {
    String Bytes;
    // High holds the first digit of a pair, and -1 means that none is waiting. For "4D" it becomes
    // 4, then 4 * 16 + 13 adds the byte 77. Blanks leave it alone, so a pair may be split across
    // lines.
    int High = -1;
    for (;;) {
      if (Pos >= Text.size()) Error("'}' expected after binary data");
      const char C = Text[Pos++];
      if (C == '}') break;
      if (C == '\n') ++Line;
      if (std::isspace(static_cast<unsigned char>(C))) continue;
      int Digit;
      if (C >= '0' && C <= '9')
        Digit = C - '0';
      else if (C >= 'A' && C <= 'F')
        Digit = C - 'A' + 10;
      else if (C >= 'a' && C <= 'f')
        Digit = C - 'a' + 10;
      else
        Error(String("Invalid character '") + C + "' in binary data");
      if (High < 0) {
        High = Digit;
      } else {
        Bytes += static_cast<char>(High * 16 + Digit);
        High = -1;
      }
    }
    if (High >= 0) Error("Binary data with an odd number of hex digits");
    // Token is still the opening brace until this call, because the loop reads characters
    // directly. Callers therefore must not advance again.
    Next();
    return Bytes;
  }

 private:
  // 'text' with '' for a quote, and #nn character codes, in any sequence.
  void ReadString() {
    Token = tkString;
    while (Pos < Text.size() && (Text[Pos] == '\'' || Text[Pos] == '#')) {
      if (Text[Pos] == '#') {
        ++Pos;
        if (Pos >= Text.size() || !std::isdigit(static_cast<unsigned char>(Text[Pos])))
          Error("Character code expected after '#'");
        unsigned Code = 0;
        while (Pos < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Pos]))) {
          Code = Code * 10 + static_cast<unsigned>(Text[Pos++] - '0');
          if (Code > 127) Error("Character code above 127");  // before it can wrap
        }
        Value += static_cast<char>(Code);
        continue;
      }
      ++Pos;
      for (;;) {
        if (Pos >= Text.size() || Text[Pos] == '\n') Error("Unterminated string");
        if (Text[Pos] == '\'') {
          if (Pos + 1 < Text.size() && Text[Pos + 1] == '\'') {
            Value += '\'';
            Pos += 2;
            continue;
          }
          ++Pos;
          break;
        }
        Value += Text[Pos++];
      }
    }
  }
};

// ---- Reader ------------------------------------------------------------------------------------

TFormReader::TFormReader(TComponent& Root) : FRoot(Root) {}

void TFormReader::Read(const String& Text) {
  TLexer Lexer(Text);
  if (!Lexer.IsKeyword("object")) Lexer.Error("'object' expected");
  Lexer.Next();
  const String Name = Lexer.ExpectIdent();
  Lexer.Expect(':');
  const int Line = Lexer.Line;
  const String ClassName = Lexer.ExpectIdent();
  if (ClassName != FRoot.ClassName())
    TLexer::Error(Line, "The resource describes a " + ClassName + ", not a " + FRoot.ClassName());
  FRoot.SetName(Name);
  FFixups.clear();
  ReadObject(Lexer, &FRoot, 0);
  if (Lexer.Token != TLexer::tkEnd) Lexer.Error("Text after the end of the form");
  ResolveFixups();
}

// References to components, which the resource may name before it creates them.
void TFormReader::ResolveFixups() {
  std::vector<TFixup> Fixups = std::move(FFixups);
  FFixups.clear();
  if (Fixups.empty()) return;
  std::map<String, TComponent*> Named;
  for (int I = FRoot.ComponentCount() - 1; I >= 0; --I)  // the first of a name wins
    Named[FRoot.Components(I)->Name()] = FRoot.Components(I);
  Named[FRoot.Name()] = &FRoot;
  for (TFixup& F : Fixups) {
    const auto Found = Named.find(F.Name);
    if (Found == Named.end()) TLexer::Error(F.Line, "Component " + F.Name + " not found");
    try {
      F.Apply(*Found->second);
    } catch (const Exception& E) {
      TLexer::Error(F.Line, E.Message() + " (property " + F.Property + ")");
    }
  }
}

void TFormReader::Reference(const String& Name, std::function<void(TComponent&)> Apply) {
  FFixups.push_back(TFixup{Name, FLine, FProperty, std::move(Apply)});
}

// The object block whose "object" keyword is the current token: its component, created with
// the root as owner and Parent as its parent, bound to its field.
TComponent* TFormReader::CreateChild(TLexer& Lexer, TComponent* Parent) {
  const int Line = Lexer.Line;
  Lexer.Next();
  const String Name = Lexer.ExpectIdent();
  Lexer.Expect(':');
  const String ClassName = Lexer.ExpectIdent();
  try {
    TComponent* Child = TClassRegistry::Instance().Create(ClassName, &FRoot);
    Child->SetName(Name);
    auto* Control = dynamic_cast<TControl*>(Child);
    auto* ParentControl = dynamic_cast<TWinControl*>(Parent);
    if (Control != nullptr && ParentControl != nullptr) Control->SetParent(ParentControl);
    auto Field = FFields.find(Name);
    if (Field != FFields.end()) Field->second(Child);
    return Child;
  } catch (const Exception& E) {
    TLexer::Error(Line, E.Message());
  }
}

void TFormReader::ReadObject(TLexer& Lexer, TComponent* Instance, int Depth) {
  while (!Lexer.IsKeyword("end")) {
    if (Lexer.Token == TLexer::tkEnd) Lexer.Error("'end' expected");
    if (Lexer.IsKeyword("object")) {
      if (Depth == MaxNesting)
        Lexer.Error("Objects nested more than " + std::to_string(MaxNesting) + " levels deep");
      ReadObject(Lexer, CreateChild(Lexer, Instance), Depth + 1);
      continue;
    }
    const String Property = Lexer.ExpectIdent();
    Lexer.Expect('=');
    const int Line = Lexer.Line;
    const TResourceValue Value = ReadValue(Lexer);
    FLine = Line;
    FProperty = Property;
    try {
      TClassRegistry::Instance().SetProperty(*Instance, Property, Value, *this);
    } catch (const EReadError& E) {
      TLexer::Error(Line, E.Message());
    }
  }
  Lexer.Next();
}

// Turns the current token, or the bracketed group it opens, into a value and leaves the lexer on
// the token after it. Number errors are raised before advancing, so they report the number's own
// line.
TResourceValue TFormReader::ReadValue(TLexer& Lexer) {
  TResourceValue V;
  switch (Lexer.Token) {
    case TLexer::tkInteger: {
      V.Kind = TResourceValue::vkInteger;
      const auto [End, Err] =
          std::from_chars(Lexer.Value.data(), Lexer.Value.data() + Lexer.Value.size(), V.Integer);
      if (Err != std::errc() || End != Lexer.Value.data() + Lexer.Value.size())
        Lexer.Error("Invalid integer " + Lexer.Value);
      Lexer.Next();
      return V;
    }
    case TLexer::tkFloat: {
      V.Kind = TResourceValue::vkFloat;
      // A point always, whatever the process locale says (Qt applies the user's at start).
      const char* First = Lexer.Value.data();
      const char* Last = First + Lexer.Value.size();
      const auto [End, Err] = std::from_chars(First, Last, V.Float, std::chars_format::general);
      if (Err != std::errc() || End != Last) Lexer.Error("Invalid number " + Lexer.Value);
      Lexer.Next();
      return V;
    }
    case TLexer::tkString:
      V.Kind = TResourceValue::vkString;
      V.Text = Lexer.Value;
      Lexer.Next();
      while (Lexer.IsSymbol('+')) {  // long strings are written in pieces
        Lexer.Next();
        if (Lexer.Token != TLexer::tkString) Lexer.Error("String expected after '+'");
        V.Text += Lexer.Value;
        Lexer.Next();
      }
      return V;
    case TLexer::tkIdent:
      V.Kind = TResourceValue::vkIdent;
      V.Text = Lexer.Value;
      Lexer.Next();
      return V;
    case TLexer::tkSymbol:
      if (Lexer.IsSymbol('{')) {
        V.Kind = TResourceValue::vkBinary;
        V.Text = Lexer.ReadBinary();
        return V;
      }
      if (Lexer.IsSymbol('[')) {
        V.Kind = TResourceValue::vkSet;
        Lexer.Next();
        while (!Lexer.IsSymbol(']')) {
          V.Items.push_back(Lexer.ExpectIdent());
          // A comma is required between two names, but one before the closing bracket is accepted,
          // because the loop then sees ']' and ends. "[]" gives an empty set.
          if (!Lexer.IsSymbol(']')) Lexer.Expect(',');
        }
        Lexer.Next();
        return V;
      }
      if (Lexer.IsSymbol('(')) {
        V.Kind = TResourceValue::vkList;
        Lexer.Next();
        while (!Lexer.IsSymbol(')')) {
          // List entries are separated by blanks alone. The '+' that joins long strings elsewhere
          // is not understood here and raises this error.
          if (Lexer.Token != TLexer::tkString) Lexer.Error("String expected in a list");
          V.Items.push_back(Lexer.Value);
          Lexer.Next();
        }
        Lexer.Next();
        return V;
      }
      if (Lexer.IsSymbol('<')) {  // an empty collection
        V.Kind = TResourceValue::vkList;
        Lexer.Next();
        Lexer.Expect('>');
        return V;
      }
      break;
    case TLexer::tkEnd: break;
  }
  Lexer.Error("Value expected");
}

}  // namespace mw
