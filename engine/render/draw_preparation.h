// prepareDrawing: one unseen frame, drawn before play, of everything the loaded assets can draw,
// so that the first frame of play that shows a thing pays no upload and no shader build for it.
//
// What it draws (into a one-pixel corner of a frame that is never presented: the next frame's
// beginFrame clears it): every cached material on a quad in each state play can put it in (a lit
// one with and without the hit rim, one- and two-sided; a dissolving shader's dissolve on and
// off), every cached mesh once, and every UI picture in the 2-D layer, shown smaller than it is
// and, plain and greyed, larger than it is (a device may sample the two differently), with a plain
// quad and greyed ones for the layer's programs with and without a picture or an effect. A
// device builds its shader variants and uploads meshes and textures on first use, so drawing them
// here does that work now. Call it after the loads that filled the caches (the scene load and its
// asset warm-up), on the device's thread, outside a frame.
#pragma once

#include "engine/render/render_device.h"

namespace engine {

class World;

struct DrawPreparationCounts {
  int materials = 0;
  int meshes = 0;
  int images = 0;
  int draws = 0;  ///< 3-D draw items issued (materials in each of their states, and meshes)
};

/// Draws the unseen preparation frame on `device` for a `width` x `height` screen with
/// `pointLights` point lights in the pass (the lit variants are chosen by that count).
DrawPreparationCounts prepareDrawing(RenderDevice& device, int width, int height, int pointLights = 0);
/// The point lights a pass of `world` draws now (its enabled lights on active objects that are not
/// directional, at most kMaxPointLights): the count to prepare a loaded scene with. Walks the
/// world's lights: for a load, not for a frame.
int activePointLights(const World& world);

}  // namespace engine
