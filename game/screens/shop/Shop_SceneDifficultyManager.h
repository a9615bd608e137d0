// Shop_SceneDifficultyManager: the shop's difficulty restore (single instance). At its first
// update it builds one card per play scene of the scene list, in list order, under `_cardsParent`:
// the parent's first child is the card template, used by the first scene; every further scene
// gets a copy of it. It fills the shop side of the scene hooks, so that a lost run that lowered a
// difficulty and a won scene reach the cards; the hooks are cleared when it goes.
#pragma once

#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Monobehoover.h"
#include "game/screens/shop/Shop_SceneDifficultyCardUI.h"

namespace hw::GameShopPage {

class Shop_SceneDifficultyManager : public Monobehoover {
 public:
  engine::Handle<engine::ui::RectTransform> _cardsParent;

  static Shop_SceneDifficultyManager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void OnSceneDifficul_decreased(const std::string& sceneName);
  void OnSceneWon(const std::string& sceneName);

  /// The cards in scene-list order (empty before the first update).
  const engine::ObjectMemoryList<engine::Handle<Shop_SceneDifficultyCardUI>>& cards() const { return _myCards; }
  Shop_SceneDifficultyCardUI* cardOf(const std::string& sceneName) const;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static inline engine::Handle<Shop_SceneDifficultyManager> _instance;
  /// (in the object memory: the shop page is built in code at its first update)
  engine::ObjectMemoryList<engine::Handle<Shop_SceneDifficultyCardUI>> _myCards;
};

}  // namespace hw::GameShopPage
