/*
 * Small helpers the abilities call for villagers, body points, effects, sounds and camera shake.
 * Where something optional is absent, such as the villager group, a chest bone, a template or a
 * shaker, they fall back or do nothing, so callers need no tests of their own. AnimEventLink is
 * the part with state: it remembers receiver and handler so that the same pair can be undone
 * later.
 */
#include "game/player/abilities/PlayerAbil_Tools.h"

#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/content/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/player/I_VillagerGroup.h"
#include "game/player/PlayerCamera_Shaker.h"
#include "game/presentation/anim/PlayerAnimEvents_Receiver.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw::player_abils {

void livingVillagers(engine::World& world, std::vector<Character*>& out) {
  out.clear();
  if (I_VillagerGroup* group = world.service<I_VillagerGroup>()) group->copy_livingVillagers(out);
}

bool isVillager(const Character* c) { return c && dynamic_cast<const I_VillagerCharacter*>(c) != nullptr; }

glm::vec3 chestPos(const Character& c) {
  if (engine::Transform* t = c.chestBone_Transf()) return t->position();
  return c.transform().position();
}

engine::GameObject& chestObject(Character& c) {
  if (engine::Transform* t = c.chestBone_Transf()) return t->gameObject();
  return c.gameObject();
}

engine::GameObject* spawnEffect(engine::World& world, const engine::AssetRef<engine::content::Template>& prefab,
                                glm::vec3 position, glm::quat rotation, engine::GameObject* parent) {
  if (prefab.empty()) return nullptr;
  const engine::content::Template* t = prefab.get();
  if (!t) return nullptr;
  engine::GameObject* go = t->instantiate(world, position, rotation);
  // Parenting comes after placement and keeps the world pose, so the effect stays at the given
  // point and then follows its parent.
  if (go && parent) go->setParent(parent, true);
  return go;
}

engine::GameObject* spawnShortEffect(engine::World& world, const engine::AssetRef<engine::content::Template>& prefab,
                                     glm::vec3 position, glm::quat rotation, float stopAfter, float destroyAfterStop,
                                     engine::GameObject* parent) {
  engine::GameObject* go = spawnEffect(world, prefab, position, rotation, parent);
  if (go) Core::DelayDisableParticleEmission_WithDestroy(go, stopAfter, destroyAfterStop);
  return go;
}

void playRandom(engine::audio::AudioSource* source, const engine::AssetRef<RandomAudioScriptableObj>& set) {
  if (!source || set.empty()) return;
  RandomAudioScriptableObj* clips = engine::DataAssets::resolveAs<RandomAudioScriptableObj>(set);
  if (!clips) return;
  if (auto clip = clips->GetRandomClip()) {
    source->setClip(clip);
    source->play();
  }
}

void shakeCamera_medium() {
  if (PlayerCamera_Shaker* s = PlayerCamera_Shaker::instance()) s->Shake(PlayerCamera_Shaker::Amount::medium);
}

glm::quat upAlong(glm::vec3 normal) {
  const float len = glm::length(normal);
  // A near-zero normal has no direction and would divide by almost nothing, so it yields no
  // rotation.
  if (len < 1e-5f) return glm::quat(1, 0, 0, 0);
  return glm::rotation(glm::vec3(0, 1, 0), normal / len);
}

glm::quat yawOnly(glm::quat q) {
  const glm::vec3 f = q * glm::vec3(0, 0, 1);
  // Dropping f.y discards the pitch. A forward of (1, 0, 0) gives atan2(1, 0), a quarter turn
  // about the up axis.
  const float yaw = std::atan2(f.x, f.z);
  return glm::angleAxis(yaw, glm::vec3(0, 1, 0));
}

void AnimEventLink::subscribe(Character* owner, Handler handler) {
  // Dropping the earlier link first means that subscribing twice does not leave the handler
  // registered twice.
  unsubscribe();
  auto* r = owner ? dynamic_cast<PlayerAnimEvents_Receiver*>(owner->animEvents_receiver()) : nullptr;
  if (!r) return;
  _receiver = engine::Handle<engine::Component>(r);
  _handler = handler;
  r->_on_abil_VFX_event.add(_handler);
  _subscribed = true;
}

void AnimEventLink::unsubscribe() {
  if (!_subscribed) return;
  // The receiver may have been destroyed meanwhile; the cast then gives null and only the link's
  // own state is cleared. Handlers bound to an ability must be removed before that ability goes.
  if (auto* r = dynamic_cast<PlayerAnimEvents_Receiver*>(_receiver.get())) r->_on_abil_VFX_event.remove(_handler);
  _receiver.reset();
  _subscribed = false;
}

}  // namespace hw::player_abils
