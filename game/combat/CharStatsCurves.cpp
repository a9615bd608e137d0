/*
 * Turns JSON stat curves into per-level graphs for health, armour, haste and movement speed, and
 * answers lookups of starting and usable values. Loading runs from shared() through loadByName()
 * and loadFromFile() to fromJsonText(), which collects the accepted entries in a list;
 * OnAfterDeserialize() then copies them into the per-stat fields that the getters read. A file
 * that cannot be used as a whole gives an empty object and an error, while a bad entry is skipped
 * with a warning. Missing curves and unsupported stats read as an empty graph or a starting value
 * of 0.
 */
#include "game/combat/CharStatsCurves.h"

#include <map>
#include <unordered_map>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/content_paths.h"
#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "game/combat/stats.h"

namespace hw {

namespace {
/// What a starting quantity may be: a character starts alive (health at least 1), with armour that
/// is not negative, and haste and speed above 0 (a character that cannot act or move is no start).
struct StartRange {
  float min, max;
  const char* text;
};
// The text must be kept in step with the numbers, as it is what the error message prints. Haste
// and movement speed share the default case.
StartRange startRangeOf(StatName stat) {
  switch (stat) {
    case StatName::health: return {1.0f, 1e6f, "1..1000000"};
    case StatName::armor: return {0.0f, 1e5f, "0..100000"};
    default: return {0.01f, 100.0f, "0.01..100"};
  }
}
}  // namespace

namespace {

using nlohmann::json;

// With 3 entries, index 7 becomes 2 and -1 becomes 0. For a count of 0 the result 0 is not a valid
// index, so callers check for an empty list first.
int clampIndex(int ix, size_t count) {
  if (count == 0) return 0;
  return std::clamp(ix, 0, static_cast<int>(count) - 1);
}

/// Reads [[x, y], ...] into a graph, keeping the authored order of equal x. Returns false (with
/// `why`) when the shape is wrong or a number is not finite.
bool readGraph(const json& j, VertexGraph& out, std::string& why) {
  if (!j.is_array()) {
    why = "a curve must be an array of [x, y] points";
    return false;
  }
  std::vector<glm::vec2> pts;
  pts.reserve(j.size());
  for (const json& p : j) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
      why = "a curve point must be [x, y] with two numbers";
      return false;
    }
    glm::vec2 v;
    // The span writes two floats starting at x, which relies on y lying directly behind x in
    // glm::vec2.
    if (!engine::content::toFloats(p, std::span<float>(&v.x, 2))) {
      why = "a curve point is not a finite number";
      return false;
    }
    pts.push_back(v);
  }
  // Equal x values pass, so a curve may step vertically: x of 0, 5, 5 is accepted and 5, 0 is
  // refused.
  if (!std::is_sorted(pts.begin(), pts.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; })) {
    why = "curve points are not in ascending x";
    return false;
  }
  // Insert puts a point of equal x before the existing ones, so inserting from the last point
  // keeps the authored order of equal x.
  out = VertexGraph();
  // For (0,0), (5,1), (5,2) the inserts run (5,2), (5,1), (0,0). The second lands before the
  // first, which restores the authored order.
  for (auto it = pts.rbegin(); it != pts.rend(); ++it) out.Insert(*it);
  return true;
}

}  // namespace

// StatCurves -------------------------------------------------------------------------------------

const VertexGraph& CharStatsCurves::emptyGraph() {
  static const VertexGraph empty;
  return empty;
}

// Levels past the last authored curve use the last one and negative levels the first. The empty
// graph is static, so the returned reference stays valid.
const VertexGraph& StatCurves::Curve_by_CharacterLevel(int charLvl_startsFrom_0) const {
  static const VertexGraph empty;
  if (_charLvl_to_statCurves.empty()) return empty;
  return _charLvl_to_statCurves[static_cast<size_t>(clampIndex(charLvl_startsFrom_0, _charLvl_to_statCurves.size()))];
}

// CharStatsCurves --------------------------------------------------------------------------------

CharStatsCurves::CharStatsCurves() = default;

// Only these four stats have a field. The getters treat null as having no data.
const StatCurves* CharStatsCurves::StatCurve_fromStatName(StatName statName) const {
  switch (statName) {
    case StatName::health:
      return &_health_statCurves;
    case StatName::armor:
      return &_armor_statCurves;
    case StatName::haste:
      return &_haste_statCurves;
    case StatName::movement_speed:
      return &_moveSpeed_statCurves;
    default:
      return nullptr;
  }
}

