#include "resources/appended_document.h"

#include "platform/files/mapped_file.h"

#include <array>
#include <cstring>
#include <fstream>

namespace {

constexpr char kMagic[8] = {'T', 'L', 'D', 'O', 'C', 'E', 'N', 'D'};

std::uint64_t ReadLe(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> AppendedDocumentTrailer(std::span<const std::uint8_t> document) {
  std::vector<std::uint8_t> trailer;
  const std::uint64_t size = document.size();
  for (int i = 0; i < 8; ++i) trailer.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  const std::uint32_t crc = Crc32(document);
  for (int i = 0; i < 4; ++i) trailer.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  trailer.insert(trailer.end(), std::begin(kMagic), std::end(kMagic));
  return trailer;
}

namespace {

// The trailer at the end of the open file, when the file ends with the magic; `fileSize` gets the size.
bool ReadTrailer(std::ifstream& in, std::array<std::uint8_t, kAppendedTrailerSize>& trailer, std::streamoff& fileSize) {
  if (!in) return false;
  in.seekg(0, std::ios::end);
  fileSize = in.tellg();
  if (fileSize < static_cast<std::streamoff>(kAppendedTrailerSize)) return false;
  in.seekg(fileSize - static_cast<std::streamoff>(kAppendedTrailerSize));
  if (!in.read(reinterpret_cast<char*>(trailer.data()), trailer.size())) return false;
  return std::memcmp(trailer.data() + 12, kMagic, sizeof kMagic) == 0;
}

}  // namespace

bool CarriesAppendedDocument(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<std::uint8_t, kAppendedTrailerSize> trailer{};
  std::streamoff fileSize = 0;
  return ReadTrailer(in, trailer, fileSize);
}

AppendedDocument ReadAppendedDocument(const std::filesystem::path& file) {
  AppendedDocument result;
  std::ifstream in(file, std::ios::binary);
  std::array<std::uint8_t, kAppendedTrailerSize> trailer{};
  std::streamoff fileSize = 0;
  if (!ReadTrailer(in, trailer, fileSize)) return result;
  result.present = true;
  const std::uint64_t size = ReadLe(trailer.data(), 8);
  const auto crc = static_cast<std::uint32_t>(ReadLe(trailer.data() + 8, 4));
  const auto room = static_cast<std::uint64_t>(fileSize) - kAppendedTrailerSize;
  if (size == 0 || size > room) {
    result.error = "the appended document's size does not fit the file";
    return result;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(static_cast<std::streamoff>(room - size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    result.error = "the appended document cannot be read";
    return result;
  }
  if (Crc32(bytes) != crc) {
    result.error = "the appended document is damaged (checksum mismatch)";
    return result;
  }
  result.bytes = std::move(bytes);
  return result;
}

MappedAppendedDocument MapAppendedDocument(const std::filesystem::path& file) {
  MappedAppendedDocument result;
  const std::shared_ptr<const MappedFile> mapped = MappedFile::Map(file);
  if (!mapped) return result;
  const std::span<const std::uint8_t> all = mapped->Bytes();
  if (all.size() < kAppendedTrailerSize) return result;
  const std::span<const std::uint8_t> trailer = all.last(kAppendedTrailerSize);
  if (std::memcmp(trailer.data() + 12, kMagic, sizeof kMagic) != 0) return result;
  result.present = true;
  const std::uint64_t size = ReadLe(trailer.data(), 8);
  const auto crc = static_cast<std::uint32_t>(ReadLe(trailer.data() + 8, 4));
  const std::uint64_t room = all.size() - kAppendedTrailerSize;
  if (size == 0 || size > room) {
    result.error = "the appended document's size does not fit the file";
    return result;
  }
  const std::span<const std::uint8_t> bytes = all.subspan(static_cast<std::size_t>(room - size), static_cast<std::size_t>(size));
  if (Crc32(bytes) != crc) {
    result.error = "the appended document is damaged (checksum mismatch)";
    return result;
  }
  result.bytes = bytes;
  result.owner = mapped;
  return result;
}
