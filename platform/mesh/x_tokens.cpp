// Tokens of text and binary .x files, bounded by the bytes given.
#include "platform/mesh/x_tokens.h"

#include <charconv>
#include <cstring>

namespace {

// Binary token ids.
constexpr std::uint16_t kTokName = 0x01, kTokString = 0x02, kTokInteger = 0x03, kTokGuid = 0x05,
                        kTokIntList = 0x06, kTokFloatList = 0x07, kTokOpenBrace = 0x0A, kTokCloseBrace = 0x0B,
                        kTokComma = 0x13, kTokSemicolon = 0x14, kTokTemplate = 0x1F;

// Written out rather than taken from isspace, so the result does not depend on the locale.
bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// These end a word even without a space, so "Mesh{" reads as a name and a brace. '#' is absent,
// which keeps a printed not-a-number such as 1.#QNAN in one word for ReadFloat.
bool IsDelimiter(std::uint8_t c) { return c == '{' || c == '}' || c == ',' || c == ';' || c == '"' || c == '<'; }
bool IsNameStart(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

}  // namespace

XTokenReader::XTokenReader(std::span<const std::uint8_t> bytes, bool binary, std::uint32_t float_bytes)
    : bytes_(bytes), binary_(binary), float_bytes_(float_bytes) {}

// Adds the 16 header bytes that the body does not include.
void XTokenReader::Fail(const std::string& what) const {
  throw XFormatError(what + " at byte " + std::to_string(pos_ + 16));
}

// Compares with what is left instead of adding n to pos_, so a huge length cannot wrap around. It
// relies on pos_ never passing the end, which is why callers check before they advance.
void XTokenReader::Need(std::size_t n) const {
  if (n > bytes_.size() - pos_) Fail("unexpected end of file");
}

std::uint16_t XTokenReader::Word() {
  Need(2);
  const auto v = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

std::uint32_t XTokenReader::Dword() {
  Need(4);
  std::uint32_t v = 0;
  // Starts at the last byte because values are little-endian: 03 00 01 00 gives 0x00010003, or
  // 65539.
  for (int i = 3; i >= 0; --i) v = v << 8 | bytes_[pos_ + std::size_t(i)];
  pos_ += 4;
  return v;
}

// In binary files one list token holds many values, and ReadUInt or ReadFloat may stop partway.
// Five 4-byte floats with two read leave three, so 12 bytes are passed before the next token id.
XToken XTokenReader::Next() {
  if (binary_) {
    // Values of a list that the caller did not read are stepped over; their bytes were checked on entry.
    pos_ += std::size_t{list_left_} * (list_floats_ ? float_bytes_ : 4u);
    list_left_ = 0;
    return NextBinary();
  }
  return NextText();
}

// Runs on a copy, so neither position nor list state changes here. A malformed next token throws
// from Peek just as it would from Next.
XToken XTokenReader::Peek() const {
  XTokenReader copy = *this;
  return copy.Next();
}

// [SECTION] Text

void XTokenReader::SkipTextSpace() {
  while (pos_ < bytes_.size()) {
    const std::uint8_t c = bytes_[pos_];
    // Checked before the word loops run, so '#' opens a comment only where a token could start,
    // not inside a word.
    const bool comment = c == '#' || (c == '/' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '/');
    if (comment) {
      while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') ++pos_;
    } else if (IsSpace(c)) {
      ++pos_;
    } else {
      return;
    }
  }
}

XToken XTokenReader::NextText() {
  SkipTextSpace();
  if (pos_ >= bytes_.size()) return {};
  const std::uint8_t c = bytes_[pos_];
  auto skip_to = [&](std::uint8_t close, const char* what) {
    // The search begins after the opening character, or a quote would match itself. The first
    // closing character ends the token; there are no escapes.
    const void* found = std::memchr(bytes_.data() + pos_ + 1, close, bytes_.size() - pos_ - 1);
    if (found == nullptr) Fail(std::string("unterminated ") + what);
    pos_ = std::size_t(static_cast<const std::uint8_t*>(found) - bytes_.data()) + 1;
  };
  switch (c) {
    case '{': ++pos_; return {XToken::Kind::OpenBrace, {}};
    case '}': ++pos_; return {XToken::Kind::CloseBrace, {}};
    case ',':
    case ';': ++pos_; return {XToken::Kind::Separator, {}};
    case '"': skip_to('"', "string"); return {XToken::Kind::Other, {}};
    case '<': skip_to('>', "GUID"); return {XToken::Kind::Guid, {}};
    default: break;
  }
  // The switch has taken every delimiter and SkipTextSpace every space, so at least one character
  // is consumed and a caller's loop moves on.
  const std::size_t start = pos_;
  while (pos_ < bytes_.size() && !IsSpace(bytes_[pos_]) && !IsDelimiter(bytes_[pos_])) ++pos_;
  std::string word(reinterpret_cast<const char*>(bytes_.data() + start), pos_ - start);
  // Numbers come out as Other with their text, while strings come out as Other without any;
  // ReadObjectOpening depends on that difference.
  return {IsNameStart(c) ? XToken::Kind::Name : XToken::Kind::Other, std::move(word)};
}

// Passes over any run of separators first, so "1;2;;3" reads as three numbers and the exact
// punctuation between values does not matter.
std::string XTokenReader::NextNumberText() {
  for (;;) {
    SkipTextSpace();
    if (pos_ < bytes_.size() && (bytes_[pos_] == ',' || bytes_[pos_] == ';')) {
      ++pos_;
      continue;
    }
    break;
  }
  const std::size_t start = pos_;
  while (pos_ < bytes_.size() && !IsSpace(bytes_[pos_]) && !IsDelimiter(bytes_[pos_])) ++pos_;
  // Nothing was consumed, so the next character is a brace, quote or '<', or the bytes have ended.
  if (pos_ == start) Fail(pos_ < bytes_.size() ? "number expected" : "unexpected end of file");
  return std::string(reinterpret_cast<const char*>(bytes_.data() + start), pos_ - start);
}

// [SECTION] Binary

void XTokenReader::EnterList(bool floats) {
  const std::uint32_t count = Dword();
  // The whole list is checked before list_left_ is set, so later steps over it stay within the
  // bytes. Three 8-byte floats need 24 bytes.
  Need(std::size_t{count} * (floats ? float_bytes_ : 4u));
  list_left_ = count;
  list_floats_ = floats;
}

// Each id fixes how many bytes follow it, so even ignored tokens must be measured exactly to reach
// the next id.
XToken XTokenReader::NextBinary() {
  if (pos_ >= bytes_.size()) return {};
  const std::uint16_t id = Word();
  switch (id) {
    case kTokName: {
      const std::uint32_t length = Dword();
      Need(length);
      std::string name(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
      pos_ += length;
      return {XToken::Kind::Name, std::move(name)};
    }
    case kTokString: {
      const std::uint32_t length = Dword();
      Need(std::size_t{length} + 2);  // the text, then the id of its terminating , or ;
      pos_ += std::size_t{length} + 2;
      return {XToken::Kind::Other, {}};
    }
    case kTokInteger:
      Need(4);
      pos_ += 4;
      return {XToken::Kind::Other, {}};
    case kTokGuid:
      Need(16);
      pos_ += 16;
      return {XToken::Kind::Guid, {}};
    case kTokIntList:
    case kTokFloatList: {
      EnterList(id == kTokFloatList);
      pos_ += std::size_t{list_left_} * (list_floats_ ? float_bytes_ : 4u);
      // The list has been stepped over here; a count left standing would make the following Next
      // skip the same number of bytes again.
      list_left_ = 0;
      return {XToken::Kind::Other, {}};
    }
    case kTokOpenBrace: return {XToken::Kind::OpenBrace, {}};
    case kTokCloseBrace: return {XToken::Kind::CloseBrace, {}};
    case kTokComma:
    case kTokSemicolon: return {XToken::Kind::Separator, {}};
    // Gives the keyword the same form as in text files, so the parser skips a template like any
    // other object it does not know.
    case kTokTemplate: return {XToken::Kind::Name, "template"};
    default: break;
  }
  // Punctuation of templates (0x0C to 0x12) and the type keywords of template members (0x28 to 0x34).
  if ((id >= 0x0C && id <= 0x12) || (id >= 0x28 && id <= 0x34)) return {XToken::Kind::Other, {}};
  // Steps back so that the error names the position of the id itself.
  pos_ -= 2;
  Fail("unknown binary token " + std::to_string(id));
}

// [SECTION] Numbers and objects

std::uint32_t XTokenReader::ReadUInt() {
  if (!binary_) {
    const std::string word = NextNumberText();
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used: "12.5" stops at the point and "-1" does not parse as unsigned,
    // so both throw.
    if (error != std::errc() || end != word.data() + word.size()) Fail("not a count or index: " + word);
    return value;
  }
  // A loop, because separators and empty lists may come before the next value. Values may also be
  // spread over several lists; the caller sees one sequence.
  while (list_left_ == 0) {
    const std::uint16_t id = Word();
    if (id == kTokIntList) {
      EnterList(false);
    } else if (id == kTokInteger) {
      Need(4);
      // A single integer is treated as a list of one, so the shared code below reads it.
      list_left_ = 1;
      list_floats_ = false;
    } else if (id != kTokComma && id != kTokSemicolon) {
      pos_ -= 2;
      Fail("integer expected");
    }
  }
  // Reached when a float list is still partly unread: the two kinds are not converted into each
  // other.
  if (list_floats_) Fail("integer expected, found floats");
  --list_left_;
  return Dword();
}

float XTokenReader::ReadFloat() {
  if (!binary_) {
    std::string word = NextNumberText();
    // Some exporters write not-a-number as the C runtime prints it; read those as 0.
    if (word.find('#') != std::string::npos) return 0.0f;
    // from_chars takes a minus sign but no plus, so a plus is stepped over. word[0] exists because
    // NextNumberText never returns an empty word.
    const char* first = word.data() + (word[0] == '+' ? 1 : 0);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(first, word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) Fail("not a number: " + word);
    return value;
  }
  while (list_left_ == 0) {
    const std::uint16_t id = Word();
    if (id == kTokFloatList) {
      EnterList(true);
    } else if (id != kTokComma && id != kTokSemicolon) {
      pos_ -= 2;
      Fail("float list expected");
    }
  }
  if (!list_floats_) Fail("float expected, found integers");
  --list_left_;
  Need(float_bytes_);
  if (float_bytes_ == 8) {
    double d = 0.0;
    // Copied with memcpy because nothing aligns the value within the bytes.
    std::memcpy(&d, bytes_.data() + pos_, 8);
    pos_ += 8;
    return static_cast<float>(d);
  }
  float f = 0.0f;
  std::memcpy(&f, bytes_.data() + pos_, 4);
  pos_ += 4;
  return f;
}

// Expects the opening brace to be consumed already, hence the starting depth of 1. For "a { b } }"
// the depth goes 1, 2, 1, 0. Braces inside strings or comments do not count, since Next never
// returns them as tokens.
void XTokenReader::SkipObjectBody() {
  // Iterative, so that deeply nested damage cannot exhaust the stack.
  std::size_t depth = 1;
  while (depth > 0) {
    const XToken t = Next();
    if (t.kind == XToken::Kind::End) Fail("unexpected end of file inside an object");
    if (t.kind == XToken::Kind::OpenBrace) ++depth;
    if (t.kind == XToken::Kind::CloseBrace) --depth;
  }
}

std::string XTokenReader::ReadObjectOpening() {
  XToken t = Next();
  std::string name;
  // The second case admits object names that begin with a digit, which the text reader returns as
  // Other.
  if (t.kind == XToken::Kind::Name || (t.kind == XToken::Kind::Other && !t.text.empty())) {
    name = std::move(t.text);
    t = Next();
  }
  if (t.kind != XToken::Kind::OpenBrace) Fail("{ expected");
  // The optional GUID is removed here so that callers can read the first value directly; a text
  // number read would throw at its '<'.
  if (Peek().kind == XToken::Kind::Guid) Next();
  return name;
}

// Separators after the last value are accepted, any other token throws. In binary files, unread
// values of the current list are passed over by Next first.
void XTokenReader::ExpectCloseBrace() {
  XToken t = Next();
  while (t.kind == XToken::Kind::Separator) t = Next();
  if (t.kind != XToken::Kind::CloseBrace) Fail("} expected");
}
