// CraftTable_TokenCombiner: carries out a craft on the crafting table. It asks the recipe book what
// the tokens on the table make, changes the records at once (reagents out of the craft items, the
// made token in, the made ability unlocked), hands the made token to the table, and then plays the
// show over the following frames on unscaled time: a pause, the button's produce clip, the button
// shake (smooth noise) and the made token's flight to its resting point. A repeat takes the last
// recipe's reagents from the player's stock instead of from the tokens laid out.
// The records are changed before anything is shown, so a craft is never lost by a show that is cut
// short (a scene unload, a closed page).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"

#include "game/progression/CraftRecipes.h"
#include "game/progression/Inventory.h"

namespace hw {

class AbilityManager;

/// Storage id to quantity.
using ReagentMap = std::map<int32_t, int32_t>;

/// The records a craft changes. Every member may be empty: a missing record is skipped with a log
/// line. The holders are checked references and each use takes the holder the inventory has in
/// place at that moment, so a craft after the tutorial's swap changes the records now in use.
struct CraftRecords {
  InventoryHolderRef<CraftItems_ofPlayer> items;
  InventoryHolderRef<PlayerAbils_Info> abils;
  const AbilityManager* abilCatalogue = nullptr;
  /// The ability page's card of that in-game name shows as unlocked (may be empty).
  std::function<void(const std::string&)> ensureCardUnlocked;
};

/// What the combiner asks of the table.
class I_CraftTable {
 public:
  virtual ~I_CraftTable() = default;
  /// The made tokens become (forgetPrevious) or join the tokens on the table.
  virtual void register_craftedTokens(const std::vector<Crafting::CraftTokenAmount>& tokens, bool forgetPreviousItems) = 0;
  /// Takes that many items of the id from the tokens on the table.
  virtual void ReduceCount_ofItem(int32_t itemID, int32_t numToRemove) = 0;
};

class CraftTable_TokenCombiner {
 public:
  using Callback = std::function<void()>;
  // Made when the crafting page is built, in a scene's first frames: in the object memory.
  static void* operator new(std::size_t size) { return engine::Object::operator new(size); }
  static void operator delete(void* block, std::size_t size) noexcept { engine::Object::operator delete(block, size); }

  // Authored settings -----------------------------------------------------------------------------
  float _shakeBeforeReward_startStr = 0.1f;
  float _shakeBeforeReward_endStr = 0.1f;
  float _shakeNoiseFreq = 3.0f;
  float _shakeNoise_buildupDuration = 0.3f;
  glm::vec2 _departureCoord{0, 0};
  engine::ObjectMemoryList<glm::vec2> destinationCoords_double, destinationCoords_tripple, destinationCoords_quadro;
  /// Width of the craft button's holder in pixels (the shake's scale).
  float _buttonHolderWidth = 100.0f;

  static constexpr float kButtonShakeDelay = 0.4f;
  static constexpr float kProduceClipWait = 0.2f;
  static constexpr float kTokenLerpDuration = 0.25f;
  static constexpr float kTokenStagger = 0.04f;
  static constexpr float kPullDuration = 0.3f;

  CraftTable_TokenCombiner(CraftRecords records, I_CraftTable* table) : _records(std::move(records)), _table(table) {}

  bool _isCombining() const { return _combining; }
  void _isCombining(bool v) { _combining = v; }

  /// The storage-id map of a list of tokens (quantities of one id summed).
  static ReagentMap tokens_to_ids_and_quantities(std::span<const Crafting::CraftTokenAmount> tokens);

  /// Crafts from the tokens on the table. `combin_` receives the recipe found, or null. True when a
  /// craft started; its records are already changed. `onCombineSucessful` runs when the show ends.
  bool Combine(std::span<const Crafting::CraftTokenAmount> reagents, const Crafting::CraftCombin*& combin_,
               float unscaledNow, Callback onCombineSucessful);
  /// Repeats `combin` with the reagents of `reagents_id_and_num` taken from the player's stock.
  /// `missingReagents_` receives none, or what is missing per storage id; then nothing is taken.
  bool RepeatCombine(const ReagentMap& reagents_id_and_num, const Crafting::CraftCombin* combin,
                     std::optional<ReagentMap>& missingReagents_, float unscaledNow, Callback onCombineSucessful);

  /// The made token of a recipe (every recipe makes one); empty for a null recipe or one without a
  /// result whose item has a storage id.
  static std::vector<Crafting::CraftTokenAmount> InstantiateRewards_fromCombin(const Crafting::CraftCombin* combin);

  /// The record keeping: reagents off the table and the totals, rewards onto the table and the
  /// totals, and a made ability token unlocks its ability.
  void UpdateSerializedData(const ReagentMap* reagents_id_and_num, const ReagentMap* rewards_id_and_num);

  /// Advances the show; ends it (and calls the completion) once its time has passed.
  void Update(float unscaledNow);
  /// Ends a running show at once without its completion (the table it showed was emptied).
  void stopShow();

  // What the show draws this frame ------------------------------------------------------------------
  /// Offset of the button holder from its resting anchored position.
  glm::vec2 buttonShakeOffset() const { return _shakeOffset; }
  /// Where made token `ix` is drawn, and whether it is shown yet.
  glm::vec2 madeTokenPosition(size_t ix) const;
  bool madeTokenShown() const { return _rewardsShown; }
  /// The resting point of token `tokenIx` of `numTotalTokens` made tokens.
  glm::vec2 getTokenDestination(size_t tokenIx, size_t numTotalTokens) const;
  /// Seconds from the start of a show to its end (with or without the pause before the shake).
  float showDuration(bool withShakeDelay) const;

 private:
  void startShow(std::vector<Crafting::CraftTokenAmount> rewards, bool withDelay, float now, Callback done);
  CraftItems_ofPlayer* items() const { return _records.items.current().get(); }
  PlayerAbils_Info* abils() const { return _records.abils.current().get(); }

  CraftRecords _records;
  I_CraftTable* _table;
  bool _combining = false;
  bool _showRunning = false;
  bool _rewardsShown = false;
  float _showStart = 0, _showDelay = 0;
  size_t _numMade = 0;
  float _flyElapsed = -1;
  glm::vec2 _shakeOffset{0, 0};
  Callback _onDone;
};

}  // namespace hw
