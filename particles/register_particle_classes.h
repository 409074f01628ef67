// Registers the particle systems in the constructor registry, under their stored class names.
#pragma once

void RegisterParticleClasses();
