// SceneBot: plays a scene of the scene flow through touches only, the way a person would: it
// closes the begin panel, holds a finger on the road a little ahead of the knight and moves it
// along as the knight walks, now and then puts a second finger on the road behind the knight so the
// villagers follow, goes for engaged monsters near the knight and taps the buttons whose shown
// ability is worth it (an attack that reaches the monster, the shield at a monster within its dome, a
// heal when the knight is hurt, also between fights), waiting for the global cooldown's shade and a
// raised shield as a player watching the buttons would; while every blow is cooling down it keeps
// out of the monster's reach; it waits at the end of the road (fighting what is still engaged) until
// the end zone lets the knight in, and touches through the completion text. Its decisions read the game (where
// the knight, the monsters and the villagers are, what the panels wait for); its only actions are
// fingers pushed into the world's input.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/world.h"

namespace engine {
class Camera;
}

namespace hw {

class AbilityInfo;
class NextScene_3_Cards_Dealer;
class MonsterCharacter;
class PlayerCharacter;

class SceneBot {
 public:
  enum class Outcome { Playing, Won, Died, TimedOut };

  /// Reads the road from the content geometry file `roadSpline` (its curves sampled every metre or
  /// so); hooks itself into the world's late phase.
  SceneBot(engine::World& world, const std::string& roadSpline);
  ~SceneBot();
  SceneBot(const SceneBot&) = delete;
  SceneBot& operator=(const SceneBot&) = delete;

  Outcome outcome() const { return outcome_; }
  bool roadLoaded() const { return !road_.empty(); }
  /// The run time at the end (the judge's timer), the villagers saved and the gold collected (on a
  /// death: the gold the death kept).
  float runSeconds() const { return runSeconds_; }
  int villagersSaved() const { return villagers_; }
  int gold() const { return gold_; }
  int abilityTaps() const { return taps_; }
  /// The knight's health when the run ended (0 after a death).
  int knightHealth() const { return health_; }
  int villagerSends() const { return villagerSends_; }
  /// Frames spent standing at the end of the road while engaged monsters kept the end zone shut.
  int64_t gateFrames() const { return gateFrames_; }
  /// Marks the run as timed out unless it ended.
  void giveUp();
  std::string summary() const;
  /// Stop when the scene ends (the win panel's pause or the death's hand-over), before the panels.
  void stopAtEnd(bool on) { stopAtEnd_ = on; }
  /// What the bot did on the end panels ("" when it met none): the peeks, the chest and its gems,
  /// the card chosen.
  std::string panelSummary() const;

 private:
  void step();
  void tapAt(glm::vec2 p);
  /// Taps through the win panel and the failure panel as a player would, one tap at a time.
  void driveWinPanel();
  void driveFailedPanel();
  void tapFirstCard(const NextScene_3_Cards_Dealer& dealer);
  void noteEnd();
  void walkTo(glm::vec2 p);
  void releaseWalk();
  void releaseVillagerFinger();
  void steerVillagers(glm::vec3 knight, const engine::Camera& cam);
  MonsterCharacter* nearestEngaged(glm::vec3 at, float within) const;
  glm::vec3 roadPoint(size_t from, float metres, bool forward) const;
  void trackProgress(glm::vec3 knight, bool wholeRoad);
  glm::vec2 clampToScreen(glm::vec3 screen) const;
  /// Taps the button whose shown ability is worth using now, if any.
  void tapUsefulButton(const PlayerCharacter& knight, float foeDistance);
  /// Whether a button shows an attack (or the shield) that is not cooling down.
  bool anyBlowReady() const;
  /// How far an ability reaches, as its catalogue entry tells (kept per ability once read).
  float reachOf(const AbilityInfo& a);

  engine::World& world_;
  int hook_ = 0;
  std::vector<glm::vec3> road_;
  size_t progress_ = 0;
  bool roadEndsAtGate_ = false;
  bool huntingAtGate_ = false;
  bool fighting_ = false;  ///< it went for an engaged monster in the last frame
  Outcome outcome_ = Outcome::Playing;
  float runSeconds_ = 0;
  int villagers_ = 0, gold_ = 0, taps_ = 0, villagerSends_ = 0, health_ = 0;
  int64_t gateFrames_ = 0;
  bool walking_ = false;
  glm::vec3 lastPlace_{0};
  int64_t stillFrames_ = 0;  ///< frames the knight has not moved while the walking finger was down
  int64_t frame_ = 0;
  int64_t tapUpFrame_ = -1;
  glm::vec2 tapPos_{0};
  int64_t nextAbilityFrame_ = 0;
  int nextButton_ = 0;
  glm::vec2 lastWalk_{0};
  bool villagerFinger_ = false;
  int64_t villagerUpFrame_ = -1, nextVillagerFrame_ = 0;
  glm::vec2 villagerPos_{0};
  std::vector<std::pair<const AbilityInfo*, float>> reaches_;
  bool stopAtEnd_ = false;
  bool endNoted_ = false;
  bool cardTapped_ = false;
  bool sceneReached_ = false;
  int lastPanelStep_ = -1;  ///< for the debug trace of the panels' steps  ///< the chosen card's scene became the current one  ///< a next-scene card was tapped: the run ends once the game runs again
  Outcome endOutcome_ = Outcome::Playing;
  int64_t nextPanelFrame_ = 0;
  int peeks_ = 0, chosenChest_ = -1, gems_ = 0;
  std::string cardScene_;
};

}  // namespace hw