StatCurves* CharStatsCurves::StatCurve_fromStatName(StatName statName) {
  // The cast is sound because this overload is called on a non-const object; it keeps the switch
  // in one place.
  return const_cast<StatCurves*>(static_cast<const CharStatsCurves*>(this)->StatCurve_fromStatName(statName));
}

float CharStatsCurves::get_startingStat(StatName statName, int characterLevel_startingFrom_0) const {
  const StatCurves* curves = StatCurve_fromStatName(statName);
  // Covers both a stat without a field and an entry that left out "startByLevel".
  if (!curves || !curves->_charLvl_toStartStat) return 0.0f;
  // The level is -1 until it is first set: clamp below to level 1's value.
  return curves->_charLvl_toStartStat->get_Nth_entry(std::max(0, characterLevel_startingFrom_0), true).y;
}

const VertexGraph& CharStatsCurves::get_statCurve(StatName statName, int characterLevel_startsFrom_0) const {
  StatName source = statName;
  // The three specific hastes have no curves of their own and read the general haste curve.
  if (statName == StatName::physical_haste || statName == StatName::magical_haste || statName == StatName::grim_haste)
    source = StatName::haste;
  const StatCurves* curves = StatCurve_fromStatName(source);
  if (!curves) return emptyGraph();
  return curves->Curve_by_CharacterLevel(characterLevel_startsFrom_0);
}

void CharStatsCurves::OnAfterDeserialize() {
  // With two entries for one stat the later overwrites the earlier, because the list is walked in
  // order.
  for (const StatCurves& c : _statCurves)
    if (StatCurves* field = StatCurve_fromStatName(c._statName)) *field = c;
}

void CharStatsCurves::OnBeforeSerialize() {
  // The list is rebuilt from the map, so duplicate entries kept from loading shrink to one per
  // stat.
  _statCurves.clear();
  for (const auto& [name, curves] : _statName_toCurves) _statCurves.push_back(curves);
}

