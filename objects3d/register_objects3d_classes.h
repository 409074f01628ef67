// Registers the 3D objects' constructors with the constructor registry.
#pragma once

void RegisterObjects3dClasses();
