// PlayerAbilUpgrades: the upgrade stages of every upgradable player ability, by ability class name,
// each list in stage order (stage n at position n, applying from scene difficulty n once bought).
// All stages come from one data table; every abilities holder builds its own copy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hw {

/// One upgrade stage: where it applies, what it says, what it costs and the parameter changes it adds.
class PlayerAbil_UpgradeData {
 public:
  using Delta = std::pair<std::string, float>;
  PlayerAbil_UpgradeData(int32_t sceneLevel, std::string description, int32_t cardsNeeded, std::vector<Delta> deltas)
      : _sceneLevel(sceneLevel),
        _description(std::move(description)),
        numCardsNeeded(cardsNeeded),
        _deltas(std::move(deltas)) {}
  virtual ~PlayerAbil_UpgradeData() = default;

  int32_t sceneLevel() const { return _sceneLevel; }
  const std::string& description() const { return _description; }
  const std::vector<Delta>& deltas() const { return _deltas; }

  /// Adds this stage's changes into the map, summing with values already there.
  virtual void get_ParamCodeNames_toValues(std::map<std::string, float, std::less<>>& append_paramsHere) const;

 protected:
  int32_t _sceneLevel;
  std::string _description;

 public:
  const int32_t numCardsNeeded;

 private:
  std::vector<Delta> _deltas;
};

class PlayerAbilUpgrades {
 public:
  using Stage = std::shared_ptr<const PlayerAbil_UpgradeData>;
  PlayerAbilUpgrades();

  /// A new list of the stages of the ability class, in stage order; empty for a class without stages.
  std::vector<Stage> get_Upgrades_ofAbil(std::string_view abilClassName) const;
  /// How many stages the class has (0 for none).
  int32_t stageCount(std::string_view abilClassName) const;
  /// The stage index that counts in play: min(bought index, scene difficulty), and never past the
  /// last stage; -1 when none counts.
  int32_t appliedStageIx(std::string_view abilClassName, int32_t maxBoughtIx, int32_t sceneDifficulty_0based) const;
  /// Sums the changes of the stages that count in play into the map, stage 0 first.
  void addAppliedChanges(std::string_view abilClassName, int32_t maxBoughtIx, int32_t sceneDifficulty_0based,
                         std::map<std::string, float, std::less<>>& append_paramsHere) const;

  /// The ability class names in table order.
  const std::vector<std::string>& abilityClasses() const { return _order; }

 private:
  std::map<std::string, std::vector<Stage>, std::less<>> abil_to_Upgrades;
  std::vector<std::string> _order;
};

}  // namespace hw
