/*
 * Area abilities that mark, cloud or decorate the characters around them. Turmoil and
 * InfectiousCough run over time: each waits 0.3 s, works through its duration and then kills
 * itself, and both clean up their effects on destruction and on a scene restart too, since they
 * can end early. Fear and BegForHelp do all their work in OnAbility_Ready and give their effects
 * separate removal timers, so those effects can outlast the ability.
 */
#include "game/monsters/abilities/CloudsAndMarks.h"

#include <glm/gtx/quaternion.hpp>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/MiscFunctions.h"
#include "game/foundation/QuickLayerMask.h"

namespace hw {

namespace {
glm::vec3 casterPos(const CharacterAbility& a) {
  if (Character* c = a._owner()) return c->transform().position();
  return a.transform().position();
}
// Effects are parented to the chest bone so that they move with it; a character without that bone
// uses its root object.
engine::GameObject* chestObject(Character& c) {
  engine::Transform* t = c.chestBone_Transf();
  return t ? &t->gameObject() : &c.gameObject();
}
}  // namespace

// Turmoil ----------------------------------------------------------------------------------------------

void Turmoil::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_vfx_effect", _vfx_effect);
  engine::field(v, "_vfx_dizzy", _vfx_dizzy);
  engine::field(v, "durationSeconds", durationSeconds);
  engine::field(v, "range", range);
  engine::field(v, "sizeDevider", sizeDevider);
}

void Turmoil::OnAbility_Ready() {
  _marks.clear();
  if (engine::GameObject* fx =
          lib::timedEffect(world(), _vfx_effect, mfx::pivotPos(*this), glm::quat(1, 0, 0, 0), "Turmoil", 5.0f)) {
    fx->transform().setRotation(glm::rotation(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)));  // forward axis up
    // range / sizeDevider fits the effect to the search radius; a zero divisor falls back to scale
    // 1.
    fx->transform().setLocalScale(glm::vec3(sizeDevider != 0.0f ? range / sizeDevider : 1.0f));
  }
  startSequence(turmoil());
}

void Turmoil::markVillagers() {
  FoundCharacters found;  // on the stack, not in the sequence's frame
  CheckCharsBySphere(found, world(), mfx::pivotPos(*this), range, QuickLayerMask::get().villager, true);
  for (Character* v : found) {
    v->GlueAbility(*this, 0.0f, 99999);
    // The mark is spawned without a parent, so turmoil() has to move it and removeMarks() has to
    // destroy it.
    _marks.push_back(Dizzy{engine::Handle<Character>(v),
                           engine::Handle<engine::GameObject>(mfx::spawn(world(), _vfx_dizzy, mfx::chestPos(*v),
                                                                         glm::quat(1, 0, 0, 0), nullptr, "Turmoil"))});
  }
}

// Villagers are picked once, 0.3 s after the ability is ready, so one that walks in later is not
// marked. The duration counts from that moment, which puts the end at about 0.3 s plus
// durationSeconds.
engine::Sequence Turmoil::turmoil() {
  co_await engine::WaitSeconds{0.3f};
  markVillagers();
  float elapsed = 0.0f;
  for (;;) {
    if (elapsed >= durationSeconds) break;
    // If a villager is gone, its mark stays at the last position until removeMarks().
    for (const Dizzy& d : _marks)
      if (Character* v = d.villager.get())
        if (engine::GameObject* fx = d.mark.get()) fx->transform().setPosition(mfx::chestPos(*v));
    co_await engine::NextFrame{};
    elapsed += world().clock().deltaTime;
  }
  removeMarks();
  KillAbility(0.0f);
}

// Clearing the list lets the normal end, the restart and OnAbilityDestroy all call this without
// handling a mark twice.
void Turmoil::removeMarks() {
  for (const Dizzy& d : _marks)
    if (engine::GameObject* fx = d.mark.get()) world().destroy(fx);
  _marks.clear();
}

void Turmoil::OnAbilityDestroy() { removeMarks(); }

