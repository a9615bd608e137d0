// The kill-gold rule's pieces: the per-scene kill-reward table (LootSpawn_Manager, keyed by the
// monster's in-game name and 1-based level, three amounts per entry by how many other monsters
// still fight), the crowd bands and the visual size of a gold award, and the hand-over of an
// award to the screen coins (VisuallyRewardWith_UI_Gold: the coins by size, then the counter).
//
// It also keeps the pool of dropped world coins (CoinsCollecting): 70 made from the coin template
// when the manager is created (hidden, children of the manager, named "gold coins"); a drop takes
// the last one (the pool grows by one when empty), places its landing point on the nearest node
// the knight may walk and sets its mesh by size. Nothing in the game drops coins yet.
//
// LootSpawn_Manager is a single instance per play scene (the first claims the class-wide slot, a
// second destroys itself). Its table is editor data: `_charName_toReward_KEYS` and
// `_charName_toReward_VALS` are parallel lists (a name's first occurrence counts), read once per kill.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include <glm/vec3.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/navigation/nav_types.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace hw {

/// The most gold one kill pays (a larger or a negative amount is logged at load and held to 0..this).
inline constexpr int32_t kMaxKillGold = 10000;

/// Gold of one kill, each amount 0..kMaxKillGold.
struct CrowdSize_toGold {
  int32_t few = 0;
  int32_t average = 0;
  int32_t many = 0;
  void describeFields(engine::FieldVisitor& v) {
    engine::fieldInRange(v, "few", few, 0, kMaxKillGold);
    engine::fieldInRange(v, "average", average, 0, kMaxKillGold);
    engine::fieldInRange(v, "many", many, 0, kMaxKillGold);
  }
};

struct SlainReward {
  CrowdSize_toGold _crowdSize_toGold;
  SlainReward Clone() const { return *this; }
  void describeFields(engine::FieldVisitor& v) { engine::field(v, "_crowdSize_toGold", _crowdSize_toGold); }
};

struct lvl_to_slainReward {
  lvl_to_slainReward() = default;
  /// That many fresh entries, all amounts 0.
  explicit lvl_to_slainReward(int32_t numLevels) : _charLvl_toCrowdness(static_cast<size_t>(std::max(0, numLevels))) {}
  /// Position = level - 1.
  std::vector<SlainReward> _charLvl_toCrowdness;
  void describeFields(engine::FieldVisitor& v) { engine::field(v, "_charLvl_toCrowdness", _charLvl_toCrowdness); }
};

enum class Visual_numCoins : int32_t { tiny = 0, small = 1, medium = 2, large = 3, huge = 4 };

/// `few` for 0 to 2 other engaged monsters, `average` for 3 to 6, `many` for 7 or more.
int32_t gold_byCrowd(const CrowdSize_toGold& amounts, int32_t numOtherEngaged);
/// Exactly 1 is tiny; any other amount below 4 small; 4-5 medium; 6-9 large; 10 or more huge.
Visual_numCoins visual_numCoins_forGold(int32_t gold);
/// Screen coins for an award: min(cap, gold) with the cap by size (3, 8, 15, 30, 60); an
/// unknown size uses the gold amount.
int32_t numScreenCoins(int32_t gold, Visual_numCoins vis);

class CoinsCollecting;

class LootSpawn_Manager : public engine::Component {
 public:
  static LootSpawn_Manager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() {
    _instance = {};
    _coinsPool.clear();
  }

  /// A copy of the entry for the name and level; none (with a log line) when the table has none.
  std::optional<SlainReward> charName_toSlainReward(const std::string& killedCreature_inGameName,
                                                    int32_t lvl_ONE_BASED) const;
  /// Flies min(cap, numGold) screen coins (caps by size above) from a viewport point to the scene's
  /// gold counter; without a counter in the scene nothing flies (logged once).
  void VisuallyRewardWith_UI_Gold(int32_t numGold, glm::vec2 viewportCoord, Visual_numCoins vis);
  /// Replaces the name's entries (code-made scenes and tests).
  void setRewards(const std::string& inGameName, lvl_to_slainReward rewards);

  std::vector<std::string> _charName_toReward_KEYS;
  std::vector<lvl_to_slainReward> _charName_toReward_VALS;

  // Dropped world coins -------------------------------------------------------------------------
  static constexpr int kCoinsPoolSize = 70;
  /// Coin meshes by size; an empty one keeps the coin's current mesh.
  engine::AssetRef<engine::Mesh> _tiny, _small, _medium, _large, _huge;
  engine::AssetRef<engine::Material> _goldMat, _silverMat;  ///< only the gold one is used
  engine::AssetRef<engine::content::Template> _coinTemplate;

  /// Makes one coin from the template under the manager, hidden, and appends it to the pool.
  CoinsCollecting* Add_coinGO_to_pool();
  /// Drops one coin of `numGold` near a point: it appears within `dropRange` of it (on the
  /// horizontal plane) and lands on the nearest node the knight may walk (`aiSurfaceHint` speeds
  /// the search up). Without a coin template nothing is dropped (logged).
  void DropGold_atCoord(Visual_numCoins vis, int32_t numGold, glm::vec3 spawnNearThis, float dropRange,
                        engine::navigation::NavNode aiSurfaceHint = {});
  void ReturnGold_toPool(CoinsCollecting& coin);
  static const std::vector<engine::Handle<CoinsCollecting>>& coinsPool() { return _coinsPool; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  bool _warnedNoCounter = false;
  static inline engine::Handle<LootSpawn_Manager> _instance;
  static inline std::vector<engine::Handle<CoinsCollecting>> _coinsPool;
};

}  // namespace hw
