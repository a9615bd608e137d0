/*
 * Runs a villager from spawn to removal through two cooperating sets of sequences. Villager
 * handles fear, hits and death, while VillagerLocomotion waits for the spawn, walks to the point
 * DefZone stores for its owner, and plays the death. They meet in two values: the locomotion's
 * _current_state, which its loops poll, and ready_for_finishDeath, which the villager's death
 * sequence waits for before it destroys the object. The sequences hold handles and resolve them
 * again after each wait, since the object may vanish in between.
 */
#include "game/player/villagers/Villager.h"

#include <array>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/NavTagMasks.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/FightZone.h"
#include "game/player/PhoneInput.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/VillagerHudSlots_Panel.h"
#include "game/player/villagers/VillagerSpawner.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/anim/LazyAnimatorParmSetter.h"
#include "game/presentation/anim/SelfResetting_AnimParam.h"

namespace hw {

namespace {
constexpr const char* kScaredAmount = "ScaredAmount";
constexpr const char* kForwardVelocity = "forward velocity";
constexpr float kDeathAnimation = 2.0f;
// Used both as the dissolve time passed to the Dissolver and as the wait that follows it, so the
// two stay equal. A death therefore takes about 2.0 + 0.6 = 2.6 seconds before the object may be
// removed.
constexpr float kDissolve = 0.6f;
constexpr size_t kFearBuffer = 32;
}  // namespace

// Villager ----------------------------------------------------------------------------------------------

Villager::Villager() = default;
Villager::~Villager() = default;

void Villager::describeFields(engine::FieldVisitor& v) {
  Character::describeFields(v);
  engine::field(v, "_spawnBehavior", _spawnBehavior);
  engine::field(v, "_villagerLocomotion", _villagerLocomotion);
}

// Falls back to the base class's locomotion when the serialized field is empty or holds another
// type. The result can still be null, and callers test for it.
VillagerLocomotion* Villager::villagerLocomotion() const {
  if (auto* l = dynamic_cast<VillagerLocomotion*>(_villagerLocomotion.get())) return l;
  return dynamic_cast<VillagerLocomotion*>(locomotion_navChar());
}

VillagerSpawnBehavior* Villager::spawnBehavior() const {
  if (auto* b = dynamic_cast<VillagerSpawnBehavior*>(_spawnBehavior.get())) return b;
  return gameObject().getComponent<VillagerSpawnBehavior>();
}

void Villager::CharacterAwake() {
  set_Level_1based(1);
  _scaredAmount_ANIM = LazyAnimatorParmSetter::getExisting_or_MakeNew(this, kScaredAmount, 0, animatorComponent(), 0.3f, 1.0f);
  _wasHit_ANIM = std::make_unique<SelfResetting_AnimParam>(engine::animation::ParamKey("was hit"), animatorComponent());
}

// The parameter setters are disposed of before the base class tears down, and the pointer is then
// cleared so that it cannot be used again.
void Villager::OnDestroy_callback() {
  if (_scaredAmount_ANIM) LazyAnimatorParmSetter::dispose(_scaredAmount_ANIM);
  _scaredAmount_ANIM.reset();
  Character::OnDestroy_callback();
}

void Villager::CharacterUpdate() {
  // Monsters within the fear radius (their colliders on the "Monster" layer), the dying ones left out.
  int count = 0;
  if (auto* physics = world().service<engine::physics::PhysicsWorld>()) {
    std::array<engine::physics::Collider*, kFearBuffer> buffer{};
    const int n = physics->overlapSphere(transform().position(), kFearRadius, buffer, QuickLayerMask::get().monster);
    // One living monster is enough, so the loop ends at the first and count is only ever 0 or 1.
    // The min keeps the index inside the buffer even if the reported number were larger.
    for (int i = 0; i < std::min<int>(n, static_cast<int>(kFearBuffer)) && count == 0; ++i) {
      // The collider may sit on a child object of the monster, hence the search upward through its
      // parents.
      Character* c = buffer[static_cast<size_t>(i)]->gameObject().getComponentInParent<Character>();
      if (c && !c->is_will_die()) ++count;
    }
  }
  _scaredTarget = count > 0 ? 1.0f : 0.0f;
  if (_scaredAmount_ANIM) _scaredAmount_ANIM->Enable_shift_towards(_scaredTarget);
}

// Both arguments are unused: a hit only triggers the reaction animation and raises a counter, and
// a dying villager no longer reacts.
void Villager::OnHit(float, glm::vec3) {
  if (is_will_die()) return;
  ++_wasHitPulses;
  if (_wasHit_ANIM) _wasHit_ANIM->ToggleBool(true, false);
}

void Villager::OnZeroHealth() {
  if (_deathSequenceStarted) {
    engine::log::error("villager's DeathSequence was launched as second time!");
    return;  // the running sequence completes the death
  }
  // Set before the sequence starts, so a further zero-health call is turned away even while the
  // first is still starting up.
  _deathSequenceStarted = true;
  _deathSequence_crtn = startSequence(DeathSequence(engine::Handle<Villager>(this)));
}

engine::Sequence Villager::DeathSequence(engine::Handle<Villager> self) {
  {
    Villager* v = self.get();
    if (!v) co_return;
    v->notify_will_die(false);
    if (VillagerLocomotion* loco = v->villagerLocomotion()) loco->OnWillDie_soon();
    PhoneInput::VibratePhone_ifAllowed();
  }
  // Checks once per frame for the flag that VillagerLocomotion::Die sets at its end. A villager
  // without a locomotion has no death to play and is removed on the first pass.
  for (;;) {
    Villager* v = self.get();
    if (!v) co_return;
    VillagerLocomotion* loco = v->villagerLocomotion();
    if (!loco || loco->ready_for_finishDeath) {
      // The HUD panel and the group are told while the villager still exists, because both find
      // their entry through its pointer. Destroying it first could leave an entry behind.
      if (VillagerHudSlots_Panel* panel = VillagerHudSlots_Panel::instance()) panel->rmv_vilager_from_its_HUD(v);
      if (DefZone* group = DefZone::instance()) group->UnristerVillager(v);
      v->Destroy_our_GameObj();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void Villager::Init(SpawnerLink* link) {
  VillagerSpawnBehavior* spawn = spawnBehavior();
  if (spawn) spawn->Init(link);
  // The locomotion subscribes to the spawn's completion in this call, so it has to run before
  // BeginSpawning; a spawn that completes at once would otherwise go unnoticed.
  if (VillagerLocomotion* loco = villagerLocomotion()) loco->Init_BeforeSpawnBegins();
  if (spawn) spawn->BeginSpawning(Callback0(this, &Villager::OnSpawnCompleted));
  if (FightZone* zone = FightZone::instance()) zone->NotifyMonsters_HoldAggro_ProtectedChar(this);
}

// Locomotion --------------------------------------------------------------------------------------------

VillagerLocomotion::VillagerLocomotion() = default;
VillagerLocomotion::~VillagerLocomotion() = default;

void VillagerLocomotion::describeFields(engine::FieldVisitor& v) {
  Locomotion_NavChar::describeFields(v);
  engine::field(v, "_go_defZoneLocation_ifCan", _go_defZoneLocation_ifCan);
}

// Called every frame while walking, so the result of the dynamic_cast is remembered and worked out
// again only when the owner changes. An owner that is not a villager gives null.
Villager* VillagerLocomotion::owner_asVillager() const {
  Character* owner = OWNER_character();
  if (!owner) return nullptr;
  if (!(_ownerSeen == engine::Handle<Character>(owner))) {
    _ownerSeen = owner;
    _ownerSeenAsVillager = dynamic_cast<Villager*>(owner);
  }
  return _ownerSeenAsVillager.get();
}

void VillagerLocomotion::Awake_callback() {
  Locomotion_NavChar::Awake_callback();
  _lazyAnim_fwdVelocity = LazyAnimatorParmSetter::getExisting_or_MakeNew(this, kForwardVelocity, 0, animator(), 7, 6);
  _idle_specialAnims_urgentExit = std::make_unique<SelfResetting_AnimParam>(engine::animation::ParamKey("Urgent Exit Idle Special-anims"), animator());
}

void VillagerLocomotion::OnDestroy_callback() {
  if (_lazyAnim_fwdVelocity) LazyAnimatorParmSetter::dispose(_lazyAnim_fwdVelocity);
  _lazyAnim_fwdVelocity.reset();
  Locomotion_NavChar::OnDestroy_callback();
}

void VillagerLocomotion::Init_BeforeSpawnBegins() {
  Villager* v = owner_asVillager();
  if (VillagerSpawnBehavior* spawn = v ? v->spawnBehavior() : nullptr)
    spawn->subscribe_OnSpawningCompleted(Callback0(this, &VillagerLocomotion::OnSpawnCompleted));
  // A repeated Init replaces the earlier wait. Two waits running side by side would each start
  // their own movement loop.
  if (world().sequences().running(_waitCrtn)) stopSequence(_waitCrtn);
  _waitCrtn = startSequence(WaitForSpawnToComplete(engine::Handle<VillagerLocomotion>(this)));
}

// Stops the mover at once, but the death itself starts later, when the running loop next looks at
// the state and launches Die.
void VillagerLocomotion::On_will_die_soon() {
  if (engine::navigation::NavMover* m = navAgent()) {
    m->clearPath();
    m->canMove = false;
  }
  _current_state = CurrentState::is_dead;
}

// Called each frame, yet it writes to the animator only on a change. The second flag lets the very
// first value through even if it equals the field's initial one.
void VillagerLocomotion::setMovingOrIdle(bool v) {
  if (_movingOrIdleWritten && _movingOrIdle == v) return;
  _movingOrIdle = v;
  _movingOrIdleWritten = true;
  if (engine::animation::Animator* a = animator()) a->setBool(engine::animation::ParamKey("moving_or_idle"), v);
}

// Waits in two stages: first until the owner's stats are initialized, then until the state allows
// walking or says the villager is dead. A pause holds back walking but not death, which is tested
// without regard to it.
engine::Sequence VillagerLocomotion::WaitForSpawnToComplete(engine::Handle<VillagerLocomotion> self) {
  for (;;) {
    VillagerLocomotion* l = self.get();
    if (!l) co_return;
    Character* owner = l->OWNER_character();
    if (owner && owner->character_stats().isInitialized()) break;
    co_await engine::NextFrame{};
  }
  for (;;) {
    VillagerLocomotion* l = self.get();
    if (!l) co_return;
    if (!Core::isPaused() && l->_current_state == CurrentState::idle_or_moving_to_destination) {
      l->startSequence(Idle_or_Moving_to_Destination(self));
      co_return;
    }
    if (l->_current_state == CurrentState::is_dead) {
      l->startSequence(Die(self));
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

engine::Sequence VillagerLocomotion::Idle_or_Moving_to_Destination(engine::Handle<VillagerLocomotion> self) {
  if (VillagerLocomotion* l = self.get())
    if (engine::navigation::NavMover* m = l->navAgent()) m->setEnabled(true);
  // The loop keeps running during a pause and merely skips its work, so a death is still noticed.
  // It ends itself after starting Die, so walking and dying do not run together.
  for (;;) {
    VillagerLocomotion* l = self.get();
    if (!l) co_return;
    if (l->_current_state == CurrentState::is_dead) {
      l->setMovingOrIdle(false);
      l->startSequence(Die(self));
      co_return;
    }
    if (!Core::isPaused()) {
      l->setMovingOrIdle(true);
      if (l->_lazyAnim_fwdVelocity) l->_lazyAnim_fwdVelocity->Enable_shift_towards(l->witnessed_SpeedPerSec());
      l->navigate_toDestination_ifNeeded();
    }
    co_await engine::NextFrame{};
  }
}

void VillagerLocomotion::navigate_toDestination_ifNeeded() {
  if (Core::isPaused() || !_go_defZoneLocation_ifCan) return;
  Villager* v = owner_asVillager();
  DefZone* group = DefZone::instance();
  if (!v || !group || !group->isVillagerRegistered(v)) return;
  engine::navigation::NavMover* mover = navAgent();
  if (!mover) return;
  const glm::vec3 G = group->getVillagerDestination(v);
  // A new path is requested only when the mover's current destination does not already match G,
  // which spares a search on every frame.
  if (!will_Destination_touch_Coord(G, 0)) {
    mover->destination = G;
    mover->searchPath();
  }
  // The mover is kept from moving on its own because the step is made by hand here. movementUpdate
  // proposes a position, ClampToNavMesh corrects it to player-walkable ground, and
  // finalizeMovement applies it; clamping after the last call would come too late for this frame.
  mover->canMove = false;
  glm::vec3 next = mover->position();
  glm::quat rot = mover->rotation();
  mover->movementUpdate(world().clock().deltaTime, next, rot);
  ClampToNavMesh(next, 1, NavTagMasks::playerWalkable);
  mover->finalizeMovement(next, rot);
}

// Plays the death animation, then the dissolve, then raises the flag that lets the villager be
// destroyed. Without a Dissolver the second wait still passes, so the total time is the same.
engine::Sequence VillagerLocomotion::Die(engine::Handle<VillagerLocomotion> self) {
  {
    VillagerLocomotion* l = self.get();
    if (!l) co_return;
    if (l->_idle_specialAnims_urgentExit) l->_idle_specialAnims_urgentExit->ToggleBool(true, false);
    if (engine::animation::Animator* a = l->animator()) a->setBool(engine::animation::ParamKey("is dead"), true);
    if (l->_lazyAnim_fwdVelocity) l->_lazyAnim_fwdVelocity->Enable_shift_towards(0);
  }
  co_await engine::WaitSeconds{kDeathAnimation};
  if (VillagerLocomotion* l = self.get()) {
    Character* owner = l->OWNER_character();
    if (Dissolver* d = owner ? owner->dissolveScript() : nullptr) d->Hide(kDissolve, false);
  }
  co_await engine::WaitSeconds{kDissolve};
  if (VillagerLocomotion* l = self.get()) l->ready_for_finishDeath = true;
}

// Animation events -------------------------------------------------------------------------------------

void VillagerAnimEvents_Receiver::describeFields(engine::FieldVisitor& v) {
  AnimatorEvents_Receiver::describeFields(v);
  engine::field(v, "_animator", _animator);
  engine::fieldInRange(v, "idle_LookAroundChance", idle_LookAroundChance, 0.0f, 1.0f);
}

void VillagerAnimEvents_Receiver::OnAnimUprightMove_animBegan(const Guaranteed_AnimEvent& e,
                                                              const std::string& senderName) {
  onAnimBlendtree_complete(e, senderName);
  // Picks the idle variant by a random draw at the start of the movement animation. With a chance
  // of 0.25, a draw of 0.2 gives index 1 and a draw of 0.6 gives index 0.
  _lastIdleSpecialIx = engine::Random::shared().value() <= idle_LookAroundChance ? 1 : 0;
  if (engine::animation::Animator* a = _animator.get()) a->setInteger(engine::animation::ParamKey("Idle Special ix"), _lastIdleSpecialIx);
}

}  // namespace hw
