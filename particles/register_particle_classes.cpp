/*
 * Ties each particle system's class to the name it is looked up by in the constructor registry. It
 * is one flat list with a line per class, and a new system needs its own line here as well as its
 * header above.
 */
#include "particles/register_particle_classes.h"

#include "document/class_registry.h"
#include "particles/ds_ambient_constructors.h"
#include "particles/ds_discharge_fx_constructor.h"
#include "particles/ds_fish_constructor.h"
#include "particles/ds_flow_constructor.h"
#include "particles/ds_stat_obj_constructor.h"

void RegisterParticleClasses() {
  // The name is a separate string, not taken from the type, so renaming a class in code must leave
  // its string as it is, or names already stored no longer match.
  Register<DS_FlowConstructor>(ConstructorRegistry(), u"DS_FlowConstructor");
  Register<DS_RainConstructor>(ConstructorRegistry(), u"DS_RainConstructor");
  Register<DS_FishConstructor>(ConstructorRegistry(), u"DS_FishConstructor");
  Register<DS_BirdConstructor>(ConstructorRegistry(), u"DS_BirdConstructor");
  Register<DS_GhostConstructor>(ConstructorRegistry(), u"DS_GhostConstructor");
  // Registered in its own right although the next two classes derive from it; being derived does
  // not register them.
  Register<DS_StatObjConstructor>(ConstructorRegistry(), u"DS_StatObjConstructor");
  Register<DS_FlowerConstructor>(ConstructorRegistry(), u"DS_FlowerConstructor");
  Register<DS_DischargeConstructor>(ConstructorRegistry(), u"DS_DischargeConstructor");
  Register<DS_DischargeFXConstructor>(ConstructorRegistry(), u"DS_DischargeFXConstructor");
  Register<DS_SparkleConstructor>(ConstructorRegistry(), u"DS_SparkleConstructor");
  Register<DS_FogConstructor>(ConstructorRegistry(), u"DS_FogConstructor");
  Register<DS_LightingConstructor>(ConstructorRegistry(), u"DS_LightingConstructor");
  Register<DS_GodRayConstructor>(ConstructorRegistry(), u"DS_GodRayConstructor");
  Register<DS_GrassConstructor>(ConstructorRegistry(), u"DS_GrassConstructor");
}
