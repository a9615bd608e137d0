// AbilityInfo: one ability's catalogue entry (template, in-game name, description with parameter
// tags, icon, timings, flags, parameter defaults), the small enumerations of the ability framework
// and the description parser that turns parameter tags into numbers for an owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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

/// Named parameter values ("_dmg" -> 12.5), as the brains and the catalogue fill them.
using AbilityParamTable = std::unordered_map<std::string, float, StringHash, std::equal_to<>>;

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
  float cooldown = 0.0f;
  float chargingTime = 1.0f;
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
