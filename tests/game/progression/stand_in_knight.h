// A stand-in for the player's knight (a plain character with an in-game name), registered as the
// knight the records act on for the fixture's life.
#pragma once

#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/progression/PlayerKnight.h"
#include "tests/game/combat/CombatDoubles.h"

namespace hw::test {

class StandInKnight : public Character {
 public:
  StandInKnight() {
    _inGameName = "Sir Test";
    set_statCurves(identityCurves());
  }

 protected:
  void CharacterUpdate() override {}
  void CharacterAwake() override {}
  void OnZeroHealth() override {}
  void OnHit(float, glm::vec3) override {}
  void OnHealed(float, glm::vec3) override {}
};

struct KnightInWorld {
  explicit KnightInWorld(engine::World& world) : knight(world.createObject("Knight")->addComponent<StandInKnight>()) {
    PlayerKnight::set(knight);
  }
  ~KnightInWorld() { PlayerKnight::set(nullptr); }
  StandInKnight* knight;
};

}  // namespace hw::test
