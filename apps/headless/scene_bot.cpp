#include "apps/headless/scene_bot.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/core/camera.h"
#include "engine/core/content_paths.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/I_VillagerGroup.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/player/PlayerCharacter.h"
#include "game/scenes/flow/PlayerDeathManager.h"
#include "game/scenes/flow/SceneBegan_Panel.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/NextScene_Cards.h"
#include "game/scenes/flow/SceneCompleted_LootContainer.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneCompletionPanel.h"
#include "game/scenes/flow/SceneFailedPanel.h"
#include "game/scenes/flow/SceneCompletion_AnnounceText.h"
#include "game/scenes/flow/SceneKnight_Rig.h"

namespace hw {

namespace {
// The walking finger and the tapping finger are two touches at most, so a tap still fires while
// the knight walks; the villagers' finger is put down only while no tap is on, and lifted before
// the next tap (three touches at once would keep the buttons from firing).
constexpr int kWalkFinger = 0, kTapFinger = 1, kVillagerFinger = 2;
/// How far ahead of the knight the walking finger rests, along the road (metres).
constexpr float kLookAhead = 7.0f;
/// An engaged monster this close draws the knight off the road toward it.
constexpr float kEngageRange = 14.0f;
/// Within this distance the knight stands and fights: inside the shortest reach of its blows
/// (2.5 m for the punches), as monsters step about while they fight.
constexpr float kStrikeRange = 2.0f;
/// The walking finger goes at most this far ahead toward a monster (metres).
constexpr float kStepMetres = 6.0f;
/// While no blow is ready the knight keeps this far from the monster it fights (metres).
constexpr float kKeepAway = 5.0f;
/// The reach of an attack whose description names none (metres).
constexpr float kDefaultReach = 3.0f;
/// Frames between two looks at the buttons (a tap waits for the shades of the global cooldown to
/// clear, and for a raised shield to run out, as a player watching the buttons would).
constexpr int64_t kTapGap = 8;
/// The knight's health, as a share of its full health, under which the heals are worth a tap.
constexpr float kHealBelow = 0.8f;
/// The villagers are called every 2 s of walking, to a point this far behind the knight.
constexpr int64_t kVillagerGap = 120;
constexpr int64_t kVillagerHold = 12;
constexpr float kVillagersBehind = 3.5f;
/// The end of the road: within this many metres of its last point the knight waits at the gate.
constexpr float kRoadEndMetres = 6.0f;
/// Standing within this of one place for this many frames with the walking finger down, the bot
/// lifts the finger.
constexpr float kStillMetres = 0.05f;
constexpr int64_t kStillFrames = 60;

glm::vec3 bezier(const std::array<glm::vec3, 4>& c, float t) {
  const float u = 1 - t;
  return c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
}

float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

SceneBot::SceneBot(engine::World& world, const std::string& roadSpline) : world_(world) {
  auto record = geometry_content::loadSplineFile(engine::contentPath("geometry/" + roadSpline + ".spline.json"));
  if (record.ok() && record.value) {
    for (const geometry_content::CurveRecord& c : record.value->curves) {
      const int steps = std::max(2, static_cast<int>(c.lengthRecursive_cached));
      for (int k = 0; k < steps; ++k) road_.push_back(bezier(c.controlPoints, static_cast<float>(k) / steps));
    }
    if (!record.value->curves.empty()) road_.push_back(record.value->curves.back().controlPoints[3]);
  }
  reaches_.reserve(16);  // the knight's abilities met in play: the bot allocates nothing in a frame
  hook_ = world_.addHook(engine::FramePhase::Late, [this](engine::World&) { step(); });
}

SceneBot::~SceneBot() { world_.removeHook(hook_); }

void SceneBot::giveUp() {
  if (outcome_ != Outcome::Playing) return;
  outcome_ = Outcome::TimedOut;
  releaseWalk();  // lifts the fingers it holds, so nothing keeps walking once it stops
  releaseVillagerFinger();
}

glm::vec2 SceneBot::clampToScreen(glm::vec3 s) const {
  const float w = static_cast<float>(world_.screenWidth), h = static_cast<float>(world_.screenHeight);
  // Kept between the action buttons' columns, so the finger lands on the ground.
  return {std::clamp(s.x, 260.0f, w - 260.0f), std::clamp(s.y, 40.0f, h - 40.0f)};
}

void SceneBot::tapAt(glm::vec2 p) {
  world_.input().fingerDown(kTapFinger, p);
  tapPos_ = p;
  tapUpFrame_ = frame_ + 3;
}

void SceneBot::walkTo(glm::vec2 p) {
  if (!walking_) {
    world_.input().fingerDown(kWalkFinger, p);
    walking_ = true;
  } else {
    world_.input().fingerMove(kWalkFinger, p);
  }
  lastWalk_ = p;
}

void SceneBot::releaseWalk() {
  if (!walking_) return;
  world_.input().fingerUp(kWalkFinger, lastWalk_);
  walking_ = false;
}

void SceneBot::releaseVillagerFinger() {
  if (!villagerFinger_) return;
  world_.input().fingerUp(kVillagerFinger, villagerPos_);
  villagerFinger_ = false;
  villagerUpFrame_ = -1;
}

void SceneBot::trackProgress(glm::vec3 knight, bool wholeRoad) {
  // The knight's place along the road: the nearest sample in a window past the last one, or on the
  // whole road (after a hunt that may have taken the knight back along it).
  const size_t begin = wholeRoad ? 0 : progress_;
  const size_t end = wholeRoad ? road_.size() : std::min(road_.size(), progress_ + 40);
  float best = 1e30f;
  for (size_t i = begin; i < end; ++i) {
    const float d = flatDistance(road_[i], knight);
    if (d < best) {
      best = d;
      progress_ = i;
    }
  }
}

glm::vec3 SceneBot::roadPoint(size_t from, float metres, bool forward) const {
  float walked = 0;
  size_t i = from;
  while (walked < metres) {
    const size_t next = forward ? i + 1 : i - 1;
    if (forward ? next >= road_.size() : i == 0) break;
    walked += glm::distance(road_[i], road_[next]);
    i = next;
  }
  return road_[i];
}

MonsterCharacter* SceneBot::nearestEngaged(glm::vec3 at, float within) const {
  FightZone* zone = FightZone::instance();
  if (!zone) return nullptr;
  MonsterCharacter* best = nullptr;
  float bestDistance = within;
  for (const engine::Handle<MonsterCharacter>& h : zone->registeredMonsters()) {
    MonsterCharacter* m = h.get();
    if (!m || !m->isEngaged() || m->is_will_die() || !m->isActiveAndEnabled()) continue;
    const float d = flatDistance(m->transform().position(), at);
    if (d < bestDistance) {
      bestDistance = d;
      best = m;
    }
  }
  return best;
}

void SceneBot::steerVillagers(glm::vec3 knight, const engine::Camera& cam) {
  if (villagerFinger_) {
    if (frame_ >= villagerUpFrame_) releaseVillagerFinger();
    return;
  }
  I_VillagerGroup* group = VillagerGroup_Access::sceneGroup();
  if (!group || group->numRegisteredVillagers() == 0 || frame_ < nextVillagerFrame_ || tapUpFrame_ >= 0 ||
      !walking_)
    return;
  // A point on the road behind the knight, so the group keeps following without walking into the fight.
  const glm::vec3 behind = progress_ > 0 ? roadPoint(progress_, kVillagersBehind, false) : knight;
  villagerPos_ = clampToScreen(cam.worldToScreenPoint(behind));
  world_.input().fingerDown(kVillagerFinger, villagerPos_);
  villagerFinger_ = true;
  villagerUpFrame_ = frame_ + kVillagerHold;
  nextVillagerFrame_ = frame_ + kVillagerGap;
  ++villagerSends_;
  (void)knight;
}

void SceneBot::step() {
  ++frame_;
  if (tapUpFrame_ >= 0 && frame_ >= tapUpFrame_) {
    world_.input().fingerUp(kTapFinger, tapPos_);
    tapUpFrame_ = -1;
  }
  if (outcome_ != Outcome::Playing || road_.empty()) return;
  PlayerCharacter* knight = PlayerCharacter::instance();
  SceneCompletionManager* judge = SceneCompletionManager::instance();
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  const glm::vec2 top{world_.screenWidth * 0.5f, world_.screenHeight - 20.0f};

  // A card was chosen on an end panel: the run ends once the game runs again (the scene restarts in
  // place or the chosen one loads).
  if (cardTapped_) {
    if (Core::isPaused()) return;
    // The chosen scene is the current one once the switch behind the load screen ended (at once
    // for a restart in place).
    const LoadScene_del_Objects* loader = LoadScene_del_Objects::instance();
    if (CurrentScene_Info::thisSceneName() == cardScene_ && !(loader && loader->isLoading())) {
      outcome_ = endOutcome_;
      sceneReached_ = true;
    }
    return;
  }
  if (knight && !endNoted_)
    health_ = static_cast<int>(knight->character_stats().currStat_toUsableValue(StatName::health));
  if (judge && judge->isCompleted()) {
    releaseWalk();
    releaseVillagerFinger();
    if (!endNoted_) {
      endNoted_ = true;
      endOutcome_ = Outcome::Won;
      runSeconds_ = judge->timer().time_upToCompletion();
      if (judge->completionSnapshot()) villagers_ = judge->completionSnapshot()->villagers_whenCompleted;
      gold_ = judge->collectedGold();
    }
    // The completion text waits for touches; its end pauses the game for the win panel.
    if (Core::isPaused()) {
      if (stopAtEnd_ || !SceneCompletionPanel::instance()) {
        outcome_ = Outcome::Won;
        return;
      }
      driveWinPanel();
      return;
    }
    SceneCompletion_AnnounceText* text = SceneCompletion_AnnounceText::instance();
    if (text && text->isWaitingForTouch() && tapUpFrame_ < 0) tapAt(top);
    return;
  }
  if (!knight || !cam) return;
  if (knight->is_will_die() || knight->isDeathSequenceRunning()) {
    releaseWalk();
    releaseVillagerFinger();
    PlayerDeathManager* death = PlayerDeathManager::instance();
    if (!death || death->isFailing()) {
      if (!endNoted_) {
        endNoted_ = true;
        endOutcome_ = Outcome::Died;
        if (judge) runSeconds_ = judge->timer().elapsedTime_upToNow(static_cast<float>(world_.clock().time));
        gold_ = death ? death->lastKeptGold() : 0;
        health_ = 0;
      }
      if (stopAtEnd_ || !death || !death->_failedPanel) {
        outcome_ = Outcome::Died;
        return;
      }
      driveFailedPanel();
    }
    return;
  }
  if (SceneBegan_Panel* panel = SceneBegan_Panel::instance(); panel && panel->isShowing()) {
    if (tapUpFrame_ < 0 && (frame_ % 20) == 0) tapAt(top);
    return;
  }

  if (!roadEndsAtGate_ && judge) {
    // The bot's road ends in the end zone (the road itself goes on through the village gate).
    roadEndsAtGate_ = true;
    const glm::vec3 gate = judge->transform().position();
    size_t nearest = 0;
    for (size_t i = 0; i < road_.size(); ++i)
      if (flatDistance(road_[i], gate) < flatDistance(road_[nearest], gate)) nearest = i;
    road_.resize(nearest + 1);
  }
  const glm::vec3 at = knight->transform().position();
  // A finger held still sends no new destination, and an ability used since has dropped the last
  // one: when the knight stands with the finger down for a while, lift it, as a player would, so
  // the next walk is a fresh touch.
  if (walking_ && flatDistance(at, lastPlace_) < kStillMetres) {
    if (++stillFrames_ > kStillFrames) {
      releaseWalk();
      stillFrames_ = 0;
    }
  } else {
    lastPlace_ = at;
    stillFrames_ = 0;
  }
  // At the gate the end zone stays shut while anything is engaged: go for it wherever it is, and
  // keep at it (away from the gate) until nothing engaged is left. A fight or a hunt can take the
  // knight back along the road: through both and once they end the knight's place is looked for on
  // the whole road.
  const bool gateShut = judge && !judge->canPlayerCompleteYet();
  const bool huntEnded = huntingAtGate_ && !gateShut;
  trackProgress(at, huntEnded || fighting_);
  if (flatDistance(at, road_.back()) < kRoadEndMetres && gateShut) huntingAtGate_ = true;
  if (!gateShut) huntingAtGate_ = false;
  MonsterCharacter* foe = nearestEngaged(at, kEngageRange);
  if (!foe && huntingAtGate_) {
    foe = nearestEngaged(at, 1e9f);
    ++gateFrames_;
  }
  fighting_ = foe != nullptr;

  if (foe) {
    const glm::vec3 there = foe->transform().position();
    const float d = flatDistance(there, at);
    if (!anyBlowReady()) {
      // Every blow is cooling down: keep out of the monster's reach until one is ready.
      if (d < kKeepAway) {
        const glm::vec3 away = d > 0.01f ? (at - there) / d : glm::vec3(0, 0, -1);
        walkTo(clampToScreen(cam->worldToScreenPoint(at + away * kStepMetres)));
      } else {
        releaseWalk();
      }
    } else if (d > kStrikeRange) {
      // A point at most a few metres toward the monster, so it stays on the screen whatever the way.
      const glm::vec3 toward = at + (there - at) * (std::min(d, kStepMetres) / d);
      walkTo(clampToScreen(cam->worldToScreenPoint(toward)));
    }
    else
      releaseWalk();
    releaseVillagerFinger();
    if (frame_ >= nextAbilityFrame_ && tapUpFrame_ < 0) {
      tapUsefulButton(*knight, d);
      nextAbilityFrame_ = frame_ + kTapGap;
    }
    return;
  }
  // Between fights a hurt knight heals as it walks (no attack reaches a monster that is not there).
  if (frame_ >= nextAbilityFrame_ && tapUpFrame_ < 0 && !villagerFinger_) {
    tapUsefulButton(*knight, std::numeric_limits<float>::infinity());
    nextAbilityFrame_ = frame_ + kTapGap;
  }
  walkTo(clampToScreen(cam->worldToScreenPoint(roadPoint(progress_, kLookAhead, true))));
  steerVillagers(at, *cam);
}

namespace {
/// The centre of a UI rectangle on the screen (pixels), or none.
bool centreOf(const engine::GameObject* go, glm::vec2& at) {
  const auto* rt = go && go->activeInHierarchy() ? go->getComponent<engine::ui::RectTransform>() : nullptr;
  if (!rt) return false;
  const std::array<glm::vec3, 4> c = rt->worldCorners();
  at = glm::vec2(c[0] + c[2]) * 0.5f;
  return true;
}
}  // namespace

void SceneBot::driveWinPanel() {
  SceneCompletionPanel* panel = SceneCompletionPanel::instance();
  if (panel && static_cast<int>(panel->step()) != lastPanelStep_) {
    lastPanelStep_ = static_cast<int>(panel->step());
    engine::log::debug("bot: frame " + std::to_string(frame_) + ", win panel step " + std::to_string(lastPanelStep_));
  }
  if (!panel || tapUpFrame_ >= 0 || frame_ < nextPanelFrame_) return;
  const glm::vec2 top{world_.screenWidth * 0.5f, world_.screenHeight - 20.0f};
  using Step = SceneCompletionPanel::Step;
  glm::vec2 at;
  auto tapped = [&](glm::vec2 p) {
    tapAt(p);
    nextPanelFrame_ = frame_ + 15;  // a quarter of a second between two taps, as a player reads
  };
  switch (panel->step()) {
    case Step::FirstTouch:
    case Step::GoldBox:
    case Step::Tokens:
      if (panel->waitsForTouch()) tapped(top);
      return;
    case Step::Peeking:
      for (const auto& h : panel->_LootContainers)
        if (SceneCompleted_LootContainer* c = h.get(); c && c->isShown() && !c->isPeeked()) {
          if (centreOf(c->_selectingButonRegion ? &c->_selectingButonRegion->gameObject() : nullptr, at)) {
            tapped(at);
            ++peeks_;
          }
          return;
        }
      return;
    case Step::Choosing: {
      // The peeked container first (its colour is known), else the first one.
      int pick = 0;
      for (size_t i = 0; i < panel->_LootContainers.size(); ++i)
        if (SceneCompleted_LootContainer* c = panel->_LootContainers[i].get(); c && c->isPeeked()) {
          pick = static_cast<int>(i);
          break;
        }
      SceneCompleted_LootContainer* c =
          pick < static_cast<int>(panel->_LootContainers.size()) ? panel->_LootContainers[static_cast<size_t>(pick)].get() : nullptr;
      if (c && centreOf(c->_selectingButonRegion ? &c->_selectingButonRegion->gameObject() : nullptr, at)) {
        tapped(at);
        chosenChest_ = pick;
      }
      return;
    }
    case Step::Confirming:
      if (centreOf(panel->_confirmLootButton ? &panel->_confirmLootButton->gameObject() : nullptr, at)) {
        if (SceneCompleted_LootContainer* c = panel->chosenContainer())
          for (const auto& [gem, count] : c->itemsForReward_copy()) gems_ += count;
        tapped(at);
      }
      return;
    case Step::Cards:
    case Step::CallingBack:
      if (NextScene_3_Cards_Dealer* dealer = panel->_sceneCards_dealer.get()) tapFirstCard(*dealer);
      return;
    default:
      return;
  }
}

void SceneBot::driveFailedPanel() {
  SceneFailedPanel* panel = SceneFailedPanel::instance();
  if (panel && static_cast<int>(panel->step()) != lastPanelStep_) {
    lastPanelStep_ = static_cast<int>(panel->step());
    engine::log::debug("bot: frame " + std::to_string(frame_) + ", failure panel step " + std::to_string(lastPanelStep_));
  }
  if (!panel || tapUpFrame_ >= 0 || frame_ < nextPanelFrame_) return;
  const glm::vec2 top{world_.screenWidth * 0.5f, world_.screenHeight - 20.0f};
  if (panel->step() == SceneFailedPanel::Step::WaitingToHideGold) {
    tapAt(top);
    nextPanelFrame_ = frame_ + 15;
    return;
  }
  if (NextScene_3_Cards_Dealer* dealer = panel->_sceneCardsDealer.get()) tapFirstCard(*dealer);
}

void SceneBot::tapFirstCard(const NextScene_3_Cards_Dealer& dealer) {
  // The choice is made once the dealer has read a tap; until then a card is tapped when it is face
  // up (its flip played), as a player taps what they can read.
  if (!dealer.chosenScene().empty()) {
    cardScene_ = dealer.chosenScene();
    cardTapped_ = true;
    return;
  }
  NextScene_Card* card = dealer.card(0);
  glm::vec2 at;
  if (!dealer.waitsForChoice() || !card || !card->waitsForTap()) return;
  if (AnimateEvenWhenPaused* anim = card->_anim.get(); anim && anim->isPlaying()) return;
  if (!centreOf(&card->gameObject(), at)) return;
  tapAt(at);
  nextPanelFrame_ = frame_ + 15;
}

std::string SceneBot::panelSummary() const {
  if (cardScene_.empty()) return "";
  char line[256];
  if (endOutcome_ == Outcome::Won)
    std::snprintf(line, sizeof line, "bot: win panel: %d peeks, chest %d taken (%d gems), card \"%s\"%s", peeks_,
                  chosenChest_ + 1, gems_, cardScene_.c_str(), sceneReached_ ? ", which plays now" : "");
  else
    std::snprintf(line, sizeof line, "bot: failure panel: gold kept %d, card \"%s\"%s", gold_, cardScene_.c_str(),
                  sceneReached_ ? ", which plays now" : "");
  return line;
}

float SceneBot::reachOf(const AbilityInfo& a) {
  for (const auto& [info, reach] : reaches_)
    if (info == &a) return reach;
  // The reach the ability's own text names: its range or its radius.
  float reach = kDefaultReach;
  for (const char* name : {"_maxRange", "_radius", "_abilRange"}) {
    const auto it = a.defaultValues().find(std::string_view(name));
    if (it != a.defaultValues().end()) {
      reach = it->second._defaultVal;
      break;
    }
  }
  reaches_.emplace_back(&a, reach);
  return reach;
}

bool SceneBot::anyBlowReady() const {
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  if (!rig) return true;
  for (int b = 0; b < 4; ++b) {
    PlayerAbilActionButton* button = rig->button(b);
    const AbilityInfo* a = button && button->isActiveAndEnabled() ? button->currentAbilityInfo() : nullptr;
    if (a && !button->isOnCooldown() && (a->_isChanneled || a->abilityIntent == AbilityIntent::Offensive)) return true;
  }
  return false;
}

void SceneBot::tapUsefulButton(const PlayerCharacter& knight, float foeDistance) {
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  PlayerAbilActionButton_Manager* manager = PlayerAbilActionButton_Manager::instance();
  if (!rig || !manager) return;
  // Taps during the global cooldown are refused, and a tap while the shield is up drops it.
  if (manager->globalCooldown_remain() > 0 || manager->actionButton_currChanneled()) return;
  // After three fingers at once (the villagers' finger came down during this walk) the buttons
  // answer nothing until the screen is free: lift the walking finger first, tap at the next look.
  if (TouchHelper* touches = TouchHelper::instance(); touches && touches->maxNumTouches_recentInteraction() > 2) {
    releaseWalk();
    releaseVillagerFinger();
    return;
  }
  const CharacterStats& stats = knight.character_stats();
  const float full = stats.maxStat_toUsableValue(StatName::health);
  const float health = full > 0 ? stats.currStat_toUsableValue(StatName::health) / full : 1.0f;
  // What is worth a tap now, best first: the shield while the monster is within its dome (it turns
  // the button to its punch), a heal when hurt, then an attack that reaches the monster. Among
  // equals the buttons take turns.
  int best = -1, bestRank = 0;
  for (int k = 0; k < 4; ++k) {
    const int b = (nextButton_ + k) % 4;
    PlayerAbilActionButton* button = rig->button(b);
    const AbilityInfo* a = button && button->isActiveAndEnabled() ? button->currentAbilityInfo() : nullptr;
    if (!a || button->isOnCooldown()) continue;
    int rank = 0;
    if (a->_isChanneled)
      rank = foeDistance <= reachOf(*a) ? 3 : 0;
    else if (a->abilityIntent == AbilityIntent::Supportive)
      rank = health < kHealBelow ? 2 : 0;
    else
      rank = foeDistance <= reachOf(*a) ? 1 : 0;
    if (rank > bestRank) {
      best = b;
      bestRank = rank;
    }
  }
  if (best < 0) return;
  tapAt(rig->buttonCentre(best));
  ++taps_;
  nextButton_ = best + 1;
}

std::string SceneBot::summary() const {
  const char* what = outcome_ == Outcome::Won        ? "won"
                     : outcome_ == Outcome::Died     ? "died"
                     : outcome_ == Outcome::TimedOut ? "timed out"
                                                     : "playing";
  char line[256];
  std::snprintf(line, sizeof line, "bot: %s, run time %.1f s, villagers saved %d, gold %d, ability taps %d, knight's health %d",
                what, static_cast<double>(runSeconds_), villagers_, gold_, taps_, health_);
  return line;
}

}  // namespace hw
