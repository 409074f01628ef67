// The heap advice while pictures load: on while a load runs, kept by a load inside it, off afterwards
// (so that khugepaged does not fill the heap's holes while a document plays).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/image/picture_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESSALOOM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALOOM_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// The VmFlags of every mapping of the heap, one line each.
std::string HeapFlags() {
  std::ifstream in("/proc/self/smaps");
  std::string flags;
  bool heap = false;
  for (std::string line; std::getline(in, line);) {
    const bool header = line.find(' ') < line.find(':');  // "start-end perms offset dev inode [name]"
    if (header) {
      heap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
    } else if (heap && line.rfind("VmFlags:", 0) == 0) {
      flags += line.substr(8) + " \n";
    }
  }
  return flags;
}

bool HugePagesOnRequest() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return modes.find("[madvise]") != std::string::npos;
}

}  // namespace

TEST(HugePicturePages, AdviseTheHeapWhileTheOutermostLoadRuns) {
#ifdef TESSALOOM_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator keeps no glibc heap to advise";
#endif
  if (!HugePagesOnRequest()) GTEST_SKIP() << "this kernel does not give huge pages on request";
  KeepPictureMemoryForReuse();
  const std::vector<char> some(4096);  // the heap exists
  {
    const HugePicturePages load(8 << 20);
    EXPECT_NE(HeapFlags().find(" hg "), std::string::npos) << HeapFlags();
    { const HugePicturePages batch(64 << 20); }
    EXPECT_NE(HeapFlags().find(" hg "), std::string::npos) << "the load still runs\n" << HeapFlags();
  }
  const std::string after = HeapFlags();
  EXPECT_EQ(after.find(" hg "), std::string::npos) << after;
  EXPECT_NE(after.find(" nh "), std::string::npos) << after;
}
