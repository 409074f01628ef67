/*
 * Holds both values as plain pointers, not owned, shared by all threads and null until set.
 */
#include "document/current.h"

namespace {
Device* g_device = nullptr;
DS_DocResManager* g_resourceManager = nullptr;
}  // namespace

Device* CurrentDevice() { return g_device; }
void SetCurrentDevice(Device* device) { g_device = device; }
DS_DocResManager* CurrentResourceManager() { return g_resourceManager; }
void SetCurrentResourceManager(DS_DocResManager* manager) { g_resourceManager = manager; }
