// MonsterAbilityBrain: the base of every monster's ability brain. It adds the monster's aggro
// (AggroHolder): a zero-sum table of tracked characters with 0 to 10 points each, and the protected
// characters (villagers) the monster goes for while no tracked character holds any aggro. Each
// frame (Core's usual group, also while paused) the knights' aggro fades by one point per second of
// game time, the most aggroed character becomes the current target, and the selection marker is
// tinted by how firmly the knight holds the monster's attention.
//
// AggroHolder is a plain object owned by the brain; its will-die subscriptions are bound to the
// brain, which relays them.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/small_vector.h"
#include "game/combat/abilities/AbilityBrain.h"

namespace hw {

class Character;
class CharacterSelectionMarker;
class MonsterAbilityBrain;
class MonsterCharacter;

class AggroHolder {
 public:
  struct CharToAggro {
    engine::Handle<Character> _character;
    float _aggro = 0.0f;
  };

  explicit AggroHolder(MonsterAbilityBrain& brain);

  /// Zero-sum: numPoints to toWhome, minus numPoints to every other entry, each clamped to 0..10;
  /// a new character is appended with its clamped points. Nothing for none or a dying character.
  void Add_points_to_aggroChar(Character* toWhome, float numPoints);
  /// Listed once more (a character added twice is listed twice) and forgotten when it dies.
  void addProtectedCharacter(Character* c);
  void forgetCharacter(Character* stopTracking, bool asProtected);
  /// The character to attack: the most aggroed while its aggro is above 0 or nobody is protected;
  /// otherwise the protected victim, drawn at random among the protected ones when there is none.
  Character* mostAggroedChar();
  /// mostAggroedChar would draw a protected victim now (it draws nothing otherwise).
  bool needsVictimDraw() const {
    return !(_most_aggroChar_aggro > 0.0f || _protectChars.empty()) && !_protectedVictim;
  }
  /// How firmly the top character holds the aggro, 0..1, against the gap that counts as enough.
  float topAggro_potency(float sufficient_aggroGap) const;
  int numProtectedChars() const { return static_cast<int>(_protectChars.size()); }

  void Reset_LeastMost_aggroed(float leastAggro, float mostAggro);
  void tryUpdate_LeastAndMost_aggroed(Character* who, float aggro, int ix);

  void OnProtected_willDie(Character* stopTracking, bool isWillDie_instantly);
  void OnAggroChar_willDie(Character* stopTracking, bool isWillDie_instantly);
  void OnSceneRestart();
  void call_OnAwake();
  void call_OnDestroy();

  /// Room in place: the knight and a few more aggroed; the scene's villagers protected. More spill
  /// to heap storage.
  static constexpr size_t kAggroCharsInPlace = 4;
  static constexpr size_t kProtectCharsInPlace = 8;
  using AggroChars = engine::SmallVector<CharToAggro, kAggroCharsInPlace>;
  using ProtectChars = engine::SmallVector<engine::Handle<Character>, kProtectCharsInPlace>;
  const AggroChars& aggroChars() const { return _aggroChars; }
  const ProtectChars& protectChars() const { return _protectChars; }
  Character* protectedVictim() const { return _protectedVictim.get(); }
  Character* mostAggroed_aggroChar() const { return _mostAggroed_aggroChar.get(); }
  Character* leastAggroed_aggroChar() const { return _leastAggroed_aggroChar.get(); }
  float most_aggroChar_aggro() const { return _most_aggroChar_aggro; }
  float least_aggroChar_aggro() const { return _least_aggroChar_aggro; }

  static constexpr float kMaxAggro = 10.0f;

 private:
  void recompareAll();

  // What every monster's frame reads comes first: the targets, then the aggroed entries (kept inside
  // the holder, no heap storage of their own), then the protected ones (their count is read).
  MonsterAbilityBrain& _brain;
  engine::Handle<Character> _protectedVictim;
  engine::Handle<Character> _mostAggroed_aggroChar;
  engine::Handle<Character> _leastAggroed_aggroChar;
  float _most_aggroChar_aggro = 0.0f;
  float _least_aggroChar_aggro = 0.0f;
  AggroChars _aggroChars;
  ProtectChars _protectChars;
};

class MonsterAbilityBrain : public AbilityBrain, public I_AggroKeeper {
 public:
  MonsterAbilityBrain();
  ~MonsterAbilityBrain() override;

  MonsterCharacter* monsterChar() const;
  AggroHolder* aggroHolder() const { return _aggroHolder ? &*_aggroHolder : nullptr; }

  void GrowAggro_by_nUnits(Character* toWhome, float numUnits) override;
  /// Each knight loses one point per second of game time (the others gain it, zero-sum).
  virtual void AggroHolder_boredByPlayers();
  /// Tracks every knight (at 0 points).
  void Aggro_all_playerFriendly();
  /// Keeps a villager list of room for kVillagerListRoom in the thread's spares the step above
  /// borrows from, unless one is kept already (at a scene's load: the first spawn would make it).
  static void keepVillagerListRoom();
  static constexpr size_t kVillagerListRoom = 32;
  void MarkerColor_byPlayerAggro();
  /// The tint the marker is told this frame.
  glm::vec4 markerColor_byPlayerAggro();

  void Init() override {}
  void OnAbilAnims_Started(int) override {}
  void OnAbilAnims_Stopped(int) override {}

  static constexpr std::array<glm::vec4, 3> aggro_toColor{glm::vec4(1, 0, 0, 1), glm::vec4(1, 0.39f, 0, 1),
                                                          glm::vec4(1, 0.85f, 0, 1)};
  static constexpr glm::vec4 kNotEngagedColor{0.5f, 0.5f, 0.5f, 1};

  void describeFields(engine::FieldVisitor& v) override;

  // Relays of the holder's will-die subscriptions and restart step (bound to this component).
  void relay_OnProtected_willDie(Character* c, bool instantly) {
    if (_aggroHolder) _aggroHolder->OnProtected_willDie(c, instantly);
  }
  void relay_OnAggroChar_willDie(Character* c, bool instantly) {
    if (_aggroHolder) _aggroHolder->OnAggroChar_willDie(c, instantly);
  }
  void relay_OnSceneRestart() {
    if (_aggroHolder) _aggroHolder->OnSceneRestart();
  }

 protected:
  void onCreated() override;
  void onDestroyed() override;

  engine::Handle<MonsterCharacter> _monsterChar;

 private:
  void OnUpdate();
  // Kept inside the brain (read every frame with it), made when the brain is created. Reachable as
  // a mutable holder through the const accessor, as the brain's own part.
  mutable std::optional<AggroHolder> _aggroHolder;
  // The owner's selection marker as the marker class, kept for the handle it was cast from.
  engine::Handle<engine::Component> _markerCastOf;
  CharacterSelectionMarker* _markerCast = nullptr;
};

}  // namespace hw
