// The allocator's handling of picture memory: decoded pictures and the driver's copies of them are tens
// of MiB each, and on a virtual machine every fresh 4 KiB page costs microseconds to fault in, more
// than the decoding of its pixels. These calls keep that cost down; none changes what is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

// Set once at the start of a process (before any thread), here and nowhere else. By default glibc maps
// each large buffer fresh and unmaps it when freed, so every picture (and the driver's copy of it)
// touches new pages. Served from the heap instead, and with one arena for all threads so that the
// decoder threads' buffers are reused too, a freed buffer becomes the next picture's.
void KeepPictureMemoryForReuse();

// Hands the heap's free memory back to the system: call when a batch of pictures is on the device, so
// that the buffers kept for reuse during the load do not stay resident after it.
void ReleaseFreedPictureMemory();

// While a batch of pictures is decoded and uploaded, the heap is backed by 2 MiB pages where the kernel
// offers them only on request (transparent huge pages in "madvise" mode): one fault then serves 512
// pages, which makes a picture's first touch dozens of times cheaper on a virtual machine. `bytes` is
// what the batch will take at most (pictures, the driver's copies, the decoders' buffers); the heap is
// extended by that much first, untouched, so that the batch's growth is covered too. When the object
// goes, the heap is taken off khugepaged's list again, so that the holes a trim leaves are not filled
// back to 2 MiB while the document plays. Huge pages already made stay. One may live inside another (a
// document's load, and the batch of its pictures): the advice then lasts until the outer one goes.
// The host's thread only.
class HugePicturePages {
 public:
  explicit HugePicturePages(std::size_t bytes);
  ~HugePicturePages();
  HugePicturePages(const HugePicturePages&) = delete;
  HugePicturePages& operator=(const HugePicturePages&) = delete;
};
