/*
 * Resolves a catalogue entry's class, looks up its parameter defaults and writes its description
 * with the tags replaced by numbers. Each number starts from the default, gains the extra that the
 * owner's brain put in an AbilityParamTable, and is then changed by the tag's members using the
 * owner's stats. Defaults live in a map at run time but are saved as two parallel lists:
 * describeFields refills the lists before writing, and OnAfterDeserialize rebuilds the map from
 * them.
 */
#include "game/combat/abilities/AbilityInfo.h"

#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/core/number_format.h"
#include "game/combat/Character.h"
#include "game/combat/StatName.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/I_AbilityBrain.h"

namespace hw {

namespace {

constexpr std::string_view kNoTypeText = "<error, check AbilManagerWindow>";

bool isMemberOperator(char c) { return c == '*' || c == '%' || c == ','; }

ParseDescription_memberPurpouse purposeOf(char op) {
  switch (op) {
    case '*':
      return ParseDescription_memberPurpouse::Multiply_by_it;
    case '%':
      return ParseDescription_memberPurpouse::LerpInCurrStat_via_it;
    // Of the characters isMemberOperator accepts, this leaves the comma.
    default:
      return ParseDescription_memberPurpouse::interpret_byMemeberName;
  }
}

enum class TagType { None, Int, Float };

/// The tag's text with its blanks removed.
std::string withoutBlanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Blanks go everywhere, inside names too, so "< damage * haste >" and "<damage*haste>" parse
  // alike.
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

/// Applies one member to the value with the owner's usable stats.
void applyMember(float& value, ParseDescription_memberPurpouse purpose, std::string_view name,
                 const CharacterStats& stats) {
  if (purpose == ParseDescription_memberPurpouse::interpret_byMemeberName) {
    // 0.3 becomes 1, -0.3 becomes -1, 0 becomes 1 and 5 stays 5. Any other name after a comma
    // changes nothing.
    if (name == "noTiny") value = value < 0 ? std::min(value, -1.0f) : std::max(value, 1.0f);
    return;
  }
  std::optional<StatName> stat = statName_fromString(name);
  if (!stat) {
    engine::log::warning("Ability description: \"" + std::string(name) + "\" names no stat; the member is ignored");
    return;
  }
  // With '*', a value of 30 and a usable stat of 1.5 give 45. With '%', the value is a percentage
  // of the stat: 30 and 200 give 60.
  const float usable = stats.currStat_toUsableValue(*stat);
  if (purpose == ParseDescription_memberPurpouse::Multiply_by_it)
    value = value * usable;
  else
    value = usable * value / 100.0f;
}

}  // namespace

// Asks the manager by inGameName on every call and keeps nothing; null while there is no manager,
// so callers must check.
AbilityClass AbilityInfo::abilType() const {
  AbilityManager* m = AbilityManager::instance();
  return m ? m->getAbilType_from_inGameName(inGameName) : nullptr;
}

// The pointer leads into the map, so it must not be kept across OnAfterDeserialize, which clears
// the map.
const Empowerment_defaulValue* AbilityInfo::getParam_defaultValue(std::string_view name) const {
  auto it = _empowerment_defaultValues.find(name);
  if (it != _empowerment_defaultValues.end()) return &it->second;
  engine::log::warning(
      "You requested a default value of AbilityEmpowerment parameter.\nHowever, that wasn't present. Verify in "
      "AbilityManagerWindow that parameter " +
      std::string(name) +
      " actually exists. Returning 'null' for now, probably resulting in errors. This might be because of Ability "
      "description using a non existing <> parameter.");
  return nullptr;
}

// Throws for a missing name rather than adding it; emplace is the way to add.
float& AbilityParamTable::at(std::string_view name) {
  iterator it = find(name);
  if (it == end()) throw std::out_of_range("AbilityParamTable: no parameter \"" + std::string(name) + "\"");
  return it->second;
}

// An existing parameter keeps its value and the answer is false. Slots from used_ onward are spare
// and are overwritten before the vector grows: with 2 used of 5, entries_[2] is filled and used_
// becomes 3. Growing can move the entries, so iterators from earlier calls must not be kept.
std::pair<AbilityParamTable::iterator, bool> AbilityParamTable::emplace(std::string_view name, float value) {
  if (iterator it = find(name); it != end()) return {it, false};
  if (used_ < entries_.size()) {
    entries_[used_].first.assign(name.data(), name.size());
    entries_[used_].second = value;
  } else {
    entries_.emplace_back(std::string(name), value);
  }
  ++used_;
  return {entries_.data() + used_ - 1, true};
}

// Adds to what the table already holds: an extra of 5 and a default of 20 give 25, and an absent
// parameter gets 20. A second call on the same table would count the defaults twice.
void AbilityInfo::add_allowed_defaultValues_ofParams(AbilityParamTable& table) const {
  for (const auto& [name, def] : _empowerment_defaultValues) {
    auto it = table.find(name);
    if (it != table.end())
      it->second += def._defaultVal;
    else
      table.emplace(name, def._defaultVal);
  }
}

// Tags are "<" expression ">": an optional "(int)" or "(float)" prefix, a parameter name, then
// members each introduced by '*' (times the owner's usable stat), '%' (that percentage of the
// stat) or ',' (an interpretation: "noTiny" keeps the value at least 1 away from 0). The value is
// the catalogue default plus the owner brain's extra; members need an owner with a stat block.
// A tag naming a parameter without a default shows the no-type error text; a '<' without its '>'
// is copied as it is.
std::string AbilityInfo::ParseDescription_forParams(const AbilityInfo& info, std::string_view textToParse,
                                                    const Character* owner, bool applyAbilBrain_params) {
  static std::string builder;  // shared by all parses; parses do not nest
  builder.clear();
  builder.reserve(500);

  // Stays empty without an owner, without a brain or with the flag off; the tags then start from
  // the plain defaults.
  AbilityParamTable extras;
  if (owner && applyAbilBrain_params) {
    if (I_AbilityBrain* brain = owner->abilityBrain_interface()) {
      AbilityManager* m = AbilityManager::instance();
      AbilityClass cls = m ? m->getAbilType_from_inGameName(info.inGameName) : nullptr;
      brain->internal_fill_ExtraParams_forAbility(extras, cls);
    }
  }
  const CharacterStats* stats = nullptr;
  // Without an initialised stat block the members are skipped and the number is shown unscaled.
  if (owner && owner->character_stats().isInitialized()) stats = &owner->character_stats();

  size_t i = 0;
  while (i < textToParse.size()) {
    const char c = textToParse[i];
    if (c != '<') {
      builder.push_back(c);
      ++i;
      continue;
    }
    const size_t close = textToParse.find('>', i + 1);
    if (close == std::string_view::npos) {
      builder.append(textToParse.substr(i));
      break;
    }
    // The pieces, the expression and the member names are views into this string, so it has to
    // live until the tag is written.
    const std::string inner = withoutBlanks(textToParse.substr(i + 1, close - i - 1));
    i = close + 1;

    // Split at ')': the first piece (less its '(') names the type, the last is the expression.
    std::vector<std::string_view> pieces;
    std::string_view rest(inner);
    // "(int)damage*haste" splits into "(int" and "damage*haste"; a tag without ')' gives one piece
    // and keeps the Float type.
    for (;;) {
      size_t p = rest.find(')');
      pieces.push_back(rest.substr(0, p));
      if (p == std::string_view::npos) break;
      rest = rest.substr(p + 1);
    }
    TagType type = TagType::Float;
    if (pieces.size() >= 2) {
      // The empty case is tested because substr(1) on an empty view throws.
      std::string_view t = pieces.front().empty() ? pieces.front() : pieces.front().substr(1);
      type = t == "int" ? TagType::Int : t == "float" ? TagType::Float : TagType::None;
    }
    std::string_view expr = pieces.back();
    size_t nameEnd = 0;
    while (nameEnd < expr.size() && !isMemberOperator(expr[nameEnd])) ++nameEnd;
    const std::string_view paramName = expr.substr(0, nameEnd);

    struct Member {
      ParseDescription_memberPurpouse purpose;
      std::string_view name;
    };
    std::vector<Member> members;
    size_t k = nameEnd;
    while (k < expr.size()) {
      char op = expr[k];
      while (k < expr.size() && isMemberOperator(expr[k])) op = expr[k++];  // of several in a row the last counts
      size_t start = k;
      while (k < expr.size() && !isMemberOperator(expr[k])) ++k;
      // An operator with no name after it adds no member.
      if (k > start) members.push_back({purposeOf(op), expr.substr(start, k - start)});
    }

    // Looked up even when the type prefix is unknown, so a bad parameter name is logged in both
    // cases.
    const Empowerment_defaulValue* def = info.getParam_defaultValue(paramName);
    if (!def || type == TagType::None) {
      builder.append(kNoTypeText);
      continue;
    }
    // The extra is added before the members, so stats scale it as well, and members apply from
    // left to right. A default of 20, an extra of 5 and '*' with a stat of 1.5 give 37.5, shown as
    // "37.5", or as "38" with "(int)".
    float value = def->_defaultVal;
    if (auto it = extras.find(paramName); it != extras.end()) value += it->second;
    if (stats)
      for (const Member& m : members) applyMember(value, m.purpose, m.name, *stats);
    builder.append(engine::formatFixed_halfToEven(value, type == TagType::Int ? 0 : 1));
  }
  // Returns a copy, so the text outlasts the next parse, which clears the shared builder.
  return builder;
}

void AbilityInfo::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_abilityPrefab", _abilityPrefab);
  engine::field(v, "inGameName", inGameName);
  engine::field(v, "description", description);
  engine::field(v, "thumbnail", thumbnail);
  engine::fieldInRange(v, "cooldown", cooldown, 0.0f, kMaxAbilitySeconds);
  engine::fieldInRange(v, "chargingTime", chargingTime, 0.0f, kMaxAbilitySeconds);
  engine::field(v, "min_max_rangeDistance", min_max_rangeDistance);
  engine::fieldInRange(v, "_interruptTimePenalty", _interruptTimePenalty, 0.0f, kMaxAbilitySeconds);
  engine::field(v, "_isChanneled", _isChanneled);
  engine::field(v, "_CharMovement_whileDelayForAnim", _CharMovement_whileDelayForAnim);
  engine::fieldInRange(v, "_charMoveRestrict_duration", _charMoveRestrict_duration, 0.0f, kMaxAbilitySeconds);
  engine::field(v, "gist", gist);
  engine::field(v, "abilityIntent", abilityIntent);
  engine::field(v, "_isUsableByPlayer", _isUsableByPlayer);
  engine::field(v, "_isFor_TestingGame", _isFor_TestingGame);
  // Writing needs lists that match the current map; when reading, the two fields below fill them
  // instead.
  if (!v.isReading()) OnBeforeSerialize();
  engine::field(v, "_keys", _keys);
  engine::field(v, "_vals", _vals);
}

void AbilityInfo::OnAfterDeserialize() {
  _empowerment_defaultValues.clear();
  _empowerment_defaultValues.reserve(_keys.size());
  if (_keys.size() != _vals.size())
    engine::log::warning("Ability \"" + inGameName + "\": " + std::to_string(_keys.size()) + " parameter names but " +
                         std::to_string(_vals.size()) + " values; the unpaired ones are ignored");
  // A name listed twice keeps its last value. With 3 names and 2 values the third name gets no
  // default, and a tag using it shows the error text.
  for (size_t i = 0; i < _keys.size() && i < _vals.size(); ++i) _empowerment_defaultValues[_keys[i]] = _vals[i];
}

// One pass over the map fills both lists, so _keys[i] and _vals[i] belong together, which
// OnAfterDeserialize relies on.
void AbilityInfo::OnBeforeSerialize() {
  _keys.clear();
  _vals.clear();
  _keys.reserve(_empowerment_defaultValues.size());
  _vals.reserve(_empowerment_defaultValues.size());
  for (const auto& [k, val] : _empowerment_defaultValues) {
    _keys.push_back(k);
    _vals.push_back(val);
  }
}

}  // namespace hw
