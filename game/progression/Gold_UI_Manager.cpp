/*
 * Moves coins between two lists, the free pool and the coins in flight, and steps the flying ones
 * along their curves at each update. onCreated claims the instance slot, registers with Core and
 * fills the pool; a launch takes coins from the pool's end, and OnUpdate or LandAll_coinsInFlight
 * gives them back. Each coin holds its own share of the gold and its own callbacks, so it can land
 * independently of the others in its burst.
 */
#include "game/progression/Gold_UI_Manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"

namespace hw {

namespace {

// Interpolates along both legs of the path, then between the two results. With a = (0, 0), control
// = (1, 0), b = (1, 1) and t = 0.5, p is (0.5, 0), q is (1, 0.5) and the result is (0.75, 0.25).
glm::vec2 bezier(glm::vec2 a, glm::vec2 control, glm::vec2 b, float t) {
  const glm::vec2 p = a + (control - a) * t;
  const glm::vec2 q = control + (b - control) * t;
  return p + (q - p) * t;
}

/// Runs a coin's callback once (taken out of the coin first) and shows the coin as it answers.
void invokeOnce(Gold_UI_Manager::CoinCallback& slot, const Gold_UI_Manager::CoinToLifetime& coin) {
  Gold_UI_Manager::CoinCallback cb = std::move(slot);
  slot = nullptr;
  if (!cb) return;
  const bool visible = cb(coin._numGold);
  if (engine::ui::RectTransform* rt = coin._rt.get()) rt->gameObject().setActive(visible);
}

}  // namespace

void Gold_UI_Manager::onCreated() {
  // A second instance leaves here before it registers or makes coins. Its _registered stays false,
  // so onDestroyed does not unregister anything for it.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  Core::register_OnSceneRestart(Callback0(this, &Gold_UI_Manager::OnSceneRestarted));
  Core::registerForUpdate(Callback0(this, &Gold_UI_Manager::OnUpdate));
  _registered = true;
  // Both lists get room for all the coins, so passing coins between them does not reallocate. This
  // also keeps the coin reference in OnUpdate valid if a callback launches more coins.
  _coinsPool.reserve(kNumCoins);
  _currentlyShownCoins.reserve(kNumCoins);
  makeCoins();
}

void Gold_UI_Manager::onDestroyed() {
  if (_registered) {
    Core::unregister_OnSceneRestart(Callback0(this, &Gold_UI_Manager::OnSceneRestarted));
    Core::unregisterForUpdate(Callback0(this, &Gold_UI_Manager::OnUpdate));
    _registered = false;
  }
  // Only the holder of the slot clears it; a rejected duplicate must leave the first instance in
  // place.
  if (_instance.get() == this) _instance = {};
}

void Gold_UI_Manager::makeCoins() {
  engine::ui::RectTransform* region = _coinsSpawnRegion.get();
  const engine::content::Template* t =
      _coinTemplate.empty() ? nullptr : _coinTemplate.get();
  if (!region || !t) {
    engine::log::error("Gold_UI_Manager on " + std::string(gameObject().name()) +
                       ": no coin template or spawn region; no screen coins fly in this scene");
    return;
  }
  for (int i = 0; i < kNumCoins; ++i) {
    engine::GameObject* go = t->instantiate(world(), &region->gameObject());
    auto* rt = go ? go->getComponent<engine::ui::RectTransform>() : nullptr;
    if (!rt) {
      engine::log::error("Gold_UI_Manager: the coin template \"" + _coinTemplate.name + "\" has no rectangle");
      if (go) world().destroy(go);
      // Further coins would come from the same template, so the loop ends here instead of logging
      // the error for each one.
      return;
    }
    go->setActive(false);
    CoinToLifetime coin;
    AnimateEvenWhenPaused* anim = go->getComponent<AnimateEvenWhenPaused>();
    if (anim) {
      anim->Abandon_Silent();  // a coin in the pool does not animate; a launch plays its clip
      // Its clip bound to the coin now, with the pool: a coin's first launch finds it ready.
      anim->prepareClip(anim->clip());
    }
    coin._anim = engine::Handle<AnimateEvenWhenPaused>(anim);
    coin._rt = engine::Handle<engine::ui::RectTransform>(rt);
    _coinsPool.push_back(std::move(coin));
  }
}

void Gold_UI_Manager::updateCoinPos(engine::ui::RectTransform& rt, glm::vec2 viewportPos) {
  // The anchor height is used as the size on both axes. With a height of 0.1 and the point (0.5,
  // 0.5), the anchors become (0.45, 0.45) and (0.55, 0.55), so the height is still 0.1 at the next
  // call.
  const float s = rt.anchorMax().y - rt.anchorMin().y;
  rt.setAnchors(viewportPos - glm::vec2(s * 0.5f), viewportPos + glm::vec2(s * 0.5f));
  rt.setAnchoredPosition({0, 0});
}

void Gold_UI_Manager::Show_lootedGoldCoins_UI(glm::vec2 coins_viewportPos, glm::vec2 coins_viewportDestin,
                                              CoinCallback on_70pcntDone, CoinCallback on_98pcntDone,
                                              int32_t numGold, int32_t numCoins) {
  const int32_t free = static_cast<int32_t>(_coinsPool.size());
  const int32_t n = std::min({numGold, numCoins, free});
  // An empty pool also makes n 0, so this case has to come before the n <= 0 return, which would
  // drop the gold.
  if (free == 0) {
    if (!_currentlyShownCoins.empty()) {
      _currentlyShownCoins.back()._numGold += numGold;
    } else if (!_warnedNoCoin) {
      _warnedNoCoin = true;
      engine::log::warning("Gold_UI_Manager: no screen coin to carry gold to the counter");
    }
    return;
  }
  if (n <= 0) return;
  // Integer division leaves a remainder that is spread one by one. For 17 gold over 5 coins, per
  // is 3 and extra is 2: two coins carry 4 and three carry 3, which makes 17 again.
  const int32_t per = numGold / n;
  const int32_t extra = numGold - per * n;
  engine::Random& rnd = engine::Random::shared();
  const float now = static_cast<float>(world().clock().unscaledTime);
  for (int32_t k = 0; k < n; ++k) {
    // Coins are taken from the end backwards, so the resize after the loop cuts off exactly the
    // moved-from entries. With 150 free and n = 3 these are 149, 148 and 147, and 147 coins
    // remain.
    CoinToLifetime& coin = _coinsPool[static_cast<std::size_t>(free - 1 - k)];
    if (engine::ui::RectTransform* rt = coin._rt.get()) rt->gameObject().setActive(true);
    coin.spawnStart = coins_viewportPos;
    coin.destination = coins_viewportDestin;
    coin._on_70pcntDone = on_70pcntDone;
    coin._on_98pcntDone = on_98pcntDone;
    coin._on_70invoked = false;
    coin._on_98invoked = false;
    if (engine::ui::RectTransform* rt = coin._rt.get()) updateCoinPos(*rt, coins_viewportPos);
    const glm::vec2 back = coins_viewportPos - coins_viewportDestin;
    const float len = std::sqrt(back.x * back.x + back.y * back.y);
    // When start and destination coincide, the zero direction avoids a division by zero and puts
    // the control point on the start.
    const glm::vec2 dir = len > 0 ? back / len : glm::vec2(0);
    const float dist = rnd.range(0.2f, 0.5f);
    const float deg = static_cast<float>(rnd.range(10, 100));
    const float rad = deg * 3.14159265358979f / 180.0f;
    const glm::vec2 side = dir * dist;
    // Turns the vector pointing away from the destination and adds it to the start. From (0.5,
    // 0.5) to (0.5, 1), dir is (0, -1); with a distance of 0.4 and 90 degrees the control point is
    // (0.9, 0.5).
    coin.spawnOffsetted =
        coins_viewportPos + glm::vec2(side.x * std::cos(rad) - side.y * std::sin(rad),
                                      side.x * std::sin(rad) + side.y * std::cos(rad));
    coin._numGold = per + (k < extra ? 1 : 0);
    coin._spawnTime = now;
    coin._lifetime = rnd.range(1.0f, 1.3f);
    if (AnimateEvenWhenPaused* anim = coin._anim.get(); anim && anim->clip()) anim->Play(nullptr, true);
    _currentlyShownCoins.push_back(std::move(coin));
  }
  _coinsPool.resize(static_cast<std::size_t>(free - n));
}

void Gold_UI_Manager::hide(CoinToLifetime& coin) {
  if (engine::ui::RectTransform* rt = coin._rt.get()) rt->gameObject().setActive(false);
}

void Gold_UI_Manager::OnUpdate() {
  const float now = static_cast<float>(world().clock().unscaledTime);
  // The index advances only when a coin stays in the list, because erasing one moves the next coin
  // into its place.
  for (std::size_t i = 0; i < _currentlyShownCoins.size();) {
    CoinToLifetime& coin = _currentlyShownCoins[i];
    const float t = std::clamp((now - coin._spawnTime) / coin._lifetime, 0.0f, 1.0f);
    if (engine::ui::RectTransform* rt = coin._rt.get())
      updateCoinPos(*rt, bezier(coin.spawnStart, coin.spawnOffsetted, coin.destination, t));
    // One long frame can pass several marks at once. The 70 % callback, the 98 % callback and the
    // landing then run in this order within the same step, so neither callback is skipped.
    if (t >= 0.7f && !coin._on_70invoked) {
      coin._on_70invoked = true;
      invokeOnce(coin._on_70pcntDone, coin);
    }
    if (t >= 0.98f && !coin._on_98invoked) {
      coin._on_98invoked = true;
      invokeOnce(coin._on_98pcntDone, coin);
    }
    if (t >= 1.0f) {
      if (AnimateEvenWhenPaused* anim = coin._anim.get()) anim->ToLastFrame_thenComplete(false);
      hide(coin);
      // Has to come before the erase, after which the coin reference no longer names this coin.
      _coinsPool.push_back(std::move(coin));
      _currentlyShownCoins.erase(_currentlyShownCoins.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

void Gold_UI_Manager::LandAll_coinsInFlight() {
  for (CoinToLifetime& coin : _currentlyShownCoins) {
    // If the 98 % callback has already run, invokeOnce left this slot empty, so the coin's gold is
    // not counted twice.
    CoinCallback cb = std::move(coin._on_98pcntDone);
    coin._on_98pcntDone = nullptr;
    coin._on_70pcntDone = nullptr;
    // The answer about visibility is ignored, since the coin is hidden below in any case.
    if (cb) cb(coin._numGold);
    if (AnimateEvenWhenPaused* anim = coin._anim.get()) {
      anim->ToLastFrame_thenComplete(false);
      anim->setClip(nullptr);
    }
    hide(coin);
  }
  for (CoinToLifetime& coin : _currentlyShownCoins) _coinsPool.push_back(std::move(coin));
  _currentlyShownCoins.clear();
}

void Gold_UI_Manager::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  // Only the two references that makeCoins needs are described; the coin lists and flags are
  // run-time state.
  engine::field(v, "_coinsSpawnRegion", _coinsSpawnRegion);
  engine::field(v, "_coinTemplate", _coinTemplate);
}

}  // namespace hw
