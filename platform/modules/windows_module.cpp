/*
 * Parses a Windows PE image held in memory and collects its resources as views into the caller's
 * bytes. A Reader makes one pass: the headers fill the section list and the resource directory's
 * RVA, then a recursive walk of the directory ends in AddResource at each leaf. Offsets inside the
 * directory are read through region_, while RVAs go through the section table in FileOffset. The
 * small integer readers do not check bounds, so a Fits or InRegion test must come before them. A
 * failed check throws Damaged, which ReadWindowsModule turns into an empty result and a message.
 */
#include "platform/modules/windows_module.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace {

// [SECTION] Layout of the headers (offsets in bytes)

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kPeOffsetAt = 0x3C;       // e_lfanew
constexpr std::size_t kFileHeaderSize = 20;     // after the 4-byte signature "PE\0\0"
constexpr std::size_t kSectionCountAt = 2;      // in the file header
constexpr std::size_t kOptionalSizeAt = 16;     // in the file header
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::size_t kMaxDataDirectories = 16;
constexpr std::size_t kResourceDataDirectory = 2;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDirectoryHeaderSize = 16;  // IMAGE_RESOURCE_DIRECTORY
constexpr std::size_t kEntrySize = 8;             // IMAGE_RESOURCE_DIRECTORY_ENTRY
constexpr std::size_t kDataEntrySize = 16;        // IMAGE_RESOURCE_DATA_ENTRY
constexpr std::uint32_t kHighBit = 0x80000000u;   // in an entry: a name (first word), a subdirectory (second)
constexpr int kLanguageLevel = 2;                 // levels: 0 type, 1 name, 2 language

// Sections that executable packers make; their program's resources are compressed inside them.
constexpr std::array<std::string_view, 10> kPackerSections = {
    "UPX0", "UPX1", "UPX2", ".MPRESS1", ".MPRESS2", ".aspack", ".petite", ".nsp0", ".nsp1", "PEC2"};

// Thrown from any depth of Reader, so the parsing methods need no error returns; its text reaches
// the caller as `error`.
struct Damaged : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The longest result is "0x", 16 digits and the terminator, 19 characters, so the buffer holds any
// 64-bit value.
std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

struct Section {
  std::string name;
  std::uint32_t address = 0;      // RVA of its first byte
  std::uint32_t virtualSize = 0;  // its size in memory
  std::uint32_t rawSize = 0;      // its bytes in the file
  std::uint32_t rawOffset = 0;    // where they start

  // The part of the section that the file holds and the loader maps: what lies past the virtual size
  // is padding, what lies past the raw size is zeros the file does not hold. 0 as virtual size (old
  // linkers) means the raw size.
  std::uint64_t Held() const { return virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize); }
};

