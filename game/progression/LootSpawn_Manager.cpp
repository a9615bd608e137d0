/*
 * Looks up what a slain monster pays, sizes a gold amount, and keeps a pool of coins to drop into
 * the world. For kill gold the steps are separate calls: the table gives three amounts, the crowd
 * band picks one, the amount gives a size, and the size caps the coins sent to the gold counter.
 * Dropped coins take another path, out of the pool and back through ReturnGold_toPool. The pool
 * and the instance slot are static, so they outlive one manager, and the pool can hold handles to
 * coins that are already gone.
 */
#include "game/progression/LootSpawn_Manager.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/render/render_assets.h"
#include "game/combat/NavTagMasks.h"
#include "game/foundation/Extensions.h"
#include "game/progression/CoinsCollecting.h"
#include "game/progression/SceneGold_UI_Manager.h"

namespace hw {

int32_t gold_byCrowd(const CrowdSize_toGold& amounts, int32_t numOtherEngaged) {
  if (numOtherEngaged <= 2) return amounts.few;
  if (numOtherEngaged <= 6) return amounts.average;
  return amounts.many;
}

// The test for 1 has to come first, because the test below it would take 1 as small. Zero and
// negative amounts also come out as small.
Visual_numCoins visual_numCoins_forGold(int32_t gold) {
  if (gold == 1) return Visual_numCoins::tiny;
  if (gold < 4) return Visual_numCoins::small;
  if (gold <= 5) return Visual_numCoins::medium;
  if (gold <= 9) return Visual_numCoins::large;
  return Visual_numCoins::huge;
}

// When the size comes from visual_numCoins_forGold for the same amount, the cap matters just for
// huge: 9 gold is large and gives min(30, 9) = 9 coins, while 100 gold is huge and gives min(60,
// 100) = 60. Zero gold gives no coins, whatever the size.
int32_t numScreenCoins(int32_t gold, Visual_numCoins vis) {
  int32_t cap = gold;
  switch (vis) {
    case Visual_numCoins::tiny:
      cap = 3;
      break;
    case Visual_numCoins::small:
      cap = 8;
      break;
    case Visual_numCoins::medium:
      cap = 15;
      break;
    case Visual_numCoins::large:
      cap = 30;
      break;
    case Visual_numCoins::huge:
      cap = 60;
      break;
  }
  return std::min(cap, gold);
}

void LootSpawn_Manager::onCreated() {
  // A manager that loses the claim has to leave before the next lines, or it would empty the
  // static pool that the first manager is using.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _coinsPool = {};
  _coinsPool.reserve(kCoinsPoolSize);
  if (_coinTemplate.empty()) return;  // a scene without dropped coins
  // Stopping at the first failure keeps a faulty template from logging the same error 70 times.
  for (int i = 0; i < kCoinsPoolSize; ++i)
    if (!Add_coinGO_to_pool()) break;
}

CoinsCollecting* LootSpawn_Manager::Add_coinGO_to_pool() {
  const engine::content::Template* t = _coinTemplate.empty() ? nullptr : _coinTemplate.get();
  engine::GameObject* go = t ? t->instantiate(world(), &gameObject()) : nullptr;
  CoinsCollecting* coin = go ? go->getComponent<CoinsCollecting>() : nullptr;
  // An empty template, a failed instantiation and an object without the component all end here. An
  // object that was made but lacks the component is destroyed, so it does not stay in the scene
  // under the manager.
  if (!coin) {
    engine::log::error("LootSpawn_Manager: the coin template \"" + _coinTemplate.name + "\" gives no CoinsCollecting");
    if (go) world().destroy(go);
    return nullptr;
  }
  go->setName("gold coins");
  _coinsPool.emplace_back(coin);
  go->setActive(false);
  return coin;
}

void LootSpawn_Manager::DropGold_atCoord(Visual_numCoins vis, int32_t numGold, glm::vec3 spawnNearThis,
                                         float dropRange, engine::navigation::NavNode aiSurfaceHint) {
  // Handles of coins destroyed with an earlier scene are dropped first.
  std::erase_if(_coinsPool, [](const engine::Handle<CoinsCollecting>& h) { return !h.get(); });
  // The pool grows by one coin at a time when it runs dry. Both callers use the result of
  // Add_coinGO_to_pool as a success flag, since the new coin is already at the back of the pool.
  if (_coinsPool.empty() && !Add_coinGO_to_pool()) return;
  // The clean-up above removed dead handles, so this one resolves. The coin leaves the pool until
  // ReturnGold_toPool puts it back.
  CoinsCollecting* coin = _coinsPool.back().get();
  _coinsPool.pop_back();
  engine::Random& rnd = engine::Random::shared();
  glm::vec2 r;
  // Draws points in a square until one falls inside the unit circle, which spreads drops evenly
  // over the disc. For example (0.9, 0.9) gives 1.62 and is drawn again, while (0.6, -0.5) gives
  // 0.61 and is kept; with a dropRange of 2 the coin appears 1.2 along x and -1 along z from the
  // point.
  do {
    r = {rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f)};
  } while (r.x * r.x + r.y * r.y > 1.0f);
  const glm::vec3 appear = spawnNearThis + glm::vec3(r.x, 0, r.y) * dropRange;
  // Without a navigation service the coin lands where it appears.
  glm::vec3 land = appear;
  if (auto* nav = world().service<engine::navigation::NavSystem>())
    land = nav->nearest(appear, engine::navigation::kAnyGraph, NavTagMasks::playerWalkable, aiSurfaceHint).point;
  coin->OnFetchedFromPool_Init(numGold, appear, land);
  if (engine::MeshRenderer* mr = coin->_mr.get(); mr && !_goldMat.empty())
    mr->setSharedMaterials({engine::RenderAssets::material(_goldMat.name)});
  // Stays null for a value outside the enum, and the coin then keeps the mesh it has, which for a
  // reused coin is the one from its previous drop.
  const engine::AssetRef<engine::Mesh>* mesh = nullptr;
  switch (vis) {
    case Visual_numCoins::tiny:
      mesh = &_tiny;
      break;
    case Visual_numCoins::small:
      mesh = &_small;
      break;
    case Visual_numCoins::medium:
      mesh = &_medium;
      break;
    case Visual_numCoins::large:
      mesh = &_large;
      break;
    case Visual_numCoins::huge:
      mesh = &_huge;
      break;
  }
  if (engine::MeshRenderer* mf = coin->_mf.get(); mf && mesh && !mesh->empty())
    mf->mesh = engine::RenderAssets::mesh(mesh->name);
}

