// The writing archive: stores values into a growing byte buffer, in exactly the layout that
// ArchiveReader reads. Tests and tools make documents with it; the player never writes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/archive.h"

class DS_IOF_Item;

class ArchiveWriter final : public DS_IOF_Virtual {
 public:
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

  void WriteRecord(const ResourceRecord& record) override;
  void WriteBlob(const FileBlob& blob) override;
  void WriteString(const ds_string& text) override;
  void WriteInt64(const std::int64_t& value) override;
  void WriteFloat(const float& value) override;
  void WritePoint(const tagPOINT& value) override;
  void WriteDword(const std::uint32_t& value) override;
  void WriteUInt(const unsigned int& value) override;
  void WriteChar(const char& value) override;
  void WriteBool(const bool& value) override;
  void WriteInt(const int& value) override;

  // A writer cannot read; these throw std::logic_error.
  void ReadRecord(ResourceRecord&) override;
  void ReadBlob(FileBlob&) override;
  void ReadString(ds_string&) override;
  void ReadInt64(std::int64_t&) override;
  void ReadFloat(float&) override;
  void ReadPoint(tagPOINT&) override;
  void ReadDword(std::uint32_t&) override;
  void ReadUInt(unsigned int&) override;
  void ReadChar(char&) override;
  void ReadBool(bool&) override;
  void ReadInt(int&) override;

 private:
  template <class T>
  void Put(const T& value);
  void PutBytes(std::span<const std::uint8_t> data);
  std::vector<std::uint8_t> bytes_;
};

// The bytes an item stores, as a document holds them.
std::vector<std::uint8_t> StoredBytes(const DS_IOF_Item& item);
