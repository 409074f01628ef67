// Our reader of Windows program files (PE32 and PE32+: .exe, .scr, .dll) for their resources, the way
// FindResource/LoadResource reached a module's own: a saver made for Windows carries its scene document
// as the resource "DDS" 107, and a resource library module its pictures and meshes as "DDS" by id.
//
// Reads: the DOS header, the PE signature, the file header, the optional header (PE32 or PE32+) as far as
// its data directories, the section table, and the resource directory (type, then name or id, then
// language) down to each resource's bytes, which stay where they are in the caller's bytes.
// Does not read: imports, exports, relocations, code, debug data or signatures; nothing is run, nothing
// is mapped the way the Windows loader maps sections, and the checksum is not checked.
//
// Bounds: every offset, size and RVA is checked against the bytes and the sections before it is used;
// a resource's bytes must lie in the part of one section that the file holds. The directory is three
// levels deep and no deeper; a directory that points back to one above it, more than
// kMaxResourceEntries entries in all, or a table of entries that does not fit its section ends the read
// as damaged. Nothing outside the bytes is read, whatever they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint16_t kRtRcData = 10;                // RT_RCDATA: raw bytes by id
inline constexpr std::size_t kMaxResourceEntries = 1u << 20;  // directory entries walked, all levels together

// A type, a name or an id in the resource directory: an integer id, or a text ("DDS").
struct ResourceName {
  bool named = false;   // true: `text` counts; false: `id` does
  std::uint16_t id = 0;
  std::u16string text;

  static ResourceName Id(std::uint16_t id) { return {false, id, {}}; }
  static ResourceName Text(std::u16string_view text) { return {true, 0, std::u16string(text)}; }
  // Texts compare without regard to ASCII case, as Windows compared them (resource compilers store
  // them in upper case).
  bool Matches(const ResourceName& other) const;
  // The text ("DDS"), or the id in decimal ("107").
  std::string Label() const;
};

struct ModuleResource {
  ResourceName type;
  ResourceName name;
  std::uint16_t language = 0;
  std::uint32_t rva = 0;               // of the first byte, as the program's image addresses it
  std::span<const std::uint8_t> bytes; // inside the bytes the module was read from
};

struct WindowsModule {
  bool pe32Plus = false;                    // a 64-bit program (optional header magic 0x20B)
  bool hasResourceDirectory = false;        // the optional header names a resource directory
  std::vector<std::string> packerSections;  // sections that executable packers make (UPX0, UPX1, ...)
  std::vector<ModuleResource> resources;    // in directory order: by type, name, language

  // The resource of that type and name, in its first language (the directory sorts them, so a
  // language-neutral one comes first); null when there is none.
  const ModuleResource* Find(const ResourceName& type, const ResourceName& name) const;
};

// Whether the bytes begin as every Windows program does ("MZ"). Scene documents begin otherwise, so
// this tells the two apart by content; whether the program is whole is for ReadWindowsModule to say.
bool IsWindowsProgram(std::span<const std::uint8_t> bytes);

// The module in `bytes`, whose resources point into `bytes` (which must outlive it). Nothing when the
// bytes are not a whole Windows program, and then `error` says what is damaged in a few words ("the
// section table is cut short").
std::optional<WindowsModule> ReadWindowsModule(std::span<const std::uint8_t> bytes, std::string* error);
