// The monster kinds sample (--kinds-sample): the seven monster kinds side by side on the field, each
// made from its content template ("Skeleton", "Spear Orc", "Archer Orc", "Enchanter", "Tree Stump",
// "Beetle", "Toad") with its floating nameplate, idling and in turn charging the abilities of its
// rules (the nameplate shows the ability's icon and the charge ring) and playing their use
// animations, so that a player can tell them apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace hw {
class AbilityManager;
class PlayerCharacter;
class SimpleMonster_for_MatrixAbilBrain;
}  // namespace hw

namespace hw::demo {

inline constexpr const char* kKindTemplates[7] = {"Skeleton", "Spear Orc", "Archer Orc", "Enchanter",
                                                  "Tree Stump", "Beetle", "Toad"};

void registerKindsSampleTypes();

class KindsSample {
 public:
  explicit KindsSample(engine::World& world);
  /// The monsters made (null where a template could not be built).
  const std::vector<engine::Handle<engine::GameObject>>& monsters() const { return monsters_; }

 private:
  std::vector<engine::Handle<engine::GameObject>> monsters_;
};

/// The kinds' fight sample (--kinds-fight-sample, on the "Test Field" scene): the knight (template
/// "Knight") fights a "Skeleton" and an "Archer Orc", each deployed from an instance held inactive
/// in the field's spawn hollow over a stand-in spawner whose border edges run just outside it (their
/// own spawn behaviours place them where they stand). Both walk out, are engaged, and fight through
/// their matrix brains: the skeleton closes in with its cuts, the archer keeps its distance and shoots.
/// The knight goes for the nearer living one, re-planning every 0.5 s while farther than 2.2 m, and
/// strikes it every 1.2 s once within 2.6 m (a sample blow of 8 damage that raises its aggro). The
/// sample's catalogue: the blow and the packaged rows of the two kinds' abilities.
/// With `--fight-kind NAME` (one of kKindTemplates) the knight fights two of that kind instead,
/// the catalogue holding every kind's abilities: a picture of the knight against each kind.
/// With `stunAtSec` at 0 or more (`--stun-at SECONDS`) both monsters are stunned from that game
/// time on (nothing in the game stuns yet): a picture of the stun.
inline constexpr const char* kKindsFightScene = "Test Field";
inline constexpr const char* kKindsFightTemplates[2] = {"Skeleton", "Archer Orc"};

void registerKindsFightSampleTypes();

class KindsFightSample {
 public:
  /// `kind`: the template of both monsters (one of kKindTemplates); empty: a skeleton and an archer.
  explicit KindsFightSample(engine::World& world, const std::string& kind = {}, double stunAtSec = -1);
  ~KindsFightSample();
  KindsFightSample(const KindsFightSample&) = delete;
  KindsFightSample& operator=(const KindsFightSample&) = delete;

  PlayerCharacter* knight() const;
  /// The skeleton (0) and the archer (1), or the two of the chosen kind; null once gone.
  SimpleMonster_for_MatrixAbilBrain* monster(int ix) const;

 private:
  std::unique_ptr<AbilityManager> catalogue_;
  engine::Handle<engine::Component> knight_;
  std::vector<engine::Handle<engine::Component>> monsters_;
};

}  // namespace hw::demo
