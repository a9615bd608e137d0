// The news panel in a scene: shown once to a player who completed the tutorial, closed by its
// confirm button through the hide clip, never shown to a new player; one panel per run.
#include "game/progression/NewGameVersion_welcomePanel.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "game/scenes/BasicTutorialManager.h"
#include "player_records_world.h"

namespace hw {
namespace {

class NewsPanelTest : public test::PlayerRecordsWorld {
 protected:
  NewsPanelTest() : PlayerRecordsWorld("hw_news_panel") {}
  void SetUp() override {
    PlayerRecordsWorld::SetUp();
    registerPresentationAnimTypes();
    panelObject = w_->world.createObject("News Panel", nullptr, false);
    anim = panelObject->addComponent<AnimateEvenWhenPaused>();
    button = w_->world.createObject("Confirm")->addComponent<engine::ui::Button>();
    news = w_->world.createObject("News")->addComponent<NewGameVersion_welcomePanel>();
    news->_panelAnim = anim;
    news->_confirmButton = button;
    news->_showPanel_clip.name = "panel_show";
    news->_hidePanel_clip.name = "panel_hide";
    w_->run(2);  // the first frames: the panel claims the single instance
  }
  engine::GameObject* panelObject = nullptr;
  AnimateEvenWhenPaused* anim = nullptr;
  engine::ui::Button* button = nullptr;
  NewGameVersion_welcomePanel* news = nullptr;
};

TEST_F(NewsPanelTest, APlayerWhoFinishedTheTutorialBeforeSeesThePanelOnceAndTheButtonHidesIt) {
  BasicTutorialManager::set_CompletedAtLeastOnce();
  ASSERT_EQ(NewGameVersion_welcomePanel::instance(), news);
  news->OnSceneBegan();
  EXPECT_TRUE(news->_initComplete);
  EXPECT_TRUE(panelObject->activeSelf());
  EXPECT_TRUE(anim->isPlaying());
  Core::PauseGame(true);  // the panel plays in paused time
  w_->run(5);
  button->onClick();
  EXPECT_TRUE(anim->isPlaying()) << "the hide clip";
  w_->run(20);
  EXPECT_FALSE(panelObject->activeSelf());
  button->onClick();  // its handler was removed
  EXPECT_FALSE(panelObject->activeSelf());
  Core::PauseGame(false);

  news->OnSceneBegan();  // the next scene: the edition was offered already
  EXPECT_FALSE(panelObject->activeSelf());
}

TEST_F(NewsPanelTest, ANewPlayerNeverSeesThePanel) {
  news->OnSceneBegan();
  EXPECT_TRUE(news->_initComplete);
  EXPECT_FALSE(panelObject->activeSelf());
  EXPECT_EQ(prefs_->getString(NewGameVersion_welcomePanel::kPanelPref), "2");
}

TEST_F(NewsPanelTest, ASecondPanelGivesWayToTheFirst) {
  auto* second = w_->world.createObject("News 2")->addComponent<NewGameVersion_welcomePanel>();
  engine::Handle<NewGameVersion_welcomePanel> h = second;
  w_->run(2);
  EXPECT_EQ(NewGameVersion_welcomePanel::instance(), news);
  EXPECT_FALSE(h) << "the second one is destroyed";
}

}  // namespace
}  // namespace hw
