// Windows programs for tests and benchmarks, made at run time by the mingw-w64 binutils from a resource
// script: `windres --preprocessor=cat` compiles it, `ld --subsystem windows -e 0` links the program
// (no code, no imports: what we read of it is the resource directory). PE32 through the i686 tools,
// PE32+ through the x86_64 ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace windows_fixture {

enum class Bits { Pe32, Pe32Plus };

struct Resource {
  std::string type;  // "DDS", "RCDATA" (10), or any name or number a resource script takes
  std::string name;  // "107", or a name such as "MYNAME"
  std::vector<std::uint8_t> bytes;
};

inline std::string Tool(Bits bits, const char* tool) {
  return std::string(bits == Bits::Pe32 ? "i686-w64-mingw32-" : "x86_64-w64-mingw32-") + tool;
}

// The name of a test instantiated for `Bits` (INSTANTIATE_TEST_SUITE_P's last argument).
template <typename ParamInfo>
std::string BitsName(const ParamInfo& param) {
  return param.param == Bits::Pe32 ? "Pe32" : "Pe32Plus";
}

// Whether the binutils for `bits` are installed (setup/packages.txt lists them).
inline bool HaveTools(Bits bits) {
  return std::system(("command -v " + Tool(bits, "windres") + " >/dev/null 2>&1 && command -v " + Tool(bits, "ld") +
                      " >/dev/null 2>&1").c_str()) == 0;
}

