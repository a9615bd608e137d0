/*
 * Rolls the shop's gold number and plays coin sounds over a rise. Roll_GoldText_To stores the
 * start, target and time, draws the first step, and the frame step then calls Update until the
 * target is written. KeepPlaying_coinsEnterSounds starts a sequence that alternates two audio
 * voices; StopPlaying_coinsEnterSounds merely sets a flag, which that sequence polls before it
 * fades out. The sequence holds the counter by handle and looks it up again after its waits,
 * because the counter may be destroyed in between.
 */
#include "game/screens/shop/ShopPage_goldHUD_UI.h"

#include <algorithm>
#include <cmath>

#include "engine/content/data_assets.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"
#include "game/presentation/ui/Game_PageScroller.h"

namespace hw::GameShopPage {

// Interpolates in double and drops the fraction: from 10 to 0 at t = 0.25 gives 7.5, shown as 7.
// The ends are returned exactly, without going through the sum.
int32_t ShopPage_goldHUD_UI::rolledValue(int32_t from, int32_t to, double t) {
  if (!(t > 0)) return from;  // also NaN
  if (t >= 1) return to;
  const double v = static_cast<double>(from) + (static_cast<double>(static_cast<int64_t>(to) - from)) * t;
  const double tr = std::trunc(v);
  // Between from and to, so inside the 32-bit range.
  return static_cast<int32_t>(std::clamp(tr, static_cast<double>(std::min(from, to)), static_cast<double>(std::max(from, to))));
}

void ShopPage_goldHUD_UI::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  show();
}

void ShopPage_goldHUD_UI::OnDestroy_callback() {
  if (_instance.get() == this) _instance = {};
}

float ShopPage_goldHUD_UI::unscaledNow() const {
  return created() ? static_cast<float>(world().clock().unscaledTime) : 0.0f;
}

void ShopPage_goldHUD_UI::show() {
  if (engine::ui::Text* t = _goldNumText.get()) t->setText(_goldNumText_str);
}

void ShopPage_goldHUD_UI::Roll_GoldText_To(int32_t newNum, float duration) { Roll_GoldText_To(newNum, duration, unscaledNow()); }

void ShopPage_goldHUD_UI::Roll_GoldText_To(int32_t newNum, float duration, float now) {
  _rolling = false;
  // The start is taken before the target overwrites `_currGoldNum`. A roll from 100 to 200
  // interrupted by one to 300 therefore restarts at 200, whatever number was on screen.
  _from = _currGoldNum;
  _to = newNum;
  _currGoldNum = newNum;
  if (!(duration > 0) || !std::isfinite(duration)) {
    _goldNumText_str = std::to_string(newNum);
    show();
    return;
  }
  _rolling = true;
  _start = now;
  _duration = duration;
  if (newNum > _from && created() && shopPageShown()) {
    KeepPlaying_coinsEnterSounds();
    // Set after the call, because KeepPlaying_coinsEnterSounds clears this flag; in the other
    // order the end of the roll would leave the loop running.
    _rollStartedLoop = true;
  }
  Update(now);
}

void ShopPage_goldHUD_UI::Update(float now) {
  if (!_rolling) return;
  // The lower clamp keeps a `now` earlier than `_start` at the first value instead of
  // extrapolating backwards.
  const double t = std::clamp(static_cast<double>(now - _start) / _duration, 0.0, 1.0);
  if (t >= 1) {
    _goldNumText_str = std::to_string(_to);
    _rolling = false;
    show();
    // The handle is tested too: a disabled counter starts no loop, and a loop past its time limit
    // has already cleared the handle.
    if (_rollStartedLoop && _coinsEnterLoopSound_crtn) StopPlaying_coinsEnterSounds();
    _rollStartedLoop = false;
    return;
  }
  _goldNumText_str = std::to_string(rolledValue(_from, _to, t));
  show();
}

bool ShopPage_goldHUD_UI::shopPageShown() {
  const Game_PageScroller* s = Game_PageScroller::instance();
  return s && s->currPage() && s->currPage() == s->shopPage();
}

void ShopPage_goldHUD_UI::Update_callback() {
  if (_instance.get() != this) return;
  Update(unscaledNow());
}