// Call this once per drop: the pool does not look for duplicates, and a coin listed twice could be
// handed out while still in use. The returned coin goes to the back, so it is the next one taken.
void LootSpawn_Manager::ReturnGold_toPool(CoinsCollecting& coin) {
  coin.OnReturned_toGameObjPool();
  coin.gameObject().setActive(false);
  _coinsPool.emplace_back(&coin);
}

void LootSpawn_Manager::onDestroyed() {
  // A rejected second manager also passes through here when destroyed, and the check keeps it from
  // clearing the slot of the first.
  if (_instance.get() == this) _instance = {};
}

void LootSpawn_Manager::VisuallyRewardWith_UI_Gold(int32_t numGold, glm::vec2 viewportCoord, Visual_numCoins vis) {
  SceneGold_UI_Manager* counter = SceneGold_UI_Manager::instance();
  if (!counter) {
    if (!_warnedNoCounter) engine::log::warning("LootSpawn_Manager: no gold counter in the scene; kill gold shows no coins");
    _warnedNoCounter = true;
    return;
  }
  // The counter gets the full amount along with the capped number of coins, so 100 gold shown with
  // 60 coins still arrives as 100.
  counter->Show_lootedGoldCoins_UI(viewportCoord, numGold, numScreenCoins(numGold, vis));
}

