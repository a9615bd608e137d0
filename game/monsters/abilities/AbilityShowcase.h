// The ability showcase: a debug spawner that fires monster abilities, one after another, at a test
// knight standing in front of a test caster with a villager on each side, and checks after each
// one that nothing it made is left behind. The list is showcase_list.inc.
//
// For each listed ability:
//   1. the figures are put back in place at full health, and what they carry is noted (glued
//      abilities, enhancement coefficients, temporary stat changes, movement speed), with every
//      object of the world;
//   2. the ability is spawned from its catalogue row (after the row's prelude ability, when it
//      names one); it must end within the row's time;
//   3. after a settling time for the effects' own timers: no ability may be registered or alive,
//      and the figures must carry what they carried before, and the world must hold no new object;
//   4. it is fired again, and the scene is restarted in place mid-way: three frames later no ability
//      may be registered, nothing may be glued or changed on the figures, and after the settling
//      time no new object may remain.
// Each ability gets one line ("showcase: NAME: ..."); faults() counts the abilities that left
// something behind or did not end. Made on a loaded scene (its "Start Point" marks the knight's
// place, the scene's own "Knight" is switched off); the figures stay through scene restarts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class Character;
class CharacterAbility;
class PlayerCharacter;

/// One row of showcase_list.inc.
struct ShowcaseRow {
  const char* className;
  float knightDistance;
  float maxSeconds;
  const char* prelude;
};

/// The listed rows, in list order.
const std::vector<ShowcaseRow>& showcaseRows();

/// The caster's brain: the knight is its current target, it uses nothing by itself.
class AbilityShowcase_Brain : public AbilityBrain {
 public:
  void setOwner(Character* owner);
  void Init() override {}
  void tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) override { out.clear(); }
  void OnAbilAnims_Started(int) override {}
  void OnAbilAnims_Stopped(int) override {}
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}
};

class AbilityShowcase : public Monobehoover {
 public:
  /// Builds the figures on the loaded scene and starts firing `only` (a class name), or every row
  /// when empty. Null, with a log line, for a name the list does not hold.
  static AbilityShowcase* create(engine::World& world, const std::string& only = {});
  static void registerTypes();

  bool finished() const { return _finished; }
  /// Abilities that left something behind or did not end.
  int faults() const { return _faults; }
  /// The result lines so far, one per ability.
  const std::vector<std::string>& lines() const { return _lines; }
  /// The ability firing now (empty between two).
  const std::string& current() const { return _current; }
  PlayerCharacter* knight() const;
  Character* caster() const;
  std::vector<Character*> villagers() const;

  /// Settling time after an ability's end for the effects that end by their own timers.
  static constexpr float kSettleSeconds = 12.0f;
  /// How long after the second firing the scene restarts.
  static constexpr float kRestartAfterSeconds = 0.6f;

 private:
  struct Carried {
    int32_t glued = 0;
    size_t coefficients = 0;
    size_t tempChanges = 0;
    float movementSpeed = 0.0f;
  };
  struct Baseline {
    std::vector<Carried> figures;
    std::vector<engine::ObjectId> objects;
  };

  static engine::Sequence run(AbilityShowcase* self);
  void placeFigures(const ShowcaseRow& row);
  std::vector<Character*> figures() const;
  Baseline takeBaseline() const;
  CharacterAbility* fire(const char* className);
  /// What the world and the figures hold beyond the baseline ("" when nothing); objects only when
  /// asked.
  std::string leftovers(const Baseline& b, bool objects) const;
  void report(const ShowcaseRow& row, const std::string& line, bool fault);

  std::vector<ShowcaseRow> _rows;
  engine::Handle<engine::Component> _knight;
  engine::Handle<engine::Component> _caster;
  std::vector<engine::Handle<engine::Component>> _villagers;
  glm::vec3 _start{0.0f};
  bool _finished = false;
  int _faults = 0;
  std::vector<std::string> _lines;
  std::string _current;
};

}  // namespace hw
