// The monster kinds sample (--kinds-sample): the seven monster kinds side by side on the field, each
// made from its content template ("Skeleton", "Spear Orc", "Archer Orc", "Enchanter", "Tree Stump",
// "Beetle", "Toad") with its floating nameplate, idling and now and then playing one of its use
// animations, so that a player can tell them apart.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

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

}  // namespace hw::demo