void Turmoil::OnSceneRestart() {
  stopAllSequences();
  removeMarks();
  KillAbility(0.0f, true);
}

// InfectiousCough --------------------------------------------------------------------------------------

int32_t InfectiousCough::steps(float lasting, float delay) {
  // A zero, negative or NaN delay gives no steps and avoids the division.
  if (!(delay > 0.0f)) return 0;
  // Ties go to the even number: 5 s at a 2 s delay is 2.5 and gives 2 steps, while 7 s is 3.5 and
  // gives 4.
  return lib::roundHalfEven(lasting / delay);
}

void InfectiousCough::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "_useEff", _useEff);
  engine::field(v, "_cloudEff", _cloudEff);
  engine::field(v, "_radius", _radius);
  engine::field(v, "lastingTime", lastingTime);
  engine::field(v, "damageDelay", damageDelay);
  engine::field(v, "_hitEff", _hitEff);
  engine::field(v, "percent_dmg", percent_dmg);
  engine::field(v, "percentDamagePerSecond", percentDamagePerSecond);
}

// Rebuilds hit_array from scratch. It holds colliders and not characters, so a character with
// several colliders in the sphere can appear more than once, and without a physics world it stays
// empty.
void InfectiousCough::findAround() {
  hit_array.clear();
  auto* physics = world().service<engine::physics::PhysicsWorld>();
  if (!physics) return;
  engine::physics::Collider* found[CharacterAbility::kMaxQueried];
  const int n = physics->overlapSphere(casterPos(*this), _radius, std::span<engine::physics::Collider*>(found),
                                       MiscFunctions::combineCollisionLayers({"Villager", "Player"}),
                                       engine::physics::Triggers::Ignore);
  // The second bound keeps the loop inside the array even if the query reports more hits than fit.
  for (int i = 0; i < n && i < static_cast<int>(CharacterAbility::kMaxQueried); ++i)
    hit_array.emplace_back(found[i]);
}

void InfectiousCough::OnAbility_Ready() {
  hit_array.reserve(16);
  // The cough runs on its own _cough member and not through startSequence, so endCough() must stop
  // it separately.
  _cough.start(cough(engine::Handle<InfectiousCough>(this), cdata()._aimedSpot));
  findAround();
  if (hit_array.empty()) {
    // This covers the cough's whole run plus 0.2 s: for 4 s at a 1 s delay, 0.3 + 4 + 0.2 = 4.5 s
    // against the cough's 4.3 s.
    lib::sleep(*this, 0.3f + static_cast<float>(steps(lastingTime, damageDelay)) * damageDelay + 0.2f);
    return;
  }
  for (const auto& h : hit_array)
    if (engine::physics::Collider* col = h.get())
      if (Character* c = mfx::characterOf(col->gameObject())) c->GlueAbility(*this, 0.0f, 999999);
  engine::log::info("Ability Start end " + typeName());
}

// The ability may vanish during any wait, so the sequence holds a handle and looks it up again
// after each one before touching a member. The spot is passed by value and stays valid across the
// waits.
engine::Sequence InfectiousCough::cough(engine::Handle<InfectiousCough> ability, glm::vec3 at) {
  InfectiousCough* a = ability.get();
  if (!a) co_return;
  if (engine::GameObject* fx = mfx::spawn(a->world(), a->_useEff, at, glm::quat(1, 0, 0, 0), nullptr, "InfectiousCough")) {
    fx->setParent(nullptr);
    fx->transform().setPosition(at);
    a->_useInstance = fx;
  }
  co_await engine::WaitSeconds{0.3f};
  if (!(a = ability.get())) co_return;
  a->holdInstance = mfx::spawn(a->world(), a->_cloudEff, at, glm::quat(1, 0, 0, 0), nullptr, "InfectiousCough");
  // Step count and delay are fixed here, so later changes to the fields do not alter a running
  // cough.
  const int32_t n = steps(a->lastingTime, a->damageDelay);
  const float delay = a->damageDelay;
  for (int32_t i = 0; i < n; ++i) {
    co_await engine::WaitSeconds{delay};
    if (!(a = ability.get())) co_return;
    a->findAround();
  }
  if (engine::GameObject* fx = a->holdInstance.get()) a->world().destroy(fx);
  if (engine::GameObject* fx = a->_useInstance.get()) a->world().destroy(fx);
  a->KillAbility(0.0f);
}

