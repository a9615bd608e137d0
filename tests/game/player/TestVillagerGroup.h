// A stand-in for the scene's villager group: the villagers a test puts in it, the living ones in
// the order they were put in, reached as the world's I_VillagerGroup service.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/player/I_VillagerGroup.h"

namespace hw::test {

class TestVillagerGroup : public engine::Component, public I_VillagerGroup {
 public:
  std::vector<engine::Handle<Character>> villagers;
  int32_t numRegisteredVillagers() const override { return static_cast<int32_t>(villagers.size()); }
  void SetDestinations_forVillagers(glm::vec3) override {}
  void copy_livingVillagers(std::vector<Character*>& out) const override {
    out.clear();
    for (const auto& h : villagers)
      if (Character* c = h.get(); c && !c->is_will_die()) out.push_back(c);
  }

 protected:
  void onCreated() override { world().attachService<I_VillagerGroup>(this); }
  void onDestroyed() override { world().detachService<I_VillagerGroup>(this); }
};

}  // namespace hw::test
