#include "document/archive_reader.h"

#include <bit>
#include <cstring>

#include "document/load_error.h"

const std::uint8_t* ResourceBuffer::Take(std::size_t n) {
  if (n > Remaining()) {
    throw MediaLoadError("the document ends inside a value (" + std::to_string(n) + " bytes wanted, " +
                         std::to_string(Remaining()) + " left)");
  }
  const std::uint8_t* at = pos_;
  pos_ += n;
  return at;
}

namespace {

// Values are copied as they stand, so the machine must share the stream's byte order.
static_assert(std::endian::native == std::endian::little);

template <class T>
T Load(ResourceBuffer& buffer) {
  T value;
  std::memcpy(&value, buffer.Take(sizeof(T)), sizeof(T));
  return value;
}

}  // namespace

void DS_IOF_R<ResourceBuffer>::ReadBytes(std::vector<std::uint8_t>& data) {
  const auto size = Load<std::uint32_t>(*buffer_);
  const std::uint8_t* bytes = buffer_->Take(size);  // checked before anything is allocated
  data.assign(bytes, bytes + size);
}

void DS_IOF_R<ResourceBuffer>::ReadRecord(ResourceRecord& record) {
  record.resourceId = Load<std::uint32_t>(*buffer_);
  ReadString(record.library);
  if (const std::shared_ptr<const void>& owner = buffer_->Owner()) {
    const auto size = Load<std::uint32_t>(*buffer_);
    record.data = FileBytes::View({buffer_->Take(size), size}, owner);
  } else {
    std::vector<std::uint8_t> bytes;
    ReadBytes(bytes);
    record.data = std::move(bytes);
  }
  ReadString(record.path);
}

void DS_IOF_R<ResourceBuffer>::ReadBlob(FileBlob& blob) {
  ReadBytes(blob.data);
  ReadString(blob.name);
}

void DS_IOF_R<ResourceBuffer>::ReadString(ds_string& text) {
  buffer_->Take(3);  // the marker FF FE FF; its value is not checked
  std::uint32_t length = Load<std::uint8_t>(*buffer_);
  if (length == 0xFF) {
    length = Load<std::uint16_t>(*buffer_);
    if (length == 0xFFFF) length = Load<std::uint32_t>(*buffer_);
  }
  if (length == 0) return;  // the destination keeps what it had; readers pass a fresh string
  if (length > buffer_->Remaining() / 2) {
    throw MediaLoadError("a string of " + std::to_string(length) + " units does not fit in the " +
                         std::to_string(buffer_->Remaining()) + " bytes left");
  }
  const std::uint8_t* bytes = buffer_->Take(std::size_t{2} * length);
  // The text ends at the first U+0000; the position still moves past all units.
  ds_string result;
  result.reserve(length);
  for (std::uint32_t i = 0; i < length; ++i) {
    const auto unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (unit == 0) break;
    result += unit;
  }
  text = std::move(result);
}

void DS_IOF_R<ResourceBuffer>::ReadInt64(std::int64_t& value) { value = Load<std::int64_t>(*buffer_); }
void DS_IOF_R<ResourceBuffer>::ReadFloat(float& value) { value = Load<float>(*buffer_); }
void DS_IOF_R<ResourceBuffer>::ReadDword(std::uint32_t& value) { value = Load<std::uint32_t>(*buffer_); }
void DS_IOF_R<ResourceBuffer>::ReadUInt(unsigned int& value) { value = Load<std::uint32_t>(*buffer_); }
void DS_IOF_R<ResourceBuffer>::ReadInt(int& value) { value = Load<std::int32_t>(*buffer_); }
void DS_IOF_R<ResourceBuffer>::ReadChar(char& value) { value = static_cast<char>(Load<std::uint8_t>(*buffer_)); }
// Any non-zero byte reads as true: copying the raw byte into a bool would make other values undefined.
void DS_IOF_R<ResourceBuffer>::ReadBool(bool& value) { value = Load<std::uint8_t>(*buffer_) != 0; }

void DS_IOF_R<ResourceBuffer>::ReadPoint(tagPOINT& value) {
  value.x = Load<std::int32_t>(*buffer_);
  value.y = Load<std::int32_t>(*buffer_);
}
