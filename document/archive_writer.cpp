/*
 * Turns values into document bytes by appending them to one growing vector. Every write goes
 * through Put, which copies a value's raw bytes, or PutBytes, which puts a 32-bit length in front
 * of the data. Records and blobs are plain sequences of these with no field tags, so the order of
 * calls is the format and must stay in step with the reader.
 */
#include "document/archive_writer.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "document/ds_iof_item.h"

static_assert(std::endian::native == std::endian::little);

template <class T>
void ArchiveWriter::Put(const T& value) {
  // The old end is kept as an offset, not a pointer, because resize may move the buffer.
  const auto at = bytes_.size();
  bytes_.resize(at + sizeof(T));
  std::memcpy(bytes_.data() + at, &value, sizeof(T));
}

// The size is checked before anything is appended, so a throw leaves the buffer as it was. Empty
// data still stores its four length bytes.
void ArchiveWriter::PutBytes(std::span<const std::uint8_t> data) {
  if (data.size() > UINT32_MAX) throw std::length_error("an archive holds at most 4 GiB in one value");
  Put(static_cast<std::uint32_t>(data.size()));
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void ArchiveWriter::WriteRecord(const ResourceRecord& record) {
  Put(record.resourceId);
  WriteString(record.library);
  PutBytes(record.data);
  WriteString(record.path);
}

void ArchiveWriter::WriteBlob(const FileBlob& blob) {
  PutBytes(blob.data);
  WriteString(blob.name);
}

// The shortest of the three length forms.
void ArchiveWriter::WriteString(const ds_string& text) {
  if (text.size() > UINT32_MAX) throw std::length_error("an archive string holds at most 2^32-1 units");
  const auto length = static_cast<std::uint32_t>(text.size());
  Put(std::uint8_t{0xFF});
  // Little-endian order stores this as FE FF, which completes the marker FF FE FF.
  Put(std::uint16_t{0xFFFE});
  // A length of 254 is the single byte FE. 255 becomes FF, then FF 00, and 65535 becomes FF, FF
  // FF, then FF FF 00 00, because the all-ones value of each size announces the next larger one.
  if (length < 0xFF) {
    Put(static_cast<std::uint8_t>(length));
  } else {
    Put(std::uint8_t{0xFF});
    if (length < 0xFFFF) {
      Put(static_cast<std::uint16_t>(length));
    } else {
      Put(std::uint16_t{0xFFFF});
      Put(length);
    }
  }
  // The length counts UTF-16 units, so a surrogate pair counts as two.
  for (char16_t unit : text) Put(static_cast<std::uint16_t>(unit));
}

void ArchiveWriter::WriteInt64(const std::int64_t& value) { Put(value); }
void ArchiveWriter::WriteFloat(const float& value) { Put(value); }
void ArchiveWriter::WriteDword(const std::uint32_t& value) { Put(value); }
void ArchiveWriter::WriteUInt(const unsigned int& value) { Put(static_cast<std::uint32_t>(value)); }
void ArchiveWriter::WriteInt(const int& value) { Put(static_cast<std::int32_t>(value)); }
void ArchiveWriter::WriteChar(const char& value) { Put(value); }
void ArchiveWriter::WriteBool(const bool& value) { Put(static_cast<std::uint8_t>(value ? 1 : 0)); }

void ArchiveWriter::WritePoint(const tagPOINT& value) {
  Put(value.x);
  Put(value.y);
}

namespace {
[[noreturn]] void CannotRead() { throw std::logic_error("ArchiveWriter cannot read"); }
}  // namespace

void ArchiveWriter::ReadRecord(ResourceRecord&) { CannotRead(); }
void ArchiveWriter::ReadBlob(FileBlob&) { CannotRead(); }
void ArchiveWriter::ReadString(ds_string&) { CannotRead(); }
void ArchiveWriter::ReadInt64(std::int64_t&) { CannotRead(); }
void ArchiveWriter::ReadFloat(float&) { CannotRead(); }
void ArchiveWriter::ReadPoint(tagPOINT&) { CannotRead(); }
void ArchiveWriter::ReadDword(std::uint32_t&) { CannotRead(); }
void ArchiveWriter::ReadUInt(unsigned int&) { CannotRead(); }
void ArchiveWriter::ReadChar(char&) { CannotRead(); }
void ArchiveWriter::ReadBool(bool&) { CannotRead(); }
void ArchiveWriter::ReadInt(int&) { CannotRead(); }

std::vector<std::uint8_t> StoredBytes(const DS_IOF_Item& item) {
  ArchiveWriter writer;
  item.Write(writer);
  return writer.TakeBytes();
}
