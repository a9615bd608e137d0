// An ability instance built after another of its template was used and destroyed takes the storage
// the dead one gave back (its objects' memory, its lists' and long texts' storage, its component
// index): it must start as the template says, whatever the dead one's fields had become, and a
// handle to the dead one must not find the new one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/content/build_plan.h"
#include "engine/content/object_tree.h"
#include "engine/core/curve.h"
#include "game/combat/abilities/AbilityManager.h"
#include "tests/engine/content/tree_dump.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

/// Writes a different value into every field it meets, as a long use would leave them: numbers
/// moved, flags turned, texts made longer than a string holds in itself, lists given three more
/// elements (each scrambled too), curves given more keys than they hold inline. References and
/// asset names are left alone (they would make the destruction look elsewhere).
class Scrambler final : public engine::FieldVisitor {
 public:
  void visit(std::string_view, bool& v) override { v = !v; }
  void visit(std::string_view, int32_t& v) override { v += 7; }
  void visit(std::string_view, uint32_t& v) override { v += 7; }
  void visit(std::string_view, int64_t& v) override { v += 7; }
  void visit(std::string_view, float& v) override { v = v * 1.5f + 3.25f; }
  void visit(std::string_view, double& v) override { v = v * 1.5 + 3.25; }
  void visit(std::string_view, std::string& v) override { v = "left behind by the last user of this storage " + v; }
  void visit(std::string_view, glm::vec2& v) override { v += glm::vec2(1.5f); }
  void visit(std::string_view, glm::vec3& v) override { v += glm::vec3(1.5f); }
  void visit(std::string_view, glm::vec4& v) override { v += glm::vec4(1.5f); }
  void visit(std::string_view, glm::quat& v) override { v = glm::quat(0.5f, 0.5f, 0.5f, 0.5f); }
  void visit(std::string_view, engine::Color& v) override { v = engine::Color{0.1f, 0.2f, 0.3f, 0.4f}; }
  void visit(std::string_view, engine::Curve& v) override {
    v = engine::Curve({{0, 9}, {0.25f, 8}, {0.5f, 7}, {1, 6}});
  }
  void visitEnum(std::string_view, int64_t&, const engine::EnumInfo&) override {}
  void visitRef(std::string_view, engine::RefSlot) override {}
  void visitAsset(std::string_view, engine::AssetRefBase&, const char*) override {}
  bool enterList(std::string_view, size_t currentSize, size_t& count) override {
    count = currentSize + 3;
    return true;
  }
  void enterElement(size_t) override {}
  bool enterRecord(std::string_view) override { return true; }
  void leave() override {}
  bool isReading() const override { return true; }
};

void scramble(engine::GameObject& root) {
  Scrambler s;
  std::vector<engine::GameObject*> stack{&root};
  while (!stack.empty()) {
    engine::GameObject* g = stack.back();
    stack.pop_back();
    g->setName("an object name longer than a string holds in itself");
    g->tag = "a tag longer than a string holds in itself, too";
    for (engine::Component* c : g->components()) c->describeFields(s);
    for (engine::GameObject* child : g->children()) stack.push_back(child);
  }
}

/// The templates of the catalogue's abilities and the effect templates their plans name (those
/// whose classes this program has: the monsters' abilities and what they spawn).
std::vector<const engine::content::Template*> abilityTemplates() {
  std::vector<const engine::content::Template*> out;
  std::set<std::string> seen;
  auto add = [&](std::string_view view) {
    const std::string name(view);
    if (name.empty() || !seen.insert(name).second) return;
    const engine::content::Template* t = engine::content::Template::find(name);
    if (t && t->plan()) out.push_back(t);
  };
  for (const AbilityInfo& info : AbilityManager::instance()->entries()) add(info._abilityPrefab.name);
  const size_t abilities = out.size();
  for (size_t i = 0; i < abilities; ++i)
    if (const engine::content::BuildPlan* plan = out[i]->plan())
      plan->forEachAsset([&](const char* kind, std::string_view name) {
        if (std::string_view(kind) == engine::content::Template::kAssetKind) add(name);
      });
  return out;
}

TEST(AbilityInstanceReuse, AnInstanceBuiltInADeadOnesStorageStartsAsItsTemplateSaysAndTheDeadOnesHandleIsStale) {
  KindsWorld w;
  const std::vector<const engine::content::Template*> templates = abilityTemplates();
  ASSERT_GT(templates.size(), 40u) << "the catalogue's abilities and their effects";
  for (const engine::content::Template* t : templates) {
    SCOPED_TRACE(t->name());
    // Held inactive: no created step runs, so what is compared is what the build itself gave.
    engine::GameObject* first = t->instantiate(w.world, {1, 0, 1}, glm::quat(1, 0, 0, 0), nullptr, true);
    ASSERT_NE(first, nullptr);
    const nlohmann::json asBuilt = engine::content::testing::dumpTree(first);
    const engine::Handle<engine::GameObject> firstHandle(first);
    std::vector<engine::Handle<engine::Component>> firstComponents;
    for (engine::Component* c : first->components()) firstComponents.emplace_back(c);

    scramble(*first);
    ASSERT_NE(engine::content::testing::dumpTree(first), asBuilt) << "the scrambler changed the fields";
    w.world.destroy(first);
    w.run(1);  // the frame's end frees it: its storage goes to the spares

    engine::GameObject* second = t->instantiate(w.world, {1, 0, 1}, glm::quat(1, 0, 0, 0), nullptr, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(engine::content::testing::dumpTree(second), asBuilt);
    EXPECT_EQ(firstHandle.get(), nullptr) << "a handle to the destroyed instance finds nothing";
    for (const engine::Handle<engine::Component>& h : firstComponents) {
      EXPECT_EQ(h.get(), nullptr);
      for (engine::Component* c : second->components()) EXPECT_NE(c->id(), h.id()) << "ids are never reused";
    }
    w.world.destroy(second);
    w.run(1);
  }
}

}  // namespace
}  // namespace hw::test