std::optional<HealthChange_AbilOutput> InfectiousCough::GiveStatChanges(const std::vector<CharacterAbility*>& /*others*/) {
  return HealthChange_AbilOutput(0.0f, true);
}

// Stopping the sequence first keeps it from spawning the cloud after the cleanup. The handles are
// then reset, so a repeated call finds nothing left to destroy.
void InfectiousCough::endCough() {
  _cough.stop();
  if (engine::GameObject* fx = holdInstance.get()) world().destroy(fx);
  if (engine::GameObject* fx = _useInstance.get()) world().destroy(fx);
  holdInstance.reset();
  _useInstance.reset();
}

void InfectiousCough::OnAbilityDestroy() { endCough(); }

void InfectiousCough::OnDestroy_callback() {
  // Own objects go before the base class handles the destruction.
  endCough();
  CharacterAbility::OnDestroy_callback();
}

void InfectiousCough::OnSceneRestart() {
  stopAllSequences();
  endCough();
  KillAbility(0.0f, true);
}

// Fear -------------------------------------------------------------------------------------------------

void Fear::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "hitVFX", hitVFX);
  engine::field(v, "hitVFX2", hitVFX2);
  engine::field(v, "radius", radius);
  engine::field(v, "stunTime", stunTime);
}

void Fear::OnAbility_Ready() {
  FoundCharacters found;
  CheckCharsBySphere(found, world(), mfx::pivotPos(*this), radius, QuickLayerMask::get().villager, true);
  for (Character* v : found) {
    // This effect stays at the spot where the villager stood, whereas the second one is attached
    // to the chest.
    lib::timedEffect(world(), hitVFX, v->transform().position(), glm::quat(1, 0, 0, 0), "Fear", stunTime);
    if (!hitVFX2.empty())
      if (engine::GameObject* fx =
              mfx::spawn(world(), hitVFX2, mfx::chestPos(*v), glm::quat(1, 0, 0, 0), chestObject(*v), "Fear"))
        world().destroy(fx, stunTime);  // it would stay on the villager for good
  }
  // The ability ends after 1 s whatever stunTime is.
  KillAbility(1.0f);
}

void Fear::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

// BegForHelp -------------------------------------------------------------------------------------------

void BegForHelp::describeFields(engine::FieldVisitor& v) {
  CharacterAbility::describeFields(v);
  engine::field(v, "hitVFX", hitVFX);
  engine::field(v, "ownerVFX", ownerVFX);
  engine::field(v, "radius", radius);
  engine::field(v, "duration", duration);
}

void BegForHelp::OnAbility_Ready() {
  FoundCharacters found;
  CheckCharsBySphere(found, world(), mfx::pivotPos(*this), radius, QuickLayerMask::get().villager, true);
  for (Character* v : found) {
    // The hit effect lasts 5 s or duration + 0.4 s, whichever is shorter: a duration of 3 removes
    // it at 3.4 s, a duration of 10 at 5 s.
    engine::GameObject* hit = lib::shortEffect(world(), hitVFX, mfx::chestPos(*v), chestObject(*v), "BegForHelp", 5.0f);
    lib::shortEffect(world(), ownerVFX, mfx::chestPos(*v), chestObject(*v), "BegForHelp", duration);
    // A second removal order: the earlier of the two wins.
    if (hit) Core::DelayDisableParticleEmission_WithDestroy(hit, duration, 0.4f);
  }
  // Nothing here waits on the ability, so it can end at once while the effects play on.
  KillAbility(0.0f);
}

void BegForHelp::OnSceneRestart() {
  stopAllSequences();
  KillAbility(0.0f, true);
}

}  // namespace hw
