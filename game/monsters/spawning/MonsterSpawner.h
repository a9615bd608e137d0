// The spawn areas of a scene and what they hold.
//
// MonsterSpawner: one area, a CharacterSpawner with its child links, a trigger volume that notices
// the knight (MonsterSpawner_OnTriggerEnter on a child), border edges through which its monsters
// leave it, a navigation region closed to the knight (MonsterSpawner_Region), a directed list of
// neighbour areas and one spawn list per scene difficulty. Once per run, when the spawn manager
// asks, it decides its monsters by spending a budget of 100 over weighted rows and splits them
// between its links: most appear at once in its zone links, a share is held back for its other
// links. MonsterDispenser keeps both lists and deploys them: the instant ones one per frame, the
// held-back ones (engaged, with their spawn cry) 0.1 to 0.3 s apart when the knight enters.
//
// Decisions and rules:
// - Rows name their monster templates (content/templates); a row whose template is missing or
//   carries no MonsterCharacter is an empty draw (it still counts and costs). An empty difficulty
//   list decides no monster; the 102nd draw logs an error and ends the decision.
// - The held-back quota is the monster count x the share, rounded half to even.
// - An area without an instant link places nothing.
// - A second store in one run logs (as information) and changes nothing; a restart clears it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "engine/core/small_vector.h"
#include "engine/physics/trigger_listener.h"
#include "game/foundation/Monobehoover.h"
#include "game/monsters/I_MonsterSpawnerEdges.h"
#include "game/monsters/spawning/CharacterSpawner.h"

namespace engine::physics {
class Collider;
}

namespace hw {

class Character;
class MonsterCharacter;
class MonsterDispenser;
class MonsterSpawner;

/// The bounds of what spawn content may ask for (far beyond what any scene needs; a value outside
/// is logged at load and the nearest bound is used).
inline constexpr int32_t kMaxMonsterLevel = 100;
inline constexpr float kMaxProbabilWeight = 1e6f;
inline constexpr int32_t kMaxMinNum = 100;       ///< monsters one row always includes
inline constexpr int32_t kMaxMaxNum = 9999;      ///< the class default: no cap in practice
inline constexpr size_t kMaxDecidedMonsters = 500;  ///< monsters one area decides at most
inline constexpr int kMaxNeighborDepth = 32;     ///< steps a neighbour walk goes at most
/// Monsters one area usually decides: the decision's lists take that room when the scene loads.
inline constexpr size_t kUsualDecidedMonsters = 32;
inline constexpr float kMaxSpawnPause = 3600;    ///< seconds

/// One row of a spawn list. Ranges: `_lvl` 1..100, `_probabilWeight` 0.001..1e6 (a row that
/// should never be drawn has `_maxNum` 0), `_cost0_to_100` 0..100 (the budget), `_minNum` 0..100,
/// `_maxNum` 0..9999.
struct CharSpawnInfo {
  engine::AssetRef<engine::content::Template> _character;  ///< the monster template (must carry a MonsterCharacter)
  int32_t _lvl = 1;
  float _probabilWeight = 1;
  int32_t _cost0_to_100 = 1;
  int32_t _minNum = 0;
  int32_t _maxNum = 9999;

  /// The row's template when it exists and carries a MonsterCharacter, else null. What the
  /// template's content says is read once per template the row's name finds, so a spawn reads no
  /// template content.
  const engine::content::Template* monsterTemplate() const;
  /// The link kinds the template's spawn behaviour can use (none without a spawn behaviour).
  SpawnType templateSpawnMask() const;
  void describeFields(engine::FieldVisitor& v);