void ShopPage_goldHUD_UI::KeepPlaying_coinsEnterSounds() {
  _stop_CoinsEnterLoopSound = false;
  _rollStartedLoop = false;
  // An earlier loop may have ended in a fade that left both voices at volume 0.
  if (auto* a = _audioSrc_a.get()) a->setVolume(1);
  if (auto* b = _audioSrc_b.get()) b->setVolume(1);
  // The old sequence is stopped first, so two loops never drive the same pair of voices.
  if (_coinsEnterLoopSound_crtn) stopSequence(_coinsEnterLoopSound_crtn);
  _coinsEnterLoopSound_crtn = {};
  if (!isActiveAndEnabled()) return;
  _coinsEnterLoopSound_crtn = startSequence(coinsLoop(engine::Handle<ShopPage_goldHUD_UI>(this)));
}

engine::Sequence ShopPage_goldHUD_UI::coinsLoop(engine::Handle<ShopPage_goldHUD_UI> self) {
  ShopPage_goldHUD_UI* c = self.get();
  if (!c) co_return;
  RandomAudioScriptableObj* set =
      c->_LargeGoldAdd_rndAudio.empty() ? nullptr : engine::DataAssets::resolveAs<RandomAudioScriptableObj>(c->_LargeGoldAdd_rndAudio);
  const double start = c->world().clock().unscaledTime;
  for (;;) {
    c = self.get();
    if (!c) co_return;
    const engine::Clock& clock = c->world().clock();
    // The time limit ends the loop without a fade; a clip already started is left to play out.
    if (clock.unscaledTime - start > kCoinLoopMaxSeconds) break;
    engine::audio::AudioSource* a = c->_audioSrc_a.get();
    engine::audio::AudioSource* b = c->_audioSrc_b.get();
    if (c->_stop_CoinsEnterLoopSound) {
      co_await engine::WaitUnscaledSeconds{kCoinLoopStopWait};
      c = self.get();
      if (!c) co_return;
      const double fadeStart = c->world().clock().unscaledTime;
      for (;;) {
        c = self.get();
        if (!c) co_return;
        const float t = std::clamp(static_cast<float>((c->world().clock().unscaledTime - fadeStart) / kCoinLoopFade), 0.0f, 1.0f);
        if (auto* sa = c->_audioSrc_a.get()) sa->setVolume(1 - t);
        if (auto* sb = c->_audioSrc_b.get()) sb->setVolume(1 - t);
        if (t >= 1) break;
        co_await engine::NextFrame{};
      }
      // The request is used up here, after the fade, so it cannot carry over into a later loop.
      c->_stop_CoinsEnterLoopSound = false;
      break;
    }
    const bool aPlays = a && a->isPlaying(), bPlays = b && b->isPlaying();
    const auto beforeMiddle = [](engine::audio::AudioSource* s) {
      const engine::audio::AudioClipPtr& clip = s->clip();
      return clip && s->time() < clip->length() * 0.5f;
    };
    // Wait while both voices sound, or while the one sounding is in its first half. With a 2 s
    // clip on a, b may start once a reaches 1 s; with both silent, a starts at once.
    const bool wait = (aPlays && bPlays) || (aPlays && beforeMiddle(a)) || (bPlays && beforeMiddle(b));
    if (!wait) {
      engine::audio::AudioSource* voice = aPlays ? b : a;
      if (voice && set)
        if (engine::audio::AudioClipPtr clip = set->GetRandomClip()) {
          voice->setClip(clip);
          voice->setPitch(engine::Random::shared().range(0.95f, 1.05f));
          voice->play();
        }
    }
    co_await engine::NextFrame{};
  }
  if (ShopPage_goldHUD_UI* done = self.get()) done->_coinsEnterLoopSound_crtn = {};
}

void ShopPage_goldHUD_UI::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_goldNumText", _goldNumText);
  engine::field(v, "_audioSrc_a", _audioSrc_a);
  engine::field(v, "_audioSrc_b", _audioSrc_b);
  engine::field(v, "_LargeGoldAdd_rndAudio", _LargeGoldAdd_rndAudio);
}

}  // namespace hw::GameShopPage
