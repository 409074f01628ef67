#include "particles/register_particle_classes.h"

#include "document/class_registry.h"
#include "particles/ds_flow_constructor.h"

void RegisterParticleClasses() {
  Register<DS_FlowConstructor>(ConstructorRegistry(), u"DS_FlowConstructor");
  Register<DS_RainConstructor>(ConstructorRegistry(), u"DS_RainConstructor");
}
