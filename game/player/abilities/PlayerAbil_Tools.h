// Ours: a project helper, not one of the game's given classes.
// PlayerAbil_Tools: what the knight's abilities share: the scene's living villagers (through the
// villager group the world offers as its I_VillagerGroup service), body points with fallbacks,
// short effects made from a template, a random clip of a sound set, the medium camera shake, and
// the link of an ability to its owner's animation-event receiver.
#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/presentation/anim/Guaranteed_AnimEvent.h"

namespace engine {
class GameObject;
class World;
namespace audio {
class AudioSource;
}
}  // namespace engine

namespace hw {

class Character;
class PlayerAnimEvents_Receiver;
class RandomAudioScriptableObj;

namespace player_abils {

/// Fills `out` (cleared first) with the villagers of the world's villager group that still exist
/// and are not about to die, in registration order; empty without a group.
void livingVillagers(engine::World& world, std::vector<Character*>& out);
/// A character that carries the villager mark (I_VillagerCharacter).
bool isVillager(const Character* c);
/// The chest bone's position, or the character's own when it has none.
glm::vec3 chestPos(const Character& c);
/// The chest bone's object, or the character's own.
engine::GameObject& chestObject(Character& c);

/// An instance of the template at the point (under `parent` when given, keeping the world pose);
/// null for an empty or unknown template (logged once per call site by the loader).
engine::GameObject* spawnEffect(engine::World& world, const engine::AssetRef<engine::content::Template>& prefab,
                                glm::vec3 position, glm::quat rotation, engine::GameObject* parent = nullptr);
/// `spawnEffect`, then its emission stops after `stopAfter` seconds and it is destroyed
/// `destroyAfterStop` later (the frame driver runs both, so they outlive the ability).
engine::GameObject* spawnShortEffect(engine::World& world, const engine::AssetRef<engine::content::Template>& prefab,
                                     glm::vec3 position, glm::quat rotation, float stopAfter, float destroyAfterStop,
                                     engine::GameObject* parent = nullptr);
/// Plays a clip drawn from the set on the source; nothing without either.
void playRandom(engine::audio::AudioSource* source, const engine::AssetRef<RandomAudioScriptableObj>& set);
/// A medium shake of the gameplay camera (when a shaker lives).
void shakeCamera_medium();
/// The rotation that turns the up axis onto `normal`.
glm::quat upAlong(glm::vec3 normal);
/// The rotation with only the yaw of `q`.
glm::quat yawOnly(glm::quat q);

/// One ability's subscription to the owner's ability-effect events; removed by `unsubscribe` (the
/// abilities call it from their destroy step).
class AnimEventLink {
 public:
  using Handler = Guaranteed_AbilEvent_FuncPtr::DelegateType;
  /// Subscribes `handler` to the owner's receiver (nothing when the owner has none).
  void subscribe(Character* owner, Handler handler);
  void unsubscribe();
  bool subscribed() const { return _subscribed; }

 private:
  engine::Handle<engine::Component> _receiver;
  Handler _handler;
  bool _subscribed = false;
};

}  // namespace player_abils
}  // namespace hw
