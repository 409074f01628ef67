// What the resource store's device tests share: a headless device, a data folder of the test's own,
// pictures encoded in memory, and a store read from tables through the archive, as the loader reads it.
#pragma once

#include <memory>

#include "data_dir_fixture.h"
#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/platform/image/picture_fixtures.h"

class DocResGlTest : public GlTest {
 protected:
  void TearDown() override { SetCurrentResourceManager(nullptr); }

  // A PNG of four coloured quadrants (red, green / blue, white).
  static fixtures::Bytes Png(int width, int height) {
    fixtures::Rgba image{width, height, 3, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 3)};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool right = x >= width / 2, bottom = y >= height / 2;
        std::uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        p[0] = right == bottom ? 255 : 0;  // red top left, white bottom right
        p[1] = right ? 255 : 0;
        p[2] = bottom ? 255 : 0;
      }
    }
    return fixtures::Encode(image, fixtures::Encoding::Png);
  }
  static ResourceRecord FileRecord(const std::u16string& path, fixtures::Bytes bytes) {
    ResourceRecord record;
    record.path = path;
    record.data = std::move(bytes);
    return record;
  }
  static ResourceRecord LibraryRecord(const std::u16string& library, std::uint32_t id, fixtures::Bytes bytes = {}) {
    ResourceRecord record;
    record.library = library;
    record.resourceId = id;
    record.data = std::move(bytes);
    return record;
  }

  // A store of this device read from `tables` stored with `version`.
  std::unique_ptr<DS_DocResManager> ReadStore(const StoredResources& tables, std::uint32_t version = 3) {
    ArchiveWriter writer;
    WriteStoredResources(writer, tables, version);
    ResourceBuffer buffer(writer.Bytes());
    ArchiveReader reader(buffer);
    auto store = std::make_unique<DS_DocResManager>(device_.get());
    store->Read(reader, version);
    return store;
  }

  static UINT TextureWidth(const TexturePtr& texture) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc.Width;
  }

  ScopedDataDir data_;
};
