#include "tools/pack_player.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "document/data_folders.h"
#include "document/library_file.h"
#include "host/document_loader.h"
#include "resources/appended_document.h"
#include "resources/carried_libraries.h"

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Whether the document holds `name` as it stores its strings (UTF-16, little-endian), blind to ASCII
// case as the lookup of library names is.
bool HoldsName(std::span<const std::uint8_t> document, const std::string& name) {
  auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  const std::size_t length = name.size() * 2;
  for (std::size_t at = 0; at + length <= document.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      same = document[at + 2 * i + 1] == 0 &&
             lower(document[at + 2 * i]) == lower(static_cast<unsigned char>(name[i]));
    }
    if (same) return true;
  }
  return false;
}

struct NamedLibrary {
  std::string name;  // as the data folder spells it
  std::vector<std::uint8_t> bytes;
};

// The resource libraries in the data folders whose names the document holds, each once (the first
// folder's, as the player would find it): whatever pictures, meshes and effects the document takes
// from them travel with the saver.
std::vector<NamedLibrary> LibrariesNamedBy(std::span<const std::uint8_t> document) {
  std::vector<NamedLibrary> found;
  std::error_code ec;
  for (const fs::path& folder : DataFolders()) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file(ec) || entry.file_size(ec) > kMaxDataFileSize || !HoldsName(document, name)) continue;
      bool seen = false;
      for (const NamedLibrary& library : found) seen = seen || library.name == name;
      std::vector<std::uint8_t> bytes;
      if (seen || !ReadWhole(entry.path(), bytes) || !ResourceLibrary::FromBytes(bytes)) continue;
      found.push_back({name, std::move(bytes)});
    }
  }
  return found;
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
    // A copy first: assign() may not take a range of the vector itself.
    if (carried.data() != document.data()) document = std::vector<std::uint8_t>(carried.begin(), carried.end());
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
    std::size_t ownEnd = program.size();
    (void)ReadCarriedLibraries(program, &ownEnd);
    program.resize(ownEnd);
  }
  const std::vector<NamedLibrary> libraries = LibrariesNamedBy(document);

  const std::vector<std::uint8_t> trailer = AppendedDocumentTrailer(document);
  const fs::path temporary = options.output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Fail("cannot write " + options.output.string());
    out.write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    for (const NamedLibrary& library : libraries) {
      const std::vector<std::uint8_t> block = CarriedLibraryBlock(library.name, library.bytes);
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    }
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
