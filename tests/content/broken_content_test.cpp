// Broken content never crashes the game. Each row is a broken file as a careless author, a damaged
// disk or a hostile file would leave it; loading it logs the expected error line, gives the
// documented fallback, and the world goes on to its next frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "apps/common/register_game_types.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/content/scene_manager.h"
#include "engine/core/content_paths.h"
#include "engine/core/frame_driver.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/layer_collision_matrix.h"
#include "engine/render/render_assets.h"
#include "engine/render/texture.h"
#include "game/combat/CharStatsCurves.h"
#include "tests/support/scratch_content.h"

namespace {

namespace fs = std::filesystem;
using engine::World;

// Every test process reads its content from a scratch folder of its own.
fs::path contentDir() { return hw::test::scratchContentDir("hw-broken-content"); }

// Several rows reuse a path, such as the controller "Mind", so each row writes its own text before
// it loads.
void put(const std::string& relative, const std::string& text) {
  hw::test::putContentFile(contentDir(), relative, text);
}

// Leaves the top-level object open after a comma, so the caller must add at least one key and the
// closing brace. Rows that break the format or the version write their text by hand instead.
std::string header(const char* format) { return std::string(R"({"format": ")") + format + R"(", "version": 1, )"; }

// Gives `levels` objects around an empty one, and each costs two levels of JSON, its object and
// its list. With 98, the scene's object and list add 2 and the empty object 1, so 2 + 196 + 1 =
// 199: just within the 200 levels of the JSON limit, which lets the separate limit on nested
// objects answer. With 10000 it is 20003, and the JSON limit answers first.
std::string nestedChildren(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
  s += "{}";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

// A PNG whose header claims `side` x `side` pixels (stb checks no chunk CRC when reading the header).
void putHugePng(const std::string& relative, int side) {
  const fs::path file = contentDir() / relative;
  fs::create_directories(file.parent_path());
  // Starts from a real 1x1 image, so the signature and the chunk layout are valid and the claimed
  // size is what is wrong.
  engine::Image one = engine::Image::filled(1, 1, {1, 2, 3, 255});
  // An ASSERT in a helper leaves the helper, not the test, and needs a void return type.
  ASSERT_TRUE(engine::writePng(file, one));
  // Opening for both reading and writing keeps the file's contents; opening for writing alone
  // would empty it.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  // PNG stores the width and the height as four bytes each, highest byte first. The top two are
  // fixed at 0, so `side` can be at most 65535; 16384 gives 0, 0, 64, 0.
  const unsigned char size[8] = {0, 0, static_cast<unsigned char>(side >> 8), static_cast<unsigned char>(side & 255),
                                 0, 0, static_cast<unsigned char>(side >> 8), static_cast<unsigned char>(side & 255)};
  // Offset 16 comes after the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type.
  f.seekp(16);  // IHDR width and height
  // The stream closes when the function returns, so the bytes are in the file before the row's
  // load step opens it.
  f.write(reinterpret_cast<const char*>(size), 8);
}

// `write` runs first and `load` second, with the log captured in between, so a row can count on
// its file being there and on its error line being seen.
struct Broken {
  const char* name;
  std::function<void()> write;       ///< puts the broken file(s) into the content folder
  std::function<bool(World&)> load;  ///< loads them; true when the documented fallback came back
  // A fragment is enough. It should name the reason, so that a refusal on other grounds does not
  // pass.
  const char* line;                  ///< expected in the logged error line
};

// A refused scene must also leave the world as it was: the active scene from before the call, even
// if that is none, must still be the active one.
bool sceneRefused(World& w, const char* scene) {
  engine::content::SceneManager scenes(w);
  engine::Scene* before = w.activeScene();
  // The order matters: `&&` runs the load first and reads the active scene after it.
  return scenes.loadScene(scene) == nullptr && w.activeScene() == before;
}

// A value out of its field's range is held to the range: the scene still loads.
bool sceneLoaded(World& w, const char* scene) {
  engine::content::SceneManager scenes(w);
  return scenes.loadScene(scene) != nullptr;
}

// Two sizes of number test two different checks. 1e400 is too large even for a double, so the JSON
// parser itself refuses it. 1e39 fits a double but not a float (at most about 3.4e38), so it gets
// through the parser and must be caught when the field is read.
const Broken kBroken[] = {
    {"scene_number_overflow",
     [] { put("scenes/Overflow.json", header("hearthward.scene") + R"("objects": [{"position": [1e400, 0, 0]}]})"); },
     [](World& w) { return sceneRefused(w, "Overflow"); }, "loading scene \"Overflow\" failed: "},
    {"scene_number_overflow_names_the_reason",
     [] { put("scenes/Overflow.json", header("hearthward.scene") + R"("objects": [{"position": [1e400, 0, 0]}]})"); },
     [](World& w) { return sceneRefused(w, "Overflow"); },
     "a number is out of range (number overflow parsing '1e400')"},
    {"scene_with_misspelt_objects",
     [] { put("scenes/Misspelt.json", header("hearthward.scene") + R"("objets": []})"); },
     [](World& w) { return sceneRefused(w, "Misspelt"); }, "Misspelt.json: objets: unknown top-level key"},
    {"scene_that_is_a_folder", [] { fs::create_directories(contentDir() / "scenes" / "Folder.json"); },
     [](World& w) { return sceneRefused(w, "Folder"); }, "Folder.json: is a folder, not a file"},
    {"scene_nested_ten_thousand_deep",
     [] { put("scenes/Deep.json", header("hearthward.scene") + R"("objects": [)" + nestedChildren(10000) + "]}"); },
     [](World& w) { return sceneRefused(w, "Deep"); }, "nest deeper than 200 levels"},
    {"scene_nested_deeper_than_objects_may",
     [] { put("scenes/Deep.json", header("hearthward.scene") + R"("objects": [)" + nestedChildren(98) + "]}"); },
     [](World& w) { return sceneRefused(w, "Deep"); }, "objects nest deeper than"},
    {"scene_position_beyond_float",
     [] { put("scenes/Far.json", header("hearthward.scene") + R"("objects": [{"position": [1e39, 0, 0]}]})"); },
     [](World& w) { return sceneRefused(w, "Far"); },
     "scenes/Far.json: objects[0].position: expected [x, y, z] of finite numbers, not a list of 3"},
    {"scene_layer_beyond_32_bits",
     [] { put("scenes/Layer.json", header("hearthward.scene") + R"("objects": [{"layer": 4294967296}]})"); },
     [](World& w) { return sceneRefused(w, "Layer"); }, "objects[0].layer: unknown layer 4294967296"},
    {"scene_asking_for_two_billion_particles",
     [] {
       // Two billion fits a signed 32-bit integer, so neither the parser nor the conversion
       // objects. The range check brings it down to 100000 and the scene still loads.
       put("scenes/Sparks.json",
           header("hearthward.scene") +
               R"("objects": [{"components": [{"type": "ParticleSystem", "main": {"maxParticles": 2000000000}}]}]})");
     },
     [](World& w) { return sceneLoaded(w, "Sparks"); },
     "components[ParticleSystem].main.maxParticles: out of range, expected a number in 0..100000; the nearest allowed "
     "value is used"},
    {"scene_with_an_endless_particle_rate",
     [] {
       // 1e30 is a finite float, so it is held to the range and does not refuse the scene, unlike
       // the 1e39 position above.
       put("scenes/Sparks.json",
           header("hearthward.scene") +
               R"("objects": [{"components": [{"type": "ParticleSystem", "emission": {"rateOverTime": 1e30}}]}]})");
     },
     [](World& w) { return sceneLoaded(w, "Sparks"); }, "emission.rateOverTime: out of range, expected a number in 0.."},
    {"template_number_overflow",
     [] { put("templates/Overflow.json", header("hearthward.template") + R"("root": {"scale": [1, 1e400, 1]}})"); },
     [](World&) { return engine::content::Template::find("Overflow") == nullptr; }, "a number is out of range"},
    {"template_instancing_itself_twice",
     [] {
       // The file itself is valid; the trouble begins when it is instantiated. With two copies of
       // itself at each level the count doubles, 2, 4, 8, and 20 levels would already mean over a
       // million.
       put("templates/Twice.json",
           header("hearthward.template") + R"("root": {"children": [{"template": "Twice"}, {"template": "Twice"}]}})");
     },
     [](World& w) {
       // Finding the template must succeed and instantiating it must fail, so a template refused
       // while loading would not pass.
       const auto* t = engine::content::Template::find("Twice");
       return t && t->instantiate(w) == nullptr;
     },
     "templates nest too deep"},
    {"template_instancing_itself_three_times_wide",
     [] {
       // The comma goes before every entry but the first, since JSON allows none after the last.
       std::string kids;
       for (int i = 0; i < 3; ++i) kids += std::string(i ? ", " : "") + R"({"template": "Thrice"})";
       // Three copies at each level grow faster still: 3, 9, 27, and 59049 at the tenth.
       put("templates/Thrice.json", header("hearthward.template") + R"("root": {"children": [)" + kids + "]}}");
     },
     [](World& w) {
       // As with "Twice", null must come from instantiating and not from the lookup.
       const auto* t = engine::content::Template::find("Thrice");
       return t && t->instantiate(w) == nullptr;
     },
     "templates nest too deep"},
    {"data_asset_number_overflow",
     [] {
       // The negative counterpart of the other overflows: -1e400 must be refused as well.
       put("data/Sounds.json", header("hearthward.data") +
                                   R"("type": "RandomAudioScriptableObj", "fields": {"_toPlay": [], "x": -1e400}})");
     },
     [](World&) { return engine::DataAssets::loadAny("Sounds") == nullptr; }, "a number is out of range"},
    {"data_asset_version_that_wraps_to_one",
     [] {
       // 4294967297 is 2^32 + 1, which becomes 1, the accepted version, if it is cut to 32 bits.
       // The version must therefore be compared at full width. `header` always writes version 1,
       // so the text is spelled out here.
       put("data/Sounds.json",
           R"({"format": "hearthward.data", "version": 4294967297, "type": "RandomAudioScriptableObj"})");
     },
     [](World&) { return engine::DataAssets::loadAny("Sounds") == nullptr; },
     "version: expected version 1, not 4294967297"},
    {"clip_number_overflow",
     [] { put("animation/clips/Spin.json", header("hearthward.clip") + R"("length": 1e400})"); },
     [](World&) { return engine::animation::AnimationClips::load("Spin") == nullptr; }, "a number is out of range"},
    {"clip_curve_path_of_wrong_type",
     [] {
       // The property and the key are well formed, so the number in place of the path is what must
       // refuse the clip.
       put("animation/clips/Spin.json",
           header("hearthward.clip") + R"("curves": [{"path": 5, "property": "localScale.x", "keys": [[0, 1]]}]})");
     },
     [](World&) { return engine::animation::AnimationClips::load("Spin") == nullptr; },
     "curves[0].path: expected a child path as text, not 5"},
    {"controller_default_state_of_wrong_type",
     [] {
       // State "A" exists, so the error is about the type of `defaultState` and not about a
       // missing state.
       put("animation/controllers/Mind.json",
           header("hearthward.animator") +
               R"("layers": [{"stateMachine": {"defaultState": 5, "states": [{"name": "A"}]}}]})");
     },
     [](World&) { return engine::animation::AnimatorControllers::load("Mind") == nullptr; },
     "layers[0].stateMachine.defaultState: expected text, not 5"},
    {"controller_condition_mode_of_wrong_type",
     [] {
       // The parameter is declared and the transition leads to an existing state, which leaves the
       // condition's mode as the one fault.
       put("animation/controllers/Mind.json",
           header("hearthward.animator") + R"("parameters": [{"name": "p", "type": "bool"}],
              "layers": [{"stateMachine": {"states": [{"name": "A", "transitions": [
                {"to": "A", "conditions": [{"parameter": "p", "mode": 5}]}]}]}}]})");
     },
     [](World&) { return engine::animation::AnimatorControllers::load("Mind") == nullptr; },
     "conditions[0].mode: expected text, not 5"},
    {"controller_parameter_type_of_wrong_type",
     [] {
       put("animation/controllers/Mind.json", header("hearthward.animator") +
                                                  R"("parameters": [{"name": "p", "type": 5}],
              "layers": [{"stateMachine": {"states": [{"name": "A"}]}}]})");
     },
     [](World&) { return engine::animation::AnimatorControllers::load("Mind") == nullptr; },
     "parameters[0].type: expected text, not 5"},
    {"controller_layer_name_of_wrong_type",
     [] {
       put("animation/controllers/Mind.json",
           header("hearthward.animator") + R"("layers": [{"name": 5, "stateMachine": {"states": [{"name": "A"}]}}]})");
     },
     [](World&) { return engine::animation::AnimatorControllers::load("Mind") == nullptr; },
     "layers[0].name: expected text, not 5"},
    {"controller_speed_beyond_float",
     [] {
       // As JSON the speed is a valid number; it is refused because it would be infinite as a
       // float.
       put("animation/controllers/Mind.json",
           header("hearthward.animator") +
               R"("layers": [{"stateMachine": {"states": [{"name": "A", "speed": 1e39}]}}]})");
     },
     [](World&) { return engine::animation::AnimatorControllers::load("Mind") == nullptr; },
     "states[0].speed: expected a finite number, not 1e+39"},
    {"mesh_name_of_wrong_type",
     [] {
       // The triangle itself is sound, so the mesh is replaced because of its name alone. The
       // check tells the two apart by count: the triangle has 3 vertices, while a box with 4 for
       // each of its 6 faces has 24.
       put("render/meshes/Rock.json",
           header("hearthward.mesh") +
               R"("name": 5, "positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1, 2]})");
     },
     [](World&) { return engine::RenderAssets::mesh("Rock")->vertices.size() == 24; },
     "\"name\" is not text; using a unit box instead"},
    {"mesh_position_beyond_float",
     [] {
       // The bad value is the x of the second vertex. One such number gives up the whole mesh for
       // the box.
       put("render/meshes/Rock.json",
           header("hearthward.mesh") + R"("positions": [0, 0, 0, 1e39, 0, 0, 0, 1, 0], "triangles": [0, 1, 2]})");
     },
     [](World&) { return engine::RenderAssets::mesh("Rock")->vertices.size() == 24; },
     "\"positions\" holds a value that is not a finite number"},
    {"terrain_heights_that_add_up_beyond_float",
     [] {
       // Base and height each fit a float, but 3e38 + 3e38 = 6e38 does not, so checking the inputs
       // one by one would miss it. The sum has to be checked.
       put("render/terrain/Hill.json",
           header("hearthward.terrain") + R"("resolution": 2, "baseHeight": 3e38, "heights": [[3e38, 0], [0, 0]]})");
     },
     [](World&) { return engine::RenderAssets::terrainMesh("Hill") != nullptr; }, "leave the range of numbers"},
    {"material_value_beyond_float",
     [] {
       // One bad property does not cost the material: loading must still return one, along with
       // the error line.
       put("render/materials/Paint.json",
           header("hearthward.material") +
               R"("shader": "Hearthward/Dissolve", "properties": {"_DissolveAmount": 1e39}})");
     },
     [](World&) { return engine::RenderAssets::material("Paint") != nullptr; }, "is not a finite number"},
    {"texture_of_sixteen_thousand_pixels_a_side", [] { putHugePng("render/textures/Huge.png", 16384); },
     [](World&) { return engine::RenderAssets::texture("Huge")->image.width == 2; },
     "the image is 16384x16384 pixels; at most 4096 on a side is allowed"},
    {"texture_that_is_text", [] { put("render/textures/Text.png", "not an image"); },
     [](World&) { return engine::RenderAssets::texture("Text")->image.width == 2; }, "not a PNG image"},
    {"layers_version_as_text",
     [] { put("layers.json", R"({"format": "hearthward.layers", "version": "1", "layers": {"8": "Player"}})"); },
     [](World&) { return engine::Layers::project().nameToLayer("UI") == 5; },
     "layers: layers.json: version: expected version 1, not \"1\""},
    {"layer_collisions_format_as_number",
     [] { put("physics/layer_collisions.json", R"({"format": 5, "version": 1})"); },
     [](World&) { return engine::physics::LayerCollisionMatrix::project().meets(0, 0); },
     "format: expected format \"hearthward.layercollisions\", not 5"},
    {"stat_curves_number_overflow",
     [] { put("stats/Knight.json", R"({"format": "hearthward.charStatsCurves", "version": 1e400})"); },
     [](World&) { return !hw::CharStatsCurves::loadByName("Knight")._loadedFromContent; }, "a number is out of range"},
};

