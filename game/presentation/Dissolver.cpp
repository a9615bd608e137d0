/*
 * Keeps private material copies for the listed renderers and animates their dissolve amount in a
 * sequence. Creation copies what the renderers hold, and ensureCopies() fills in slots that still
 * hold other materials, at start and again at the head of each fade. Show and Hide share one
 * sequence handle, so a new fade stops the old one; the two flags tell which direction is running.
 */
#include "game/presentation/Dissolver.h"

#include <algorithm>
#include <array>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

I_CombatCharacter* Dissolver::owner_character() const {
  return dynamic_cast<I_CombatCharacter*>(_owner_character.get());
}

void Dissolver::onCreated() {
  // Climbs from this object towards the root and stops at the nearest live character; the break
  // leaves the component loop and the set handle ends the climb.
  for (engine::GameObject* go = &gameObject(); go && !_owner_character; go = go->parent())
    for (engine::Component* c : go->components())
      if (c->alive() && dynamic_cast<I_CombatCharacter*>(c)) {
        _owner_character = c;
        break;
      }
  ReCopy_Materials_inRenderers();
}

void Dissolver::onStart() { ensureCopies(); }

void Dissolver::onDestroyed() { _materialCopies.clear(); }

void Dissolver::ReCopy_Materials_inRenderers() {
  for (const auto& h : _renderers_withDissolve) {
    engine::Renderer* r = h.get();
    if (!r) continue;
    for (size_t i = 0; i < r->sharedMaterials().size(); ++i) copySlot(*r, i);
  }
}

void Dissolver::copySlot(engine::Renderer& r, size_t slot) {
  const std::shared_ptr<engine::Material>& m = r.sharedMaterials()[slot];
  if (!m) return;
  std::shared_ptr<engine::Material> copy = m->clone(kCopyName);
  // The copy is listed as well as assigned, because isCopy() recognises it by pointer; an unlisted
  // copy would be cloned again by ensureCopies().
  _materialCopies.push_back(copy);
  r.setSharedMaterial(slot, std::move(copy));
}

void Dissolver::Show(float duration) {
  // Set before activation, so code that runs as the object becomes active already sees a show in
  // progress.
  _isShowFading = true;
  gameObject().setActive(true);
  stopSequence(_fade_crtn);
  _isHideFading = false;
  _fade_crtn = startSequence(dissolve_toggle(true, duration, false));
}

void Dissolver::Hide(float duration, bool disableGO_onComplete) {
  _isHideFading = true;
  // The stopped sequence never reaches its own flag reset, so the opposite flag is cleared here by
  // hand.
  stopSequence(_fade_crtn);
  _isShowFading = false;
  _fade_crtn = startSequence(dissolve_toggle(false, duration, disableGO_onComplete));
}

void Dissolver::ensureCopies() {
  // A renderer created after this component resolved its authored materials since: copy those,
  // slot by slot (the slots already holding copies stay as they are).
  for (const auto& h : _renderers_withDissolve) {
    engine::Renderer* r = h.get();
    if (!r) continue;
    for (size_t i = 0; i < r->sharedMaterials().size(); ++i)
      if (const auto& m = r->sharedMaterials()[i]; m && !isCopy(m.get())) copySlot(*r, i);
  }
}

bool Dissolver::isCopy(const engine::Material* m) const {
  return std::any_of(_materialCopies.begin(), _materialCopies.end(),
                     [m](const std::shared_ptr<engine::Material>& c) { return c.get() == m; });
}

engine::Sequence Dissolver::dissolve_toggle(bool isShow, float duration, bool disableGO_onComplete) {
  ensureCopies();
  // The materials, taken once: kept in this sequence's own frame for the usual few (the frame
  // comes from the sequences' pool), in a list when there are more.
  constexpr size_t kInFrame = 16;  // the content's most: 10 renderers of one material each
  std::array<std::shared_ptr<engine::Material>, kInFrame> inFrame;
  std::vector<std::shared_ptr<engine::Material>> many;
  size_t count = 0;
  // A first pass counts the non-null materials to choose the storage: 16 fit the array, 17 go to
  // the list.
  for (const auto& h : _renderers_withDissolve)
    if (engine::Renderer* r = h.get())
      for (const auto& m : r->sharedMaterials()) count += m ? 1 : 0;
  if (count > kInFrame) many.reserve(count);
  size_t taken = 0;
  for (const auto& h : _renderers_withDissolve)
    if (engine::Renderer* r = h.get())
      for (const auto& m : r->sharedMaterials())
        if (m) {
          if (count > kInFrame)
            many.push_back(m);
          else
            inFrame[taken++] = m;
        }
  // The span points into locals of this sequence, which live across each wait; their shared
  // pointers also keep the materials alive.
  const std::span<const std::shared_ptr<engine::Material>> mats =
      count > kInFrame ? std::span<const std::shared_ptr<engine::Material>>(many)
                       : std::span<const std::shared_ptr<engine::Material>>(inFrame.data(), taken);
  const engine::Clock& clock = world().clock();
  const double start = clock.time;
  for (;;) {
    // A duration of zero or less finishes in the first pass and avoids the division. With a
    // duration of 2, half a second gives 0.25.
    const float p = duration <= 0.0f ? 1.0f : std::clamp(static_cast<float>(clock.time - start) / duration, 0.0f, 1.0f);
    // Written before the end test, so the final step applies progress 1 exactly.
    dissolveMats(mats, isShow, p, isShow ? _On_while_Showing : _On_while_Hiding);
    if (p >= 1.0f) break;
    co_await engine::NextFrame{};
  }
  if (isShow)
    _isShowFading = false;
  else
    _isHideFading = false;
  if (disableGO_onComplete) gameObject().setActive(false);
}

void Dissolver::dissolveMats(std::span<const std::shared_ptr<engine::Material>> mats, bool isShow, float progress01,
                             const FloatArgFunctionPointer& callback) {
  // At progress 0.25 a show writes 0.75 and a hide writes 0.25.
  const float amount = isShow ? 1.0f - progress01 : progress01;
  _cachedDissolvedAmount = amount;
  for (const auto& m : mats) {
    if (!m->hasProperty(kDissolveAmount)) return;
    m->setFloat(kDissolveAmount, amount);
  }
  callback(amount);
}

void Dissolver::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_renderers_withDissolve", _renderers_withDissolve);
}

}  // namespace hw
