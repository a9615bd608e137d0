// Every class the game registers: the registry and the C++ classes agree. One instance of each
// class with a factory is made and checked against every registered class: it is an instance of
// exactly the registered classes the registry says it derives from.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "apps/common/register_game_types.h"
#include "engine/core/component.h"
#include "engine/core/data_asset.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace {

TEST(RegisteredTypes, EveryGameRegistrationIsAccepted) {
  engine::LogCapture log;
  hw::registerGameTypes();
  EXPECT_EQ(log.count("type registry: refused"), 0);
  for (const auto& line : log.lines()) ADD_FAILURE() << line.text;
}

TEST(RegisteredTypes, EachMadeInstanceIsExactlyWhatTheRegistrySays) {
  hw::registerGameTypes();
  const auto& reg = engine::TypeRegistry::instance();
  const auto all = reg.all();
  int made = 0;
  for (const engine::TypeInfo* t : all) {
    std::unique_ptr<engine::Component> component = t->componentFactory ? t->componentFactory() : nullptr;
    std::unique_ptr<engine::DataAsset> asset = t->dataAssetFactory ? t->dataAssetFactory() : nullptr;
    if (component) {
      const engine::Component& object = *component;
      EXPECT_EQ(std::type_index(typeid(object)), t->type) << t->name << "'s factory";
    }
    if (asset) {
      const engine::DataAsset& object = *asset;
      EXPECT_EQ(std::type_index(typeid(object)), t->type) << t->name << "'s factory";
    }
    if (!component && !asset) continue;
    ++made;
    for (const engine::TypeInfo* other : all) {
      bool isInstance = (component && other->componentIs && other->componentIs(*component)) ||
                        (asset && other->dataAssetIs && other->dataAssetIs(*asset));
      EXPECT_EQ(isInstance, t->is(*other)) << t->name << " against " << other->name;
    }
  }
  EXPECT_GT(made, 100);
}

TEST(RegisteredTypes, EveryDerivedClassHasARegisteredBaseAndTypeIdsAreDense) {
  hw::registerGameTypes();
  const auto all = engine::TypeRegistry::instance().all();
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->id, i + 1) << all[i]->name;
    if (all[i]->base) {
      EXPECT_EQ(engine::TypeRegistry::instance().find(all[i]->base->type), all[i]->base);
    }
  }
}

}  // namespace
