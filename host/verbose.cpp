/*
 * Keeps one process-wide flag, off at start, and prints diagnostics only while it is set.
 */
#include "host/verbose.h"

#include <cstdio>

namespace {
bool verbose = false;
}  // namespace

void SetVerbose(bool on) { verbose = on; }

bool Verbose() { return verbose; }

void Diagnostic(const std::string& text) {
  if (verbose) std::fprintf(stderr, "tessaloom: %s\n", text.c_str());
}
