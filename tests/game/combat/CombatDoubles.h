// Small doubles of a character and an ability for the combat-number tests and benchmarks.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/combat/CharacterCombatData.h"
#include "game/combat/CombatInterfaces.h"
#include "game/combat/StatChangeTools.h"

namespace hw::test {

/// Curves where usable equals raw for every stat (0 .. 100000), starting at the given values.
inline std::shared_ptr<CharStatsCurves> identityCurves(float health = 100, float armor = 0, float haste = 1,
                                                       float moveSpeed = 1) {
  auto c = std::make_shared<CharStatsCurves>();
  auto fill = [](StatCurves& sc, float start) {
    VertexGraph g;
    g.Insert({0, 0});
    g.Insert({100000, 100000});
    sc._charLvl_to_statCurves = {g};
    VertexGraph s;
    s.Insert({0, start});
    sc._charLvl_toStartStat = s;
  };
  fill(c->_health_statCurves, health);
  fill(c->_armor_statCurves, armor);
  fill(c->_haste_statCurves, haste);
  fill(c->_moveSpeed_statCurves, moveSpeed);
  return c;
}

class FakeCharacter : public engine::Component, public I_CombatCharacter {
 public:
  engine::Object& combatant_object() override { return *this; }
  int32_t Level_1based() const override { return level; }
  CombatantKind combatant_kind() const override { return kind; }
  const std::shared_ptr<CharacterCombatData>& combat_data() const override { return data; }

  CharacterStats& stats() { return data->_character_stats; }
  /// Binds the stat block with the given curves (the character's creation step does this).
  void initStats(std::shared_ptr<const CharStatsCurves> curves) {
    data->_character_stats.set_statConversionCurves(std::move(curves));
    data->_character_stats.Init(*this);
  }

  std::shared_ptr<CharacterCombatData> data = CharacterCombatData::make();
  int32_t level = 1;
  CombatantKind kind = CombatantKind::Monster;
};

class FakeAbility : public engine::Component, public I_StatChangeAbility {
 public:
  engine::Object& ability_object() override { return *this; }
  AbilityGist getAbilityGist() const override { return gist; }
  I_CombatCharacter* currTargChar() const override { return target.get(); }
  I_CombatCharacter* owner_character() const override { return owner.get(); }
  const std::shared_ptr<CharacterCombatData>& owner_combatData() const override { return ownerData; }

  void setOwner(FakeCharacter* o) {
    owner = o;
    ownerData = o ? o->data : nullptr;
  }
  /// One tick on `t` as the ability base runs it: adjust, then hand over when not 0.
  /// Returns the adjusted change.
  float tick(FakeCharacter* t, float rawChange, bool absorb = true) {
    target = t;
    float h = rawChange;
    sct.health_StatChange_usualAdjust(h);
    if (h != 0) sct.internal_supplyChanges(*t, HealthChange_AbilOutput(h, absorb), glm::vec3(0, 0, 1));
    target = nullptr;
    return h;
  }

  AbilityGist gist = AbilityGist::Physical;
  engine::Handle<FakeCharacter> target;
  engine::Handle<FakeCharacter> owner;
  std::shared_ptr<CharacterCombatData> ownerData;
  StatChangeTools sct{*this};
};

/// A second ability class (for by-type filters and removals).
class OtherFakeAbility : public FakeAbility {};

/// A plain engine object to key extras by.
class Requestor : public engine::Component {};
class OtherRequestor : public engine::Component {};

}  // namespace hw::test
