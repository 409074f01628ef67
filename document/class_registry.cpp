/*
 * Keeps each registry in a function-local static, so code registering during static initialisation
 * still finds it constructed.
 */
#include "document/class_registry.h"

ClassRegistry<DS_2D_Light>& LayerRegistry() {
  static ClassRegistry<DS_2D_Light> registry("layer");
  return registry;
}

ClassRegistry<DS_SlideContainer>& SlideRegistry() {
  static ClassRegistry<DS_SlideContainer> registry("slide");
  return registry;
}

ClassRegistry<DS_ABObj_Constructor>& ConstructorRegistry() {
  static ClassRegistry<DS_ABObj_Constructor> registry("slide object");
  return registry;
}
