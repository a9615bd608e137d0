// The tutorial scene's own material: BasicTutorialManger_sceneObjs (the single instance holding the
// villager spots, the spawner groups 1 to 5 whose walkable regions close while their fight runs, and
// the monster templates and spawners of the five fights) and SingleVillager_TutorialLocation, a
// glowing spot on the ground that a villager has to walk into during the villager lesson.
//
// A spot is off (inactive), waiting (on, not entered, starting colour), entered (on, entered colour)
// or fading (emission off, switching itself off after 5 s of game time). Turning it on from any state
// restarts it as waiting; turning it off works only from on. Only a collider on the "Villager" layer
// enters a spot. The colours are those of the spot's particle systems (their start colour, blended in
// game time). Main thread only; trigger entries arrive from the physics step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/physics/trigger_listener.h"

namespace engine {
class ParticleSystem;
}

namespace hw {

class MonsterSpawner;

class SingleVillager_TutorialLocation : public engine::Component, public engine::physics::TriggerListener {
 public:
  static constexpr float kFadeSeconds = 5;
  static constexpr float kEnteredBlendSeconds = 0.5f;

  std::vector<engine::Handle<engine::ParticleSystem>> _myColorableParticleSystems;
  glm::vec4 starting_color{0, 0.5f, 0, 0.5f};
  glm::vec4 entered_color{0, 0.5f, 0, 0.5f};

  bool _entered() const { return _enteredFlag; }

  void EnableGO_thenShowParticles();
  void DisableParticles_thenDisableGO();
  engine::Sequence Hide_thenDisableGO_crtn(float delayBeforeDisable);
  void ChangeColor_ParticleSystems(glm::vec4 wantedColor, float duration);

  void onTriggerEnter(engine::physics::Collider& other) override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void setEmission(bool on);
  engine::Sequence blend(glm::vec4 to, float duration);

  bool _enteredFlag = false;
  engine::SequenceHandle _blend;
};

class BasicTutorialManger_sceneObjs : public engine::Component {
 public:
  static constexpr int kGroups = 5;

  static BasicTutorialManger_sceneObjs* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  std::vector<engine::Handle<SingleVillager_TutorialLocation>> _villager_destinations;
  std::vector<engine::Handle<MonsterSpawner>> group_1_spawnersToLock, group_2_spawnersToLock, group_3_spawnersToLock,
      group_4_spawnersToLock, group_5_spawnersToLock;
  engine::AssetRef<engine::content::Template> _grp1_monster_PREFAB, _grp2_monster_PREFAB, _grp3_monster_PREFAB,
      _grp4_monster_PREFAB, _grp5_monster_PREFAB;
  engine::Handle<MonsterSpawner> _grp1_monster_spawner, _grp2_monster_spawner, _grp3_monster_spawner,
      _grp4_monster_spawner, _grp5_monster_spawner;
  engine::Handle<engine::GameObject> _grp2_monster_coord;

  /// Group 1..5's spawners to lock, template and spawner (an empty list and null otherwise).
  const std::vector<engine::Handle<MonsterSpawner>>& spawnersToLock(int group) const;
  std::string_view monsterTemplate(int group) const;
  MonsterSpawner* monsterSpawner(int group) const;

  /// Every spot off (faded), then every group's regions opened, in group and list order.
  void Revert();
  /// Logs an error line for each missing link (a spot, a template, a spawner, a spawner without an
  /// instant link); true when all are there.
  bool validate() const;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  static inline engine::Handle<BasicTutorialManger_sceneObjs> _instance;
};

}  // namespace hw
