/*
 * Switches, destroys and fades particle effects over time, as sequences running on the live Core.
 * The public operations check their object, then start a sequence that works on a list of the
 * particle systems below it. Objects and systems are held as handles and looked up again after a
 * wait, since they may be destroyed meanwhile. Without a Core nothing is started, and a completion
 * callback is not called either.
 */
#include "game/presentation/CoreParticleOps.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/sequence.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {

using engine::Handle;
using engine::ParticleSystem;

// The systems an operation acts on, taken when it is asked for: the live systems on the active
// objects of the hierarchy, in hierarchy order (what getComponentsInChildren lists). Effects have a
// handful: the first kInline sit in the list itself, which travels in the operation's sequence
// (its frame comes from the sequence pool), so asking allocates nothing; any beyond go to a vector.
class SystemList {
 public:
  // A null root gives an empty list, which the loops below simply pass over.
  explicit SystemList(engine::GameObject* root) {
    if (root) collectFrom(*root);
  }
  size_t size() const { return count_ + more_.size(); }
  // The index has to be below size(). With 10 systems, 0 to 7 are inline and 8 reads more_[0].
  const Handle<ParticleSystem>& operator[](size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

 private:
  static constexpr size_t kInline = 8;
  void collectFrom(engine::GameObject& g) {
    // An inactive object ends the descent, so an inactive root yields no systems at all.
    if (!g.activeInHierarchy()) return;
    for (engine::Component* c : g.components())
      if (auto* ps = dynamic_cast<ParticleSystem*>(c); ps && c->alive()) add(ps);
    for (engine::GameObject* child : g.children())
      if (child->alive()) collectFrom(*child);
  }
  void add(ParticleSystem* ps) {
    // count_ stops at kInline, which is why size() can add the two parts.
    if (count_ < kInline)
      inline_[count_++] = ps;
    else
      more_.emplace_back(ps);
  }
  std::array<Handle<ParticleSystem>, kInline> inline_{};
  size_t count_ = 0;
  std::vector<Handle<ParticleSystem>> more_;
};

// Callers have to test the result: null means the error was logged and there is nothing to run on.
Core* host(const char* operation) {
  Core* core = Core::instance();
  if (!core) engine::log::error(std::string(operation) + ": no live Core to run on; nothing done");
  return core;
}

// The list is taken by value so that the sequence owns it across the wait. It was filled before
// the delay, so systems activated during the delay are not switched.
engine::Sequence emissionSwitch(SystemList systems, bool isOn, float delay) {
  if (delay > 0) co_await engine::WaitSeconds{delay};
  for (size_t i = 0; i < systems.size(); ++i) {
    if (ParticleSystem* ps = systems[i].get()) {
      ps->emission.enabled = isOn;
      // Looping is cleared whichever way emission is switched.
      ps->main.looping = false;
    }
  }
}

// The two delays add up: 2 and 3 switch emission off after about 2 seconds and destroy the object
// about 3 seconds later. A negative destroy delay keeps the object and goes straight on to the
// callback.
engine::Sequence disableThenDestroy(Handle<engine::GameObject> go, float disableDelay, float destroyDelay,
                                    Callback0 callback) {
  if (engine::GameObject* g = go.get()) co_await emissionSwitch(SystemList(g), false, disableDelay);
  if (destroyDelay >= 0) {
    if (destroyDelay > 0) co_await engine::WaitSeconds{destroyDelay};
    // Looked up again because the object may have gone during either wait; the callback runs
    // regardless.
    if (engine::GameObject* g = go.get()) g->world().destroy(g);
  }
  if (callback) callback();
}

// The shared pointer is held by value, so the material outlives its renderer for as long as the
// fade runs.
engine::Sequence colourFade(std::shared_ptr<engine::Material> material, float destinationAlpha, float duration,
                            bool unscaled) {
  const char* property = material->hasProperty("_Color")       ? "_Color"
                         : material->hasProperty("_TintColor") ? "_TintColor"
                                                               : nullptr;
  // A material with neither colour property has no alpha to fade.
  if (!property) co_return;
  Core* core = Core::instance();
  if (!core) co_return;
  const engine::Clock& clock = core->world().clock();
  auto now = [&clock, unscaled] { return unscaled ? clock.unscaledTime : clock.time; };
  const float startAlpha = material->getColor(property).a;
  const double start = now();
  for (;;) {
    // A duration of zero or less jumps to the end without dividing. Otherwise, fading from 1 to 0
    // over 2 seconds gives fraction 0.25 and alpha 0.75 after half a second.
    float fraction = duration > 0 ? static_cast<float>((now() - start) / duration) : 1.0f;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    // Read afresh each frame, so that colour changes made elsewhere survive and just the alpha is
    // overwritten.
    glm::vec4 c = material->getColor(property);
    c.a = startAlpha + (destinationAlpha - startAlpha) * fraction;
    material->setColor(property, c);
    if (fraction >= 1) break;
    co_await engine::NextFrame{};
  }
}

// The renderer's own material copy (made now), or null when it has none.
std::shared_ptr<engine::Material> ownMaterial(ParticleSystem* ps) {
  auto* r = ps->gameObject().getComponent<engine::Renderer>();
  // material() is called for its effect: sharedMaterial() then returns the renderer's own copy,
  // and the fade leaves the material shared with other renderers alone.
  if (!r || !r->material()) return nullptr;
  return r->sharedMaterial();
}

// Collects the material copies, starts the fades and calls back after the fading time. If the
// object is already gone, the sequence ends without the callback.
engine::Sequence fadeSystems(Handle<engine::GameObject> go, float destinationAlpha, float waitBefore, float duration,
                             bool unscaled, Callback0 whenComplete) {
  engine::GameObject* g = go.get();
  if (!g) co_return;
  const SystemList systems(g);
  std::vector<std::shared_ptr<engine::Material>> materials;
  // With 5 systems half is 2.5, so indices 0, 1 and 2 are taken before the wait and 3 and 4 after
  // it.
  const double half = static_cast<double>(systems.size()) * 0.5;
  size_t i = 0;
  if (waitBefore > 0) {
    // The first half now, the rest after the wait.
    for (; i < systems.size() && static_cast<double>(i) < half; ++i)
      if (ParticleSystem* ps = systems[i].get())
        if (auto m = ownMaterial(ps)) materials.push_back(std::move(m));
    co_await engine::WaitSeconds{waitBefore};
  }
  // The index carries on from the loop above; without a wait it is still 0 and this loop takes
  // them all.
  for (; i < systems.size(); ++i)
    if (ParticleSystem* ps = systems[i].get())
      if (auto m = ownMaterial(ps)) materials.push_back(std::move(m));
  // One sequence per material lets the fades run side by side. They are not awaited, so the
  // completion callback is timed by the wait below.
  if (Core* core = Core::instance())
    for (auto& m : materials) core->startSequence(colourFade(m, destinationAlpha, duration, unscaled));
  if (duration > 0) co_await engine::WaitSeconds{duration};
  if (whenComplete) whenComplete();
}

}  // namespace

