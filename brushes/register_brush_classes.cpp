/*
 * Ties each stored class name to the brush class created for it; a name must equal the one that
 * class's Write puts in its header, or saved documents would no longer find their brush.
 */
#include "brushes/register_brush_classes.h"

#include "brushes/ds_light_fire.h"
#include "brushes/ds_move_pattern.h"
#include "brushes/ds_water_brushes.h"
#include "document/class_registry.h"

void RegisterBrushClasses() {
  ClassRegistry<DS_ABObj_Constructor>& registry = ConstructorRegistry();
  Register<DS_BackgroundCopy>(registry, u"DS_BackgroundCopy");
  Register<DS_PatternBrush>(registry, u"DS_PatternBrush");
  Register<DS_PatternBrushC>(registry, u"DS_PatternBrushC");
  Register<DS_WaterFX>(registry, u"DS_WaterFX");
  Register<DS_WavesFX>(registry, u"DS_WavesFX");
  Register<DS_FireFX>(registry, u"DS_FireFX");
  Register<DS_LightFX>(registry, u"DS_LightFX");
  Register<DS_MoveFX>(registry, u"DS_MoveFX");
}
