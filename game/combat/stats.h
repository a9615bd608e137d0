// stats: one value per stat, in the index order of `ix_to_statName`; and statsObj_and_lastsUntil,
// one requestor's temporary entry (a whole vector under one expiry).
//
// A vector is a plain value here: holders that "replace" a vector assign a new one.
#pragma once

#include <array>

#include "game/combat/StatName.h"

namespace hw {

class stats {
 public:
  /// The seven stat names in index order.
  static constexpr std::array<StatName, kStatCount> ix_to_statName = {
      StatName::health,        StatName::armor,      StatName::haste,          StatName::physical_haste,
      StatName::magical_haste, StatName::grim_haste, StatName::movement_speed,
  };
  /// What reading `unknown` (or any value that names no stat) gives.
  static constexpr float kNoStatValue = -9999999.0f;

  /// Seven entries, each `defaultVal_allStats`.
  explicit stats(float defaultVal_allStats = 0.0f) { blockPaste(defaultVal_allStats); }

  /// Replaces the contents with seven copies of the value.
  void blockPaste(float defaultVal_allStats) { _stat_vals.fill(defaultVal_allStats); }

  /// The named stat's entry; kNoStatValue for `unknown` or any other value.
  float operator[](StatName name) const {
    const int ix = statIndex(name);
    return ix < 0 ? kNoStatValue : _stat_vals[static_cast<size_t>(ix)];
  }
  /// Writes the named stat's entry; does nothing for `unknown` or any other value.
  void set(StatName name, float value) {
    const int ix = statIndex(name);
    if (ix >= 0) _stat_vals[static_cast<size_t>(ix)] = value;
  }
  /// Entry i (0 .. 6). Precondition: i in range.
  float& operator[](int i) { return _stat_vals[static_cast<size_t>(i)]; }
  float operator[](int i) const { return _stat_vals[static_cast<size_t>(i)]; }

  static constexpr int Count() { return kStatCount; }
  /// True for the stats with curves and starting values of their own: health, armor, haste, movement_speed.
  static constexpr bool is_primaryStat(StatName name) {
    return name == StatName::health || name == StatName::armor || name == StatName::haste ||
           name == StatName::movement_speed;
  }

  /// Every negative entry becomes 0.
  void NotLessThanZero() {
    for (float& v : _stat_vals) v = v < 0.0f ? 0.0f : v;
  }
  /// Every entry greater than the same entry of `other` becomes that entry.
  void NotGreaterThan(const stats& other) {
    for (size_t i = 0; i < _stat_vals.size(); ++i)
      _stat_vals[i] = _stat_vals[i] > other._stat_vals[i] ? other._stat_vals[i] : _stat_vals[i];
  }

  friend stats operator+(const stats& a, const stats& b) {
    stats r;
    for (int i = 0; i < kStatCount; ++i) r[i] = a[i] + b[i];
    return r;
  }
  friend stats operator*(const stats& a, const stats& b) {
    stats r;
    for (int i = 0; i < kStatCount; ++i) r[i] = a[i] * b[i];
    return r;
  }
  friend bool operator==(const stats&, const stats&) = default;

 private:
  std::array<float, kStatCount> _stat_vals{};
};

/// Expiry value meaning "until removed". Only exactly this value means it: any other negative
/// expiry is simply a moment in the past and expires at the next sweep.
inline constexpr float kLastsUntilRemoved = -1.0f;

/// True when an entry with this expiry has expired at game time `now`.
constexpr bool isExpired(float lastsUntilTime, float now) {
  return lastsUntilTime != kLastsUntilRemoved && lastsUntilTime < now;
}

/// The expiry of something that lasts `duration` seconds from `now`: exactly -1 means until
/// removed; any other duration (negative ones included) gives a moment that is never read as -1.
float expiryFrom(float now, float duration);

class statsObj_and_lastsUntil {
 public:
  statsObj_and_lastsUntil(float lastsUntil, float statsObj_defaultValue)
      : statsObj(statsObj_defaultValue), lastsUntilTime(lastsUntil) {}

  stats statsObj;
  /// Game time (s) after which the entry has expired; kLastsUntilRemoved: until removed.
  float lastsUntilTime;
};

}  // namespace hw
