/*
 * Shows a moving average of the frame rate in a UI text, with one instance reachable through a
 * static handle. The average is allocated on creation and restarted at the first update, which
 * also hides the object; Show and Hide then add and remove the display callback together with the
 * object's visibility.
 */
#include "game/foundation/averages/FPS_counter_UI_text.h"

#include <cstdio>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"

namespace hw {

engine::Handle<FPS_counter_UI_text> FPS_counter_UI_text::_instance;

void FPS_counter_UI_text::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  if (!_text) _text = gameObject().getComponent<engine::ui::Text>();
  _fps_avg.emplace(0.0f, 0.0f, 1.0f, 0.05f);  // its lists, before the first update starts it
}

void FPS_counter_UI_text::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_text", _text);
}

void FPS_counter_UI_text::Start_FirstUpdate() {
  const float now = static_cast<float>(world().clock().time);
  // Awake_callback returns before making the average when the singleton slot is refused, so it may
  // have to be made here.
  if (_fps_avg)
    _fps_avg->restart(0.0f, now);
  else
    _fps_avg.emplace(0.0f, now, 1.0f, 0.05f);
  _started = true;
  gameObject().setActive(false);
}

void FPS_counter_UI_text::Show() {
  Core::registerForUpdate(Callback0(this, &FPS_counter_UI_text::UpdateDisplay));
  gameObject().setActive(true);
}

void FPS_counter_UI_text::Hide() {
  Core::unregisterForUpdate(Callback0(this, &FPS_counter_UI_text::UpdateDisplay));
  gameObject().setActive(false);
}

void FPS_counter_UI_text::OnDestroy_callback() {
  Core::unregisterForUpdate(Callback0(this, &FPS_counter_UI_text::UpdateDisplay));
  // Only the registered instance clears the handle; a duplicate being destroyed leaves it in
  // place.
  if (_instance.id() == id()) _instance.reset();
}

void FPS_counter_UI_text::UpdateDisplay() {
  if (!_started) return;  // shown before its first update: nothing to average yet
  const engine::Clock& clock = world().clock();
  // Game time places each sample in the window, while its value comes from unscaled time: a frame
  // of 0.02 s adds 50.
  const float gameTime = static_cast<float>(clock.time);
  // A frame of no duration has no rate; it is left out rather than counted as infinite.
  if (clock.unscaledDeltaTime > 0) _fps_avg->UpdateMe(1.0f / clock.unscaledDeltaTime, gameTime);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f fps", static_cast<double>(_fps_avg->computeAvg(gameTime)));
  if (engine::ui::Text* t = _text.get()) t->setText(buf);
}

}  // namespace hw
