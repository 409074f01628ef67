// Slide objects to and from their stored bytes, for the tests of stored particle systems.
#pragma once

#include <memory>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "tests/document/archive_bytes.h"

// The object the bytes hold, read through the constructor registry; `left` receives the bytes not read.
inline std::unique_ptr<DS_ABObj_Constructor> ReadObject(const Bytes& bytes, std::size_t* left = nullptr) {
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  std::unique_ptr<DS_ABObj_Constructor> object = ReadConstructor(ar);
  if (left != nullptr) *left = buffer.Remaining();
  return object;
}

