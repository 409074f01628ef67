// JPEG, PNG, GIF, TGA and BMP through stb_image (the library, libstb, carries the implementation).
#include "platform/image/stb_decoder.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/picture_level.h"
#include "platform/image/png_check.h"

namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// stb also reads PSD, PIC, PNM and Radiance HDR files, which no document of ours carries; their readers
// are kept out of reach of document bytes.
bool OtherStbFormat(std::span<const std::uint8_t> bytes) {
  auto starts = [&](const char* magic, std::size_t n) { return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0; };
  const bool pnm = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7';
  return starts("8BPS", 4) || starts("\x53\x80\xF6\x34", 4) || pnm || starts("#?RADIANCE", 10) || starts("#?RGBE", 6);
}

std::string Reason(const char* what) {
  const char* why = stbi_failure_reason();
  return std::string(what) + ": " + (why != nullptr ? why : "unknown reason");
}

bool WithinLimits(int width, int height) {
  return width > 0 && height > 0 && static_cast<std::uint32_t>(width) <= kMaxPictureSide &&
         static_cast<std::uint32_t>(height) <= kMaxPictureSide &&
         std::uint64_t(width) * std::uint64_t(height) <= kMaxPicturePixels;
}

// Width and height from the header alone, within the picture limits; false when there is none.
bool HeaderSize(std::span<const std::uint8_t> bytes, int* width, int* height) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX) || OtherStbFormat(bytes)) return false;
  int channels = 0;
  return stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), width,
                               height, &channels) != 0 &&
         WithinLimits(*width, *height);
}

}  // namespace

bool StbPictureSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height) {
  int w = 0, h = 0;
  if (!HeaderSize(bytes, &w, &h)) return false;
  *width = static_cast<std::uint32_t>(w);
  *height = static_cast<std::uint32_t>(h);
  return true;
}

Picture DecodeWithStb(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return PictureError("picture bytes too large");
  if (OtherStbFormat(bytes)) return PictureError("not a picture format the player reads (PSD, PIC, PNM or HDR)");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());

  // The header alone first: a damaged size field is refused before stb allocates for it.
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, size, &width, &height, &channels) == 0) return PictureError(Reason("not a picture"));
  if (!WithinLimits(width, height)) {
    return PictureError("picture size " + std::to_string(width) + " x " + std::to_string(height) + " out of range");
  }
  if (std::uint64_t(width) * std::uint64_t(height) > kMaxPixelsPerFileByte * bytes.size()) {
    return PictureError("picture size " + std::to_string(width) + " x " + std::to_string(height) + " for a file of " +
                        std::to_string(bytes.size()) + " bytes: the file is cut short or damaged");
  }
  if (const std::string problem = PngDataProblem(bytes); !problem.empty()) return PictureError(problem);

  int w = 0, h = 0, file_channels = 0;
  std::unique_ptr<stbi_uc, StbFree> rgba(stbi_load_from_memory(data, size, &w, &h, &file_channels, 4));
  if (!rgba) return PictureError(Reason("picture does not decode"));
  if (w != width || h != height) return PictureError("picture size changed while decoding");

  // Grey + alpha (2) and RGBA (4) carry alpha; stb has already expanded palettes and 16-bit samples.
  const bool alpha = file_channels == 2 || file_channels == 4;
  Picture picture = OneLevelPicture(alpha ? PictureFormat::A8R8G8B8 : PictureFormat::X8R8G8B8,
                                    static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  std::vector<std::uint8_t>& out = picture.levels.front().bytes;
  SwapRedBlue(rgba.get(), out.data(), out.size(), !alpha);
  return picture;
}
