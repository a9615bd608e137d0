/*
 * Checks the path from JSON text to live objects: a text is parsed into a template or data asset,
 * a template is instantiated into a world, and the resulting fields, references and issues are
 * compared with what the text said. The fixture first registers the test types, since content
 * names them by their registered strings and their values by the names given in describeFields.
 * Failures surface at two stages: a bad header is refused when the text is parsed, while a mistake
 * in the object tree passes parsing and shows up at instantiation as a null result and a logged
 * error. The world is new for each test, but the type registry and the construction counter are
 * shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/data_assets.h"
#include "engine/content/json_fields.h"
#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

using content::ContentReport;
using content::Template;

// Iron is 3 rather than 1, so its number differs from its place in the list and a load that
// confused the two would not compare equal.
enum class DoorKind { Wooden = 0, Iron = 3 };

// Serves as the target type of an AssetRef. The tests compare just the name the reference holds,
// so it needs no data of its own.
struct Sound {
  static constexpr const char* kAssetKind = "audio";
};

// A plain record, not a component, whose describeFields is not virtual. Door holds it both as a
// single field and as a list element, which is where nested paths such as _hinge.stops[1] and
// _spares[0].angel come from.
struct Hinge {
  float angle = 0;
  std::vector<int> stops;
  void describeFields(FieldVisitor& v) {
    field(v, "angle", angle);
    field(v, "stops", stops);
  }
};

// Carries the different kinds of field the loader must handle. Defaults differ from the values in
// kDoorTemplate (_openTime 1 against 2.5, Wooden against Iron), so a field that was skipped fails
// its check.
struct Door : Component {
  float _openTime = 1;
  std::string _label;
  DoorKind _kind = DoorKind::Wooden;
  Color _tint;
  Curve _swing;
  Hinge _hinge;
  std::vector<Hinge> _spares;
  Handle<GameObject> _handleObject;
  Handle<Camera> _watcher;
  AssetRef<Sound> _creak;
  // Left out of describeFields, so content cannot set it; it records what onCreated saw.
  bool fieldsWereLoadedWhenCreated = false;

  void describeFields(FieldVisitor& v) override {
    Component::describeFields(v);
    field(v, "_openTime", _openTime);
    field(v, "_label", _label);
    field(v, "_kind", _kind);
    field(v, "_tint", _tint);
    field(v, "_swing", _swing);
    field(v, "_hinge", _hinge);
    field(v, "_spares", _spares);
    field(v, "_handleObject", _handleObject);
    field(v, "_watcher", _watcher);
    field(v, "_creak", _creak);
  }
  // Compares with the default of 1, so it proves the load order just for content that gives
  // _openTime another value: 2.5 makes it true, while 1 or no value leaves it false.
  void onCreated() override { fieldsWereLoadedWhenCreated = _openTime != 1; }
};

struct DataFixture : DataAsset {
  int _count = 0;
  bool afterLoad = false;
  void describeFields(FieldVisitor& v) override { field(v, "_count", _count); }
  void onAfterLoad() override { afterLoad = true; }
};

/// Counts its constructions: what a build made before it was refused.
struct Counted : Component {
  // Static, so it runs on across instances and tests; a test must set it to 0 before the build it
  // measures.
  static inline int made = 0;
  Counted() { ++made; }
};

class Content : public ::testing::Test {
 protected:
  // Runs before each test against the same registry instance, so the same names are added
  // repeatedly within one process.
  void SetUp() override {
    registerCoreTypes();
    auto& r = TypeRegistry::instance();
    r.add<Door, Component>("TestDoor", "Tests");
    r.add<DataFixture>("TestDataFixture", "Tests");
    r.add<Counted, Component>("TestCounted", "Tests");
    // The numbers are written out by hand and must stay equal to the values of DoorKind.
    r.addEnum(typeid(DoorKind), "DoorKind", {{"Wooden", 0}, {"Iron", 3}});
  }
  World world;
};

// "@knob" and "@cam" are used before the children that declare those ids, so references can be
// resolved only once the whole tree is known. One names an object, the other a component. The line
// about comments is part of the text being parsed.
const char* kDoorTemplate = R"({
  // comments are allowed
  "format": "hearthward.template", "version": 1,
  "root": {
    "name": "Door", "id": "door", "layer": "Terrain", "position": [1, 2, 3],
    "components": [{
      "type": "TestDoor", "id": "d",
      "_openTime": 2.5, "_label": "north", "_kind": "Iron", "_tint": "#ff000080",
      "_swing": [[0, 0], [1, 90, 0, 0]],
      "_hinge": { "angle": 45, "stops": [1, 2, 3] },
      "_spares": [{ "angle": 10 }, { "angle": 20 }],
      "_handleObject": "@knob", "_watcher": "@cam", "_creak": "door_creak"
    }],
    "children": [
      { "name": "Knob", "id": "knob", "position": [0.5, 0, 0] },
      { "name": "Eye", "components": [{ "type": "Camera", "id": "cam" }] }
    ]
  }
})";

TEST_F(Content, TemplateInstancesLoadEveryFieldKindAndRemapInnerReferences) {
  ContentReport report;
  auto tpl = Template::fromText("Door", kDoorTemplate, report);
  ASSERT_TRUE(tpl) << (report.issues.empty() ? "" : report.issues[0].line());
  // The position passed here replaces the root's authored [1, 2, 3]; the second instance passes
  // none and keeps it.
  GameObject* a = tpl->instantiate(world, {10, 0, 0}, glm::quat(1, 0, 0, 0));
  GameObject* b = tpl->instantiate(world);
  ASSERT_TRUE(a && b);
  Door* da = a->getComponent<Door>();
  Door* db = b->getComponent<Door>();
  ASSERT_TRUE(da && db);
  EXPECT_TRUE(da->fieldsWereLoadedWhenCreated);  // created step ran inside instantiation, after the fields
  EXPECT_FLOAT_EQ(da->_openTime, 2.5f);
  EXPECT_EQ(da->_label, "north");
  EXPECT_EQ(da->_kind, DoorKind::Iron);
  // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, so 128 / 255, about 0.502.
  EXPECT_NEAR(da->_tint.a, 128.0f / 255, 1e-6);
  EXPECT_NEAR(da->_swing.evaluate(1), 90, 1e-5);
  EXPECT_FLOAT_EQ(da->_hinge.angle, 45);
  EXPECT_EQ(da->_hinge.stops, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(da->_spares.size(), 2u);
  EXPECT_FLOAT_EQ(da->_spares[1].angle, 20);
  EXPECT_EQ(da->_creak.name, "door_creak");
  EXPECT_EQ(a->layer(), 8);
  EXPECT_EQ(a->transform().position(), glm::vec3(10, 0, 0));
  EXPECT_EQ(b->transform().position(), glm::vec3(1, 2, 3));
  // Each instance's references point inside that instance.
  EXPECT_EQ(da->_handleObject.get(), a->findChild("Knob"));
  EXPECT_EQ(db->_handleObject.get(), b->findChild("Knob"));
  EXPECT_EQ(da->_watcher.get(), a->findChild("Eye")->getComponent<Camera>());
  EXPECT_NE(da->_watcher.get(), db->_watcher.get());
}

TEST_F(Content, CopyOfALiveObjectKeepsFieldsAndOutsideReferences) {
  ContentReport report;
  auto tpl = Template::fromText("Door", kDoorTemplate, report);
  GameObject* a = tpl->instantiate(world);
  GameObject* outside = world.createObject("Outside");
  Door* da = a->getComponent<Door>();
  // Both fields are changed after instantiation, so the copy must read the live object: taking the
  // template again would give 2.5 and the knob.
  da->_openTime = 7;
  da->_handleObject = outside;
  GameObject* copy = content::instantiateCopy(world, a);
  ASSERT_TRUE(copy);
  Door* dc = copy->getComponent<Door>();
  EXPECT_FLOAT_EQ(dc->_openTime, 7);
  EXPECT_EQ(dc->_handleObject.get(), outside);                                    // outside: same target
  EXPECT_EQ(dc->_watcher.get(), copy->findChild("Eye")->getComponent<Camera>());  // inside: the copy's
  EXPECT_EQ(dc->_kind, DoorKind::Iron);
}

struct BrokenCase {
  const char* name;
  const char* root;     // the template's root object
  const char* field;    // the path the issue must name
  const char* message;  // part of the message
};

// Joins the fixture's registered types and world with one table row per test.
class BrokenContent : public Content, public ::testing::WithParamInterface<BrokenCase> {};

// Each row's root is wrapped in a valid header, so parsing succeeds and the mistake has to be
// found by instantiate.
TEST_P(BrokenContent, IsReportedWithFileAndFieldAndBuildsNothing) {
  const BrokenCase& c = GetParam();
  std::string text = std::string(R"({"format": "hearthward.template", "version": 1, "root": )") + c.root + "}";
  ContentReport report;
  auto tpl = Template::fromText("Broken", text, report);
  ASSERT_TRUE(tpl) << report.issues[0].line();
  // Starts after parsing, so the single error counted below comes from instantiate alone.
  LogCapture capture;
  size_t before = world.findAll<Door>(true).size();
  EXPECT_EQ(tpl->instantiate(world), nullptr);
  // Fatal on purpose: with no captured line, the front() below would have nothing to return.
  ASSERT_EQ(capture.count(LogLevel::Error), 1) << "one clear line";
  const std::string& line = capture.lines().front().text;
  EXPECT_NE(line.find("templates/Broken.json"), std::string::npos) << line;
  EXPECT_NE(line.find(c.field), std::string::npos) << line;
  EXPECT_NE(line.find(c.message), std::string::npos) << line;
  // Steps the world before counting again, so that objects whose destruction waits for a step are
  // not counted as left behind.
  world.step(1.0 / 60);
  EXPECT_EQ(world.findAll<Door>(true).size(), before);
}

// field and message are matched as substrings of the one logged line. A component appears in a
// path by its type name, as in components[NoSuchThing], a list element by its index.
const BrokenCase kBroken[] = {
    {"unknown_type", R"({"components": [{"type": "NoSuchThing"}]})", "components[NoSuchThing]",
     "unknown component type"},
    {"unknown_field", R"({"components": [{"type": "TestDoor", "_opentime": 1}]})", "_opentime", "unknown field"},
    {"wrong_kind", R"({"components": [{"type": "TestDoor", "_openTime": "soon"}]})", "_openTime",
     "expected a finite number"},
    {"wrong_kind_in_list", R"({"components": [{"type": "TestDoor", "_hinge": {"stops": [1, "x"]}}]})",
     "_hinge.stops[1]", "whole number"},
    {"unknown_field_in_record", R"({"components": [{"type": "TestDoor", "_spares": [{"angel": 3}]}]})",
     "_spares[0].angel", "unknown field"},
    {"dangling_reference", R"({"components": [{"type": "TestDoor", "_handleObject": "@nobody"}]})", "_handleObject",
     "dangling reference @nobody"},
    {"reference_of_wrong_type", R"({"id": "me", "components": [{"type": "TestDoor", "_watcher": "@me"}]})", "_watcher",
     "is not a"},
    {"unknown_enum_value", R"({"components": [{"type": "TestDoor", "_kind": "Glass"}]})", "_kind",
     "unknown value \"Glass\""},
    {"unknown_object_setting", R"({"postion": [1, 2, 3]})", "root.postion", "unknown object setting"},
    {"unknown_layer", R"({"layer": "Nowhere"})", "root.layer", "unknown layer"},
    {"duplicate_id", R"({"id": "x", "children": [{"id": "x"}]})", "id", "used twice"},
    {"missing_template", R"({"template": "No Such Template"})", "root.template", "no template named"},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BrokenContent, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

// The roots here are empty or absent, so each refusal can come only from the JSON syntax or the
// header.
TEST_F(Content, BadFilesAreRefusedBeforeTheirObjectsAreRead) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{ not json", "not valid JSON"},
      {R"({"format": "hearthward.scene", "version": 1, "root": {}})", "expected format \"hearthward.template\""},
      {R"({"format": "hearthward.template", "version": 2, "root": {}})", "expected version 1"},
      {R"({"format": "hearthward.template", "version": 1})", "needs a \"root\""},
  };
  for (const Case& c : cases) {
    ContentReport report;
    EXPECT_FALSE(Template::fromText("Bad", c.text, report)) << c.text;
    ASSERT_FALSE(report.ok());
    EXPECT_NE(report.issues[0].line().find(c.message), std::string::npos) << report.issues[0].line();
  }
}

// Content past the object cap is refused before anything is built for it (a 100,000-object scene
// used to build 50,000 objects, 4 s and 140 MB, before its refusal): a scene's list, and a
// template whose children pass the cap.
TEST_F(Content, ContentPastTheObjectCapIsRefusedBeforeAnythingIsBuilt) {
  using nlohmann::json;
  // json::array is spelled out because nested braces holding a string and a value would otherwise
  // be read as an object; "components" must be a list.
  const json counted = {{"components", json::array({{{"type", "TestCounted"}}})}};
  json list = json::array();
  // The <= makes one entry more than the cap: 50,001 for a cap of 50,000.
  for (size_t i = 0; i <= content::kMaxObjectsPerBuild; ++i) list.push_back(counted);
  json root = counted;
  root["children"] = json::array();
  // Here < is enough, because the root counts too: 50,000 children and the root make 50,001.
  for (size_t i = 0; i < content::kMaxObjectsPerBuild; ++i) root["children"].push_back(counted);

  Counted::made = 0;
  ContentReport report;
  const content::BuiltTree tree = content::buildObjects(world, list, "scenes/Rocks.json", {}, report);
  EXPECT_FALSE(tree.ok);
  ASSERT_EQ(report.issues.size(), 1u);
  EXPECT_EQ(report.issues[0].line(),
            "scenes/Rocks.json: objects: would create more than 50000 objects, the most one build may create (does a "
            "template instance itself?)");
  EXPECT_EQ(Counted::made, 0);

  // Parsing accepts the oversized tree; the cap applies when it is instantiated, so the refusal is
  // looked for in the log and not in the report.
  auto tpl = Template::fromText("Crowd", json{{"format", "hearthward.template"}, {"version", 1}, {"root", root}}.dump(),
                                report);
  ASSERT_TRUE(tpl);
  LogCapture log;
  EXPECT_EQ(tpl->instantiate(world), nullptr);
  EXPECT_TRUE(log.contains("templates/Crowd.json: root: would create more than 50000 objects"));
  EXPECT_EQ(Counted::made, 0);

  // Dropping one of the 50,001 entries leaves exactly 50,000, which shows that the cap itself is
  // still allowed.
  list.erase(list.begin());  // at the cap: built
  ContentReport fits;
  content::BuiltTree built = content::buildObjects(world, list, "scenes/Rocks.json", {}, fits);
  EXPECT_TRUE(built.ok) << fits.firstLine();
  EXPECT_EQ(Counted::made, int(content::kMaxObjectsPerBuild));
  for (GameObject* g : built.roots) world.destroyImmediate(g);
}

TEST_F(Content, DataAssetsLoadTheirFieldsAndRunTheAfterLoadHook) {
  ContentReport report;
  auto asset = DataAssets::fromText(
      "Fixture", R"({"format": "hearthward.data", "version": 1, "type": "TestDataFixture", "fields": {"_count": 4}})",
      report);
  ASSERT_TRUE(asset);
  // fromText returns the asset through a general type, so the cast also checks that "type" in the
  // text chose the class.
  auto* f = dynamic_cast<DataFixture*>(asset.get());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->_count, 4);
  EXPECT_TRUE(f->afterLoad);
  EXPECT_EQ(f->assetName(), "Fixture");
  // A fresh report, so that issue 0 belongs to this load, where "_cont" misspells "_count".
  ContentReport bad;
  EXPECT_FALSE(DataAssets::fromText(
      "Fixture", R"({"format": "hearthward.data", "version": 1, "type": "TestDataFixture", "fields": {"_cont": 4}})",
      bad));
  EXPECT_EQ(bad.issues.at(0).path, "fields._cont");
}

// Two lookups must leave one log line. The name must not have been looked up earlier in the
// process: an absence already cached would log nothing here and the count would be 0.
TEST_F(Content, MissingDataAssetIsLoggedOnceAndCachedAsAbsent) {
  LogCapture capture;
  EXPECT_EQ(DataAssets::loadAny("No Such Asset"), nullptr);
  EXPECT_EQ(DataAssets::loadAny("No Such Asset"), nullptr);
  EXPECT_EQ(capture.count("No Such Asset"), 1);
}

}  // namespace
}  // namespace engine
