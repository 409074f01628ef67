/*
 * Feeds hand-built bytes to the rectangle and quad parameters and checks that reading uses up the
 * whole buffer and fills the expected members. The same object then writes itself to a fresh
 * archive, which must give the same bytes again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "../document/archive_bytes.h"
#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "params/geometric_params.h"

namespace {

TEST(GeometricParams, RectangleIsSixIntsInItsOrder) {
  // Six different values, one of them negative, so two swapped fields or a lost sign would show.
  const Bytes stored = Cat({U32(10), U32(20), U32(30), U32(40), U32(15), U32(static_cast<std::uint32_t>(-35))});
  MediaRectangle rect;
  ResourceBuffer buffer(stored);
  ArchiveReader reader(buffer);
  rect.Read(reader);
  EXPECT_EQ(buffer.Remaining(), 0u);
  EXPECT_EQ(rect.left.Get(), 10);
  EXPECT_EQ(rect.right.Get(), 20);
  EXPECT_EQ(rect.top.Get(), 30);
  EXPECT_EQ(rect.bottom.Get(), 40);
  EXPECT_EQ(rect.centreX.Get(), 15);
  EXPECT_EQ(rect.centreY.Get(), -35);
  ArchiveWriter writer;
  rect.Write(writer);
  EXPECT_EQ(writer.Bytes(), stored);
}

TEST(GeometricParams, QuadIsTwelveFloatsCornerByCorner) {
  Bytes stored;
  for (int i = 1; i <= 12; ++i) stored = Cat({stored, F32(static_cast<float>(i))});
  MediaQuad quad;
  ResourceBuffer buffer(stored);
  ArchiveReader reader(buffer);
  quad.Read(reader);
  EXPECT_EQ(buffer.Remaining(), 0u);
  // Corner i holds the floats 3i + 1 to 3i + 3.
  EXPECT_EQ(quad.corners[0].Get(), (D3DXVECTOR3{1, 2, 3}));
  EXPECT_EQ(quad.corners[3].Get(), (D3DXVECTOR3{10, 11, 12}));
  ArchiveWriter writer;
  quad.Write(writer);
  EXPECT_EQ(writer.Bytes(), stored);
}

}  // namespace
