// The character sample (--character-sample): two straw training dummies beside the knight take
// hits from abilities spawned through the ability framework. The left dummy takes one hit and
// keeps standing; the right one takes a fatal hit, raises its zero-health step one frame later,
// announces its death and dissolves over 0.6 s before it is removed. Every hit's number rises
// over the dummy's head from CoreUI's pool of floating texts. Every few seconds the missing
// dummies come back and the sequence repeats.
//
// The sample's abilities live in a catalogue of its own, made from text and in use while the
// sample exists (the packaged catalogue holds no row a demonstration may use); their templates
// are made from text too. The dummies' bodies are the content template "Training Dummy", whose
// Dissolver lists every renderer of the body.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace hw {
class AbilityManager;
class Character;
}  // namespace hw

namespace hw::demo {

/// Where the sample puts its dummies (the ground of the demo field).
inline constexpr glm::vec3 kStandingDummyAt{-2.5f, 0.0f, -3.5f};
inline constexpr glm::vec3 kFallingDummyAt{2.9f, 0.0f, -3.5f};
/// Height of the head point the numbers rise from, above a dummy's origin.
inline constexpr float kDummyHeadHeight = 2.55f;
/// Game time of the first hits after the sample is built, and the length of one round.
inline constexpr float kStandingHitAt = 0.05f;
inline constexpr float kFatalHitAt = 0.15f;
inline constexpr float kRoundSeconds = 3.0f;
/// Object names of the two dummies, for tests that look for them.
inline constexpr const char* kStandingDummyName = "Standing Dummy";
inline constexpr const char* kFallingDummyName = "Falling Dummy";

/// Registers the sample's character and ability classes (idempotent).
void registerCharacterSampleTypes();

/// The running sample. Keep it alive until the world is gone: the world's abilities read the
/// sample catalogue until they are destroyed.
class CharacterSample {
 public:
  /// Builds the sample in `world` (after its first scene loaded): the HUD with CoreUI and its
  /// number template, the attacker and the director that stages the rounds.
  explicit CharacterSample(engine::World& world);
  ~CharacterSample();
  CharacterSample(const CharacterSample&) = delete;
  CharacterSample& operator=(const CharacterSample&) = delete;

  /// The dummies of the current round (null once removed).
  Character* standingDummy() const;
  Character* fallingDummy() const;

 private:
  std::unique_ptr<AbilityManager> catalogue_;
  engine::Handle<engine::Component> director_;
};

}  // namespace hw::demo
