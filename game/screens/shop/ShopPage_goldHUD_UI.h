// The shop page's gold counter: its number rolls to a new value over a duration on unscaled time.
// A roll started while another runs starts from the previous target, not from the number shown.
// Single instance: the first counter created claims the class-wide slot, a second destroys itself.
//
// The coin-entry loop (KeepPlaying / StopPlaying_coinsEnterSounds) plays clips of
// `_LargeGoldAdd_rndAudio` on two voices, a new clip starting whenever the other voice passes the
// middle of its clip, for at most 9 s (unscaled); a stop request ends it 0.7 s later with a 0.4 s
// fade, both unscaled like the rest of the shop (the page is used while the game is paused, when
// game time all but stands still). The counter plays it over a roll that raises the number while
// the shop page is the main scroller's current page (the loop draws its clips and pitches from the
// shared generator, so a roll off the shop page, such as the first one at a scene's start, leaves
// the game's random draws as they were).
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw::GameShopPage {

class ShopPage_goldHUD_UI : public Monobehoover {
 public:
  static constexpr float kCoinLoopMaxSeconds = 9.0f;
  static constexpr float kCoinLoopStopWait = 0.7f;  ///< unscaled
  static constexpr float kCoinLoopFade = 0.4f;      ///< unscaled

  engine::Handle<engine::ui::Text> _goldNumText;
  engine::Handle<engine::audio::AudioSource> _audioSrc_a, _audioSrc_b;
  engine::AssetRef<RandomAudioScriptableObj> _LargeGoldAdd_rndAudio;

  static ShopPage_goldHUD_UI* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  int32_t currGoldNum() const { return _currGoldNum; }
  void currGoldNum(int32_t v) { _currGoldNum = v; }

  /// Starts rolling the text from `currGoldNum` to `newNum`; `currGoldNum` becomes `newNum` at once.
  /// The first frame of the roll is drawn now. A duration of 0 or less (or not finite) writes the
  /// number at once. Time is the world's unscaled time.
  void Roll_GoldText_To(int32_t newNum, float duration);
  /// The same with the unscaled time given (a counter outside a world).
  void Roll_GoldText_To(int32_t newNum, float duration, float unscaledNow);
  /// The roll's step for this frame (the counter's own frame step calls it with the world's time).
  void Update(float unscaledNow);

  void KeepPlaying_coinsEnterSounds();
  void StopPlaying_coinsEnterSounds() { _stop_CoinsEnterLoopSound = true; }
  bool coinsLoopPlaying() const { return static_cast<bool>(_coinsEnterLoopSound_crtn); }

  bool isRolling() const { return _rolling; }
  const std::string& text() const { return _goldNumText_str; }
  /// The number shown for a roll from `from` to `to` at fraction t (clamped to 0..1), truncated
  /// toward zero; the sum is taken in 64 bits so no pair of 32-bit values overflows.
  static int32_t rolledValue(int32_t from, int32_t to, double t);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence coinsLoop(engine::Handle<ShopPage_goldHUD_UI> self);
  void show();
  float unscaledNow() const;
  static bool shopPageShown();

  static inline engine::Handle<ShopPage_goldHUD_UI> _instance;
  int32_t _currGoldNum = 0;
  std::string _goldNumText_str = "0";
  bool _rolling = false;
  int32_t _from = 0, _to = 0;
  float _start = 0, _duration = 0;
  engine::SequenceHandle _coinsEnterLoopSound_crtn;
  bool _stop_CoinsEnterLoopSound = false;
  bool _rollStartedLoop = false;  ///< the running roll started the loop (its end asks the loop to stop)
};

}  // namespace hw::GameShopPage
