#include "document/file_key.h"

#include <atomic>

ds_string LowerExtension(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  ds_string extension(name.substr(dot));
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return extension;
}

bool NamesLibrary(std::u16string_view name) { return LowerExtension(name) == u".dll"; }

FileKey LinkKeyFromRecord(const ResourceRecord& record) {
  if (record.resourceId != 0) return {record.library, record.resourceId};
  // Process-wide rather than per store: links made by different stores (render units) from records of
  // the same path still get numbers that never repeat.
  static std::atomic<std::int64_t> next_number{0};
  return {record.path, next_number++};
}