CharStatsCurves CharStatsCurves::fromJsonText(std::string_view text, const std::string& sourceName) {
  CharStatsCurves asset;
  engine::content::ContentReport report;
  auto parsed = engine::content::parseContent(text, sourceName, {kFormat, kVersion, {"name", "statCurves"}}, report);
  if (!parsed) {
    // Each early return builds a new empty object, so nothing read so far leaks into the result.
    engine::log::error("CharStatsCurves: " + report.firstLine() + "; the character gets empty stat curves");
    return CharStatsCurves();
  }
  const json& root = *parsed;
  if (root.contains("name") && root["name"].is_string()) asset._name = root["name"].get<std::string>();
  if (!root.contains("statCurves") || !root["statCurves"].is_array()) {
    engine::log::error("CharStatsCurves: " + sourceName +
                       " has no \"statCurves\" array; the character gets empty stat curves");
    return CharStatsCurves();
  }

  int entryIx = -1;
  for (const json& e : root["statCurves"]) {
    // Counted before the checks, so that a skipped entry still takes its number and messages match
    // positions in the file.
    ++entryIx;
    const std::string where = sourceName + " statCurves[" + std::to_string(entryIx) + "]";
    if (!e.is_object() || !e.contains("stat") || !e["stat"].is_string()) {
      engine::log::warning("CharStatsCurves: " + where + " has no \"stat\" name; entry skipped");
      continue;
    }
    const std::string statText = e["stat"].get<std::string>();
    std::optional<StatName> stat = statName_fromString(statText);
    // The name must be a known stat and also a primary one.
    if (!stat || !stats::is_primaryStat(*stat)) {
      engine::log::warning("CharStatsCurves: " + where + " names \"" + statText +
                           "\", which has no curves of its own (health, armor, haste, movement_speed); entry skipped");
      continue;
    }
    // The entry is built in a local object and reaches the asset only after all its parts have
    // been read, so a failure halfway leaves no trace.
    StatCurves curves(*stat);
    std::string why;
    bool ok = true;
    if (e.contains("startByLevel")) {
      const json& s = e["startByLevel"];
      if (!s.is_array()) {
        ok = false;
        why = "\"startByLevel\" must be an array of numbers";
      } else {
        VertexGraph start;
        const StartRange range = startRangeOf(*stat);
        for (size_t i = 0; i < s.size() && ok; ++i) {
          float value = 0;
          if (!engine::content::toFloat(s[i], value)) {
            ok = false;
            why = "\"startByLevel\" holds a value that is not a finite number";
            break;
          }
          // A value out of range is clamped and reported, and the entry is kept: a starting health
          // of 0 becomes 1. Only a value that is not a finite number rejects the entry.
          if (value < range.min || value > range.max) {
            const float held = std::clamp(value, range.min, range.max);
            engine::log::error("CharStatsCurves: " + where + " (" + statText + ") startByLevel[" + std::to_string(i) +
                               "]: " + std::to_string(value) + " is out of range, expected " + range.text + "; " +
                               std::to_string(held) + " is used");
            value = held;
          }
          // The array index is the x value, so [100, 120] becomes (0,100) and (1,120), and
          // get_startingStat for level index 1 reads 120.
          start.Insert(glm::vec2(static_cast<float>(i), value));
        }
        if (ok) curves._charLvl_toStartStat = std::move(start);
      }
    }
    // Skipped after an earlier failure, so why keeps the first reason.
    if (ok && e.contains("usableByLevel")) {
      const json& u = e["usableByLevel"];
      if (!u.is_array()) {
        ok = false;
        why = "\"usableByLevel\" must be an array of curves";
      } else {
        for (size_t lvl = 0; lvl < u.size() && ok; ++lvl) {
          VertexGraph g;
          if (!readGraph(u[lvl], g, why)) {
            ok = false;
            // Messages count levels from 1, while the stored curves are indexed from 0.
            why += " (level " + std::to_string(lvl + 1) + ")";
            break;
          }
          curves._charLvl_to_statCurves.push_back(std::move(g));
        }
      }
    }
    if (!ok) {
      engine::log::warning("CharStatsCurves: " + where + " (" + statText + "): " + why + "; entry skipped");
      continue;
    }
    // This only warns; the curve is stored as authored. The break leaves the loop over points, so
    // each level is reported at most once.
    if (*stat == StatName::armor) {
      for (size_t lvl = 0; lvl < curves._charLvl_to_statCurves.size(); ++lvl) {
        for (const glm::vec2& p : curves._charLvl_to_statCurves[lvl].coords()) {
          if (p.y > 1.0f) {
            engine::log::warning("CharStatsCurves: " + where + " armor curve of level " + std::to_string(lvl + 1) +
                                 " reaches a usable armour above 1 (" + std::to_string(p.y) +
                                 "): such armour turns damage into healing");
            break;
          }
        }
      }
    }
    // The map takes a copy first, because the next line moves the contents out of curves. For a
    // repeated stat the map keeps the last entry and the list keeps both.
    asset._statName_toCurves[*stat] = curves;
    asset._statCurves.push_back(std::move(curves));
  }
  // Must run before the check below, which reads the fields filled here.
  asset.OnAfterDeserialize();
  // Each of these stats has a field, so the lookup is never null here. A stat whose entry was
  // skipped is reported as well.
  for (StatName stat : {StatName::health, StatName::armor, StatName::haste, StatName::movement_speed})
    if (asset.StatCurve_fromStatName(stat)->_charLvl_to_statCurves.empty())
      engine::log::warning("CharStatsCurves: " + sourceName + " has no usable-value curve for " +
                           std::string(statName_toString(stat)) + ": its usable value is 0 at every level");
  // Reached whenever the file parsed and had the array, even if entries were skipped.
  asset._loadedFromContent = true;
  return asset;
}

CharStatsCurves CharStatsCurves::loadFromFile(const std::string& path) {
  engine::content::ContentReport report;
  std::string text;
  if (!engine::content::readContentBytes(path, text, report)) {
    engine::log::error("CharStatsCurves: " + report.firstLine() + "; the character gets empty stat curves");
    return CharStatsCurves();
  }
  // The path doubles as the source name in messages.
  return fromJsonText(text, path);
}

CharStatsCurves CharStatsCurves::loadByName(const std::string& name) {
  return loadFromFile(engine::contentPath("stats/" + name + ".json").string());
}

std::shared_ptr<const CharStatsCurves> CharStatsCurves::shared(std::string_view wanted) {
  // Loaded content, for the run; found by the name as given.
  static std::map<std::string, std::shared_ptr<const CharStatsCurves>, std::less<>> cache;
  // The transparent std::less<> lets the map be searched with the string_view, so a hit builds no
  // string.
  auto it = cache.find(wanted);
  if (it != cache.end()) return it->second;
  const std::string name(wanted);
  // A failed load is cached too, as an empty object: later calls with that name return it without
  // reading the file or logging again.
  auto curves = std::make_shared<const CharStatsCurves>(loadByName(name));
  cache.emplace(name, curves);
  return curves;
}

}  // namespace hw