void CoreParticleOps::ToggleEmission(engine::GameObject* go, bool isOn, float delay) {
  if (!go || !go->alive()) return;
  if (Core* core = host("ToggleEmission")) core->startSequence(emissionSwitch(SystemList(go), isOn, delay));
}

// A null or dead object is accepted: the sequence then skips the emission step but still waits out
// the destroy delay and calls back.
void CoreParticleOps::DelayDisableParticleEmission_WithDestroy(
    engine::GameObject* go_safeIfNull, float disableEmission_delay,
    float OnEmissionDisabled_destroyDelay_orNegativeToSurvive, const Callback0& callback) {
  Handle<engine::GameObject> go(go_safeIfNull && go_safeIfNull->alive() ? go_safeIfNull : nullptr);
  if (Core* core = host("DelayDisableParticleEmission_WithDestroy"))
    core->startSequence(
        disableThenDestroy(go, disableEmission_delay, OnEmissionDisabled_destroyDelay_orNegativeToSurvive, callback));
}

void CoreParticleOps::FadeParticleSystem_WithCallback(engine::GameObject* go_safeIfNull, float destinationAlpha,
                                                      float waitBeforeStartFading, float fadingDuration,
                                                      bool useUnscaledTime,
                                                      const Callback0& functionToCall_whenComplete) {
  // Unlike the destroying operation, a null or dead object ends the call here and the callback is
  // not run.
  if (!go_safeIfNull || !go_safeIfNull->alive()) return;
  if (Core* core = host("FadeParticleSystem_WithCallback"))
    core->startSequence(fadeSystems(Handle<engine::GameObject>(go_safeIfNull), destinationAlpha, waitBeforeStartFading,
                                    fadingDuration, useUnscaledTime, functionToCall_whenComplete));
}

}  // namespace hw