 private:
  void resolve() const;
  mutable bool _resolved = false;
  mutable const engine::content::Template* _found = nullptr;     // what the name found last time
  mutable const engine::content::Template* _template = nullptr;  // null: none, or not a monster
  mutable SpawnType _mask = SpawnType::None;
};

/// The spawn list of one difficulty.
struct SpawnInfo_Collection {
  std::vector<CharSpawnInfo> _spawnInfos;
  void describeFields(engine::FieldVisitor& v);
};

/// One decided monster and the link it enters through.
struct WhoWhere {
  CharSpawnInfo _whoToSpawn;
  engine::Handle<SpawnerLink> _linkToUse;
};

/// One exit segment of an area, in the edge object's local space.
class MonsterSpawner_BorderEdge : public engine::Component {
 public:
  glm::vec3 _p1_local{0.2f, 0, 0};
  glm::vec3 _p2_local{-0.2f, 0, 0};
  /// The point of the segment (in world space) nearest to the given point, clamped to its ends.
  glm::vec3 NearestPoint_onEdge(glm::vec3 outsidePoint_world) const;
  void describeFields(engine::FieldVisitor& v) override;
};

/// On the area's trigger volume: passes the colliders staying in it to the area.
class MonsterSpawner_OnTriggerEnter : public engine::Component, public engine::physics::TriggerListener {
 public:
  engine::Handle<MonsterSpawner> _myMonsterSpawner;
  void describeFields(engine::FieldVisitor& v) override;
  void onTriggerStay(engine::physics::Collider& other) override;
  void onTriggerExit(engine::physics::Collider& other) override;
  bool wantsTriggerStay() const override { return true; }

 protected:
  void onCreated() override;
};

/// The navigation tags a region writes.
enum class OpenClose_navTag : int32_t { playerWalkable = 1, playerUnwalkable = 2 };

/// A box-shaped graph-update region (centred on its object, `_size` along the object's axes, turned
/// with the object's yaw) that writes its tag into every node inside it when applied.
class MainPath_PlayerWalkable_region : public Monobehoover {
 public:
  virtual void Close(bool forceRefresh);
  virtual void Open(bool forceRefresh);
  bool isClosed() const { return _isClosed; }
  int32_t tag() const { return _tag; }
  void describeFields(engine::FieldVisitor& v) override;

  glm::vec3 _size{4, 4, 4};  ///< metres, each 0..1000
  int32_t _tag = 1;

 protected:
  void Start_FirstUpdate() override;

 private:
  void apply();
  bool _isClosed = false;
};

class MonsterSpawner_Region : public MainPath_PlayerWalkable_region {};

class MonsterDispenser : public Monobehoover {
 public:
  /// Splits and stores the decided monsters, once per run (see the file comment).
  void StoreMonsters_InstantOrDeferred(const std::vector<CharSpawnInfo>* monsters);
  void Dispense_InstantSpawnedChars(bool areMonstersEngaged);
  void Dispense_DeferredSpawnedChars(bool areMonstersEngaged);
  /// An inactive copy of the row's template with the row's level and the template's name.
  MonsterCharacter* InstantiateCharacter(const CharSpawnInfo& info);
  static std::string_view Name_Remove_ClonePrefix(std::string_view name);

  bool _monstersDecided() const { return _decided; }
  const std::vector<WhoWhere>& instantSpawning() const { return _instantSpawning; }
  const std::vector<WhoWhere>& deferredSpawning() const { return _deferredSpawning; }
  MonsterSpawner* myMonsterSpawner() const;

  void describeFields(engine::FieldVisitor& v) override;

  glm::vec2 _delayBetween_eachDeferredSpawning{0.1f, 0.3f};  ///< seconds, each 0..3600

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;

 private:
  void OnCurrScene_Restart();
  void deploy(const WhoWhere& ww, bool engaged, bool quietly);
  static engine::Sequence InstantSpawning(engine::Handle<MonsterDispenser> self, bool engaged);
  static engine::Sequence DeferredSpawning(engine::Handle<MonsterDispenser> self, bool engaged);

  engine::Handle<MonsterSpawner> _myMonsterSpawner;
  std::vector<WhoWhere> _instantSpawning;
  std::vector<WhoWhere> _deferredSpawning;
  bool _decided = false;
  bool _restartRegistered = false;
};

class MonsterSpawner : public CharacterSpawner, public I_MonsterSpawnerEdges {
 public:
  // I_MonsterSpawnerEdges: the live border edges in order (a freshly spawned monster walks to the
  // nearest of them to leave the area).
  int borderEdgeCount() const override;
  glm::vec3 nearestPoint_onBorderEdge(int ix, glm::vec3 reference) const override;
  bool isBeginner() const { return _isBeginner; }
  bool wasVisited() const { return _wasVisited; }
  bool monstersDecided() const;
  MonsterDispenser* dispencer() const { return _dispencer.get(); }
  MonsterSpawner_Region* mspawnRegion() const { return _mspawnRegion.get(); }
  /// A copy of the border edges (absent entries skipped).
  std::vector<MonsterSpawner_BorderEdge*> borderEdges_copy() const;

