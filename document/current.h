// The two values through which scene code reaches the render unit being served: its device and its
// document's resource manager. The host sets them when it makes a unit current (and the document loader
// sets the resource manager while it builds a document); they are valid until the next switch, so scene
// code reads them when it needs them and never keeps them across units.
#pragma once

class Device;
class DS_DocResManager;

Device* CurrentDevice();
void SetCurrentDevice(Device* device);

DS_DocResManager* CurrentResourceManager();
void SetCurrentResourceManager(DS_DocResManager* manager);
