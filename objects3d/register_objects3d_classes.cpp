/*
 * Ties three constructor classes to their UTF-16 names in one shared registry. It has to run
 * before anything looks those names up there.
 */
#include "objects3d/register_objects3d_classes.h"

#include "document/class_registry.h"
#include "objects3d/ds_3d_in_2d_array.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "objects3d/ds_clock_constructor.h"

void RegisterObjects3dClasses() {
  Register<DS_ButterflyConstructor>(ConstructorRegistry(), u"DS_ButterflyConstructor");
  Register<DS_ClockConstructor>(ConstructorRegistry(), u"DS_ClockConstructor");
  Register<DS_3D_in_2D_array_Constructor>(ConstructorRegistry(), u"DS_3D_in_2D_array_Constructor");
}
