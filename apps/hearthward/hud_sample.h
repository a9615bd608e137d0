// The HUD sample (--hud-sample): three monsters on the demo field, each with its floating
// nameplate (health bar, level tag, charge slot) and a coloured ground ring, under a sky dome that
// the sky colour probes tint. Half a second in, the game pauses for inspection so that nameplates
// take taps; a scripted tap on the middle monster's nameplate opens the monster information panel.
// The nameplate, the ring, the dome with its probes and the panel are the content templates
// "Monster Nameplate", "Selection Ring", "Sky Dome" and "Monster Info Panel".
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

struct HudMonsterSpec {
  const char* name;
  glm::vec3 at;
  int level;
};
inline constexpr HudMonsterSpec kHudMonsters[3] = {{"Bone Scout", {-5.2f, 0.0f, -1.5f}, 2},
                                                   {"Grave Brute", {-2.2f, 0.0f, 1.8f}, 5},
                                                   {"Marrow Archer", {1.4f, 0.0f, -2.6f}, 3}};
/// The monster whose nameplate the script taps.
inline constexpr int kHudTappedMonster = 1;
/// Frames of the script: pause for inspection, finger down and up on the nameplate.
inline constexpr int kHudPauseFrame = 30;
inline constexpr int kHudTapDownFrame = 50;
inline constexpr int kHudTapUpFrame = 52;
/// Object names, for tests.
inline constexpr const char* kHudInfoPanelName = "Monster Info Panel";
inline constexpr const char* kHudNameplateAreaName = "Nameplate Area";

void registerHudSampleTypes();

class HudSample {
 public:
  /// Builds the sample in `world` after its first scene loaded.
  explicit HudSample(engine::World& world);
  ~HudSample();
  HudSample(const HudSample&) = delete;
  HudSample& operator=(const HudSample&) = delete;

  Character* monster(int i) const;

 private:
  std::unique_ptr<AbilityManager> catalogue_;
  engine::Handle<engine::Component> monsters_[3];
};

}  // namespace hw::demo
