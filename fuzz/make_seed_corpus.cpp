// Writes the fuzz target's seed documents (fuzz/seed_documents.h) into a folder, and when the built-in
// document's path is given, a small copy of it: the whole document (megabytes of pictures and music) is
// more than the fuzzer's largest input and would spend every run decoding photographs.
//
//   make_seed_corpus FOLDER [BUILT-IN DOCUMENT]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/seed_documents.h"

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
  for (const SeedDocument& seed : SeedDocuments()) ok &= Write(folder / seed.name, seed.bytes);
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
