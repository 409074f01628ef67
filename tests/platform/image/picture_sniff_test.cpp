// Telling pictures from other files by their first bytes: every format made by a real encoder is named,
// and what a photo folder holds beside its pictures (sidecars, videos, text, damaged starts) is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/picture_sniff.h"
#include "tests/platform/image/picture_fixtures.h"
#include "tests/platform/image/tool_pictures.h"

using namespace fixtures;

namespace {

// Copies exactly the characters of the string, with no terminator added. A literal passed in is
// cut at its first zero byte, so inputs that hold zeros are written as byte lists instead.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

// Runs one table of inputs through SniffPicture, the files that must be named together with the
// ones that must come back as None. A file without the tools is no failure of the sniffer, so the
// test skips when either is missing.
TEST(PictureSniff, NamesEachFormatMadeByItsEncoder) {
  if (!HaveTool("convert") || !HaveTool("heif-enc")) GTEST_SKIP() << "ImageMagick or heif-enc missing";
  struct Case {
    const char* name;
    Bytes bytes;
    PictureFile want;
  };
  // Cases that need extra options cut the last three characters off this command and append their
  // own ending, which finishes with OUT again. The command must therefore keep that three-letter
  // word last.
  const std::string q = QuadrantsCommand(16, 16);
  // The rows are evaluated from top to bottom, and the encoders run while the table is built. The
  // heif-enc row reads s.png, the name used by the PNG row, so it has to stay below that row.
  const Case cases[] = {
      {"JPEG", MadeBy(q, "s.jpg"), PictureFile::Jpeg},
      {"PNG", MadeBy(q, "s.png"), PictureFile::Png},
      {"BMP", MadeBy(q, "s.bmp"), PictureFile::Bmp},
      {"BMP v2", MadeBy(q.substr(0, q.size() - 3) + "BMP2:OUT", "s2.bmp"), PictureFile::Bmp},
      {"GIF", MadeBy(q, "s.gif"), PictureFile::Gif},
      {"TIFF", MadeBy(q, "s.tif"), PictureFile::Tiff},
      {"TIFF big-endian", MadeBy(q.substr(0, q.size() - 3) + "-endian MSB OUT", "s-mm.tif"), PictureFile::Tiff},
      {"WebP lossy", MadeBy(q, "s.webp"), PictureFile::WebP},
      {"WebP lossless", MadeBy(q.substr(0, q.size() - 3) + "-define webp:lossless=true OUT", "s-ll.webp"),
       PictureFile::WebP},
      {"HEIC by ImageMagick", MadeBy(q, "s.heic"), PictureFile::Heif},
      {"HEIC by heif-enc", MadeBy("heif-enc -o OUT '" + (ToolFolder() / "s.png").string() + "'", "e.heic"),
       PictureFile::Heif},
      {"AVIF", MadeBy(q, "s.avif"), PictureFile::Avif},
      {"TGA", MadeBy(q, "s.tga"), PictureFile::Tga},
      {"TGA by stb", Encode(Quadrants(8, 8), Encoding::TgaRle), PictureFile::Tga},
      {"DDS", Dds({4, 4, 1, 0, PfA8()}, Bytes(16)), PictureFile::Dds},
      {"MP4 video", MadeBy("ffmpeg -loglevel error -f lavfi -i testsrc=size=32x32:rate=1 -t 1 -y OUT", "v.mp4"),
       PictureFile::None},
      {"QuickTime video", MadeBy("ffmpeg -loglevel error -f lavfi -i testsrc=size=32x32:rate=1 -t 1 -y OUT", "v.mov"),
       PictureFile::None},
      {"PNM", MadeBy(q, "s.ppm"), PictureFile::None},
      {"WAV (RIFF, not WebP)", MadeBy("ffmpeg -loglevel error -f lavfi -i sine=d=0.1 -y OUT", "a.wav"),
       PictureFile::None},
      {"XMP sidecar", Text("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta>"),
       PictureFile::None},
      {"JSON sidecar", Text("{\"title\": \"IMG_0001.JPG\", \"photoTakenTime\": {}}"), PictureFile::None},
      {"AAE sidecar", Text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>"), PictureFile::None},
      {"text named .jpg", Text("not really a photo\n"), PictureFile::None},
      // A document starts with its header string (FF FE FF, a length, UTF-16 text); its name ends in .dds.
      {"a document", Bytes{0xFF, 0xFE, 0xFF, 0x0B, 'Z', 0, 'E', 0, 'L', 0, ' ', 0, 'v', 0, ' ', 0, '4', 0, '.', 0,
                           '0', 0, '.', 0, '0', 0, 0xFF, 0xFE, 0xFF, 0x12, 'D', 0},
       PictureFile::None},
      {"BM text", Text("BM is how this note starts, and it goes on for a while"), PictureFile::None},
      {"empty", {}, PictureFile::None},
      {"JPEG cut to two bytes", {0xFF, 0xD8}, PictureFile::None},
      {"RIFF cut short", Bytes{'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'E', 'B'}, PictureFile::None},
      {"ftyp with no brand", Bytes{0, 0, 0, 8, 'f', 't', 'y', 'p'}, PictureFile::None},
  };
  for (const Case& c : cases) {
    // The streamed text is evaluated only on a mismatch, and then shows which format was reported
    // instead.
    EXPECT_EQ(SniffPicture(c.bytes), c.want) << c.name << ": " << PictureFileName(SniffPicture(c.bytes));
  }
}

TEST(PictureSniff, HeifBrandsAmongTheCompatibleOnes) {
  // A box of 24 bytes: size, "ftyp", major brand, minor version, two compatible brands.
  auto ftyp = [](std::string major, std::string a, std::string b) {
    // The explicit length 8 keeps the leading zeros, at which a plain literal would end. The
    // literal is split because the f of ftyp is a hex digit and would be read as part of \x18. The
    // size 0x18 is 24 = 4 + 4 + 4 + 4 + 2 * 4, so every brand passed in must have four characters.
    const std::string box = std::string("\0\0\0\x18" "ftyp", 8) + major + std::string(4, '\0') + a + b;
    return Bytes(box.begin(), box.end());
  };
  EXPECT_EQ(SniffPicture(ftyp("mif1", "heic", "miaf")), PictureFile::Heif);
  EXPECT_EQ(SniffPicture(ftyp("msf1", "hevc", "mif1")), PictureFile::Heif);
  // The major brand is the same mif1 as in the first case, so only the compatible brands can tell
  // AVIF from HEIF.
  EXPECT_EQ(SniffPicture(ftyp("mif1", "miaf", "avif")), PictureFile::Avif);
  EXPECT_EQ(SniffPicture(ftyp("isom", "iso2", "mp41")), PictureFile::None);
  // The space pads the brand to its four characters.
  EXPECT_EQ(SniffPicture(ftyp("M4A ", "mp42", "isom")), PictureFile::None);
  // Brands past the box's own size are not its brands.
  Bytes short_box = ftyp("isom", "mp41", "heic");
  // Lowers the last byte of the big-endian size from 24 to 20, so the box ends after mp41. The
  // heic at bytes 20 to 23 is still in the buffer, and a scan to the buffer's end would wrongly
  // find it.
  short_box[3] = 20;
  EXPECT_EQ(SniffPicture(short_box), PictureFile::None);
}
