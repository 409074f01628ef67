// tessaloom-doc: looks into scene documents.
//
//   tessaloom-doc dump FILE [--extract DIR]   the whole document as JSON on standard output
//                                             (document_json.h); with --extract, also the stored files
//                                             and DIR/scene.json that names them, which build takes back
//   tessaloom-doc build SCENE.json -o DOC      a document from a scene description (scene_builder.h,
//                                             docs/scene-format.md)
//   tessaloom-doc build DIR -o DOC [--duration S] [--fade S] [--zoom PERCENT] [--no-motion]
//                     [--order name|date|shuffle] [--music DIR]
//                                             a document of every picture in the tree under DIR
//                                             (picture_folder.h), shown as tessaloom --pictures shows it
//   tessaloom-doc extract FILE OUT             the document FILE carries, byte for byte, as a document
//                                             file
//   tessaloom-doc pack DOC -o PROGRAM [--player P]
//                                             a copy of the player (the tessaloom beside this program,
//                                             or P) that plays DOC as its own document (pack_player.h)
//
// FILE (and DOC) is a document, a Windows saver (a program made for Windows that carries its document
// as the resource "DDS" 107; host/document_loader.h), or a player executable, whose document (the one
// pack appended, otherwise the built-in one) is then the one meant; told by content, not by name. A
// document that does not load gives the load error on standard error and exit code 1; a command line
// that is not understood gives exit code 2.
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
#include "tools/photo_show_options.h"
#include "resources/resource_scan.h"
#include "resources/string_table.h"
#include "tools/document_json.h"
#include "tools/pack_player.h"
#include "tools/picture_folder.h"
#include "tools/scene_builder.h"

namespace {

constexpr int kMediaLoadText = 2108;  // "Could not load required media."

// A file and the document it holds: a player's (the one pack appended, otherwise the built-in one), a
// Windows saver's resource "DDS" 107, or the file itself.
struct FileDocument {
  std::vector<std::uint8_t> file;
  AppendedDocument appended;
  std::span<const std::uint8_t> document;  // inside `file` or `appended.bytes`
};

// False, after one line on standard error, when the file cannot be read or holds no document.
bool ReadFileDocument(const std::string& path, FileDocument& read) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tessaloom-doc: cannot read %s\n", path.c_str());
    return false;
  }
  read.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  read.document = read.file;
  if (!IsExecutableFile(read.file)) {
    try {
      read.document = DocumentInFile(read.file);
    } catch (const WindowsProgramError& e) {
      std::fprintf(stderr, "tessaloom-doc: %s: %s\n", path.c_str(), e.what());
      return false;
    }
    return true;
  }
  // A player made by pack plays its appended document, so that is the one meant.
  read.appended = ReadAppendedDocument(path);
  if (read.appended.present) {
    if (!read.appended.error.empty()) {
      std::fprintf(stderr, "tessaloom-doc: %s: %s\n", path.c_str(), read.appended.error.c_str());
      return false;
    }
    read.document = read.appended.bytes;
    return true;
  }
  const auto carried = ScanForResource(read.file, kDocumentResourceType, kDocumentResourceId);
  if (!carried) {
    std::fprintf(stderr, "tessaloom-doc: %s carries no document\n", path.c_str());
    return false;
  }
  read.document = carried->bytes;
  return true;
}

