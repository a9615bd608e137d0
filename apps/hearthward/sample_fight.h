// What the window samples that stage a fight on the "Test Field" (--monster-sample,
// --kinds-fight-sample) share: the knight's sample blow, the stand-in spawner around the spawn
// hollow, the sample's own ability catalogue, and the knight placed at the field's start.
//
// - The blow (`SampleBlow`, template "Sample Blow"): 8 damage (the catalogue's "_dmg") to its
//   target at birth, at once, with the usual aggro of a knight's hit; it ends after 0.3 s.
// - The stand-in spawner (`SampleHollowSpawner`): four border edges, the sides of a square 0.6 m
//   outside the 8 x 8 m hollow around `centre`.
// - The catalogue holds the blow's row and copies of the packaged rows a sample names (copied before
//   anything holds an entry of it; a row the packaged catalogue lacks is left out).
#pragma once

#include <initializer_list>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/monsters/I_MonsterSpawnerEdges.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace hw {
class AbilityInstantiator;
class AbilityManager;
class Character;
class PlayerCharacter;
}  // namespace hw

namespace hw::demo {

/// The middle of the field's spawn hollow (8 x 8 m, closed to the knight).
inline constexpr glm::vec3 kFieldSpawnHollow{-16.0f, 0.0f, 14.0f};

/// The four sides of the square 0.6 m outside the 8 x 8 m hollow around `centre`.
class SampleHollowSpawner : public engine::Component, public I_MonsterSpawnerEdges {
 public:
  glm::vec3 centre{0.0f};
  int borderEdgeCount() const override { return 4; }
  glm::vec3 nearestPoint_onBorderEdge(int ix, glm::vec3 p) const override;
};

/// Registers the blow and the stand-in spawner (once).
void registerSampleFightTypes();

/// Remembers the blow's template and makes a catalogue of the blow's row and the packaged rows of
/// `packagedClasses`; null when the catalogue text does not load. `who` starts the log lines.
std::unique_ptr<AbilityManager> makeSampleFightCatalogue(const char* who,
                                                         std::initializer_list<const char*> packagedClasses);

/// The knight strikes `target` with the blow (nothing when the catalogue in use lacks it).
void strikeWithSampleBlow(AbilityInstantiator& instantiator, PlayerCharacter& knight, Character& target);

/// The field's start point and player camera, found among the scene's roots; the scene's stand-in
/// knight body is switched off.
struct SampleField {
  engine::GameObject* start = nullptr;
  engine::GameObject* cameraGo = nullptr;
  engine::Camera* camera = nullptr;
};
SampleField findSampleField(engine::World& world);

/// The knight (template "Knight") at the field's start (0, 0, -10 without one), looking through the
/// field's camera, with no abilities of the player's; null (logged) when the template gives none.
PlayerCharacter* placeSampleKnight(engine::World& world, const SampleField& field, const char* who);

}  // namespace hw::demo
