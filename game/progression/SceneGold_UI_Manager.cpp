#include "game/progression/SceneGold_UI_Manager.h"

#include <string>

#include "engine/content/data_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/progression/Gold_UI_Manager.h"
#include "game/progression/PlayerGameplay_Info.h"

namespace hw {

void SceneGold_UI_Manager::onCreated() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  Core::register_OnSceneRestart(Callback0(this, &SceneGold_UI_Manager::OnSceneRestart));
  _registered = true;
  showEmpty();
}

void SceneGold_UI_Manager::onDestroyed() {
  if (_registered) Core::unregister_OnSceneRestart(Callback0(this, &SceneGold_UI_Manager::OnSceneRestart));
  _registered = false;
  if (_instance.get() == this) _instance = {};
}

void SceneGold_UI_Manager::OnSceneRestart() {
  // The coins still flying carry the last run's gold to this counter when the coin manager lands
  // them at the restart. Whichever of the two joined the restart group first, they land (or are
  // dropped) before the reset: the manager's own restart step then finds none in flight.
  if (Gold_UI_Manager* coins = Gold_UI_Manager::instance()) coins->LandAll_coinsInFlight();
  showEmpty();
}

void SceneGold_UI_Manager::Show_keptGold(int32_t keptGold) {
  // The coins still flying carry gold of the scene gold the death just cut: they land first (on
  // the count about to be replaced), so none raises the counter above what is kept afterwards.
  if (Gold_UI_Manager* coins = Gold_UI_Manager::instance()) coins->LandAll_coinsInFlight();
  _currCount = keptGold;
  if (engine::ui::Image* icon = _goldCounter_icon.get()) icon->gameObject().setActive(true);
  if (engine::ui::Text* t = _goldText.get()) t->setText(std::to_string(_currCount));
}

void SceneGold_UI_Manager::showEmpty() {
  if (engine::ui::Text* t = _goldText.get()) t->setText("");
  if (engine::ui::Image* icon = _goldCounter_icon.get()) icon->gameObject().setActive(false);
  _currCount = 0;
}

void SceneGold_UI_Manager::Show_lootedGoldCoins_UI(glm::vec2 coins_viewportPos, int32_t numGold, int32_t numCoins) {
  Gold_UI_Manager* coins = Gold_UI_Manager::instance();
  if (!coins) {
    engine::log::warning("SceneGold_UI_Manager: no Gold_UI_Manager in the scene; no coins fly to the counter");
    return;
  }
  const engine::Handle<SceneGold_UI_Manager> self(this);
  coins->Show_lootedGoldCoins_UI(
      coins_viewportPos, kCoinsDestination,
      [self](int32_t gold) {
        SceneGold_UI_Manager* m = self.get();
        return m ? m->onUICoin_70pcntDone(gold) : true;
      },
      [self](int32_t gold) {
        SceneGold_UI_Manager* m = self.get();
        return m ? m->onCoin_98pcntDone(gold) : true;
      },
      numGold, numCoins);
}

bool SceneGold_UI_Manager::onUICoin_70pcntDone(int32_t /*numGold_inCoin*/) { return true; }

bool SceneGold_UI_Manager::onCoin_98pcntDone(int32_t numGold_inCoin) {
  onCoin_playSound();
  // Held at the 32-bit limits, as the scene gold it shows is.
  _currCount = PlayerGameplay_Info::saturatingAdd(_currCount, numGold_inCoin);
  if (engine::ui::Image* icon = _goldCounter_icon.get()) icon->gameObject().setActive(true);
  if (engine::ui::Text* t = _goldText.get()) t->setText(std::to_string(_currCount));
  return true;
}

void SceneGold_UI_Manager::onCoin_playSound() {
  engine::audio::AudioSource* a = _audioSrc_a.get();
  engine::audio::AudioSource* b = _audioSrc_b.get();
  const bool aPlaying = a && a->isPlaying();
  const bool bPlaying = b && b->isPlaying();
  if (aPlaying && bPlaying) return;
  engine::audio::AudioSource* src = aPlaying ? b : a;
  if (!src) return;
  RandomAudioScriptableObj* set = _MediumGoldAdd_rndAudio.empty()
                                      ? nullptr
                                      : engine::DataAssets::resolveAs<RandomAudioScriptableObj>(_MediumGoldAdd_rndAudio);
  if (!set) return;
  src->setClip(set->GetRandomClip());
  src->setPitch(engine::Random::shared().range(0.88f, 1.1f));
  src->play();
}

void SceneGold_UI_Manager::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_goldText", _goldText);
  engine::field(v, "_goldCounter_icon", _goldCounter_icon);
  engine::field(v, "_audioSrc_a", _audioSrc_a);
  engine::field(v, "_audioSrc_b", _audioSrc_b);
  engine::field(v, "_SmallGoldAdd_rndAudio", _SmallGoldAdd_rndAudio);
  engine::field(v, "_MediumGoldAdd_rndAudio", _MediumGoldAdd_rndAudio);
}

}  // namespace hw
