// The abilities page built under a stand-alone rectangle over the player's records: the test
// catalogues, a stand-in knight, the inventory's scene driver and the page content the play
// scene gets (AbilitiesPage_Builder::build), with the action buttons replaced by a log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "game/screens/cards/AbilCardToken_Manager.h"
#include "game/screens/cards/AbilitiesPage_Builder.h"
#include "game/screens/cards/AbilityCard_infoPanel.h"
#include "game/screens/cards/AbilsAndPerks_Ribbon.h"
#include "game/screens/cards/PerkCardToken_Manager.h"
#include "game/screens/cards/PerkCard_infoPanel.h"
#include "game/screens/cards/register_cards.h"
#include "player_records_world.h"

namespace hw::test {

class CardPagesWorld : public PlayerRecordsWorld {
 protected:
  CardPagesWorld() : PlayerRecordsWorld("hw_cards") {}

  /// What the action buttons were told at a swap, with what the record said at that moment.
  struct Told {
    std::string unequipped, equipped;
    size_t noticesSoFar = 0;
  };

  void SetUp() override {
    PlayerRecordsWorld::SetUp();
    engine::ui::registerUiTypes();
    registerPresentationUiTypes();
    registerPresentationAnimTypes();
    registerCardsTypes();
    startScene();
  }

  /// Builds the page (after the test has shaped the records) on a screen of `screen` pixels and plays
  /// until both pages are built.
  void buildPage(glm::vec2 screen = {1280, 720}) {
    engine::GameObject* canvas = w_->world.createObject("Canvas");
    auto* rt = canvas->addComponent<engine::ui::RectTransform>();
    rt->setSizeDelta(screen);
    canvasRt_ = rt;
    canvas->addComponent<engine::ui::Canvas>();
    parts_ = AbilitiesPage_Builder::build(w_->world, canvas);
    ASSERT_NE(parts_.abilPage, nullptr);
    parts_.abilPage->_tellActionButtons = [this](const AbilityInfo* un, const AbilityInfo* eq) {
      told_.push_back({un ? un->inGameName : "", eq ? eq->inGameName : "", equipNotices().size()});
    };
    parts_.abilPage->onTokenEquipped.add(engine::Delegate<void(AltCurrToken_UI*, AltCurrToken_UI*)>::lambda(
        nullptr, [this](AltCurrToken_UI* a, AltCurrToken_UI* b) { events_.push_back({a, b, told_.size()}); }));
    parts_.perkPage->onTokenEquipped.add(engine::Delegate<void(AltCurrToken_UI*, AltCurrToken_UI*)>::lambda(
        nullptr, [this](AltCurrToken_UI* a, AltCurrToken_UI* b) { events_.push_back({a, b, told_.size()}); }));
    for (int i = 0; i < 10 && !(parts_.abilPage->built() && parts_.perkPage->built()); ++i) w_->run(1);
    ASSERT_TRUE(parts_.abilPage->built());
    ASSERT_TRUE(parts_.perkPage->built());
    w_->run(8);  // the windows' layout frames
    equipNotices().clear();
  }

  AbilCardToken_UI* abil(const std::string& name) {
    AbilCardToken_UI* t = parts_.abilPage->tokenOf(name);
    EXPECT_NE(t, nullptr) << name;
    return t;
  }
  PerkCardToken_UI* perk(const std::string& name) {
    PerkCardToken_UI* t = parts_.perkPage->tokenOf(name);
    EXPECT_NE(t, nullptr) << name;
    return t;
  }
  /// A finger press on a token, as the event system delivers it.
  template <class T>
  void press(T* t) {
    engine::ui::PointerEventData e;
    t->onPointerDown(e);
  }
  /// The names in the equipped slots of the abilities record ("" for an empty one).
  std::vector<std::string> equippedAbilities() {
    std::vector<std::string> out;
    for (const auto& s : inv()._playerAbilities_info().get_equipped_inGameNames_copy()) out.push_back(s.value_or(""));
    return out;
  }
  std::vector<std::string> equippedPerks() {
    std::vector<std::string> out;
    for (const auto& s : inv()._playerPerks_info().get_equipped_inGameNames_copy()) out.push_back(s.value_or(""));
    return out;
  }
  /// Plays past every glide and wobble.
  void settle() { w_->run(30); }

  struct Event {
    AltCurrToken_UI* first;
    AltCurrToken_UI* second;
    size_t toldSoFar;
  };
  AbilitiesPageParts parts_;
  engine::ui::RectTransform* canvasRt_ = nullptr;  // the screen the page was built on
  std::vector<Told> told_;
  std::vector<Event> events_;
};

}  // namespace hw::test
