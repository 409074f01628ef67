// tessaloom-doc: looks into scene documents.
//
//   tessaloom-doc dump FILE [--extract DIR]   the whole document as JSON on standard output
//                                             (document_json.h); with --extract, also the stored files
//                                             and DIR/scene.json that names them, which build takes back
//   tessaloom-doc build SCENE.json -o DOC      a document from a scene description (scene_builder.h,
//                                             docs/scene-format.md)
//   tessaloom-doc build DIR -o DOC             a document of every picture in DIR (picture_folder.h)
//   tessaloom-doc pack DOC -o PROGRAM [--player P]
//                                             a copy of the player (the tessaloom beside this program,
//                                             or P) that plays DOC as its own document (pack_player.h)
//
// FILE is a document, or a player executable, whose document (the one pack appended, otherwise the
// built-in one) is then the one shown. A document that does not load gives the load error on standard
// error and exit code 1; a command line that is not understood gives exit code 2.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document/load_error.h"
#include "host/document_loader.h"
#include "platform/image/picture.h"
#include "resources/appended_document.h"
#include "resources/resource_scan.h"
#include "resources/string_table.h"
#include "tools/document_json.h"
#include "tools/pack_player.h"
#include "tools/picture_folder.h"
#include "tools/scene_builder.h"

namespace {

constexpr int kMediaLoadText = 2108;  // "Could not load required media."

int Dump(const std::string& path, const std::string& extractDir) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tessaloom-doc: cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::span<const std::uint8_t> document(file);
  // A player made by pack plays its appended document, so that is the one shown.
  const AppendedDocument appended = IsExecutableFile(file) ? ReadAppendedDocument(path) : AppendedDocument{};
  if (appended.present) {
    if (!appended.error.empty()) {
      std::fprintf(stderr, "tessaloom-doc: %s: %s\n", path.c_str(), appended.error.c_str());
      return 1;
    }
    document = appended.bytes;
  } else if (IsExecutableFile(file)) {
    const auto carried = ScanForResource(file, kDocumentResourceType, kDocumentResourceId);
    if (!carried) {
      std::fprintf(stderr, "tessaloom-doc: %s carries no document\n", path.c_str());
      return 1;
    }
    document = carried->bytes;
  }
  try {
    nlohmann::ordered_json json = DocumentToJson(document);
    if (!extractDir.empty()) {
      ExtractSceneFiles(document, json, extractDir);
      const std::string text = json.dump(2) + "\n";
      WriteFileWhole(std::filesystem::path(extractDir) / "scene.json",
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    std::cout << json.dump(2) << '\n';
  } catch (const NotADocumentError& e) {
    std::fprintf(stderr, "tessaloom-doc: %s: %s\n", path.c_str(), e.what());
    return 1;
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

int Build(const std::string& scenePath, const std::string& output) {
  try {
    std::error_code ec;
    if (std::filesystem::is_directory(scenePath, ec)) {
      WriteFileWhole(output, BuildSceneDocument(PictureFolderScene(scenePath, false), scenePath));
      return 0;
    }
    std::ifstream in(scenePath, std::ios::binary);
    if (!in) throw SceneError("cannot read " + scenePath);
    const std::vector<std::uint8_t> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // What the parser would say of a picture or a program quotes their bytes; the file's kind says more.
    if (PictureHeaderSize(text).width > 0) {
      throw SceneError("a picture, not a scene file: use `tessaloom-doc build DIR` or `tessaloom --pictures DIR`");
    }
    nlohmann::ordered_json scene;
    try {
      scene = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
      throw SceneError("not a scene file: not JSON (it goes wrong at byte " + std::to_string(e.byte) +
                       "; docs/scene-format.md describes scene files)");
    }
    const std::filesystem::path base = std::filesystem::path(scenePath).parent_path();
    const std::vector<std::uint8_t> bytes = BuildSceneDocument(scene, base.empty() ? "." : base);
    WriteFileWhole(output, bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaloom-doc: %s: %s\n", scenePath.c_str(), e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds, looks into and packs Tessaloom scene documents.", "tessaloom-doc"};
  app.set_version_flag("--version", std::string("tessaloom-doc ") + TESSALOOM_VERSION);
  app.require_subcommand(1);
  std::string file, extractDir, output;
  CLI::App* dump = app.add_subcommand("dump", "Print the whole document as JSON");
  dump->add_option("FILE", file, "A document, or a player that carries one")->required();
  dump->add_option("--extract", extractDir, "Also write the stored files and scene.json, ready for build, into DIR");
  CLI::App* build = app.add_subcommand("build", "Write a document from a JSON scene description or a folder of pictures");
  build->add_option("SCENE", file, "The scene description (docs/scene-format.md), or a folder of pictures")->required();
  build->add_option("-o,--output", output, "The document to write")->required();
  PackOptions packOptions;
  CLI::App* pack = app.add_subcommand("pack", "Write a copy of the player that plays DOC as its own document");
  pack->add_option("DOC", packOptions.document, "The document to carry")->required();
  pack->add_option("-o,--output", packOptions.output, "The program to write")->required();
  pack->add_option("--player", packOptions.player, "The player to copy (default: tessaloom beside this program)");
  const std::string command = argc > 1 ? argv[1] : "";
  if (!command.empty() && command[0] != '-' && command != "dump" && command != "build" && command != "pack") {
    std::fprintf(stderr, "tessaloom-doc: unknown command '%s' (dump, build or pack; --help says more)\n", argv[1]);
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with 0; a line that is not understood is a usage error.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (pack->parsed()) return PackPlayer(packOptions);
  RegisterDocumentClasses();
  return build->parsed() ? Build(file, output) : Dump(file, extractDir);
}
