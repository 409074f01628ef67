// Writes the fuzz target's seed documents (fuzz/seed_documents.h) and a small Windows saver that carries
// one into a folder, and when the built-in document's path is given, a small copy of it: the whole document (megabytes of pictures and music) is
// more than the fuzzer's largest input and would spend every run decoding photographs.
//
//   make_seed_corpus FOLDER [BUILT-IN DOCUMENT]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/seed_documents.h"
#include "tests/platform/modules/windows_program_fixture.h"

namespace {

bool Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_seed_corpus FOLDER [BUILT-IN DOCUMENT]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  bool ok = true;
  const std::vector<SeedDocument> seeds = SeedDocuments();
  for (const SeedDocument& seed : seeds) ok &= Write(folder / seed.name, seed.bytes);
  // A small saver made for Windows, so that the target reads programs too: the smallest seed as the
  // resource "DDS" 107 of a PE32 program, built by the mingw-w64 binutils when they are there.
  if (windows_fixture::HaveTools(windows_fixture::Bits::Pe32)) {
    const SeedDocument& smallest = *std::min_element(seeds.begin(), seeds.end(), [](const auto& a, const auto& b) {
      return a.bytes.size() < b.bytes.size();
    });
    const std::filesystem::path work = folder / "saver-build";
    const auto saver = windows_fixture::Build(work, "saver.scr", windows_fixture::Bits::Pe32,
                                              {{"DDS", "5", {1, 2, 3}}, {"DDS", "107", smallest.bytes}});
    if (saver) ok &= Write(folder / "saver-pe32.scr", windows_fixture::ReadBytes(*saver));
    std::filesystem::remove_all(work, ec);
  }
  if (argc == 3) {
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<std::uint8_t> builtin{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (builtin.empty()) {
      std::fprintf(stderr, "make_seed_corpus: cannot read %s\n", argv[2]);
      return 1;
    }
    const std::optional<SeedDocument> reduced = ReducedDocument(builtin, "builtin-reduced");
    if (!reduced) {
      std::fprintf(stderr, "make_seed_corpus: %s does not load\n", argv[2]);
      return 1;
    }
    ok &= Write(folder / reduced->name, reduced->bytes);
  }
  if (!ok) {
    std::fprintf(stderr, "make_seed_corpus: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
