// The knight on the obstacle course: a combat world with physics, navigation and the course loaded
// (ground of tag 1, a wall across z = 0 with a 4 m gap at x = 0), a touch tracker, and a knight
// made by hand at the south point with its mover, locomotion, start marker and a camera looking
// down at the field.
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/content/scene_manager.h"
#include "engine/core/camera.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_seeker.h"
#include "engine/navigation/nav_system.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/register_render_types.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/player/VillagerPlayer_MoveUIController.h"
#include "game/player/register_player.h"
#include "tests/game/combat/CombatWorld.h"

namespace hw::test {

/// The knight with the references a template would set.
class TestKnight : public PlayerCharacter {
 public:
  TestKnight() { set_statCurves(identityCurves(100)); }
  void setMover(engine::navigation::NavMover* m) { _navAgentComponent = m; }
  void setLoco(Locomotion_NavChar* l) {
    _locomotion_navChar = l;
    set_playerLocomotion(dynamic_cast<PlayerKnightLocomotion*>(l));
  }
  void setIncap(Character_Incapacitations* i) { _incapacitations = i; }
  void setBody(CharacterBodypart part, engine::GameObject* go) { _body[static_cast<size_t>(part)] = go; }
  void setAnimator(engine::Component* a) { _animatorComponent = a; }
  void setGear(engine::Component* g) { _currGear_holder = g; }
};

/// Counts the hand-overs of the knight's death.
class TestDeathManager : public engine::Component, public I_PlayerDeathManager {
 public:
  std::vector<double> launches;
  void Launch() override { launches.push_back(world().clock().time); }
};

struct KnightField : CombatWorld {
  engine::physics::PhysicsWorld physics{world};
  engine::navigation::NavSystem nav{world};
  engine::content::SceneManager scenes{world};
  TestKnight* knight = nullptr;
  PlayerKnightLocomotion* loco = nullptr;
  engine::navigation::NavMover* mover = nullptr;
  engine::GameObject* startMarker = nullptr;
  engine::Camera* cam = nullptr;
  TouchHelper* touches = nullptr;
  static constexpr glm::vec3 kStart{10, 0, -10};

  explicit KnightField(const std::string& catalogueJson = testCatalogueJson()) : CombatWorld(catalogueJson) {
    PlayerCharacter::ResetClassWide_forTests();
    NavDestionation_Marker::ResetClassWide_forTests();
    engine::registerRenderTypes();
    engine::navigation::registerNavigationTypes();
    registerPlayerTypes();
    auto& r = engine::TypeRegistry::instance();
    r.add<TestKnight, PlayerCharacter>("TestKnight");
    r.add<TestDeathManager, engine::Component>("TestDeathManager");
    EXPECT_NE(scenes.loadScene("Obstacle Course"), nullptr);
    touches = world.createObject("touches")->addComponent<TouchHelper>();
    run(1);  // the course's graph is built in this frame's late phase
    physics.syncTransforms();

    engine::GameObject* camGo = world.createObject("knight camera");
    camGo->transform().setPosition({0, 40, -25});
    camGo->transform().lookAt({0, 0, 0});
    cam = camGo->addComponent<engine::Camera>();

    startMarker = world.createObject("start");
    startMarker->transform().setPosition(kStart);

    engine::GameObject* k = world.createObject("knight");
    k->transform().setPosition(kStart + glm::vec3(3, 0, 0));
    mover = k->addComponent<engine::navigation::NavMover>();
    mover->canMove = false;
    auto* incap = k->addComponent<Character_Incapacitations>();
    knight = k->addComponent<TestKnight>();
    loco = k->addComponent<PlayerKnightLocomotion>();
    knight->setMover(mover);
    knight->setLoco(loco);
    knight->setIncap(incap);
    knight->set_playerCamera(cam);
    loco->_OWNER = knight;
    loco->_navAgent = mover;
    loco->_playerCharacter = knight;
    loco->_playerOnSpawn_startLocation = startMarker;
  }
  ~KnightField() {
    PlayerCharacter::ResetClassWide_forTests();
    NavDestionation_Marker::ResetClassWide_forTests();
  }

  glm::vec3 knightPos() const { return mover->position(); }
  glm::vec2 screenOf(glm::vec3 p) const {
    glm::vec3 s = cam->worldToScreenPoint(p);
    return {s.x, s.y};
  }
  /// Frames until `seconds` of game time passed.
  void runSeconds(double seconds) {
    const double end = world.clock().time + seconds;
    while (world.clock().time < end - 1e-9) run();
  }
};

inline float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace hw::test
