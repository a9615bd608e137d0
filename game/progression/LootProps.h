// World loot props that only a scene's author places (nothing else in the game refers to them):
// - Chest: a click opens it once (its animator's bool "openchest"; a later click writes "Chest is
//   too far" to the log). A click is a press on the chest: a finger touching down, or the left
//   mouse button going down while the mouse is the pointer, whose ray from the main camera first
//   hits a collider of the chest's object or of one below it, with no HUD graphic under the press
//   (the HUD takes it). The chest looks for presses itself, each frame while it is active (the
//   engine sends no clicks to world objects); OnClicked is the handler. Its animation events
//   "PlaySound" and "SpawnDrops" (on the chest's own object, beside its animator) call PlaySound
//   and SpawnDrops; the drops are copies of the named templates, one every `dropRate` seconds of
//   game time, at the chest's position turned by a random angle about the vertical.
// - ItemList: when created, copies one template drawn uniformly from `lootList` at its own pose,
//   moves it under `parentName` (world position kept), then sets its local position to 0 and its
//   local rotation to (270, 0, 0) and plays its sound source when it has one. RandomizeLoot only
//   draws again.
// - AnimatedLoot: on its first frame sets its animator's "Itemspeed", "drop", "scale", "rotate",
//   "updown" and a random "droptype" in [0, 1].
// - Artifact and BookArtifact, CoffinArtifact, SkullArtifact: markers without behaviour.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/animation/animator.h"
#include "engine/content/object_tree.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class Chest : public Monobehoover {
 public:
  std::vector<std::string> lootObjectName;  ///< template names, dropped in order
  float dropRate = 0.1f;
  bool opened = false;

  void OnClicked();
  void PlaySound();
  void SpawnDrops();
  /// Whether a press at `screen` (pixels) clicks this chest (see above).
  bool isClickedAt(glm::vec2 screen) const;

  /// How far from the camera a press reaches into the world, metres.
  static constexpr float kClickReach = 500.0f;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void Update_callback() override;

 private:
  engine::Sequence InstantiateDrops();
  engine::Handle<engine::animation::Animator> _animator;
};

class ItemList : public engine::Component {
 public:
  std::vector<engine::AssetRef<engine::content::Template>> lootList;
  engine::Handle<engine::GameObject> parentName;
  engine::AssetRef<engine::content::Template> randomDrop;
  int index = 0;

  void RandomizeLoot();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

class AnimatedLoot : public Monobehoover {
 public:
  bool scale = false, rotate = false, updown = false;
  float speed = 1;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
};

class Artifact : public engine::Component {};
class BookArtifact : public Artifact {};
class CoffinArtifact : public Artifact {};
class SkullArtifact : public Artifact {};

}  // namespace hw