  /// Decides at the current scene's difficulty, then stores the result on the dispenser.
  void PreparePreliminaryMonsters();
  /// Keeps a list of room for kUsualDecidedMonsters in the thread's spares the decisions borrow
  /// from, unless one is kept already (at a scene's load: an area's first decision would make it).
  static void keepDecisionRoom();
  /// One entry per monster, at the scene's difficulty (see the file comment).
  std::vector<CharSpawnInfo> decide_ifSpawnCreatures() const;
  /// The same at a given difficulty (clamped to the lists; -1 uses the first).
  std::vector<CharSpawnInfo> decide_ifSpawnCreatures(int32_t difficulty_0based) const;
  /// The same decision into `result` (emptied first): the spawner's own decision, made in play when
  /// the knight comes near, reuses the list it keeps.
  void decide_ifSpawnCreatures(int32_t difficulty_0based, std::vector<CharSpawnInfo>& result) const;
  /// The most monsters of each template the decision can give at a difficulty (clamped as
  /// above): the rows' minimums and every draw the budget left after them can buy, each row held to
  /// its maximum and the area to the most draws a decision makes. Added to `counts` (one entry per
  /// template, made when first met): what an area's spawns can have alive at once, whose storage
  /// the spawn manager makes at the load.
  void addMostMonsters(int32_t difficulty_0based,
                       std::vector<std::pair<const engine::content::Template*, size_t>>& counts) const;
  /// The split between instant and held-back links.
  void select_spawnerLinks(const std::vector<CharSpawnInfo>& monsters, std::vector<WhoWhere>& instant,
                           std::vector<WhoWhere>& deferred) const;
  /// The instant link a draw `r` in [0, sum of the areas] falls on: the first at which r, less
  /// the areas so far, is at most 0; the last one when rounding leaves r above 0 after it. 0 for
  /// an empty list.
  static size_t pickByZoneArea(std::span<const float> areas, float r);
  void Dispense_InstantSpawnedChars(bool areMonstersEngaged);
  void Dispense_DeferredSpawnedChars(bool areMonstersEngaged);

  /// Depth-first over the neighbour lists with one shared exclusion list (a new one when null).
  /// An area already walked at a depth is not walked again at that depth (it could add nothing new:
  /// the exclusion list only grows), so links both ways cost the areas times the depth, not an
  /// exponential; `dontCollect_untilDepth` is held to kMaxNeighborDepth.
  void getNeighbors_BeyondDepth(std::vector<MonsterSpawner*>& collectHere, int currDepth, int dontCollect_untilDepth,
                                std::vector<MonsterSpawner*>* exceptThose) const;

  void OnTriggerStay_FromChild(engine::physics::Collider& other);
  void OnTriggerExit_FromChild(engine::physics::Collider&) {}

  void describeFields(engine::FieldVisitor& v) override;

  // Editor data ------------------------------------------------------------------------------
  bool _isBeginner = false;
  float _maxPcnt_deferredMonsters = 0.3f;  ///< a share, 0..1
  std::vector<engine::Handle<MonsterSpawner>> _spawnerNeighbors;
  engine::Handle<MonsterDispenser> _dispencer;
  std::vector<SpawnInfo_Collection> _difficul_to_monsters;

 protected:
  /// Also keeps room for the border edges under it.
  void Awake_callback() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy_callback() override;

 private:
  struct Walked {
    const MonsterSpawner* area;
    int depth;
  };
  using WalkedAt = engine::SmallVector<Walked, 64>;  // in place: walked in play, as areas are entered
  void walkNeighbors(std::vector<MonsterSpawner*>& collectHere, int currDepth, int dontCollect_untilDepth,
                     std::vector<MonsterSpawner*>& except, WalkedAt& walked) const;
  void OnSceneRestarted() { _wasVisited = false; }

  std::vector<engine::Handle<MonsterSpawner_BorderEdge>> _borderEdges;
  engine::Handle<MonsterSpawner_Region> _mspawnRegion;
  bool _wasVisited = false;
  bool _playerInsideTrigger = false;
  bool _restartRegistered = false;
  int _playerLayer = -1;
};

}  // namespace hw
