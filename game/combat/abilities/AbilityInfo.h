// AbilityInfo: one ability's catalogue entry (template, in-game name, description with parameter
// tags, icon, timings, flags, parameter defaults), the small enumerations of the ability framework
// and the description parser that turns parameter tags into numbers for an owner.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "game/combat/AbilityGist.h"

namespace hw {

class Character;

/// An ability class: its entry in the type registry.
using AbilityClass = const engine::TypeInfo*;

enum class AbilityIntent : int32_t { Offensive = 1, Supportive = 2 };
enum class CharMovement_whileDelayForAnim : int32_t { noMove = 0, noMove_noRotate = 1, charCanMove = 2 };
enum class ParseDescription_memberPurpouse : int32_t {
  Multiply_by_it = 0,
  LerpInCurrStat_via_it = 1,
  interpret_byMemeberName = 2,
};

/// Hashing that lets string tables be searched by string_view without making a string.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

/// Named parameter values ("_dmg" -> 12.5), as the brains and the catalogue fill them: a short
/// list searched in order (a table holds a dozen names or so), each name once, in the order the
/// names were added. clear() keeps the entries and their names' storage, so a table refilled for
/// every ability use allocates nothing once it has held its largest set of names. Adding a name
/// may move the entries: keep no reference or iterator across an addition.
class AbilityParamTable {
 public:
  using value_type = std::pair<std::string, float>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  AbilityParamTable() = default;
  /// A name given twice keeps its first value.
  AbilityParamTable(std::initializer_list<value_type> values) {
    for (const value_type& v : values) emplace(v.first, v.second);
  }
  AbilityParamTable(const AbilityParamTable& other) { *this = other; }
  AbilityParamTable(AbilityParamTable&& other) noexcept { *this = std::move(other); }
  AbilityParamTable& operator=(const AbilityParamTable& other) {
    if (this == &other) return *this;
    clear();
    for (const value_type& v : other) emplace(v.first, v.second);
    return *this;
  }
  AbilityParamTable& operator=(AbilityParamTable&& other) noexcept {
    if (this == &other) return *this;
    entries_ = std::move(other.entries_);
    used_ = other.used_;
    other.entries_.clear();
    other.used_ = 0;
    return *this;
  }

  iterator begin() { return entries_.data(); }
  iterator end() { return entries_.data() + used_; }
  const_iterator begin() const { return entries_.data(); }
  const_iterator end() const { return entries_.data() + used_; }
  size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }

  iterator find(std::string_view name) {
    for (iterator it = begin(); it != end(); ++it)
      if (it->first == name) return it;
    return end();
  }
  const_iterator find(std::string_view name) const { return const_cast<AbilityParamTable*>(this)->find(name); }
  size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
  bool contains(std::string_view name) const { return find(name) != end(); }
  /// The value of a name in the table (std::out_of_range for an absent one).
  float& at(std::string_view name);
  float at(std::string_view name) const { return const_cast<AbilityParamTable*>(this)->at(name); }
  /// The value of the name, added as 0 when absent.
  float& operator[](std::string_view name) { return emplace(name, 0.0f).first->second; }
  /// Adds the name with the value unless the table has it; the entry and whether it was added.
  std::pair<iterator, bool> emplace(std::string_view name, float value);

  /// Empties the table, keeping the storage for the next fill.
  void clear() { used_ = 0; }
  void reserve(size_t names) { entries_.reserve(names); }
  /// Room for `names` entries whose names are up to `nameLength` characters long: a later fill of
  /// at most that many such names allocates nothing (each entry's name keeps its storage).
  void reserve(size_t names, size_t nameLength) {
    entries_.reserve(names);
    while (entries_.size() < names) {
      entries_.emplace_back();
      entries_.back().first.reserve(nameLength);
    }
  }

 private:
  std::vector<value_type> entries_;  // the first used_ are the table; the rest keep storage
  size_t used_ = 0;
};

/// The catalogue default of one named parameter.
struct Empowerment_defaulValue {
  float _defaultVal = 0.0f;
  void describeFields(engine::FieldVisitor& v) { engine::field(v, "_defaultVal", _defaultVal); }
};

class AbilityInfo {
 public:
  engine::AssetRef<engine::content::Template> _abilityPrefab;
  std::string inGameName;
  std::string description;
  engine::AssetRef<engine::ui::Sprite> thumbnail;
  /// Seconds a catalogue's times may take (cooldown, charging, interrupt penalty, movement hold):
  /// 0..1 hour; outside is logged at load and the nearest bound is used.
  static constexpr float kMaxAbilitySeconds = 3600.0f;
  float cooldown = 0.0f;      ///< seconds, 0..kMaxAbilitySeconds
  float chargingTime = 1.0f;  ///< seconds, 0..kMaxAbilitySeconds
  glm::vec2 min_max_rangeDistance{0.0f, 4.0f};
  float _interruptTimePenalty = 0.0f;
  bool _isChanneled = false;
  CharMovement_whileDelayForAnim _CharMovement_whileDelayForAnim = CharMovement_whileDelayForAnim::noMove_noRotate;
  float _charMoveRestrict_duration = 0.0f;
  AbilityGist gist = AbilityGist::Physical;
  AbilityIntent abilityIntent = AbilityIntent::Offensive;
  bool _isUsableByPlayer = false;
  bool _isFor_TestingGame = false;
  /// The stored form of the defaults (pairwise).
  std::vector<std::string> _keys;
  std::vector<Empowerment_defaulValue> _vals;

  /// The ability class, by in-game name through the catalogue; none when the name is unknown.
  AbilityClass abilType() const;

  /// The default of a named parameter; null, with the log line below, for an absent name.
  const Empowerment_defaulValue* getParam_defaultValue(std::string_view name) const;
  bool isEmpowermentContained_inDefaultVal_dic(std::string_view name) const {
    return _empowerment_defaultValues.find(name) != _empowerment_defaultValues.end();
  }
  const std::unordered_map<std::string, Empowerment_defaulValue, StringHash, std::equal_to<>>& defaultValues() const {
    return _empowerment_defaultValues;
  }
  void setParam_defaultValue(const std::string& name, float value) {
    _empowerment_defaultValues[name]._defaultVal = value;
  }
  /// A name already in the table gets the default added; a missing name is added with it.
  void add_allowed_defaultValues_ofParams(AbilityParamTable& table) const;

  /// The description with each "<...>" tag replaced by its number for the owner (see the .cpp).
  /// Parses do not nest: the text builder is shared.
  static std::string ParseDescription_forParams(const AbilityInfo& info, std::string_view textToParse,
                                                const Character* owner, bool applyAbilBrain_params);

  void describeFields(engine::FieldVisitor& v);
  /// After loading: the defaults map from the stored lists. Before storing: the lists from the map.
  void OnAfterDeserialize();
  void OnBeforeSerialize();

 private:
  std::unordered_map<std::string, Empowerment_defaulValue, StringHash, std::equal_to<>> _empowerment_defaultValues;
};

}  // namespace hw
