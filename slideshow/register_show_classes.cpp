/*
 * Ties class names stored in documents to the C++ types made for them, with slides and layers kept
 * in separate registries. Particles, brushes and 3D objects are left to their own registering
 * functions, called last.
 */
#include "slideshow/register_show_classes.h"

#include "brushes/register_brush_classes.h"
#include "document/class_registry.h"
#include "layers/ds_2d_light.h"
#include "layers/ds_flame_light.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/ds_matrix_code_light.h"
#include "layers/ds_water_ring_light.h"
#include "layers/fake_lake_2d.h"
#include "layers/fake_undervater.h"
#include "objects3d/register_objects3d_classes.h"
#include "particles/register_particle_classes.h"
#include "slideshow/ds_slide_container.h"

void RegisterShowClasses() {
  Register<DS_SlideContainer>(SlideRegistry(), u"DS_SlideContainer");
  // The string must stay equal to the name at the head of a stored layer, even if the C++ class is
  // renamed.
  Register<DS_2D_Light>(LayerRegistry(), u"DS_2D_Light");
  Register<DS_FlameLight>(LayerRegistry(), u"DS_FlameLight");
  Register<DS_GlassBallLight>(LayerRegistry(), u"DS_GlassBallLight");
  Register<DS_MatrixCodeLight>(LayerRegistry(), u"DS_MatrixCodeLight");
  Register<DS_WaterRingLight>(LayerRegistry(), u"DS_WaterRingLight");
  Register<FakeLake2D>(LayerRegistry(), u"FakeLake2D");
  Register<FakeUndervater>(LayerRegistry(), u"FakeUndervater");
  RegisterParticleClasses();
  RegisterBrushClasses();
  RegisterObjects3dClasses();
}