void LootSpawn_Manager::setRewards(const std::string& inGameName, lvl_to_slainReward rewards) {
  auto it = std::find(_charName_toReward_KEYS.begin(), _charName_toReward_KEYS.end(), inGameName);
  const auto ix = static_cast<size_t>(it - _charName_toReward_KEYS.begin());
  if (it != _charName_toReward_KEYS.end() && ix < _charName_toReward_VALS.size()) {
    _charName_toReward_VALS[ix] = std::move(rewards);
    return;
  }
  // Keys without a value at the end of the list are cut off, so that the new pair shares one
  // index. With 3 keys and 2 values, the third key goes and the new name and its rewards both land
  // at index 2.
  _charName_toReward_KEYS.resize(std::min(_charName_toReward_KEYS.size(), _charName_toReward_VALS.size()));
  _charName_toReward_KEYS.push_back(inGameName);
  _charName_toReward_VALS.push_back(std::move(rewards));
}

std::optional<SlainReward> LootSpawn_Manager::charName_toSlainReward(const std::string& killedCreature_inGameName,
                                                                     int32_t lvl_ONE_BASED) const {
  auto it = std::find(_charName_toReward_KEYS.begin(), _charName_toReward_KEYS.end(), killedCreature_inGameName);
  const auto ix = static_cast<size_t>(it - _charName_toReward_KEYS.begin());
  const lvl_to_slainReward* entry = ix < _charName_toReward_VALS.size() ? &_charName_toReward_VALS[ix] : nullptr;
  // The test for levels below 1 comes before the cast, which would turn a negative level into a
  // huge index. With 5 entries, levels 1 to 5 read positions 0 to 4, and levels 0 and 6 are
  // refused.
  if (!entry || lvl_ONE_BASED < 1 || static_cast<size_t>(lvl_ONE_BASED) > entry->_charLvl_toCrowdness.size()) {
    // Written on the stack (a scene whose table misses a kind says so at every kill of it); a name too
    // long for the line takes a string.
    char line[256];
    const int n = std::snprintf(line, sizeof line,
                                "LootSpawn_Manager: no kill reward for \"%.*s\" at level %d; the kill pays 0",
                                static_cast<int>(killedCreature_inGameName.size()), killedCreature_inGameName.data(),
                                static_cast<int>(lvl_ONE_BASED));
    // snprintf returns the length the whole text needs, not what it wrote, so 255 characters still
    // fit beside the terminator and 256 or more mean the line was cut. A negative result is an
    // encoding error and takes the string path too.
    if (n >= 0 && static_cast<size_t>(n) < sizeof line)
      engine::log::error(std::string_view(line, static_cast<size_t>(n)));
    else
      engine::log::error("LootSpawn_Manager: no kill reward for \"" + killedCreature_inGameName + "\" at level " +
                         std::to_string(lvl_ONE_BASED) + "; the kill pays 0");
    return std::nullopt;
  }
  return entry->_charLvl_toCrowdness[static_cast<size_t>(lvl_ONE_BASED - 1)].Clone();
}

void LootSpawn_Manager::describeFields(engine::FieldVisitor& v) {
  // The base class describes its fields first. The pool, the instance slot and the warning flag
  // are runtime state and are not listed.
  Component::describeFields(v);
  engine::field(v, "_charName_toReward_KEYS", _charName_toReward_KEYS);
  engine::field(v, "_charName_toReward_VALS", _charName_toReward_VALS);
  engine::field(v, "_tiny", _tiny);
  engine::field(v, "_small", _small);
  engine::field(v, "_medium", _medium);
  engine::field(v, "_large", _large);
  engine::field(v, "_huge", _huge);
  engine::field(v, "_goldMat", _goldMat);
  engine::field(v, "_silverMat", _silverMat);
  engine::field(v, "_coinTemplate", _coinTemplate);
}

}  // namespace hw