// Good for one Read: the result is moved out of module_, and sections_ and entriesWalked_ are not
// reset.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  WindowsModule Read() {
    // Must come first: ReadResources needs the sections and resourceRva_ that the headers supply.
    ReadHeaders();
    if (module_.hasResourceDirectory) ReadResources();
    return std::move(module_);
  }

 private:
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8); }
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
  }
  // Subtracts instead of adding, so a huge `at` or `size` cannot wrap round. In a file of 100
  // bytes, 8 bytes at 96 fail because only 4 are left.
  bool Fits(std::uint64_t at, std::uint64_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }

  // [SECTION] Headers

  void ReadHeaders() {
    // Also covers the signature bytes and the four bytes at 0x3C read below.
    if (bytes_.size() < kDosHeaderSize) throw Damaged("the DOS header is cut short");
    if (bytes_[0] != 'M' || bytes_[1] != 'Z') throw Damaged("no MZ signature");
    const std::uint32_t pe = U32(kPeOffsetAt);
    if (!Fits(pe, 4)) throw Damaged("the PE header at " + Hex(pe) + " lies past the end of the file");
    if (bytes_[pe] != 'P' || bytes_[pe + 1] != 'E' || bytes_[pe + 2] != 0 || bytes_[pe + 3] != 0) {
      throw Damaged("no PE signature at " + Hex(pe) + " (a DOS or 16-bit program?)");
    }
    const std::size_t fileHeader = pe + std::size_t{4};
    if (!Fits(fileHeader, kFileHeaderSize)) throw Damaged("the file header is cut short");
    const std::uint16_t sectionCount = U16(fileHeader + kSectionCountAt);
    const std::uint16_t optionalSize = U16(fileHeader + kOptionalSizeAt);
    const std::size_t optional = fileHeader + kFileHeaderSize;
    if (!Fits(optional, optionalSize)) throw Damaged("the optional header is cut short");
    ReadOptionalHeader(optional, optionalSize);
    // The table starts where the declared size of the optional header ends, not after the last
    // directory that was read.
    ReadSectionTable(optional + optionalSize, sectionCount);
  }

  void ReadOptionalHeader(std::size_t at, std::uint16_t size) {
    if (size < 2) throw Damaged("the optional header is missing");
    const std::uint16_t magic = U16(at);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) throw Damaged("unknown optional header magic " + Hex(magic));
    module_.pe32Plus = magic == kMagicPe32Plus;
    // PE32+ widens the four stack and heap sizes to 8 bytes each, which puts this field 16 bytes
    // further on.
    const std::size_t countAt = module_.pe32Plus ? 108 : 92;  // NumberOfRvaAndSizes
    if (size < countAt + 4) throw Damaged("the optional header is too small (" + std::to_string(size) + " bytes)");
    // A larger count is cut to 16, not refused. With 16 directories, PE32+ needs 112 + 128 = 240
    // bytes of optional header and PE32 needs 96 + 128 = 224.
    const std::size_t count = std::min<std::size_t>(U32(at + countAt), kMaxDataDirectories);
    const std::size_t directories = countAt + 4;
    if (directories + count * 8 > size) throw Damaged("the data directories do not fit in the optional header");
    // Too few directories to include the resource one is no damage: hasResourceDirectory stays
    // false and the module comes back without resources.
    if (count <= kResourceDataDirectory) return;
    // A data directory is an RVA and then a size, 4 bytes each, so in PE32+ the resource one
    // starts at 112 + 16 = 128.
    const std::size_t resource = at + directories + kResourceDataDirectory * 8;
    resourceRva_ = U32(resource);
    module_.hasResourceDirectory = resourceRva_ != 0 && U32(resource + 4) != 0;
  }

  void ReadSectionTable(std::size_t at, std::uint16_t count) {
    if (!Fits(at, std::uint64_t{count} * kSectionHeaderSize)) throw Damaged("the section table is cut short");
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t row = at + i * kSectionHeaderSize;
      Section section;
      // A name that fills all 8 bytes has no terminator, as with ".MPRESS1", so the loop stops at
      // either limit.
      for (std::size_t c = 0; c < 8 && bytes_[row + c] != 0; ++c) section.name += static_cast<char>(bytes_[row + c]);
      section.virtualSize = U32(row + 8);
      section.address = U32(row + 12);
      section.rawSize = U32(row + 16);
      section.rawOffset = U32(row + 20);
      // Only notes the packer for the caller; reading goes on, since the resource directory may
      // still be readable.
      if (std::find(kPackerSections.begin(), kPackerSections.end(), section.name) != kPackerSections.end()) {
        module_.packerSections.push_back(section.name);
      }
      sections_.push_back(std::move(section));
    }
  }

  // The section whose addresses hold `rva`; null when none does.
  const Section* SectionOf(std::uint32_t rva) const {
    // If sections overlap, the first in table order wins.
    for (const Section& section : sections_) {
      // Takes the larger size, so an address in the padding or the zero-filled tail still finds
      // its section and FileOffset can name it in the error. The sum is 64-bit because address
      // plus size may pass 32 bits.
      const std::uint64_t end = std::uint64_t{section.address} + std::max(section.virtualSize, section.rawSize);
      if (rva >= section.address && rva < end) return &section;
    }
    return nullptr;
  }

  // The file offset of the `size` bytes at `rva`, which must lie in what one section holds of the file.
  std::size_t FileOffset(std::uint32_t rva, std::uint64_t size, const std::string& what) const {
    const Section* section = SectionOf(rva);
    if (section == nullptr) throw Damaged(what + " (RVA " + Hex(rva) + ") lies outside every section");
    const std::uint64_t into = rva - section->address;
    // Both terms come from 32-bit values, so the 64-bit sum cannot wrap. With a section at 0x1000,
    // raw offset 0x400 and 0x1800 bytes held, 0x100 bytes at RVA 0x1200 are 0x200 in, and the
    // result is 0x600.
    if (into + size > section->Held()) {
      throw Damaged(what + " (RVA " + Hex(rva) + ", " + std::to_string(size) + " bytes) runs past the end of section " +
                    section->name);
    }
    // The raw range in a section header is first compared with the file here, so a section that no
    // resource uses may be cut short without failing the read.
    if (!Fits(section->rawOffset, section->Held())) throw Damaged("section " + section->name + " is cut short");
    return static_cast<std::size_t>(section->rawOffset + into);
  }

  // [SECTION] Resource directory

  // Offsets in the directory count from its first byte; everything it refers to must lie between there
  // and the end of what its section holds.
  void ReadResources() {
    const std::size_t start = FileOffset(resourceRva_, kDirectoryHeaderSize, "the resource directory");
    // Cannot be null: FileOffset has just found the section for the same RVA, and has shown that
    // its held part lies in the file, which the subspan below relies on.
    const Section& section = *SectionOf(resourceRva_);
    region_ = bytes_.subspan(start, static_cast<std::size_t>(section.Held() - (resourceRva_ - section.address)));
    std::vector<std::uint32_t> above;
    Walk(0, 0, above, {}, {});
  }

  bool InRegion(std::uint64_t at, std::uint64_t size) const { return at <= region_.size() && size <= region_.size() - at; }
  std::uint16_t RegionU16(std::size_t at) const { return static_cast<std::uint16_t>(region_[at] | region_[at + 1] << 8); }
  std::uint32_t RegionU32(std::size_t at) const {
    return static_cast<std::uint32_t>(RegionU16(at)) | static_cast<std::uint32_t>(RegionU16(at + 2)) << 16;
  }

  // `above`: the directories from the root down to this one's parent, to notice one that points back up.
  void Walk(int level, std::uint32_t directory, std::vector<std::uint32_t>& above, const ResourceName& type,
            const ResourceName& name) {
    static constexpr std::array<const char*, 3> kLevel = {"type", "name", "language"};
    if (!InRegion(directory, kDirectoryHeaderSize)) {
      throw Damaged(std::string("a resource ") + kLevel[static_cast<std::size_t>(level)] +
                    " directory lies outside the resource section");
    }
    // The two counts are of named entries and of id entries; they follow each other in one table,
    // so one loop takes both.
    const std::size_t count = std::size_t{RegionU16(directory + 12)} + RegionU16(directory + 14);
    if (!InRegion(directory + kDirectoryHeaderSize, std::uint64_t{count} * kEntrySize)) {
      throw Damaged("a resource directory of " + std::to_string(count) + " entries does not fit in its section");
    }
    // Popped again at the end, so `above` holds just the path to the current directory. Two
    // entries may share a subdirectory; only a step back to an ancestor is a loop.
    above.push_back(directory);
    for (std::size_t i = 0; i < count; ++i) {
      // Counted per visit, not per distinct entry: shared subdirectories are walked again each
      // time, and without this limit a small file could expand into a vast number of resources.
      if (++entriesWalked_ > kMaxResourceEntries) {
        throw Damaged("the resource directory has more than " + std::to_string(kMaxResourceEntries) + " entries");
      }
      const std::size_t entry = directory + kDirectoryHeaderSize + i * kEntrySize;
      const std::uint32_t nameField = RegionU32(entry);
      const std::uint32_t target = RegionU32(entry + 4);
      // With the high bit set, the other 31 bits are the offset of the name's text; otherwise the
      // low 16 bits are the id, so 0x0000006B is id 107.
      const ResourceName key = (nameField & kHighBit) != 0 ? ReadName(nameField & ~kHighBit, kLevel[static_cast<std::size_t>(level)])
                                                           : ResourceName::Id(static_cast<std::uint16_t>(nameField));
      if (level < kLanguageLevel) {
        if ((target & kHighBit) == 0) throw Damaged("a resource lies where a directory belongs");
        // The rest is an offset from the root directory, not from this one: 0x80000018 means the
        // directory at 0x18.
        const std::uint32_t sub = target & ~kHighBit;
        if (std::find(above.begin(), above.end(), sub) != above.end()) {
          throw Damaged("the resource directory loops back into itself");
        }
        // The key found at the first level is the type, the one at the second is the name; both
        // travel down to the leaf, where the key is the language.
        if (level == 0) Walk(1, sub, above, key, {});
        else Walk(2, sub, above, type, key);
      } else {
        if ((target & kHighBit) != 0) throw Damaged("the resource directory is nested deeper than three levels");
        // A language given as text has no number to store, so it is recorded as 0.
        AddResource(type, name, key.named ? 0 : key.id, target);
      }
    }
    above.pop_back();
  }

  ResourceName ReadName(std::uint32_t at, const char* level) const {
    // The order matters: the length is read only once its own two bytes are known to fit. It
    // counts UTF-16 units, not bytes, so "DDS" takes 2 + 3 * 2 = 8 bytes. The 64-bit sum keeps
    // `at` + 2 from wrapping.
    if (!InRegion(at, 2) || !InRegion(at + std::uint64_t{2}, std::uint64_t{RegionU16(at)} * 2)) {
      throw Damaged(std::string("the name of a resource ") + level + " runs out of the resource section");
    }
    ResourceName name;
    name.named = true;
    const std::size_t length = RegionU16(at);
    name.text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) name.text += static_cast<char16_t>(RegionU16(at + 2 + 2 * i));
    return name;
  }

  void AddResource(const ResourceName& type, const ResourceName& name, std::uint16_t language, std::uint32_t dataEntry) {
    // Built before the checks because both error messages use it. A type id gets a "#": type 10,
    // name 107 reads "resource #10 107".
    const std::string label = "resource " + std::string(type.named ? "" : "#") + type.Label() + " " + name.Label();
    if (!InRegion(dataEntry, kDataEntrySize)) throw Damaged("the entry of " + label + " lies outside the resource section");
    const std::uint32_t rva = RegionU32(dataEntry);
    const std::uint32_t size = RegionU32(dataEntry + 4);
    ModuleResource resource{type, name, language, rva, {}};
    // The data entry is found by its offset in the directory, but the data by RVA, so the bytes
    // may lie in another section than the directory.
    resource.bytes = bytes_.subspan(FileOffset(rva, size, label), size);
    module_.resources.push_back(std::move(resource));
  }

  std::span<const std::uint8_t> bytes_;
  std::span<const std::uint8_t> region_;  // the resource directory to the end of its section
  std::vector<Section> sections_;
  std::uint32_t resourceRva_ = 0;
  std::size_t entriesWalked_ = 0;
  WindowsModule module_;
};

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

