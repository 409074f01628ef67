// tessaloom-doc: looks into scene documents.
//
//   tessaloom-doc dump FILE    the whole document as JSON on standard output (document_json.h)
//
// FILE is a document, or a player executable, whose built-in document is then the one shown. A document
// that does not load gives the load error on standard error and exit code 1.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "document/load_error.h"
#include "host/document_loader.h"
#include "resources/resource_scan.h"
#include "resources/string_table.h"
#include "tools/document_json.h"

namespace {

constexpr int kMediaLoadText = 2108;  // "Could not load required media."

bool IsExecutable(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

int Dump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tessaloom-doc: cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::span<const std::uint8_t> document(file);
  if (IsExecutable(file)) {
    const auto carried = ScanForResource(file, kDocumentResourceType, kDocumentResourceId);
    if (!carried) {
      std::fprintf(stderr, "tessaloom-doc: %s carries no document\n", path.c_str());
      return 1;
    }
    document = carried->bytes;
  }
  try {
    std::cout << DocumentToJson(document).dump(2) << '\n';
  } catch (const MediaLoadError& e) {
    std::fprintf(stderr, "tessaloom-doc: %s: %s (%s)\n", path.c_str(), std::string(LoadString(kMediaLoadText)).c_str(),
                 e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaloom-doc: %s: %s\n", path.c_str(), e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Looks into Tessaloom scene documents.", "tessaloom-doc"};
  app.require_subcommand(1);
  std::string file;
  CLI::App* dump = app.add_subcommand("dump", "Print the whole document as JSON");
  dump->add_option("FILE", file, "A document, or a player that carries one")->required();
  CLI11_PARSE(app, argc, argv);
  RegisterDocumentClasses();
  return Dump(file);
}
