// What the slide show's tests share: slides made in code, documents written with the project's writer
// and read back the way the loader reads them, and a resource store of the test's own holding pictures
// painted by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "slideshow/ds_slideshow_light.h"
#include "slideshow/register_show_classes.h"

// A slide with a plain layer and the three times, in seconds.
inline CountedPtr<DS_SlideContainer> MakeSlide(unsigned fadeIn, unsigned display, unsigned fadeOut) {
  auto slide = std::make_shared<DS_SlideContainer>();
  slide->fadeInTime.Set(fadeIn);
  slide->displayTime.Set(display);
  slide->fadeOutTime.Set(fadeOut);
  slide->layer = std::make_shared<DS_2D_Light>();
  return slide;
}

inline std::vector<std::uint8_t> Store(const DS_IOF_Item& item) {
  ArchiveWriter writer;
  item.Write(writer);
  return writer.TakeBytes();
}

// Reads a slide show as the document loader does: its object header (ignored), then its fields.
inline std::unique_ptr<DS_SlideShow_Light> ReadShow(std::span<const std::uint8_t> bytes) {
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  const ObjectHeader header = ReadObjectHeader(ar);
  auto show = std::make_unique<DS_SlideShow_Light>();
  show->Read(ar, header.version);
  return show;
}

// A 24-bit BMP file of width × height whose pixel colour (0xAARRGGBB, alpha ignored) paint(x, y) gives.
template <class Paint>
std::vector<std::uint8_t> Bmp(std::uint32_t width, std::uint32_t height, Paint paint) {
  const std::uint32_t rowBytes = (width * 3 + 3) / 4 * 4, imageBytes = rowBytes * height;
  std::vector<std::uint8_t> bytes;
  auto put16 = [&](std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); bytes.push_back(static_cast<std::uint8_t>(v >> 8)); };
  auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
  bytes.push_back('B');
  bytes.push_back('M');
  put32(54 + imageBytes);
  put32(0);
  put32(54);                                  // where the pixels start
  put32(40);                                  // BITMAPINFOHEADER
  put32(width);
  put32(height);                              // positive: the bottom row comes first
  put16(1);
  put16(24);
  put32(0);                                   // no compression
  put32(imageBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint32_t y = height - 1 - row;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t c = paint(x, y);
      bytes.push_back(static_cast<std::uint8_t>(c));        // blue
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));   // green
      bytes.push_back(static_cast<std::uint8_t>(c >> 16));  // red
    }
    bytes.resize(bytes.size() + (rowBytes - width * 3), 0);
  }
  return bytes;
}

// A resource store on `device`, the current resource manager while it lives, to which a test adds its
// pictures.
class TestStore {
 public:
  explicit TestStore(Device* device) : store_(device) { SetCurrentResourceManager(&store_); }
  ~TestStore() { SetCurrentResourceManager(nullptr); }
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  // Registers a picture file's bytes and gives the key a layer's link names it by.
  FileKey AddPicture(std::vector<std::uint8_t> bytes) {
    ResourceRecord record;
    record.path = u"picture.bmp";
    record.data = std::move(bytes);
    return store_.AddImage(record)->Key();
  }
  DS_DocResManager& Store() { return store_; }

 private:
  DS_DocResManager store_;
};