// Runs `body`, turning a document that does not load into one line on standard error and exit code 1.
template <typename Body>
int ReportingLoadErrors(const std::string& path, Body&& body) {
  try {
    body();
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

int Dump(const std::string& path, const std::string& extractDir) {
  FileDocument read;
  if (!ReadFileDocument(path, read)) return 1;
  return ReportingLoadErrors(path, [&] {
    nlohmann::ordered_json json = DocumentToJson(read.document);
    if (!extractDir.empty()) {
      ExtractSceneFiles(read.document, json, extractDir);
      const std::string text = json.dump(2) + "\n";
      WriteFileWhole(std::filesystem::path(extractDir) / "scene.json",
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    std::cout << json.dump(2) << '\n';
  });
}

// The document a file carries, written byte for byte as a document file, once it is seen to load.
int Extract(const std::string& path, const std::string& output) {
  std::error_code ec;
  if (std::filesystem::exists(output, ec) && std::filesystem::equivalent(output, path, ec)) {
    std::fprintf(stderr, "tessaloom-doc: the output %s is the file read; choose another name\n", output.c_str());
    return 1;
  }
  FileDocument read;
  if (!ReadFileDocument(path, read)) return 1;
  return ReportingLoadErrors(path, [&] {
    (void)LoadDocument(read.document);
    WriteFileWhole(output, read.document);
  });
}

int Build(const std::string& scenePath, const std::string& output, const PhotoShowOptions& photo, bool photoGiven) {
  try {
    std::error_code ec;
    if (std::filesystem::is_directory(scenePath, ec)) {
      WriteFileWhole(output, BuildSceneDocument(PictureFolderScene(scenePath, photo), scenePath));
      return 0;
    }
    if (photoGiven) throw SceneError("the photo show options go with a folder of pictures");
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
  dump->add_option("FILE", file, "A document, or a Windows saver or player that carries one")->required();
  dump->add_option("--extract", extractDir, "Also write the stored files and scene.json, ready for build, into DIR");
  CLI::App* extract = app.add_subcommand("extract", "Write the document a file carries as a document file");
  extract->add_option("FILE", file, "A Windows saver, a player, or a document")->required();
  extract->add_option("OUT", output, "The document file to write")->required();
  CLI::App* build = app.add_subcommand("build", "Write a document from a JSON scene description or a folder of pictures");
  build->add_option("SCENE", file, "The scene description (docs/scene-format.md), or a folder of pictures")->required();
  build->add_option("-o,--output", output, "The document to write")->required();
  // A folder's slides, as the player shows the folder (--position is the player's alone: it is a
  // setting of whoever watches, not of the document).
  PhotoShowOptions photo;
  std::string photoError;
  bool photoGiven = false;
  for (const char* name : {"duration", "fade", "zoom", "order"}) {
    build->add_option_function<std::string>(
        std::string("--") + name,
        [&photo, &photoError, &photoGiven, name](const std::string& value) {
          photoGiven = true;
          if (std::string why = SetPhotoOption(photo, name, value); !why.empty()) photoError = why;
        },
        "For a folder: as tessaloom --pictures takes it");
  }
  build->add_flag_callback("--no-motion", [&photo, &photoGiven] { photo.motion = false, photoGiven = true; },
                           "For a folder: pictures stand still");
  build->add_option_function<std::string>("--music", [&photo, &photoGiven](const std::string& dir) { photo.music = dir, photoGiven = true; },
                                          "For a folder: the tracks in this folder, in a loop");
  PackOptions packOptions;
  CLI::App* pack = app.add_subcommand("pack", "Write a copy of the player that plays DOC as its own document");
  pack->add_option("DOC", packOptions.document, "The document to carry")->required();
  pack->add_option("-o,--output", packOptions.output, "The program to write")->required();
  pack->add_option("--player", packOptions.player, "The player to copy (default: tessaloom beside this program)");
  const std::string command = argc > 1 ? argv[1] : "";
  if (!command.empty() && command[0] != '-' && command != "dump" && command != "extract" && command != "build" &&
      command != "pack") {
    std::fprintf(stderr, "tessaloom-doc: unknown command '%s' (dump, extract, build or pack; --help says more)\n",
                 argv[1]);
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with 0; a line that is not understood is a usage error.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (pack->parsed()) return PackPlayer(packOptions);
  if (!photoError.empty()) {
    std::fprintf(stderr, "tessaloom-doc: %s\n", photoError.c_str());
    return 2;
  }
  RegisterDocumentClasses();
  if (extract->parsed()) return Extract(file, output);
  return build->parsed() ? Build(file, output, photo, photoGiven) : Dump(file, extractDir);
}
