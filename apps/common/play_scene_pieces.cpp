/*
 * Pairs readable names with yes/no tests on a world and reports the names whose test fails. The
 * logging function calls the collecting one, which walks the table in order, but only when the
 * world search finds a knight rig; without one the list stays empty and nothing is logged. Some
 * tests search the world passed in, while others ignore it and ask a class-wide instance. Nothing
 * is cached between calls, so each call repeats all the lookups.
 */
#include "apps/common/play_scene_pieces.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph_builder.h"
#include "game/combat/Character.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/spawning/MonsterSpawn_Manager.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/villagers/Villager.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/LootSpawn_Manager.h"
#include "game/progression/NewGameVersion_welcomePanel.h"
#include "game/progression/PlayerInventory_InitAndUpdate.h"
#include "game/scenes/SceneBegin_Manager.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/PlayerDeathManager.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/scenes/flow/SceneRemainingTime_tracker.h"
#include "game/scenes/flow/SceneStarting_Zone.h"

namespace hw {

namespace {

using engine::World;

// Has the same signature as PlayScenePiece::present, so the address of an instantiation goes
// straight into the table without a lambda.
template <typename T>
bool has(const World& w) {
  return w.findFirst<T>(true) != nullptr;
}

// Null both when there is no rig and when the rig has no knight yet, so callers test the result
// before using it.
PlayerCharacter* rigKnight(const World&) {
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  return rig ? rig->knight() : nullptr;
}

CoreUI* coreUi(const World&) { return CoreUI::instance(); }

/// Every character of kind T in the world passes `ok` (true when there is none).
template <typename T, typename Ok>
bool every(const World& w, Ok ok) {
  // A character marked as about to die counts as passing without `ok` being called. With three
  // monsters, one of them dying and without a ring, the answer is still true if the other two have
  // theirs.
  for (T* c : w.findAll<T>(true))
    if (!c->is_will_die() && !ok(*c)) return false;
  // Also reached with no characters at all: a scene without villagers does not lack villagers'
  // rings.
  return true;
}

/// The main scroller with its four pages, and the HUD (the pause tab) on the gameplay page.
bool mainPagesWhole(const World&) {
  Game_PageScroller* pages = Game_PageScroller::instance();
  // The gameplay page is dereferenced in the loop below, so its null check has to come first.
  if (!pages || !pages->shopPage() || !pages->craftingPage() || !pages->mainGameplayPage() || !pages->abilitiesPage())
    return false;
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  PauseGame_inspectMonsters* tab = rig ? rig->pausePullout() : nullptr;
  // Climbs from the tab through its parents until it meets the gameplay page or runs out of
  // parents. With no rig or no tab the climb starts at null, the body never runs and the answer is
  // false.
  for (const engine::GameObject* go = tab ? &tab->gameObject() : nullptr; go; go = go->parent())
    if (go == &pages->mainGameplayPage()->gameObject()) return true;
  return false;
}

// The order here is the order of the report. The array size must match the number of entries: one
// entry too few would leave a null `present`, which the walk would call. The lambdas capture
// nothing, as only such lambdas convert to a plain function pointer. Entries may depend on the
// same object, so one cause can give several names: without a CoreUI, the HUD access, floating
// numbers, nameplates and info panel are all reported.
const std::array<PlayScenePiece, 28> kPieces = {{
    {"scene name (CurrentScene_Info)", &has<CurrentScene_Info>},
    {"scene begin manager (SceneBegin_Manager)", &has<SceneBegin_Manager>},
    {"start zone (SceneStarting_Zone)", &has<SceneStarting_Zone>},
    {"end zone (SceneCompletionManager)", &has<SceneCompletionManager>},
    {"run timer (SceneRemainingTime_tracker)",
     &has<SceneRemainingTime_tracker>},
    {"navigation builder (NavGraphBuilder)", &has<engine::navigation::NavGraphBuilder>},
    {"monster spawn manager (MonsterSpawn_Manager)",
     &has<MonsterSpawn_Manager>},
    {"fight zone (FightZone)", &has<FightZone>},
    {"kill rewards (LootSpawn_Manager)", &has<LootSpawn_Manager>},
    {"knight rig (SceneKnight_Rig)", [](const World&) { return SceneKnight_Rig::instance() != nullptr; }},
    {"knight (PlayerCharacter)", [](const World& w) { return rigKnight(w) != nullptr; }},
    {"gameplay camera", [](const World& w) {
       PlayerCharacter* k = rigKnight(w);
       return k && k->playerCamera();
     }},
    {"knight's selection ring", [](const World& w) {
       PlayerCharacter* k = rigKnight(w);
       return k && k->selectionMarker();
     }},
    {"death manager (PlayerDeathManager)", &has<PlayerDeathManager>},
    {"player records (PlayerInventory_InitAndUpdate)", &has<PlayerInventory_InitAndUpdate>},
    {"scene loader (LoadScene_del_Objects)", [](const World&) { return LoadScene_del_Objects::instance() != nullptr; }},
    {"HUD access (CoreUI)", [](const World& w) { return coreUi(w) != nullptr; }},
    {"floating numbers", [](const World& w) {
       CoreUI* ui = coreUi(w);
       return ui && ui->_floatingNumberPrefab.get() && ui->_floatingNumberArea.get();
     }},
    {"monster nameplates (FloatingNameplates_Manager)", [](const World& w) {
       CoreUI* ui = coreUi(w);
       // The cast gives null for a null pointer as well as for an object of another class, so both
       // count as missing.
       auto* plates = ui ? dynamic_cast<FloatingNameplates_Manager*>(ui->floatingNameplates()) : nullptr;
       return plates && plates->_monsterNameplatePrefab.get();
     }},
    {"monster info panel (Char_InfoPanel)", [](const World& w) {
       CoreUI* ui = coreUi(w);
       return ui && ui->monster_infoPanel();
     }},
    {"pause pull-out (PauseGame_inspectMonsters)", &has<PauseGame_inspectMonsters>},
    {"main four-page scroller with the HUD on its gameplay page (Game_PageScroller)", &mainPagesWhole},
    {"news panel (NewGameVersion_welcomePanel)", &has<NewGameVersion_welcomePanel>},
    {"villagers' selection rings",
     [](const World& w) { return every<Villager>(w, [](Villager& v) { return v.selectionMarker() != nullptr; }); }},
    {"monsters' selection rings", [](const World& w) {
       return every<MonsterCharacter>(w, [](MonsterCharacter& m) { return m.selectionMarker() != nullptr; });
     }},
    {"monsters' dissolve (Dissolver)", [](const World& w) {
       return every<MonsterCharacter>(w, [](MonsterCharacter& m) { return m.dissolveScript() != nullptr; });
     }},
    {"monsters' nameplate points", [](const World& w) {
       return every<MonsterCharacter>(w, [](MonsterCharacter& m) { return m.nameplatesTransf() != nullptr; });
     }},
    {"monsters' charge slots", [](const World& w) {
       return every<MonsterCharacter>(w, [](MonsterCharacter& m) {
         // The cast asks the monster's actual class, so a monster with a charger still fails if
         // its class does not implement the slot interface.
         return m.abilityCharger() != nullptr && dynamic_cast<I_ChargeSlotCharacter*>(&m) != nullptr;
       });
     }},
}};

}  // namespace

// The span views a table with static lifetime, so callers may keep it.
std::span<const PlayScenePiece> playScenePieces() { return kPieces; }

bool isPlayScene(const World& world) { return world.findFirst<SceneKnight_Rig>(true) != nullptr; }

std::vector<std::string> missingPlayScenePieces(const World& world) {
  std::vector<std::string> missing;
  // An empty result therefore has two meanings; a caller that must tell them apart asks
  // isPlayScene as well.
  if (!isPlayScene(world)) return missing;
  for (const PlayScenePiece& p : kPieces)
    if (!p.present(world)) missing.emplace_back(p.name);
  return missing;
}

std::vector<std::string> logMissingPlayScenePieces(const World& world) {
  std::vector<std::string> missing = missingPlayScenePieces(world);
  // Without this second check, the empty list of a world with no rig would be logged as a whole
  // play scene.
  if (!isPlayScene(world)) return missing;
  const engine::Scene* scene = world.activeScene();
  // A world can have a rig but no active scene here, so the message falls back to a general name.
  const std::string name = scene ? "\"" + scene->name() + "\"" : "the play scene";
  if (missing.empty()) {
    engine::log::info(name + " carries every piece of a play scene");
    return missing;
  }
  std::string line = name + " lacks " + std::to_string(missing.size()) + " piece(s) of a play scene: ";
  // The separator goes before each name but the first, so two missing pieces read "a, b" with no
  // trailing comma.
  for (size_t i = 0; i < missing.size(); ++i) line += (i ? ", " : "") + missing[i];
  engine::log::error(line);
  return missing;
}

}  // namespace hw
