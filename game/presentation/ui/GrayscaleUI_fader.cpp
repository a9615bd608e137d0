/*
 * Gives an image its own material, then drives one float on it, at once or over several frames.
 * FadeGrayScale ends the fade in progress and either calls write() or starts fade() on Core;
 * fade() also goes through write(), so currGrayscale and the material change together. The host
 * and sequence handles are kept as a pair, because a stop has to go to the component that started
 * the sequence.
 */
#include "game/presentation/ui/GrayscaleUI_fader.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "game/foundation/Core.h"

namespace hw {

void GrayscaleUI_fader::onCreated() {
  if (!_image) _image = engine::Handle<engine::ui::Image>(gameObject().getComponent<engine::ui::Image>());
  engine::ui::Image* img = _image.get();
  if (!img) return;
  // Kept in the object memory, as a clone is: a fader made in play (a card token's) takes no heap.
  img->material = img->material ? img->material->clone()
                                : std::allocate_shared<engine::Material>(
                                      engine::ObjectMemoryAllocator<engine::Material>{}, "UI/Grayscale");
  currGrayscale = _grayscale_atStart;
  img->material->setFloat(engine::properties::EffectAmount, _grayscale_atStart);
  img->material->setFloat(engine::properties::BrightnessAmount, _brightness_atStart);
}

void GrayscaleUI_fader::onDestroyed() {
  if (engine::Component* h = _fadeHost.get()) h->stopSequence(_fadeGrayScale_crtn);
}

void GrayscaleUI_fader::write(float g) {
  currGrayscale = g;
  if (engine::ui::Image* img = _image.get())
    if (img->material) img->material->setFloat(engine::properties::EffectAmount, g);
}

void GrayscaleUI_fader::FadeGrayScale(float resultGrayscale, float duration) {
  if (engine::Component* h = _fadeHost.get()) h->stopSequence(_fadeGrayScale_crtn);
  _fadeGrayScale_crtn = {};
  Core* core = Core::instance();
  if (duration <= 0 || !core) {
    // Without a frame driver there is no host for the fade: the target is written at once.
    write(resultGrayscale);
    return;
  }
  _fadeHost = engine::Handle<engine::Component>(core);
  _fadeGrayScale_crtn = core->startSequence(fade(engine::Handle<GrayscaleUI_fader>(this), resultGrayscale, duration));
}

engine::Sequence GrayscaleUI_fader::fade(engine::Handle<GrayscaleUI_fader> self, float target, float duration) {
  GrayscaleUI_fader* f = self.get();
  if (!f) co_return;
  // Starting from the current value lets a fade that cuts off another go on without a jump.
  float from = f->currGrayscale;
  double start = f->world().clock().unscaledTime;
  for (;;) {
    // The fader may be destroyed while the sequence waits, so the handle is resolved again after
    // each frame.
    f = self.get();
    if (!f) co_return;
    // With a duration of 0.5 and a start at 10.0, time 10.25 gives t = 0.5, halfway to the target;
    // the clamp stops a late frame from overshooting.
    float t = std::clamp(static_cast<float>((f->world().clock().unscaledTime - start) / duration), 0.0f, 1.0f);
    f->write(from + (target - from) * t);
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  if ((f = self.get())) f->_fadeGrayScale_crtn = {};
}

void GrayscaleUI_fader::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_image", _image);
  engine::field(v, "_grayscale_atStart", _grayscale_atStart);
  engine::field(v, "_brightness_atStart", _brightness_atStart);
}

}  // namespace hw
