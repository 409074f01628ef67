#include "tools/pack_player.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "host/document_loader.h"
#include "resources/appended_document.h"

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "tessaloom-doc: %s\n", line.c_str());
  return 1;
}

}  // namespace

int PackPlayer(const PackOptions& options) {
  std::vector<std::uint8_t> document;
  if (!ReadWhole(options.document, document)) return Fail("cannot read " + options.document.string());
  if (IsExecutableFile(document)) {
    return Fail(options.document.string() + " is a player, not a document; pack takes a document (`tessaloom-doc dump " +
                options.document.string() + " --extract DIR` gives the one it carries)");
  }
  // A Windows saver is packed with the document it carries, not the Windows program around it.
  try {
    const std::span<const std::uint8_t> carried = DocumentInFile(document);
    if (carried.data() != document.data()) document.assign(carried.begin(), carried.end());
  } catch (const WindowsProgramError& e) {
    return Fail(options.document.string() + ": " + e.what());
  }
  // The whole document is loaded (without a device) so that a file that merely looks like one is not
  // packed into a saver that could only show the media error.
  try {
    RegisterDocumentClasses();
    (void)LoadDocument(document);
  } catch (const NotADocumentError& e) {
    return Fail(options.document.string() + " is " + e.what());
  } catch (const std::exception& e) {
    return Fail(options.document.string() + " is not a scene document (" + e.what() + ")");
  }

  std::error_code ec;
  fs::path player = options.player;
  if (player.empty()) player = fs::read_symlink("/proc/self/exe", ec).parent_path() / "tessaloom";
  std::vector<std::uint8_t> program;
  if (!ReadWhole(player, program)) return Fail("cannot read the player " + player.string());
  if (!IsExecutableFile(program))
    return Fail(player.string() + " is not a player executable");
  if (fs::exists(options.output, ec) && fs::equivalent(options.output, player, ec))
    return Fail("the output " + options.output.string() + " is the player itself; choose another name");

  // A player that already carries an appended document (an earlier pack) is repacked from its own part.
  const AppendedDocument earlier = ReadAppendedDocument(player);
  if (earlier.present) {
    if (!earlier.error.empty()) return Fail(player.string() + ": " + earlier.error);
    program.resize(program.size() - earlier.bytes.size() - kAppendedTrailerSize);
  }

  const std::vector<std::uint8_t> trailer = AppendedDocumentTrailer(document);
  const fs::path temporary = options.output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Fail("cannot write " + options.output.string());
    out.write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    out.write(reinterpret_cast<const char*>(document.data()), static_cast<std::streamsize>(document.size()));
    out.write(reinterpret_cast<const char*>(trailer.data()), static_cast<std::streamsize>(trailer.size()));
    if (!out.flush()) {
      out.close();
      fs::remove(temporary, ec);
      return Fail("cannot write " + options.output.string());
    }
  }
  fs::permissions(temporary,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  ec);
  if (!ec) fs::rename(temporary, options.output, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return Fail("cannot write " + options.output.string());
  }
  return 0;
}