class BrokenContent : public ::testing::TestWithParam<Broken> {
 protected:
  // Runs once for the whole table. The folder is set up before the first load, and the types are
  // registered so that rows naming components or data types fail for their own reason and not for
  // an unknown type.
  static void SetUpTestSuite() {
    contentDir();
    hw::registerGameTypes();
  }
};

// Follows the same course for each row: write the file, load it under a log capture, check the
// fallback and the line, then run the world on.
TEST_P(BrokenContent, LogsItsErrorLineGivesTheFallbackAndTheWorldGoesOn) {
  const Broken& c = GetParam();
  c.write();
  World world;
  engine::FixedStepDriver driver(world);
  // Created after the world and just before the load, so the lines it holds come from the row's
  // own loading.
  engine::LogCapture log;
  // An EXPECT, so the log is still checked and the frames still run when the fallback is wrong.
  EXPECT_TRUE(c.load(world)) << "the documented fallback";
  // The message is streamed only on failure, so the lambda does not gather the log for rows that
  // pass.
  EXPECT_TRUE(log.contains(c.line)) << [&] {
    std::string all;
    for (const auto& l : log.lines()) all += l.text + "\n";
    return all;
  }();
  // Stepping after the failed load shows that it left nothing behind in the world that breaks a
  // frame.
  driver.runFrames(2);
  EXPECT_EQ(world.clock().frameCount, 2);
}

// Row names turn into test names, so a new row needs one that no other row uses, without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, BrokenContent, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