// Builds `folder`/`name` holding `resources`; nothing when a tool fails (its output goes to stderr).
inline std::optional<std::filesystem::path> Build(const std::filesystem::path& folder, const std::string& name, Bits bits,
                                                  const std::vector<Resource>& resources) {
  std::filesystem::create_directories(folder);
  std::ofstream script(folder / (name + ".rc"));
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const std::string file = name + "." + std::to_string(i) + ".bin";
    std::ofstream(folder / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(resources[i].bytes.data()), static_cast<std::streamsize>(resources[i].bytes.size()));
    script << resources[i].name << ' ' << resources[i].type << " \"" << file << "\"\n";
  }
  script.close();
  const std::string command = "cd '" + folder.string() + "' && " + Tool(bits, "windres") + " --preprocessor=cat -i '" +
                              name + ".rc' -o '" + name + ".o' && " + Tool(bits, "ld") +
                              " --subsystem windows -e 0 -o '" + name + "' '" + name + ".o'";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return folder / name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// [SECTION] Damaged programs

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t U32At(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void PutU16(Bytes& b, std::size_t at, std::uint16_t value) {
  b[at] = static_cast<std::uint8_t>(value);
  b[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Where the parts of a program that ld wrote lie (it puts the resource directory first in .rsrc).
struct Layout {
  std::size_t fileHeader = 0, optional = 0, sections = 0, sectionCount = 0;
  std::size_t resourceDataDirectory = 0;  // the RVA and size of the resource directory
  std::size_t rsrcRow = 0;                // the section table's row of .rsrc
  std::uint32_t rsrcAddress = 0, rsrcRaw = 0;
};

inline Layout LayoutOf(const Bytes& program) {
  Layout l;
  l.fileHeader = U32At(program, 0x3C) + std::size_t{4};
  l.optional = l.fileHeader + 20;
  const std::size_t optionalSize = program[l.fileHeader + 16] | program[l.fileHeader + 17] << 8;
  const bool plus = program[l.optional] == 0x0B && program[l.optional + 1] == 0x02;
  l.resourceDataDirectory = l.optional + (plus ? 112u : 96u) + 16;
  l.sections = l.optional + optionalSize;
  l.sectionCount = program[l.fileHeader + 2] | program[l.fileHeader + 3] << 8;
  for (std::size_t i = 0; i < l.sectionCount; ++i) {
    const std::size_t row = l.sections + 40 * i;
    if (std::string(reinterpret_cast<const char*>(&program[row]), 5) == ".rsrc") {
      l.rsrcRow = row;
      l.rsrcAddress = U32At(program, row + 12);
      l.rsrcRaw = U32At(program, row + 20);
    }
  }
  return l;
}

struct ProgramCase {
  std::string name;
  Bytes bytes;
  std::string message;  // what the one line says about it: its message holds these words
  std::string lead = "damaged Windows program file: ";  // and begins with these
};

// A program carrying `document` as "DDS" 107, damaged in every way the reader must notice: cut at each
// header boundary, an RVA outside every section, a directory that loops, entries that cannot fit, a
// damaged name, a resource where a directory belongs.
inline std::vector<ProgramCase> DamagedPrograms(const Bytes& good, const Bytes& document) {
  const Layout l = LayoutOf(good);
  const std::size_t root = l.rsrcRaw;
  std::vector<ProgramCase> cases;
  const auto cut = [&](const char* name, std::size_t size, const char* message) {
    cases.push_back({name, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)), message});
  };
  const auto changed = [&](const char* name, auto change, const char* message) {
    Bytes bytes = good;
    change(bytes);
    cases.push_back({name, std::move(bytes), message});
  };
  cut("cut in the DOS header", 40, "the DOS header is cut short");
  cut("cut after the DOS header", 64, "past the end of the file");
  cut("cut in the file header", l.fileHeader + 10, "the file header is cut short");
  cut("cut in the optional header", l.optional + 50, "the optional header is cut short");
  cut("cut in the section table", l.sections + 40 * l.sectionCount - 20, "the section table is cut short");
  cut("cut after the section table", l.sections + 40 * l.sectionCount, "is cut short");
  cut("cut in the resource section", root + 40, "section .rsrc is cut short");
  changed("no PE signature", [](Bytes& b) { b[U32At(b, 0x3C)] = 'X'; }, "no PE signature");
  changed("unknown optional header", [&](Bytes& b) { PutU16(b, l.optional, 0x999); }, "unknown optional header magic");
  changed("resource directory outside every section", [&](Bytes& b) { PutU32(b, l.resourceDataDirectory, 0x7FFF0000); },
          "lies outside every section");
  // The data entry of DDS 107: its RVA and size, found by the document's place in the section.
  const std::size_t documentAt =
      static_cast<std::size_t>(std::search(good.begin(), good.end(), document.begin(), document.end()) - good.begin());
  const std::uint32_t documentRva = static_cast<std::uint32_t>(documentAt - l.rsrcRaw + l.rsrcAddress);
  std::size_t dataEntry = root;
  while (dataEntry + 8 <= good.size() &&
         !(U32At(good, dataEntry) == documentRva && U32At(good, dataEntry + 4) == document.size())) {
    dataEntry += 4;
  }
  changed("document outside every section", [&](Bytes& b) { PutU32(b, dataEntry, 0x7FFF0000); },
          "resource DDS 107 (RVA 0x7FFF0000) lies outside every section");
  changed("document past the end of its section", [&](Bytes& b) { PutU32(b, dataEntry + 4, 0x100000); },
          "runs past the end of section .rsrc");
  // The root's first entry is the type "DDS" (named entries come first).
  changed("directory that loops", [&](Bytes& b) { PutU32(b, root + 16 + 4, 0x80000000u); }, "loops back into itself");
  changed("huge entry count", [&](Bytes& b) { PutU16(b, root + 14, 0xFFFF); }, "does not fit in its section");
  changed("named type with a damaged name", [&](Bytes& b) { PutU32(b, root + 16, 0xFFFFFFF0u); },
          "the name of a resource type runs out of the resource section");
  changed("resource where a directory belongs", [&](Bytes& b) { PutU32(b, root + 16 + 4, U32At(b, root + 16 + 4) & 0x7FFFFFFFu); },
          "a resource lies where a directory belongs");
  return cases;
}

// Whole programs that carry no document, each with what the one line says: the type without the id, a
// document of size 0, resources behind an executable packer's sections, no resources at all. Built in
// `folder`; empty when the tools fail.
inline std::vector<ProgramCase> ProgramsWithoutDocument(const std::filesystem::path& folder, Bits bits) {
  const auto other = Build(folder, "other.scr", bits, {{"DDS", "5", {1, 2, 3}}, {"RCDATA", "107", {4, 5}}});
  const auto empty = Build(folder, "empty.scr", bits, {{"DDS", "107", {}}});
  if (!other || !empty) return {};
  const Bytes otherBytes = ReadBytes(*other);
  Bytes packed = otherBytes;
  const Layout l = LayoutOf(packed);
  for (std::size_t i = 0; i < 2; ++i) {  // as UPX leaves them: UPX0, UPX1, then the resources
    const char name[8] = {'U', 'P', 'X', static_cast<char>('0' + i), 0, 0, 0, 0};
    std::copy(name, name + 8, packed.begin() + static_cast<std::ptrdiff_t>(l.sections + 40 * i));
  }
  Bytes bare = otherBytes;
  PutU32(bare, l.resourceDataDirectory, 0);
  PutU32(bare, l.resourceDataDirectory + 4, 0);
  const std::string lead = "a Windows program ";
  return {{"the type without the id", otherBytes, "carries no scene document (no resource DDS 107)", lead},
          {"a document of size 0", ReadBytes(*empty), "scene document (resource DDS 107) is empty", lead},
          {"packed", packed, "compressed by an executable packer (sections UPX0, UPX1)", lead},
          {"no resources", bare, "without resources", lead}};
}

}  // namespace windows_fixture
