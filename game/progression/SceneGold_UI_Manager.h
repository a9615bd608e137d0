// SceneGold_UI_Manager: the scene's gold counter (a number, an icon and two sound sources). It
// shows what arriving screen coins bring: every scene and every restart starts it empty (no text,
// no icon, count 0), and each coin arriving at 98 % of its flight adds its gold, shows the icon,
// writes the count and plays a coin sound on whichever source is free (none when both play).
// A restart first has the coin manager land the coins still in flight, then empties the counter,
// so no coin of the last run shows on it. At the knight's death the death manager has it show the
// gold kept, as the failure panel does. It never reads the gold record, which the kill credits at
// once. Kill gold reaches it through Show_lootedGoldCoins_UI, which flies the coins to
// (0.85, 0.03) of the viewport.
// Single instance per scene: the first claims the class-wide slot, a second destroys itself.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

class SceneGold_UI_Manager : public engine::Component {
 public:
  /// Where the coins fly to, in viewport units.
  static constexpr glm::vec2 kCoinsDestination{0.85f, 0.03f};

  engine::Handle<engine::ui::Text> _goldText;
  engine::Handle<engine::ui::Image> _goldCounter_icon;
  engine::Handle<engine::audio::AudioSource> _audioSrc_a, _audioSrc_b;
  engine::AssetRef<RandomAudioScriptableObj> _SmallGoldAdd_rndAudio;  ///< not used
  engine::AssetRef<RandomAudioScriptableObj> _MediumGoldAdd_rndAudio;

  static SceneGold_UI_Manager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void Show_lootedGoldCoins_UI(glm::vec2 coins_viewportPos, int32_t numGold, int32_t numCoins);
  bool onUICoin_70pcntDone(int32_t numGold_inCoin);
  bool onCoin_98pcntDone(int32_t numGold_inCoin);
  void onCoin_playSound();

  /// The knight's death keeps part of the scene gold (the failure panel shows it): the coins in
  /// flight land, then the counter shows the kept gold (its icon too, also for 0).
  void Show_keptGold(int32_t keptGold);
  int32_t currCount() const { return _currCount; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnSceneRestart();
  void showEmpty();

  int32_t _currCount = 0;
  bool _registered = false;
  static inline engine::Handle<SceneGold_UI_Manager> _instance;
};

}  // namespace hw
