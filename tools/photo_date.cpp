/*
 * Walks a JPEG's segments to its Exif body, or takes a TIFF file as it stands, and hands those
 * bytes to Tiff. Tiff settles the byte order first, then follows offsets from one directory to the
 * next until it reaches a date text, which it turns into seconds. A read outside the bytes gives 0
 * and so does a search for an absent tag, so both count as nothing found.
 */
#include "tools/photo_date.h"

#include <fstream>
#include <string_view>
#include <vector>

namespace {

// An Exif segment is at most 64 KiB and comes first, after at most a JFIF segment.
constexpr std::size_t kHeadBytes = 66 * 1024;
constexpr std::uint16_t kExifIfdTag = 0x8769, kDateTimeTag = 0x0132, kDateTimeOriginalTag = 0x9003;

// A TIFF structure (the body of an Exif segment, or a TIFF file), read within its bytes only.
struct Tiff {
  std::span<const std::uint8_t> bytes;
  // TakenAt sets this from the first two bytes before it calls Get; an earlier read would take
  // big-endian numbers backwards.
  bool little = true;

  std::uint32_t Get(std::size_t at, std::size_t size) const {
    if (at > bytes.size() || size > bytes.size() - at) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      // The lowest byte is picked first in either order: big-endian 01 32 takes index 1, then
      // index 0, giving 0x0132.
      const std::uint32_t byte = bytes[at + (little ? i : size - 1 - i)];
      value |= byte << (8 * i);
    }
    return value;
  }

  // The tag's value offset in the IFD at `ifd`, 0 when the IFD has no such tag.
  std::size_t Find(std::size_t ifd, std::uint16_t tag) const {
    const std::uint32_t count = Get(ifd, 2);
    for (std::uint32_t i = 0; i < count && i < 1000; ++i) {
      // Entries of 12 bytes follow the 2-byte count: tag (2), type (2), count (4), value (4),
      // hence the value at entry + 8.
      const std::size_t entry = ifd + 2 + std::size_t{i} * 12;
      if (entry + 12 > bytes.size()) return 0;
      if (Get(entry, 2) == tag) return entry + 8;
    }
    return 0;
  }

  // "YYYY:MM:DD HH:MM:SS" of an ASCII tag, as seconds.
  std::optional<std::int64_t> Date(std::size_t ifd, std::uint16_t tag) const {
    const std::size_t field = ifd != 0 ? Find(ifd, tag) : 0;
    if (field == 0) return std::nullopt;
    // The text is too long for the 4-byte value field, which therefore holds its offset from the
    // start of the TIFF structure.
    const std::size_t at = Get(field, 4);
    if (at >= bytes.size() || bytes.size() - at < 19) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data() + at), 19);
    int part[6] = {};
    static constexpr std::size_t kStart[6] = {0, 5, 8, 11, 14, 17}, kLength[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
      for (std::size_t k = 0; k < kLength[i]; ++k) {
        const char c = text[kStart[i] + k];
        if (c < '0' || c > '9') return std::nullopt;
        part[i] = part[i] * 10 + (c - '0');
      }
    }
    if (part[0] < 1800 || part[1] < 1 || part[1] > 12 || part[2] < 1 || part[2] > 31) return std::nullopt;
    // Days from 1970-01-01 of a civil date (Howard Hinnant's algorithm).
    const int y = part[0] - (part[1] <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (part[1] + (part[1] > 2 ? -3 : 9)) + 2) / 5 + part[2] - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
    return days * 86400 + part[3] * 3600 + part[4] * 60 + part[5];
  }

  std::optional<std::int64_t> TakenAt() {
    if (bytes.size() < 8) return std::nullopt;
    if (bytes[0] == 'I' && bytes[1] == 'I') little = true;
    else if (bytes[0] == 'M' && bytes[1] == 'M') little = false;
    else return std::nullopt;
    const std::size_t ifd0 = Get(4, 4);
    if (ifd0 < 8 || ifd0 >= bytes.size()) return std::nullopt;
    // The original date sits in a directory of its own; when that or its date is missing or
    // unreadable, the first directory's DateTime serves.
    if (const std::size_t exif = Find(ifd0, kExifIfdTag); exif != 0) {
      const std::size_t exifIfd = Get(exif, 4);
      if (exifIfd >= 8 && exifIfd < bytes.size()) {
        if (auto date = Date(exifIfd, kDateTimeOriginalTag)) return date;
      }
    }
    return Date(ifd0, kDateTimeTag);
  }
};

}  // namespace

std::optional<std::int64_t> PhotoDateFromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                            (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42))) {
    return Tiff{bytes}.TakenAt();
  }
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  // JPEG: the segments before the image data, looking for "Exif\0\0".
  std::size_t at = 2;
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;
    // Big-endian, and it counts its own two bytes: 00 10 is 16, so the body has 14 bytes and the
    // next marker lies 18 bytes on.
    const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    if (length < 2 || at + 2 + length > bytes.size()) break;
    const std::span<const std::uint8_t> body = bytes.subspan(at + 4, length - 2);
    if (marker == 0xE1 && body.size() > 6 && std::string_view(reinterpret_cast<const char*>(body.data()), 6) ==
                                                 std::string_view("Exif\0\0", 6)) {
      // Offsets inside count from the byte after the 6-byte signature, so the signature is cut
      // off.
      return Tiff{body.subspan(6)}.TakenAt();
    }
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<std::int64_t> PhotoDate(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> head(kHeadBytes);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer leaves zeros behind its data; they are cut off before parsing.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return PhotoDateFromBytes(head);
}
