// The reading archive: loads values from document bytes held in memory and ignores every store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "document/archive.h"

// Where an archive reads from: the read position and the end of the bytes. Every read is checked
// against the end, so a damaged or cut document ends the load with MediaLoadError instead of reading
// past its bytes, and a length that cannot fit in what is left allocates nothing.
class ResourceBuffer {
 public:
  ResourceBuffer() = default;
  explicit ResourceBuffer(std::span<const std::uint8_t> bytes) : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  // Bytes that `owner` keeps alive: the records read from them are views into them, not copies.
  ResourceBuffer(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner)
      : pos_(bytes.data()), end_(bytes.data() + bytes.size()), owner_(std::move(owner)) {}
  const std::shared_ptr<const void>& Owner() const { return owner_; }

  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - pos_); }
  // The next n bytes; the position moves past them. Throws MediaLoadError when fewer are left.
  const std::uint8_t* Take(std::size_t n);

 private:
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::shared_ptr<const void> owner_;
};

template <class Source>
class DS_IOF_R;

template <>
class DS_IOF_R<ResourceBuffer> final : public DS_IOF_Virtual {
 public:
  // The buffer is not owned and must outlive the archive.
  explicit DS_IOF_R(ResourceBuffer& buffer) : buffer_(&buffer) {}

  void ReadRecord(ResourceRecord& record) override;
  void ReadBlob(FileBlob& blob) override;
  void ReadString(ds_string& text) override;
  void ReadInt64(std::int64_t& value) override;
  void ReadFloat(float& value) override;
  void ReadPoint(tagPOINT& value) override;
  void ReadDword(std::uint32_t& value) override;
  void ReadUInt(unsigned int& value) override;
  void ReadChar(char& value) override;
  void ReadBool(bool& value) override;
  void ReadInt(int& value) override;

 private:
  void ReadBytes(std::vector<std::uint8_t>& data);
  ResourceBuffer* buffer_;
};

using ArchiveReader = DS_IOF_R<ResourceBuffer>;
