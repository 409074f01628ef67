/*
 * Turns a resource library or a Windows module into one owned byte buffer and a map from type and
 * id to a range in it, and writes libraries in the same format. The ranges are settled before the
 * buffer is moved in, so Find slices it without checks of its own. What a module lacks, and its
 * RCDATA in any case, is looked up in the library behind it. Refused input gives an empty optional
 * with a reason, while the writer throws.
 */
#include "document/library_file.h"

#include <cstring>
#include <set>
#include <stdexcept>

#include "platform/modules/windows_module.h"

namespace {

constexpr char kMagic[8] = {'T', 'L', 'R', 'E', 'S', 'L', 'I', 'B'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kRowSize = 20;
constexpr std::size_t kTypeSize = 8;

// Little-endian whatever the host's byte order. The caller makes sure that four bytes exist from
// this position.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reader and writer share this test, so a type the writer accepts is one the reader takes back.
// Space and control characters fail it, and bytes from 0x80 up fail one bound or the other,
// whether char is signed or not.
bool ValidType(std::string_view type) {
  if (type.empty() || type.size() > kTypeSize) return false;
  for (const char c : type) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

// The type of a directory row: printable ASCII up to the first NUL, and only NULs after it.
std::optional<std::string> RowType(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::string type;
  std::size_t i = 0;
  for (; i < kTypeSize && bytes[at + i] != 0; ++i) type += static_cast<char>(bytes[at + i]);
  for (; i < kTypeSize; ++i) {
    if (bytes[at + i] != 0) return std::nullopt;
  }
  if (!ValidType(type)) return std::nullopt;
  return type;
}

std::optional<ResourceLibrary> Refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<ResourceLibrary> ResourceLibrary::FromBytes(std::vector<std::uint8_t> bytes, std::string* error) {
  // The size test comes first, so the magic, version and count are read only from a complete
  // header.
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return Refuse(error, "not a resource library (no TLRESLIB header)");
  }
  if (U32At(bytes, 8) != kFormatVersion) {
    return Refuse(error, "resource library format " + std::to_string(U32At(bytes, 8)) + " is not known");
  }
  const std::uint32_t count = U32At(bytes, 12);
  // Dividing the space that is left avoids a product that could wrap where size_t has 32 bits. A
  // file of 56 bytes leaves 40, room for two rows, so a count of 3 is refused.
  if (count > (bytes.size() - kHeaderSize) / kRowSize) {
    return Refuse(error, "the library's directory of " + std::to_string(count) + " rows does not fit in the file");
  }
  const std::size_t data_start = kHeaderSize + std::size_t{count} * kRowSize;

  ResourceLibrary library;
  for (std::uint32_t row = 0; row < count; ++row) {
    const std::size_t at = kHeaderSize + std::size_t{row} * kRowSize;
    const std::optional<std::string> type = RowType(bytes, at);
    const std::uint32_t id = U32At(bytes, at + 8);
    const Range range{U32At(bytes, at + 12), U32At(bytes, at + 16)};
    if (!type) return Refuse(error, "row " + std::to_string(row) + " of the library has no valid type");
    if (id == 0 || id > 0xFFFF) return Refuse(error, "row " + std::to_string(row) + " has the id " + std::to_string(id));
    // A resource may not overlap the header or directory. The sum is taken in 64 bits: in 32,
    // offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass.
    if (range.offset < data_start || std::uint64_t{range.offset} + range.size > bytes.size()) {
      return Refuse(error, "row " + std::to_string(row) + " points outside the library's bytes");
    }
    library.index_.try_emplace({*type, static_cast<std::uint16_t>(id)}, range);
  }
  library.bytes_ = std::move(bytes);
  return library;
}

std::optional<ResourceLibrary> ResourceLibrary::FromWindowsModule(std::vector<std::uint8_t> bytes,
                                                                  std::shared_ptr<const ResourceLibrary> ours,
                                                                  std::string* error) {
  std::string damage;
  const std::optional<WindowsModule> module = ReadWindowsModule(bytes, &damage);
  if (!module) return Refuse(error, "damaged Windows program file: " + damage);
  ResourceLibrary library;
  const ResourceName dds = ResourceName::Text(u"DDS");
  for (const ModuleResource& resource : module->resources) {
    // Find takes an integer id, so a resource stored under a text name could not be asked for and
    // is left out.
    if (!resource.type.Matches(dds) || resource.name.named) continue;
    // The resource's bytes lie inside the buffer, so the pointer difference is the offset. It has
    // to be taken before the buffer is moved away below.
    const auto offset = static_cast<std::uint32_t>(resource.bytes.data() - bytes.data());
    // The first language of an id counts, as with FindResource.
    library.index_.try_emplace({std::string(kResourceTypeDds), resource.name.id},
                               Range{offset, static_cast<std::uint32_t>(resource.bytes.size())});
  }
  library.bytes_ = std::move(bytes);  // the buffer moves with it, so the offsets stay true
  library.windowsModule_ = true;
  library.ours_ = std::move(ours);
  return library;
}

std::span<const std::uint8_t> ResourceLibrary::Find(std::string_view type, std::uint16_t id) const {
  if (windowsModule_ && type == kResourceTypeRcData) return ours_ ? ours_->Find(type, id) : std::span<const std::uint8_t>{};
  const auto it = index_.find(std::pair<std::string, std::uint16_t>(type, id));
  // In a plain library ours_ is null and a miss ends here with an empty span. A resource of size 0
  // gives an empty span too, so a caller cannot tell the two apart.
  if (it == index_.end()) return ours_ ? ours_->Find(type, id) : std::span<const std::uint8_t>{};
  return std::span<const std::uint8_t>(bytes_).subspan(it->second.offset, it->second.size);
}

// Checks the entries and adds up the file size before producing a byte, so a bad entry leaves no
// partial output and the 32-bit offsets cannot wrap.
std::vector<std::uint8_t> WriteResourceLibrary(std::span<const LibraryEntry> entries) {
  std::set<std::pair<std::string, std::uint16_t>> seen;
  std::uint64_t total = kHeaderSize + entries.size() * kRowSize;
  for (const LibraryEntry& entry : entries) {
    if (!ValidType(entry.type)) throw std::invalid_argument("library resource type \"" + entry.type + "\" is not 1 to 8 printable ASCII characters");
    if (entry.id == 0) throw std::invalid_argument("library resource ids start at 1");
    if (!seen.emplace(entry.type, entry.id).second) {
      throw std::invalid_argument("library resource " + entry.type + " " + std::to_string(entry.id) + " is given twice");
    }
    total += entry.bytes.size();
  }
  if (total > 0xFFFFFFFFu) throw std::invalid_argument("a resource library holds at most 4 GB");

  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  out.reserve(static_cast<std::size_t>(total));
  PutU32(out, kFormatVersion);
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  // The first resource starts right after the directory, at 16 + 2 × 20 = 56 for two entries. The
  // offsets hold only because the last loop appends the bytes in the order of the rows.
  std::uint32_t offset = static_cast<std::uint32_t>(kHeaderSize + entries.size() * kRowSize);
  for (const LibraryEntry& entry : entries) {
    for (std::size_t i = 0; i < kTypeSize; ++i) {
      out.push_back(i < entry.type.size() ? static_cast<std::uint8_t>(entry.type[i]) : 0);
    }
    PutU32(out, entry.id);
    PutU32(out, offset);
    PutU32(out, static_cast<std::uint32_t>(entry.bytes.size()));
    offset += static_cast<std::uint32_t>(entry.bytes.size());
  }
  for (const LibraryEntry& entry : entries) out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
  return out;
}
