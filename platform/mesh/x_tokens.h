// The token layer of the DirectX .x format, text and binary: names, braces, separators, and the numbers
// of data objects. Every read is checked against the end of the bytes and fails with XFormatError.
//
// Text: words separated by white space, `{ } , ;` as their own tokens, "strings", <GUIDs>, comments
// from `//` or `#` to the end of the line.
// Binary: little-endian 16-bit token ids; names, strings, single integers, GUIDs, integer lists and float
// lists carry their data inline (lists with a 32-bit count first); everything else is one id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// A damaged or unsupported .x file; the message says what and where.
class XFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct XToken {
  enum class Kind : std::uint8_t {
    End,         // no bytes left
    Name,        // an identifier ("Mesh", "template", a data object's name)
    OpenBrace,
    CloseBrace,
    Separator,   // , or ;
    Guid,        // <…> in text, a 16-byte GUID token in binary
    Other,       // numbers met outside a read, strings, template keywords and punctuation
  };
  Kind kind = Kind::End;
  std::string text;  // the name, or the word of a text Other
};

class XTokenReader {
 public:
  // `bytes` is the body after the 16-byte header; `float_bytes` (4 or 8) matters for binary files.
  XTokenReader(std::span<const std::uint8_t> bytes, bool binary, std::uint32_t float_bytes);

  XToken Next();
  XToken Peek() const;
  // The next number of a data object; in text, separators before it are skipped.
  std::uint32_t ReadUInt();
  float ReadFloat();
  // Skips to the end of the object whose opening brace has been read, nested objects included.
  void SkipObjectBody();
  // Reads an optional object name and the opening brace (and a GUID right after it, if any); returns
  // the name, empty when there was none.
  std::string ReadObjectOpening();
  void ExpectCloseBrace();

  // Where reading stands, for messages.
  std::size_t Offset() const { return pos_; }

 private:
  XToken NextText();
  XToken NextBinary();
  std::string NextNumberText();
  void SkipTextSpace();
  std::uint16_t Word();
  std::uint32_t Dword();
  void Need(std::size_t n) const;
  // Binary number lists: how many values of the current list are left, and whether they are floats.
  void EnterList(bool floats);
  [[noreturn]] void Fail(const std::string& what) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool binary_;
  std::uint32_t float_bytes_;
  std::uint32_t list_left_ = 0;
  bool list_floats_ = false;
};
