/*
 * Ties the knight into the game: it registers itself in a class-wide list on waking, and
 * instance() later fills the local slot from that list. Dying runs as a sequence that polls the
 * locomotion each frame and then launches the death manager, while a scene restart strips
 * temporary stat changes before restoring the starting stats. The other components are reached
 * through checked handles, so a destroyed one reads as null.
 */
#include "game/player/PlayerCharacter.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/NavTagMasks.h"
#include "game/combat/StatsExtras.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerKnight.h"

namespace hw {

engine::Handle<PlayerCharacter> PlayerCharacter::_instance;
std::vector<engine::Handle<PlayerCharacter>> PlayerCharacter::_ST_allPlayers;

PlayerCharacter::PlayerCharacter() { _combatantKind = CombatantKind::Player; }

PlayerCharacter* PlayerCharacter::instance() {
  // The slot is tested through its handle, so a destroyed knight counts as empty and a new one can
  // be found.
  if (!_instance.get()) {
    for (const auto& h : _ST_allPlayers) {
      if (PlayerCharacter* found = h.get()) {
        found->InitSingleton_afterFound();
        break;
      }
    }
  }
  return _instance.get();
}

// Claiming the slot and finding the frame-rate label happen together. A knight that is not local
// leaves the slot as it was but still looks for the label.
void PlayerCharacter::InitSingleton_afterFound() {
  if (_isLocalPlayer) _instance = engine::Handle<PlayerCharacter>(this);
  // A one-time search of the loaded scenes (only when a knight is found for the slot).
  for (const auto& scene : world().scenes()) {
    for (engine::GameObject* root : scene->rootObjects()) {
      engine::GameObject* go = root->name() == "fps debug text" ? root : root->findChild("fps debug text");
      // An inactive label does not end the search; the next root is tried.
      if (go && go->activeInHierarchy()) {
        _fpsCounter = engine::Handle<engine::ui::Text>(go->getComponent<engine::ui::Text>());
        return;
      }
    }
  }
}

std::vector<PlayerCharacter*> PlayerCharacter::ST_allPlayers_copy() {
  std::vector<PlayerCharacter*> out;
  out.reserve(_ST_allPlayers.size());
  for (const auto& h : _ST_allPlayers)
    if (PlayerCharacter* p = h.get()) out.push_back(p);
  return out;
}

void PlayerCharacter::ResetClassWide_forTests() {
  _instance = {};
  _ST_allPlayers.clear();
}

PlayerKnightLocomotion* PlayerCharacter::playerLocomotion() const {
  // The handle holds a plain component, so the cast gives null when nothing is set, the component
  // is gone or it is of another type.
  return dynamic_cast<PlayerKnightLocomotion*>(_playerLocomotion.get());
}

void PlayerCharacter::set_playerLocomotion(PlayerKnightLocomotion* locomotion) { _playerLocomotion = locomotion; }

Inventory* PlayerCharacter::inventory() const { return Inventory::getInventory_ofLocalPlayer(); }

bool PlayerCharacter::isDeathSequenceRunning() const {
  // Both tests are needed: an empty handle means no death was started or it was handed over, and a
  // set one may belong to a sequence that has stopped.
  return _deathSequence && world().sequences().running(_deathSequence);
}

bool PlayerCharacter::TryDashTo_NearestEnemy(float searchRadius) {
  PlayerKnightLocomotion* loco = playerLocomotion();
  if (!loco || loco->isDashing() || loco->stopMoving_lock().isLocked() || loco->stopRotating_lock().isLocked())
    return false;
  const glm::vec3 from = transform().position();
  const std::vector<Character*> found = CharacterAbility::CheckCharsBySphere(
      world(), from, searchRadius, QuickLayerMask::get().monster, /*ignoreDead=*/true);
  Character* nearest = nullptr;
  float best = 0;
  for (Character* c : found) {
    const glm::vec3 d = c->transform().position() - from;
    // Squared distances order the same as real ones, so no root is needed: monsters 3 m and 4 m
    // away compare as 9 and 16.
    const float sq = glm::dot(d, d);
    if (!nearest || sq < best) {
      nearest = c;
      best = sq;
    }
  }
  if (!nearest) return false;
  loco->Dash_to_Character(*nearest, {}, NavTagMasks::playerWalkable, 1.5f, 6);
  return true;
}

// Character steps ---------------------------------------------------------------------------------

void PlayerCharacter::CharacterAwake() {
  // The list entry made here is what instance() searches, so a knight can't be found before this
  // step has run.
  if (_isLocalPlayer) PlayerKnight::set(this);
  const engine::Handle<PlayerCharacter> self(this);
  if (std::find(_ST_allPlayers.begin(), _ST_allPlayers.end(), self) == _ST_allPlayers.end())
    _ST_allPlayers.push_back(self);
}

void PlayerCharacter::CharacterStart() {
  Character::CharacterStart();
  set_Level_1based(1);
}

void PlayerCharacter::CharacterUpdate() {
  // While paused the label keeps its last text.
  if (Core::isPaused()) return;
  engine::ui::Text* label = _fpsCounter.get();
  if (!label) return;
  const float dt = world().clock().deltaTime;
  const float fps = 1.0f / dt;
  char digits[24];
  // Writes the shortest digits that read back as the same float, without a terminator; res.ptr
  // marks the end, and 24 characters are enough for any float.
  auto res = std::to_chars(digits, digits + sizeof digits, fps);
  std::string text = "FPS: ";
  text.append(digits, res.ptr);
  label->setText(text);
}

void PlayerCharacter::OnZeroHealth() {
  if (isDeathSequenceRunning()) {
    engine::log::error("DeathSequence was invoked once again on PlayerCharacter");
    return;
  }
  _deathSequence = startSequence(DeathSequence(engine::Handle<PlayerCharacter>(this)));
}

// Static and given a handle instead of using a member's this, because the knight may be destroyed
// while the sequence waits between frames.
engine::Sequence PlayerCharacter::DeathSequence(engine::Handle<PlayerCharacter> self) {
  self->notify_will_die(false);
  if (PlayerKnightLocomotion* loco = self->playerLocomotion()) loco->OnWillDie_soon();
  for (;;) {
    // Looked up again after each wait; a pointer kept from the previous frame could dangle.
    PlayerCharacter* knight = self.get();
    if (!knight) co_return;
    PlayerKnightLocomotion* loco = knight->playerLocomotion();
    // A knight without a locomotion has no death to wait for and hands over at once. Otherwise the
    // flag is raised by the locomotion's own timed death sequence.
    if (!loco || loco->ready_for_finishDeath) {
      if (I_PlayerDeathManager* manager = knight->_deathManager.get())
        manager->Launch();
      else
        engine::log::warning("PlayerCharacter: the knight died with no death manager to take over");
      // Clearing the handle marks the death as handed over, so a later death can start a new
      // sequence.
      knight->_deathSequence = {};
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void PlayerCharacter::OnSceneRestart() {
  cancel_notify_will_die();
  // The restored knight carries no additive stat change of the ended scene: each is undone first,
  // so the restore leaves no entry behind whose later removal (by its ability's end, which comes
  // after this restore) would subtract it from the restored values.
  CharacterStats& s = character_stats();
  if (StatsExtras* x = s.statsExtras()) {
    // Requestors are copied out first, since removing changes while walking the maps could
    // invalidate the iteration. The fixed array takes 16 per pass and the outer loop repeats until
    // both maps are empty: 20 different requestors with one entry each take two passes, 16 and
    // then 4. The loop therefore depends on each removal really taking entries out.
    std::array<StatRequestor, 16> requestors{};
    for (;;) {
      size_t n = 0;
      for (const StatsByRequestor* m : {&x->curr_tempChanges(), &x->max_tempChanges()})
        for (const auto& e : m->entries())
          if (n < requestors.size()) requestors[n++] = e.first;
      if (n == 0) break;
      for (size_t i = 0; i < n; ++i) s.Rmv_a_tempChange(requestors[i], StatName::unknown);
    }
  }
  // Must come after the removals above, which would otherwise alter the restored values.
  s.maxAndCurr_fromStartingStats(false);
}

void PlayerCharacter::OnDestroy_callback() {
  const engine::Handle<PlayerCharacter> self(this);
  // The remaining knights keep their creation order.
  _ST_allPlayers.erase(std::remove(_ST_allPlayers.begin(), _ST_allPlayers.end(), self), _ST_allPlayers.end());
  Character::OnDestroy_callback();
}

void PlayerCharacter::describeFields(engine::FieldVisitor& v) {
  Character::describeFields(v);
  engine::field(v, "_isLocalPlayer", _isLocalPlayer);
  engine::field(v, "_playerLocomotion", _playerLocomotion);
  engine::field(v, "_playerAbilBrain", _playerAbilBrain);
  engine::field(v, "_playerCamera", _playerCamera);
  engine::field(v, "_deathManager", _deathManager);
  engine::field(v, "_autopilot_searchRadius", _autopilot_searchRadius);
}

}  // namespace hw
