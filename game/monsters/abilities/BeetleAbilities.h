// The beetle's three abilities.
// - PeskyNip (chest bone): one bite on the target at birth whose chest is within "_range"; it deals
//   "_baseDmg" x "_dmgPcnt_perBite" / 100 x (k + 1), k = the victim's earlier bites within
//   "_earliestTime_of_bite" s (at most "_numBites_fromPast"). The bite times of every victim are
//   kept class-wide, keyed by a checked handle of the victim (at most 8 per victim; victims that
//   are gone leave when a new victim is added), for every beetle alike.
// - DozingPollen (chest bone): a cloud laid at the beetle's feet, scaled "_range" / 4, that slows
//   every knight and villager inside by "_speedReduce_pcnt" percent for "_abil_MaxDuration" s. All
//   clouds share one key for their slow: a character in two clouds is slowed once (by the newer
//   factor), and leaving either cloud ends it.
// - HardenedCarapace (tail tip): the beetle takes (1 - t) x "_protection_pcnt" percent less damage,
//   t = metres walked / "_dist_full_deplete" (clamped), renewed every 0.1 s, for "_maxDuration" s.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/debug/IOnTriggerEnter_Notifiable.h"
#include "game/foundation/debug/IOnTriggerExit_Notifiable.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

class PeskyNip : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void MakeVFX(bool showExtraDmg);

  static constexpr size_t kMaxKeptBites = 8;
  /// The game times of the bites one victim received, oldest first (the eight kept and the newest).
  struct RecentBites {
    std::array<float, kMaxKeptBites + 1> times{};
    size_t size = 0;
  };
  /// Victim -> its recent bites (class-wide, never cleared in play). The usual few victims are kept
  /// in place.
  class BiteTimes {
   public:
    static constexpr size_t kInPlace = 16;
    /// The victim's bites; null when it has none yet.
    RecentBites* find(const engine::Handle<Character>& victim);
    /// A new, empty entry for a victim that has none.
    RecentBites& add(const engine::Handle<Character>& victim);
    /// Drops the victims that are gone (the others keep their order).
    void dropGone();
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

   private:
    struct Entry {
      engine::Handle<Character> victim;
      RecentBites bites;
    };
    engine::SmallVector<Entry, kInPlace> entries_;
  };
  static BiteTimes& victim_toLastBitTimes();
  static void ResetClassWide_forTests() { victim_toLastBitTimes().clear(); }

  /// The bite history rule: n = times at or after now - window; returns min(n, numBites) and
  /// appends now (dropping the oldest beyond 8 first).
  static int32_t countAndRecord(RecentBites& times, float now, float window, int32_t numBites);

 private:
  mfx::TemplateRef _vfx_PREFAB;
  engine::Handle<engine::GameObject> _vfx_instance;
  float _earliestTime_of_bite = 0.0f;
  float _dmg = 0.0f;
  int32_t _numBites_fromPast = 0;
  float _dmgCoeff_perBite = 1.0f;
};

/// The key every pollen cloud's slow is owned by.
struct DozingPollen_sharedKey {};

class DozingPollen : public CharacterAbility, public IOnTriggerEnter_Notifiable, public IOnTriggerExit_Notifiable {
 public:
  void OnAbility_Ready() override;
  void AbilityUpdate() override;
  void OnSceneRestart() override;
  void TriggerEnterOccured(Notify_if_hasTriggerEvent* notifier, engine::physics::Collider* collider) override;
  void TriggerExitOccured(Notify_if_hasTriggerEvent* notifier, engine::physics::Collider* collider) override;
  void StopAbil(float killAbil_delay);
  static bool IsCollider_eligible(const engine::physics::Collider& collider);
  static StatRequestor sharedKey() { return StatRequestor::ofType<DozingPollen_sharedKey>(); }

  size_t affectedCount() const { return _affectedChars.size(); }
  float speedFactor() const { return 1.0f - _speedReduce_pcnt; }

 private:
  /// The characters inside, in the order they came in (the knight and the villagers: a few).
  engine::SmallVector<engine::Handle<Character>, 8> _affectedChars;
  float _abil_MaxDuration = 0.0f;
  float _speedReduce_pcnt = 0.0f;
};

class HardenedCarapace : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void AbilityUpdate() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  float walked = 0.0f;
  /// The protection (0..1) the shell gives after `walked` metres.
  static float protectionFor(float walked, float dist_full_deplete, float protection_pcnt);

 private:
  void removeProtection();

  mfx::TemplateRef _vfx_PREFAB;
  engine::Handle<engine::GameObject> _vfx_instance;
  float _protection_pcnt = 0.0f;
  float _dist_full_deplete = 0.0f;
  float _abil_MaxDuration = 0.0f;
  glm::vec3 prevPos{0.0f};
};

}  // namespace hw
