// RhythmOfFury: a spinning strike on the monsters nearest to the pivot. A use whose ready moment
// comes within "_timePeriod" seconds (inclusive) of the same knight's previous use deals
// "_extraDmg_toAdd" more per hit; the first use after a scene begins (or any use of a knight the map
// does not know: its last use reads −99999) gets none. From upgrade stage 2 ("_hasteBonus_Dur"
// present) a use also raises the knight's haste, replacing an earlier use's bonus.
// The weapon trail follows the knight's animation events ("fade in trail", "fade out trail");
// the instance ends when its targets are served and its trail is gone, 3 s after its birth at the
// earliest (30 s at the latest). RhythmOfFury_spinTrailVfx sweeps an arc around the knight.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/Abil_VFX_Swoosher.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/foundation/Monobehoover.h"
#include "game/player/abilities/PlayerAbil_Tools.h"

namespace hw {

class RandomAudioScriptableObj;

class RhythmOfFury : public PlayerCharacterAbility {
 public:
  static constexpr double kNoUseYet = -99999;
  static constexpr float kSafetyMaxAge = 30.0f;

  engine::AssetRef<RandomAudioScriptableObj> _rndAudio;
  engine::Handle<engine::audio::AudioSource> _audioSrc;
  engine::AssetRef<engine::content::Template> _swooshTrail_prefab;
  engine::AssetRef<engine::content::Template> _spinTrailVfx_prefab;

  bool _isExtraDmg = false;
  float _dealtDmg = 0;
  float _extraDmg_toAdd = 0;
  float _maxRange = 0;
  float _hasteBonus_Duration = 0;
  float _hasteBonus_Pcnt = 0;
  engine::Handle<Abil_VFX_Swoosher> _vfxTrail_instance;

  /// A map from knight to the game time of its latest use, kept in place: a scene has a knight or
  /// a few, so the entries live inside the map (no storage made when a scene begins or a knight
  /// first uses the ability), looked up by a walk.
  class RecentUseTimes {
   public:
    /// The knight's time, made at −99999 when the map does not hold it.
    double& operator[](engine::Handle<Character> knight);
    /// The knight's time, or null when the map does not hold it.
    const double* find(engine::Handle<Character> knight) const;
    void clear() { _entries.clear(); }
    size_t size() const { return _entries.size(); }

   private:
    struct Entry {
      engine::Handle<Character> knight;
      double time;
    };
    engine::SmallVector<Entry, 4> _entries;
  };
  /// Class-wide: each knight's latest use (game time). Replaced at every scene begin.
  static RecentUseTimes& charToAbil_recentTime();
  /// The latest use of the character; −99999 when the map does not hold it.
  static double recentTime(const Character* c);
  /// Whether a use at `now` comes within the window after the use at `last` (equality counts).
  static bool isWithinWindow(double now, double last, float timePeriod) { return now - last <= timePeriod; }
  /// The scene-begin handler: every knight of the scene at −99999.
  static void OnSceneWithPlayerStart(bool isRestart);

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void OnAbilityDestroy() override;
  void Subscribe_AnimCallback_ifNeeded() override;
  void describeFields(engine::FieldVisitor& v) override;
  void OnAnimEvent(const Guaranteed_AnimEvent& e, const std::string& sender);

 private:
  player_abils::AnimEventLink _anim;
};

class RhythmOfFury_spinTrailVfx : public Monobehoover {
 public:
  float numDegrees = 140;
  engine::Handle<engine::GameObject> _pivot;
  float _duration = 0.5f;
  glm::vec3 _vertOffset{0};

  /// The orbit point for a progress t in [0, 1].
  glm::vec3 orbitPosition(float t) const;
  void Init(engine::GameObject* pivot, glm::vec3 vertOffset, float duration);
  void describeFields(engine::FieldVisitor& v) override;

 private:
  static engine::Sequence sweep(RhythmOfFury_spinTrailVfx* self);
};

}  // namespace hw