bool ResourceName::Matches(const ResourceName& other) const {
  if (named != other.named) return false;
  if (!named) return id == other.id;
  // The four-iterator form also compares lengths, so "DD" does not match "DDS".
  return std::equal(text.begin(), text.end(), other.text.begin(), other.text.end(),
                    [](char16_t a, char16_t b) { return AsciiUpper(a) == AsciiUpper(b); });
}

std::string ResourceName::Label() const {
  if (!named) return std::to_string(id);
  std::string label;
  // Anything outside printable ASCII becomes '?', which keeps control characters out of error
  // messages.
  for (const char16_t c : text) label += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return label;
}

const ModuleResource* WindowsModule::Find(const ResourceName& type, const ResourceName& name) const {
  // The pointer returned refers into `resources` and lasts only as long as that vector is left
  // unchanged.
  for (const ModuleResource& resource : resources) {
    if (resource.type.Matches(type) && resource.name.Matches(name)) return &resource;
  }
  return nullptr;
}

bool IsWindowsProgram(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

std::optional<WindowsModule> ReadWindowsModule(std::span<const std::uint8_t> bytes, std::string* error) {
  try {
    return Reader(bytes).Read();
  } catch (const Damaged& damaged) {
    if (error != nullptr) *error = damaged.what();
    return std::nullopt;
  }
}
