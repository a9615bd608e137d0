// Gold_UI_Manager: the scene's 150 flying screen coins. A kill's gold flies from the dead
// monster's point on the screen to the gold counter as a burst of coins, each along a quadratic
// Bezier path bent to one side, in unscaled time (so coins keep flying while the game is paused).
// Each coin calls back at 70 % and at 98 % of its flight with the gold it carries, and returns to
// the pool when it arrives.
//
// - All 150 coins are made from the coin template when the manager is created, as children of
//   `_coinsSpawnRegion` (a rectangle covering the screen, so anchor fractions are viewport units),
//   and reused from the end of the pool. The pool never grows.
// - A launch of g gold over n coins (n = min(g, asked coins, free coins)) gives each coin g / n,
//   and the first g mod n launched one more. With no free coin the gold rides on the newest coin
//   in flight; an amount of 0 or less launches nothing.
// - A scene restart lands every coin in flight at once: its 98 % callback (if not yet called) runs
//   with its gold, the 70 % one does not, and the coin goes back to the pool.
// - A coin's paused-time animation starts from its first frame at every launch (an activated coin
//   plays its clip from the start) and does not run while the coin waits in the pool; a restart
//   clears the clip of every coin in flight.
// Single instance per scene: the first claims the class-wide slot, a second destroys itself.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/small_function.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw {

class Gold_UI_Manager : public engine::Component {
 public:
  static constexpr int kNumCoins = 150;
  /// Called with the gold a coin carries; the coin stays visible exactly when it answers true.
  using CoinCallback = engine::SmallFunction<bool(int32_t)>;

  struct CoinToLifetime {
    engine::Handle<AnimateEvenWhenPaused> _anim;
    engine::Handle<engine::ui::RectTransform> _rt;
    float _spawnTime = 0;  ///< unscaled seconds
    float _lifetime = 1;   ///< seconds
    int32_t _numGold = 0;
    glm::vec2 spawnOffsetted{0};  ///< the path's control point (viewport units)
    glm::vec2 spawnStart{0};
    glm::vec2 destination{0};
    CoinCallback _on_98pcntDone;
    bool _on_98invoked = false;
    CoinCallback _on_70pcntDone;
    bool _on_70invoked = false;
  };

  engine::Handle<engine::ui::RectTransform> _coinsSpawnRegion;
  /// One screen coin: a rectangle whose anchor height is its size, with a paused-time animation.
  engine::AssetRef<engine::content::Template> _coinTemplate;

  static Gold_UI_Manager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void Show_lootedGoldCoins_UI(glm::vec2 coins_viewportPos, glm::vec2 coins_viewportDestin,
                               CoinCallback on_70pcntDone, CoinCallback on_98pcntDone, int32_t numGold,
                               int32_t numCoins);
  /// The flight step (Core's usual group, also while paused).
  void OnUpdate();
  /// The scene-restart step: LandAll_coinsInFlight.
  void OnSceneRestarted() { LandAll_coinsInFlight(); }
  /// Lands every coin in flight at once (its 98 % callback, if not yet called, gets its gold; the
  /// 70 % one does not) and returns it to the pool. Also asked by the counter, which must count
  /// those coins before it resets or shows the gold kept at a death.
  void LandAll_coinsInFlight();
  /// Centres the coin on a viewport point, keeping its anchor height as its size.
  static void updateCoinPos(engine::ui::RectTransform& rt, glm::vec2 viewportPos);

  const std::vector<CoinToLifetime>& coinsInFlight() const { return _currentlyShownCoins; }
  std::size_t numFreeCoins() const { return _coinsPool.size(); }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void makeCoins();
  static void hide(CoinToLifetime& coin);

  std::vector<CoinToLifetime> _coinsPool;
  std::vector<CoinToLifetime> _currentlyShownCoins;
  bool _registered = false;
  bool _warnedNoCoin = false;

  static inline engine::Handle<Gold_UI_Manager> _instance;
};

}  // namespace hw
