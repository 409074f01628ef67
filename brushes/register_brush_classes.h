// Registers the brush effects in the constructor registry, under their stored class names.
#pragma once

void RegisterBrushClasses();
