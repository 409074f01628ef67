#include "host/document_loader.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "document/archive_reader.h"
#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "platform/modules/windows_module.h"
#include "resources/appended_document.h"
#include "resources/program_resources.h"
#include "slideshow/ds_slide_container.h"
#include "slideshow/ds_slideshow_light.h"
#include "slideshow/register_show_classes.h"

LoadedDocument::LoadedDocument() = default;
LoadedDocument::LoadedDocument(LoadedDocument&&) noexcept = default;

LoadedDocument& LoadedDocument::operator=(LoadedDocument&& other) noexcept {
  if (this != &other) {
    Release();
    store = std::move(other.store);
    show = std::move(other.show);
  }
  return *this;
}

LoadedDocument::~LoadedDocument() { Release(); }

void LoadedDocument::Release() {
  show.reset();  // its objects hold what the store made
  // A store that goes must not stay the current one: file links would resolve through freed memory.
  if (store && CurrentResourceManager() == store.get()) SetCurrentResourceManager(nullptr);
  store.reset();
}

void RegisterDocumentClasses() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterShowClasses(); });
}

namespace {

// A show the player cannot start: the timeline needs a slide and every slide draws through its layer.
void CheckPlayable(const DS_SlideShow_Light& show) {
  if (show.slides.empty()) throw MediaLoadError("the slide show has no slides");
  for (std::size_t i = 0; i < show.slides.size(); ++i) {
    if (!show.slides[i]) throw MediaLoadError("slide " + std::to_string(i + 1) + " could not be read");
    if (!show.slides[i]->layer) throw MediaLoadError("slide " + std::to_string(i + 1) + " has no image layer");
  }
}

// Letters, digits and underscores, as every class name the writers store; empty counts too.
bool IsClassName(const ds_string& name) {
  return std::all_of(name.begin(), name.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
  });
}

std::set<FileKey> SlidePictureKeys(const DS_SlideShow_Light& show) {
  std::set<FileKey> keys;
  for (const auto& slide : show.slides) keys.insert(slide->layer->pictureLink.Key());
  return keys;
}

// Why a Windows program without the document has none, as far as its headers tell.
std::string WithoutDocument(const WindowsModule& module) {
  if (!module.packerSections.empty()) {
    std::string sections;
    for (const std::string& name : module.packerSections) sections += (sections.empty() ? "" : ", ") + name;
    return "a Windows program whose resources are compressed by an executable packer (sections " + sections +
           "); unpack it first (for UPX: upx -d FILE)";
  }
  if (!module.hasResourceDirectory) {
    return "a Windows program without resources, so without a scene document; if an executable packer "
           "compressed them, unpack it first (for UPX: upx -d FILE)";
  }
  return "a Windows program that carries no scene document (no resource DDS 107); if it is an installer, "
         "take the .scr out of it first (7z x FILE, or innoextract FILE)";
}

}  // namespace

std::span<const std::uint8_t> DocumentInFile(std::span<const std::uint8_t> file) {
  if (!IsWindowsProgram(file)) return file;
  std::string damage;
  const std::optional<WindowsModule> module = ReadWindowsModule(file, &damage);
  if (!module) throw WindowsProgramError("damaged Windows program file: " + damage);
  const ModuleResource* document =
      module->Find(ResourceName::Text(u"DDS"), ResourceName::Id(static_cast<std::uint16_t>(kDocumentResourceId)));  // kDocumentResourceType
  if (document == nullptr) throw WindowsProgramError(WithoutDocument(*module));
  if (document->bytes.empty()) throw WindowsProgramError("a Windows program whose scene document (resource DDS 107) is empty");
  return document->bytes;
}

LoadedDocument LoadDocument(std::span<const std::uint8_t> file, std::shared_ptr<const void> owner) {
  const std::span<const std::uint8_t> bytes = DocumentInFile(file);
  if (bytes.empty()) throw MediaLoadError("the document is empty");
  RegisterDocumentClasses();
  ResourceBuffer buffer = owner != nullptr ? ResourceBuffer(bytes, std::move(owner)) : ResourceBuffer(bytes);
  ArchiveReader ar(buffer);

  // The header is any text, the empty one included, and the show's class name and version are not
  // used; but bytes in which they cannot be read, or whose class name holds what no name does, were
  // never a document.
  try {
    ds_string header;
    ar.ReadString(header);
    if (!IsClassName(ReadObjectHeader(ar).className)) throw NotADocumentError();
  } catch (const MediaLoadError&) {
    throw NotADocumentError();
  }

  LoadedDocument document;
  document.show = std::make_unique<DS_SlideShow_Light>();
  document.show->Read(ar, 1);
  CheckPlayable(*document.show);

  const ObjectHeader storeHeader = ReadObjectHeader(ar);  // the name is not used; the version is
  document.store = std::make_unique<DS_DocResManager>(CurrentDevice());
  // The slides' own pictures are photographs: held on the device slide by slide, not all at once.
  document.store->Read(ar, storeHeader.version, SlidePictureKeys(*document.show));
  SetCurrentResourceManager(document.store.get());
  return document;
}

LoadedDocument LoadDocument() {
  // A player made by `tessaloom-doc pack` carries its own document appended to the executable file; that
  // one replaces the built-in document. A damaged appended document is a load failure, not a silent
  // fall-back to the built-in one, so the packer's user sees that the saver is broken.
  // Both are read in place: the appended one from the mapped executable, the built-in one from the
  // program's own (static) bytes.
  const MappedAppendedDocument appended = MapAppendedDocument("/proc/self/exe");
  if (appended.present) {
    if (!appended.error.empty()) throw MediaLoadError(appended.error);
    return LoadDocument(appended.bytes, appended.owner);
  }
  const std::span<const std::uint8_t> bytes = FindProgramResource(kDocumentResourceType, kDocumentResourceId);
  if (bytes.empty()) throw MediaLoadError("the program carries no document (resource DDS 107)");
  static const int kStatic = 0;  // the program's bytes live as long as the process: an owner that frees nothing
  return LoadDocument(bytes, std::shared_ptr<const void>(&kStatic, [](const void*) {}));
}
