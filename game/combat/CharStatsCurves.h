// CharStatsCurves: one character template's level curves. For each of the four primary stats
// (health, armor, haste, movement_speed) a StatCurves holds one usable-value curve per level
// (raw quantity in x, usable value in y) and a starting-quantity graph (point N holds the raw
// starting quantity of level N+1 in y; only the order of the points matters). The three kinds of
// haste read the haste curves. Lookups take the 0-based level and clamp it into the curve's range.
//
// Content form: a JSON file under content/stats/ (comments allowed):
//   { "format": "hearthward.charStatsCurves", "version": 1, "name": "knight",
//     "statCurves": [ { "stat": "health", "startByLevel": [100, 120],
//                       "usableByLevel": [ [[0, 0], [100, 100]], [[0, 0], [120, 120]] ] }, ... ] }
// A file that cannot be read, is not JSON, or has the wrong format or version is reported with one
// error line and yields the empty asset (every lookup gives 0). A bad entry is reported with a
// warning and skipped; a primary stat left without usable-value curves is reported with a warning
// (its usable value is 0). An armour curve whose usable value exceeds 1 is reported with a warning
// (armour above 1 turns damage into healing) and kept.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/combat/StatName.h"
#include "game/combat/VertexGraph.h"

namespace hw {

class StatCurves {
 public:
  explicit StatCurves(StatName statName = StatName::unknown) : _statName(statName) {}

  /// The usable-value curve of a level (0-based, clamped into the list: below 0 gives the first,
  /// past the end the last). An empty list gives an empty graph (every value 0).
  const VertexGraph& Curve_by_CharacterLevel(int charLvl_startsFrom_0) const;

  StatName _statName;
  /// One usable-value curve per level; element 0 is level 1.
  std::vector<VertexGraph> _charLvl_to_statCurves;
  /// The starting quantities by point order; absent: the stat starts at 0.
  std::optional<VertexGraph> _charLvl_toStartStat;
};

class CharStatsCurves {
 public:
  static constexpr std::string_view kFormat = "hearthward.charStatsCurves";
  static constexpr int kVersion = 1;
  /// Content folder of curve sets, as asset references name it.
  static constexpr const char* kAssetKind = "stats";

  /// Four empty StatCurves tagged health, armor, haste and movement_speed.
  CharStatsCurves();

  /// The starting raw quantity of a primary stat at a level (0-based, clamped: below 0 gives level
  /// 1's, past the last point the last point's). 0 when the stat has no starting graph, when the
  /// graph has no points, or for a stat that is not primary.
  float get_startingStat(StatName statName, int characterLevel_startingFrom_0) const;
  /// The usable-value curve of a stat at a level (0-based, clamped). The kinds of haste use the
  /// haste curves. `unknown` gives an empty graph.
  const VertexGraph& get_statCurve(StatName statName, int characterLevel_startsFrom_0) const;
  /// The curves of health, armor, haste or movement_speed; null for every other name.
  const StatCurves* StatCurve_fromStatName(StatName statName) const;
  StatCurves* StatCurve_fromStatName(StatName statName);

  /// After loading: each stored element goes to the field of its stat (other stats ignored, a later
  /// element of a stat replaces an earlier one).
  void OnAfterDeserialize();
  /// Before storing: the stored list becomes the values of `_statName_toCurves`, in map order.
  void OnBeforeSerialize();

  // Content --------------------------------------------------------------------------------------
  /// Parses the content form (see the header comment). On failure logs one error line naming
  /// `sourceName` and returns the empty asset.
  static CharStatsCurves fromJsonText(std::string_view text, const std::string& sourceName);
  /// Reads a file and parses it as above; a missing file is an error line and the empty asset.
  static CharStatsCurves loadFromFile(const std::string& path);
  /// A content file by name under content/stats/ ("knight" reads "stats/knight.json").
  static CharStatsCurves loadByName(const std::string& name);
  /// The curve set of that name, loaded once and shared by every character that names it.
  static std::shared_ptr<const CharStatsCurves> shared(std::string_view name);

  /// The name given in the content file (empty for the empty asset).
  std::string _name;
  /// True when the content was read without an error (warnings allowed).
  bool _loadedFromContent = false;

  StatCurves _health_statCurves{StatName::health};
  StatCurves _armor_statCurves{StatName::armor};
  StatCurves _haste_statCurves{StatName::haste};
  StatCurves _moveSpeed_statCurves{StatName::movement_speed};
  /// The authoring side's source of the stored list.
  std::map<StatName, StatCurves> _statName_toCurves;
  /// The stored form.
  std::vector<StatCurves> _statCurves;

 private:
  static const VertexGraph& emptyGraph();
};

}  // namespace hw
