// The document loader: document bytes → a live slide show and its resource store.
//
// A document is, in this order: a header string (any text, not compared with anything), the slide show
// (object header "DS_SlideShow_Light" and version, both ignored; its slides and music tracks), and the
// resource store (object header "DS_DocResManager" and the version its tables are read with). Nothing
// follows the store; bytes after it are not looked at.
//
// The slide show is read before the store, so no reader of the show resolves a resource: objects keep
// their file links and resolve them when they make their device objects. The store is read on the
// current device (CurrentDevice(); none for tools, which then make no textures) and, once read, becomes
// the current resource manager.
//
// Every failure ends the load with MediaLoadError, whose text says what was wrong and which the host
// shows as "Could not load required media.": no document, an empty one, bytes that end inside a value,
// a class name that its field's registry does not know, a slide show without slides, a slide without
// a layer. Nothing of a failed load stays current.
//
// Does not: read files itself (the caller hands it the bytes), cache anything between loads (each
// render unit loads its own copy), or register classes on its own beyond RegisterDocumentClasses().
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "document/load_error.h"

class DS_SlideShow_Light;
class DS_DocResManager;

// The program resource that holds the document the player carries.
inline constexpr const char* kDocumentResourceType = "DDS";
inline constexpr int kDocumentResourceId = 107;

// One loaded document. The show goes before the store, which owns what the show's objects draw with;
// a store that goes while it is the current resource manager takes that setting with it (to none).
struct LoadedDocument {
  LoadedDocument();
  LoadedDocument(LoadedDocument&&) noexcept;
  LoadedDocument& operator=(LoadedDocument&&) noexcept;
  ~LoadedDocument();

  std::unique_ptr<DS_DocResManager> store;
  std::unique_ptr<DS_SlideShow_Light> show;  // never null after a successful load

 private:
  void Release();
};

// Bytes that cannot begin a scene document at all (a text file, a picture, random bytes): the header
// string does not fit in them, or the slide show's class name is not a name. A subclass of the media
// error, so the player treats it as any other load failure; its text is "not a scene document".
class NotADocumentError : public MediaLoadError {
 public:
  NotADocumentError() : MediaLoadError("not a scene document") {}
};

// A Windows program given where a document belongs that gives none: it carries no resource "DDS" 107,
// an executable packer compressed its resources, or it is damaged. Its text is the whole line the user
// reads, after the file's name.
class WindowsProgramError : public MediaLoadError {
 public:
  using MediaLoadError::MediaLoadError;
};

// The document in a file's bytes, told by content, never by the file's name: a Windows program (a saver
// made for Windows, .scr or .exe) carries it as its resource "DDS" 107, whose bytes are given in place,
// inside `file`; any other bytes are the document themselves. Throws WindowsProgramError.
std::span<const std::uint8_t> DocumentInFile(std::span<const std::uint8_t> file);

// Registers every document class a show may hold with the class registries. Runs once however often
// it is called; the loader calls it too, so tools and tests need not.
void RegisterDocumentClasses();

// Reads a document from `bytes`, which must stay valid while the load runs (the loaded objects copy what
// they keep). The bytes of a Windows program give the document it carries (DocumentInFile). With an `owner` that keeps the bytes valid (a mapped document file, the program's own
// document), the store's files are read in place instead: its records refer into the bytes and hold the
// owner. Throws MediaLoadError.
LoadedDocument LoadDocument(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner = {});

// The document the program carries: one appended to its executable file by `tessaloom-doc pack`
// (resources/appended_document.h), otherwise resource "DDS" 107. Throws MediaLoadError when it has
// none or the appended one is damaged.
LoadedDocument LoadDocument();
