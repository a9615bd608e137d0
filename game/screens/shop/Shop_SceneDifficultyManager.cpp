/*
 * Builds one restore card per scene name and then passes scene events on to the cards. Waking
 * claims the single-instance slot, the first update fills _myCards, and the event methods hand the
 * scene's name to each card still alive. Cards are held by handles, so each use resolves the
 * handle and skips a card that is gone. An event that comes before the first update finds an empty
 * list and does nothing.
 */
#include "game/screens/shop/Shop_SceneDifficultyManager.h"

#include "engine/content/build_plan.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "game/foundation/Extensions.h"
#include "game/scenes/SwitchingScenes.h"

namespace hw::GameShopPage {

void Shop_SceneDifficultyManager::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _myCards.reserve(100);
}

void Shop_SceneDifficultyManager::OnDestroy_callback() {
  // Only the holder empties the slot, so destroying a second manager leaves the live one
  // registered.
  if (_instance.get() == this) _instance = {};
}

void Shop_SceneDifficultyManager::Start_FirstUpdate() {
  if (_instance.get() != this) return;
  engine::ui::RectTransform* parentRt = _cardsParent.get();
  engine::GameObject* parent = parentRt ? &parentRt->gameObject() : nullptr;
  engine::GameObject* first = parent ? parent->child(0) : nullptr;
  if (!first) {
    engine::log::error("Shop_SceneDifficultyManager: no card template under the cards' parent; no restore card is shown");
    return;
  }
  // Clears the parent down to the template, child 0. Counting down keeps the remaining indexes
  // right even if a child leaves the list as it is destroyed.
  for (int i = parent->childCount() - 1; i >= 1; --i)
    if (engine::GameObject* c = parent->child(i)) world().destroy(c);
  // The other cards are copies of the template as the page made it, recorded once before the
  // template becomes the first scene's card: a copy of the set-up card would start from that
  // scene's state (its name, difficulty, availability and fade) instead of the template's.
  const std::unique_ptr<engine::content::BuildPlan> cardPlan =
      engine::content::BuildPlan::record(*first, true, "copying the scene card template");
  engine::content::BuildOptions copyAt;
  copyAt.parent = parent;
  copyAt.overridePose = true;
  copyAt.position = first->transform().position();
  copyAt.rotation = first->transform().rotation();
  bool firstUsed = false;
  for (const std::string& name : SceneLoading::SwitchingScenes::scene_inGameNames) {
    // The first name takes the template itself and the rest take copies, so three names give two
    // builds.
    engine::GameObject* go = firstUsed ? (cardPlan ? cardPlan->build(world(), copyAt) : nullptr) : first;
    firstUsed = true;
    // A copy that could not be built leaves its scene without a card, so positions in _myCards
    // need not match the scene list; look cards up by name.
    if (!go) continue;
    go->setActive(true);
    auto* card = go->getComponentInChildren<Shop_SceneDifficultyCardUI>(true);
    if (!card) {
      engine::log::error("Shop_SceneDifficultyManager: the card template has no Shop_SceneDifficultyCardUI");
      return;
    }
    card->Init(name);
    _myCards.emplace_back(card);
  }
  engine::ui::markLayoutForRebuild(*parentRt);  // a layout group on the parent lays out the copies
}

// Null before the first update and for a name without a live card.
Shop_SceneDifficultyCardUI* Shop_SceneDifficultyManager::cardOf(const std::string& sceneName) const {
  for (const auto& h : _myCards)
    if (Shop_SceneDifficultyCardUI* c = h.get(); c && c->_scene_inGameName() == sceneName) return c;
  return nullptr;
}

void Shop_SceneDifficultyManager::OnSceneDifficul_decreased(const std::string& sceneName) {
  for (const auto& h : _myCards)
    if (Shop_SceneDifficultyCardUI* c = h.get()) c->OnSceneDifficul_decreased(sceneName);
}

void Shop_SceneDifficultyManager::OnSceneWon(const std::string& sceneName) {
  for (const auto& h : _myCards)
    if (Shop_SceneDifficultyCardUI* c = h.get()) c->OnSceneWon(sceneName);
}

void Shop_SceneDifficultyManager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_cardsParent", _cardsParent);
}

}  // namespace hw::GameShopPage
