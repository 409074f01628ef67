// The archive: a document is one stream of values with no tags, names, alignment or lengths per object.
// Each class reads its fields in a fixed order and its store routine writes them in the same order.
//
// Encodings (all little-endian):
//   int, unsigned, DWORD      4 bytes          float    4 bytes, IEEE single
//   64-bit integer            8 bytes          char, bool  1 byte (bool: 0 or 1)
//   point                     x then y, 4 bytes each, signed
//   string                    FF FE FF, then the length L in UTF-16 units: one byte when L < 255,
//                             else FF and 16 bits when L < 0xFFFF, else FF FF FF and 32 bits;
//                             then 2L bytes of UTF-16LE, no terminator
//   file blob                 size (DWORD), size bytes, name (string)
//   resource record           resource id (DWORD), library (string), size (DWORD), size bytes, path (string)
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "document/ds_string.h"

// An embedded file, such as a music track.
struct FileBlob {
  ds_string name;                  // file name or path it was taken from
  std::vector<std::uint8_t> data;  // empty when the size is 0
};

// The bytes of a stored file: its own, or a read-only view into the document's bytes (a mapped document
// file, the program's own document), which the view keeps alive. Reads the same either way; writing
// replaces the view with bytes of its own.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(std::vector<std::uint8_t> bytes) : own_(std::move(bytes)) {}  // NOLINT: as a vector converts
  FileBytes(std::initializer_list<std::uint8_t> bytes) : own_(bytes) {}
  // A view of `bytes`, which `owner` keeps valid as long as any copy of the view lives.
  static FileBytes View(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner) {
    FileBytes view;
    view.view_ = bytes;
    view.owner_ = std::move(owner);
    return view;
  }
  template <class It>
  void assign(It first, It last) {
    *this = std::vector<std::uint8_t>(first, last);
  }

  const std::uint8_t* data() const { return owner_ ? view_.data() : own_.data(); }
  std::size_t size() const { return owner_ ? view_.size() : own_.size(); }
  bool empty() const { return size() == 0; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }
  std::uint8_t operator[](std::size_t i) const { return data()[i]; }
  // True when the bytes are a view into the document rather than a copy of their own.
  bool IsView() const { return owner_ != nullptr; }

  friend bool operator==(const FileBytes& a, const FileBytes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const FileBytes& a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::vector<std::uint8_t> own_;
  std::span<const std::uint8_t> view_;
  std::shared_ptr<const void> owner_;  // set for a view
};

// One stored resource of a document's resource store.
struct ResourceRecord {
  ds_string path;                  // file the bytes came from; empty for a library resource
  FileBytes data;                  // empty when the size is 0
  std::uint32_t resourceId = 0;    // id in its library; 0 for a file that did not come from one
  ds_string library;               // library file name such as "common_res.dll"; empty otherwise
};

// The abstract archive. Store operations do nothing here; an archive that writes overrides them.
// The k-th store and the k-th load operation handle the same kind of value.
class DS_IOF_Virtual {
 public:
  DS_IOF_Virtual() = default;
  DS_IOF_Virtual(const DS_IOF_Virtual&) = delete;
  DS_IOF_Virtual& operator=(const DS_IOF_Virtual&) = delete;
  virtual ~DS_IOF_Virtual() = default;

  virtual void WriteRecord(const ResourceRecord&) {}
  virtual void WriteBlob(const FileBlob&) {}
  virtual void WriteString(const ds_string&) {}
  virtual void WriteInt64(const std::int64_t&) {}
  virtual void WriteFloat(const float&) {}
  virtual void WritePoint(const tagPOINT&) {}
  virtual void WriteDword(const std::uint32_t&) {}
  virtual void WriteUInt(const unsigned int&) {}
  virtual void WriteChar(const char&) {}
  virtual void WriteBool(const bool&) {}
  virtual void WriteInt(const int&) {}

  virtual void ReadRecord(ResourceRecord&) = 0;
  virtual void ReadBlob(FileBlob&) = 0;
  virtual void ReadString(ds_string&) = 0;
  virtual void ReadInt64(std::int64_t&) = 0;
  virtual void ReadFloat(float&) = 0;
  virtual void ReadPoint(tagPOINT&) = 0;
  virtual void ReadDword(std::uint32_t&) = 0;
  virtual void ReadUInt(unsigned int&) = 0;
  virtual void ReadChar(char&) = 0;
  virtual void ReadBool(bool&) = 0;
  virtual void ReadInt(int&) = 0;
};
