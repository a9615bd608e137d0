// Render components and assets as content: fields read from templates, shared material assets,
// strict material files, every render asset under content/ loading, and particles hitting
// colliders of the physics world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/content/asset_warmup.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/content_paths.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/lookup_counts.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register_physics_types.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/register_render_types.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

using content::ContentReport;
using content::Template;

// The argument lands inside the array brackets, so it may be one component or several separated by
// commas. All of them go onto the single root object "T".
std::string templateText(const std::string& components) {
  return R"({"format": "hearthward.template", "version": 1, "root": {"name": "T", "components": [)" + components +
         "]}}";
}

struct RenderContent : ::testing::Test {
  // Component types must be registered before a template names them. This runs before each test,
  // so the registrations are repeated within one process.
  void SetUp() override {
    registerRenderTypes();
    physics::registerPhysicsTypes();
  }
  World world;
  // Builds the components as content; null (with the report's issues) when the text is refused.
  GameObject* build(const std::string& components, ContentReport& report) {
    // A text that does not parse and a tree that cannot be built both end in null; the report
    // tells them apart.
    auto t = Template::fromText("test", templateText(components), report);
    if (!t) return nullptr;
    content::BuiltTree tree = content::buildObjects(world, t->root(), "test", {}, report);
    return tree.ok && !tree.roots.empty() ? tree.roots.front() : nullptr;
  }
};

// Two objects built from the same text must point at one material, and a write through one
// renderer must stay with that renderer.
TEST_F(RenderContent, MeshRenderersShareTheMaterialAssetUntilOneWritesItsOwn) {
  ContentReport report;
  const std::string c =
      R"({"type": "MeshRenderer", "primitive": "Capsule", "materials": ["knight"], "sortingOrder": 3})";
  GameObject* a = build(c, report);
  GameObject* b = build(c, report);
  ASSERT_TRUE(report.ok()) << report.issues.front().line();
  auto* ra = a->getComponent<MeshRenderer>();
  auto* rb = b->getComponent<MeshRenderer>();
  ASSERT_TRUE(ra->mesh && ra->sharedMaterial());
  EXPECT_EQ(ra->mesh->triangleCount(), primitives::capsule().triangleCount());
  EXPECT_EQ(ra->sortingOrder, 3);
  EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial()) << "one asset, shared";
  EXPECT_EQ(ra->sharedMaterial()->getFloat("_RimStrength"), 0.6f) << "the file's values";
  // material() first gives this renderer its own copy of the slot, so the red goes into the copy.
  // The next two checks look at the other renderer and at the cached asset, which must both keep
  // the file's colour.
  ra->material()->setColor("_Color", {1, 0, 0, 1});
  EXPECT_NE(rb->sharedMaterial()->getColor("_Color"), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(RenderAssets::material("knight")->getColor("_Color"), rb->sharedMaterial()->getColor("_Color"));

  // A copy of the live object takes the authored assets again.
  GameObject* copy = content::instantiateCopy(world, a);
  ASSERT_NE(copy, nullptr);
  auto* rc = copy->getComponent<MeshRenderer>();
  EXPECT_EQ(rc->primitive(), MeshPrimitive::Capsule);
  // The source now holds a private red material, yet its copy matches the untouched renderer: the
  // slots are filled from the authored names, not from the live state.
  EXPECT_EQ(rc->sharedMaterial(), rb->sharedMaterial());
}

TEST(MaterialReferences, KeepTheirMaterialUntilTheCacheIsClearedOrTheNameChanges) {
  // Starts from an empty cache, so a material loaded by an earlier test cannot stand in for the
  // first load.
  RenderAssets::clearCache();
  LogCapture capture;
  AssetRef<Material> ref("knight");
  // The counter may already have been raised by earlier tests, so its values are compared with
  // each other and not with fixed numbers.
  const uint64_t before = lookupCount(LookupKind::RenderAsset);
  const std::shared_ptr<Material> first = ref.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(first, RenderAssets::material("knight"));
  // Read after the direct RenderAssets::material call above, so that call's own lookup is not
  // charged to the kept uses below.
  const uint64_t afterFirst = lookupCount(LookupKind::RenderAsset);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(ref.get(), first);
  AssetRef<Material> copy = ref;
  EXPECT_EQ(copy.get(), first) << "a copy keeps what was resolved";
  EXPECT_EQ(lookupCount(LookupKind::RenderAsset), afterFirst) << "kept uses look nothing up";
  EXPECT_GT(afterFirst, before);

  // The cache's entries are destroyed: the kept one must not be read (ASan would say so).
  RenderAssets::clearCache();
  const std::shared_ptr<Material> reloaded = ref.get();
  ASSERT_TRUE(reloaded);
  // The local "first" still owns the old material, so its address cannot be reused and differing
  // pointers really mean a second load.
  EXPECT_NE(reloaded, first) << "the material loaded again, not the one the old cache held";
  EXPECT_EQ(reloaded, RenderAssets::material("knight"));

  // The name is edited in place, without a call on the reference itself, so the reference has to
  // notice the change at its next get().
  ref.name.assign("no such kept material");
  const std::shared_ptr<Material> fallback = ref.get();
  ASSERT_TRUE(fallback);
  EXPECT_EQ(std::string_view(fallback->name), "no such kept material") << "a renamed reference looks again";
  EXPECT_EQ(fallback->shaderName(), defaultShader().name);
  // The fallback is kept like a found material: asking again returns the same one and adds no
  // second error to the count below.
  EXPECT_EQ(ref.get(), fallback);
  EXPECT_EQ(capture.count(LogLevel::Error), 1) << "the missing material is logged once";
  // An empty name means no material and gives null; the default shader's fallback is for names
  // that could not be found.
  EXPECT_EQ(AssetRef<Material>().get(), nullptr);
}

/// Builds of a prepared template hand the plan's kept materials on to every renderer they make:
/// once the plan has found them cached, a build looks nothing up; after a cleared cache the plan
/// finds them again, and its renderers get the new cache's materials (a missing one its fallback,
/// logged once).
TEST_F(RenderContent, RenderersBuiltFromAPlanTakeTheKeptMaterialsAndFollowAClearedCache) {
  // The resolver is how prepared templates reach materials that are already cached. It is set for
  // the whole process, so the end of the test takes it out again.
  content::AssetWarmup::setResolver(Material::kAssetKind, &RenderAssets::keepCachedMaterial);
  RenderAssets::clearCache();
  ContentReport report;
  // remember() hands back a plain pointer to a template that the template cache keeps, so it stays
  // usable until Template::clearCache at the end.
  const Template* t = Template::remember(Template::fromText(
      "Kept Material Crowd",
      templateText(R"({"type": "MeshRenderer", "primitive": "Box", "materials": ["knight", "no such crowd material"]})"),
      report));
  ASSERT_TRUE(t) << (report.issues.empty() ? "" : report.issues[0].line());

  struct Round {
    const char* what;
    bool clearFirst;  // RenderAssets::clearCache before the round
    bool warmFirst;   // the materials loaded before the round, as a scene's warm-up does
    // Builds with an index below this must look something up, and the later ones must look up
    // nothing. With 2, builds 0 and 1 look up while 2 and 3 do not.
    int buildsLookingUp;  // the first builds of the round that look materials up
  };
  // The rounds depend on their order, since each starts from the cache and the plan that the one
  // before it left. The second expects no lookups because the first has already loaded the
  // materials and let the plan find them. Warming up saves one build: the first one already finds
  // everything cached.
  const Round rounds[] = {
      // The first build loads them (the renderers' own references), the second finds them cached.
      {"a plan recorded before its materials were cached", false, false, 2},
      {"the same plan, its materials cached now", false, false, 0},
      {"after a cleared cache", true, false, 2},
      {"after a cleared cache and a warm-up", true, true, 1},
  };
  for (const Round& r : rounds) {
    if (r.clearFirst) RenderAssets::clearCache();
    // Opened before the warm-up, so the missing material's error counts towards this round whether
    // the warm-up or the first build causes it.
    LogCapture capture;
    if (r.warmFirst) {
      (void)RenderAssets::material("knight");
      (void)RenderAssets::material("no such crowd material");
    }
    for (int build = 0; build < 4; ++build) {
      const uint64_t before = lookupCount(LookupKind::RenderAsset);
      GameObject* g = t->instantiate(world);
      ASSERT_NE(g, nullptr) << r.what;
      // Taken straight after the build, because the RenderAssets::material calls in the checks
      // below do lookups of their own.
      const uint64_t looked = lookupCount(LookupKind::RenderAsset) - before;
      auto* mr = g->getComponent<MeshRenderer>();
      ASSERT_EQ(mr->sharedMaterials().size(), 2u) << r.what;
      EXPECT_EQ(mr->sharedMaterials()[0], RenderAssets::material("knight")) << r.what << ", build " << build;
      const auto& fallback = mr->sharedMaterials()[1];
      EXPECT_EQ(fallback, RenderAssets::material("no such crowd material")) << r.what << ", build " << build;
      EXPECT_EQ(fallback->shaderName(), defaultShader().name) << r.what;
      if (build < r.buildsLookingUp)
        EXPECT_GT(looked, 0u) << r.what;
      else
        EXPECT_EQ(looked, 0u) << r.what << ", build " << build;
    }
    // One error is due in each round that starts with an empty cache: those that clear it, and the
    // first, which follows the clear at the top of the test. The address comparison works because
    // r refers to the array element itself.
    EXPECT_EQ(capture.count(LogLevel::Error), r.clearFirst || &r == &rounds[0] ? 1 : 0)
        << r.what << ": the missing material is logged once per cache";
  }
  // Undoes the process-wide setup, so later tests do not run with this resolver or this template.
  content::AssetWarmup::setResolver(Material::kAssetKind, nullptr);
  Template::clearCache();
}

// Runs lists of 0 to 5 slots through building, copying, making private and replacing. The names
// include an empty slot and the same material twice, so a slot that is dropped, merged or moved
// shows up.
TEST_F(RenderContent, MaterialListsOfEveryLengthKeepTheirSlotsInOrderAndCopiesTakeThemAgain) {
  const std::vector<std::string> names = {"knight", "", "fire_additive", "smoke_alpha", "knight"};
  for (size_t n = 0; n <= names.size(); ++n) {
    std::string list;
    // Writes the first n names as quoted JSON strings; for n = 2 that is "knight", "".
    for (size_t i = 0; i < n; ++i) list += (i ? ", \"" : "\"") + names[i] + "\"";
    ContentReport report;
    GameObject* g = build(R"({"type": "MeshRenderer", "primitive": "Box", "materials": [)" + list + "]}", report);
    ASSERT_TRUE(g && report.ok()) << n;
    // Copied before any slot is made private or replaced, so the source and its copy start the
    // checks below in the same state.
    GameObject* copy = content::instantiateCopy(world, g);
    ASSERT_NE(copy, nullptr);
    for (GameObject* o : {g, copy}) {
      auto* r = o->getComponent<MeshRenderer>();
      ASSERT_EQ(r->sharedMaterials().size(), n);
      for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(r->sharedMaterials()[i], names[i].empty() ? nullptr : RenderAssets::material(names[i])) << n << " " << i;
      // Every slot made private, in order; the empty one stays empty.
      std::vector<Material*> own = r->materials();
      ASSERT_EQ(own.size(), n);
      for (size_t i = 0; i < n; ++i) {
        // After materials() the renderer's own list holds the private copies, so both views must
        // give the same pointers.
        EXPECT_EQ(own[i], r->sharedMaterials()[i].get());
        if (names[i].empty()) {
          EXPECT_EQ(own[i], nullptr);
        } else {
          EXPECT_EQ(own[i]->name, names[i] + " (Instance)");
          // The private copy must be a different object from the cached asset, or writing to it
          // would change every user of that material.
          EXPECT_NE(own[i], RenderAssets::material(names[i]).get());
        }
      }
      // With "knight" in the first slot this comes down to n > 0: an empty list has nothing to
      // make private.
      EXPECT_EQ(r->hasPrivateMaterial(), n > 0 && !names[0].empty());
      // A plain list set back (as code that edits a copy of the list does) replaces every slot.
      std::vector<std::shared_ptr<Material>> edited = r->sharedMaterials();
      std::reverse(edited.begin(), edited.end());
      r->setSharedMaterials(edited);
      EXPECT_EQ(std::vector<std::shared_ptr<Material>>(r->sharedMaterials()), edited);
      // The edited list still holds the instances made above, but a list that is set from outside
      // counts as shared, so the renderer no longer treats them as its own.
      EXPECT_FALSE(r->hasPrivateMaterial());
    }
  }
}

// Each text has one mistake, in a value, a key or the kind of a field. Content must report it
// instead of quietly keeping the default.
TEST_F(RenderContent, BrokenComponentFieldsAreReported) {
  struct Case {
    const char* what;
    std::string components;
  };
  const Case cases[] = {
      {"unknown primitive", R"({"type": "MeshRenderer", "primitive": "Capsul"})"},
      {"unknown light type", R"({"type": "Light", "lightType": "Sun"})"},
      {"a colour that is not one", R"({"type": "Light", "color": "warm"})"},
      {"unknown particle field", R"({"type": "ParticleSystem", "main": {"lifetime": 3}})"},
      {"a bound that is not a record", R"({"type": "ParticleSystem", "main": {"startSize": 2}})"},
      {"a gradient key with a typo",
       R"({"type": "ParticleSystem", "colorOverLifetime": {"color": {"alphaKeys": [{"alfa": 1}]}}})"},
      {"a material list that is not one", R"({"type": "TrailRenderer", "materials": "fire"})"},
  };
  for (const Case& c : cases) {
    ContentReport report;
    // The returned object is ignored on purpose; the test is about the report, whatever the build
    // hands back.
    build(c.components, report);
    EXPECT_FALSE(report.ok()) << c.what;
  }
}

TEST_F(RenderContent, ParticleModulesLoadFromContent) {
  ContentReport report;
  // Covers the notations a module field can take: a min/max record, a hex colour, an enum name, a
  // list of records and a list of pairs. A second component follows after the comma.
  GameObject* go = build(R"({"type": "ParticleSystem", "randomSeed": 5,
      "main": {"startLifetime": {"min": 0.5, "max": 1.5}, "startColor": "#ff8000", "maxParticles": 30,
               "simulationSpace": "World", "playOnAwake": false},
      "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 12}]},
      "shape": {"shape": "Sphere", "radius": 2},
      "colorOverLifetime": {"enabled": true, "color": {"colorKeys": [{"color": [0, 0, 1], "time": 1}, {"color": [1, 0, 0], "time": 0}]}},
      "sizeOverLifetime": {"enabled": true, "size": [[0, 1], [1, 0]]},
      "collision": {"enabled": true, "collidesWith": 256, "lifetimeLoss": 1}},
    {"type": "ParticleSystemRenderer", "renderMode": "HorizontalBillboard", "materials": ["fire_additive"]})",
                         report);
  ASSERT_TRUE(report.ok()) << report.issues.front().line();
  auto* ps = go->getComponent<ParticleSystem>();
  EXPECT_EQ(ps->randomSeed, 5u);
  EXPECT_FLOAT_EQ(ps->main.startLifetime.min, 0.5f);
  EXPECT_FLOAT_EQ(ps->main.startLifetime.max, 1.5f);
  // Hex 80 is 128, so green is 128/255, about 0.502 and not exactly one half.
  EXPECT_NEAR(ps->main.startColor.g, 128 / 255.0f, 1e-4);
  EXPECT_EQ(ps->main.simulationSpace, SimulationSpace::World);
  EXPECT_EQ(ps->shape.shape, ParticleShape::Sphere);
  ASSERT_EQ(ps->emission.bursts.size(), 1u);
  EXPECT_EQ(ps->emission.bursts[0].count, 12);
  // Keys written out of order are sorted by time.
  EXPECT_EQ(ps->colorOverLifetime.color.evaluate(0), glm::vec4(1, 0, 0, 1));
  // Blue is written first but has time 1, so it must come out at the end. No alpha keys are given,
  // and alpha is 1 at both ends.
  EXPECT_EQ(ps->colorOverLifetime.color.evaluate(1), glm::vec4(0, 0, 1, 1));
  // Size keys are pairs of time and value, so [1, 0] means size 0 at the end of life.
  EXPECT_FLOAT_EQ(ps->sizeOverLifetime.size.evaluate(1), 0);
  // 256 is 1 << 8, a mask holding layer 8 alone.
  EXPECT_EQ(ps->collision.collidesWith, 256u);
  EXPECT_FALSE(ps->isPlaying()) << "playOnAwake off";
  auto* r = go->getComponent<ParticleSystemRenderer>();
  EXPECT_EQ(r->renderMode, ParticleRenderMode::HorizontalBillboard);
  // Follows the whole chain from the component's list to the material file to the texture it
  // names; equal pointers show that the cached texture is used.
  EXPECT_EQ(r->sharedMaterial()->getTexture("_MainTex"), RenderAssets::texture("soft_disc"));
}

TEST(MaterialFiles, AreReadStrictly) {
  struct Case {
    const char* what;
    const char* text;
    LoadStatus expected;
  };
  // The InvalidData rows are well-formed files with a wrong detail. "_RimStrength" is accepted for
  // Hearthward/Lit in the first row and refused for Particles/Additive, so properties are checked
  // against the shader that the file names.
  const Case cases[] = {
      {"a good file", R"({"format": "hearthward.material", "version": 1, "shader": "Hearthward/Lit",
          "properties": {"_Color": [0.5, 0.5, 0.5], "_RimStrength": 0.25}})",
       LoadStatus::Ok},
      {"not JSON", "{", LoadStatus::ParseError},
      {"another format", R"({"format": "hearthward.mesh", "version": 1})", LoadStatus::WrongFormat},
      {"a newer version", R"({"format": "hearthward.material", "version": 2, "shader": "Hearthward/Lit"})",
       LoadStatus::WrongVersion},
      {"an unknown shader", R"({"format": "hearthward.material", "version": 1, "shader": "Lit"})",
       LoadStatus::InvalidData},
      {"a property the shader lacks", R"({"format": "hearthward.material", "version": 1, "shader": "Particles/Additive",
          "properties": {"_RimStrength": 1}})",
       LoadStatus::InvalidData},
      {"a colour given as a number", R"({"format": "hearthward.material", "version": 1, "shader": "Hearthward/Lit",
          "properties": {"_Color": 1}})",
       LoadStatus::InvalidData},
      {"a texture with a stray key", R"({"format": "hearthward.material", "version": 1, "shader": "Hearthward/Lit",
          "properties": {"_MainTex": {"texture": "soft_disc", "tiling": [2, 2]}}})",
       LoadStatus::InvalidData},
      {"an unknown top key",
       R"({"format": "hearthward.material", "version": 1, "shader": "Hearthward/Lit", "colour": 1})",
       LoadStatus::InvalidData},
  };
  for (const Case& c : cases) {
    // Starts with a shader that no row uses, so both outcomes can be seen: a good file changes it
    // to Lit and a refused one leaves Unlit.
    Material m("Hearthward/Unlit");
    LoadResult r = parseMaterialJson(c.text, m);
    EXPECT_EQ(r.status, c.expected) << c.what << ": " << r.message;
    if (c.expected == LoadStatus::Ok) {
      EXPECT_EQ(m.shaderName(), "Hearthward/Lit");
      // The file gives three numbers; the missing alpha becomes 1.
      EXPECT_EQ(m.getColor("_Color"), glm::vec4(0.5f, 0.5f, 0.5f, 1));
      EXPECT_FLOAT_EQ(m.getFloat("_RimStrength"), 0.25f);
    } else {
      EXPECT_EQ(m.shaderName(), "Hearthward/Unlit") << c.what << ": a refused file leaves the material as it was";
    }
  }
}

// The fallback is cached under the missing name, so the second request gets the same object
// without another error. The count relies on a name that the other tests here do not ask for.
TEST(MaterialFiles, AMissingAssetIsLoggedOnceAndFallsBack) {
  LogCapture capture;
  auto a = RenderAssets::material("no such material");
  auto b = RenderAssets::material("no such material");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->shaderName(), defaultShader().name);
  EXPECT_EQ(capture.count(LogLevel::Error), 1);
}

TEST(RenderAssetFiles, EveryMaterialMeshAndTerrainUnderContentLoads) {
  namespace fs = std::filesystem;
  // Counts the files that were really read. Missing folders are skipped below, so a wrong content
  // root would otherwise pass without loading anything.
  int files = 0;
  for (const char* kind : {"materials", "meshes", "terrain"}) {
    const fs::path dir = contentRoot() / "render" / kind;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".json") continue;
      ++files;
      std::string text;
      // A file that cannot be read ends the test here, while one that fails to parse is only
      // recorded, so a single run lists all the refused files.
      ASSERT_TRUE(readTextFile(e.path(), text)) << e.path();
      LoadResult r;
      // Compared as a std::string because == on two char pointers would compare addresses and not
      // text.
      if (std::string(kind) == "materials") {
        Material m;
        r = parseMaterialJson(text, m);
      } else if (std::string(kind) == "meshes") {
        Mesh m;
        r = parseMeshJson(text, m);
      } else {
        Terrain t;
        r = parseTerrainJson(text, t);
      }
      EXPECT_TRUE(r.ok()) << e.path() << ": " << r.message;
    }
  }
  EXPECT_GT(files, 0);
}

// Particles falling onto a ground box of the physics world.
struct ParticleCollision : RenderContent {
  // Both members refer to the world in the base class, which is constructed before them and
  // destroyed after them.
  physics::PhysicsWorld physicsWorld{world};
  FixedStepDriver driver{world};
  GameObject* ground = nullptr;
  ParticleSystem* ps = nullptr;
  // Counts calls of the delegate, while events below adds up the hits those calls delivered. The
  // two differ when several particles hit in one step.
  int told = 0;
  int events = 0;

  void SetUp() override {
    // The base registers the component types and has to be called by hand, since this override
    // replaces it.
    RenderContent::SetUp();
    ground = world.createObject("Ground");
    ground->setLayer(8);
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height that the
    // delegate below expects for each hit.
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<physics::BoxCollider>()->size = {20, 1, 20};
    // Created inactive and switched on once its fields are set, so the system does not start with
    // default settings.
    GameObject* go = world.createObject("Leaves", nullptr, false);
    go->transform().setPosition({0, 2, 0});
    ps = go->addComponent<ParticleSystem>();
    ps->randomSeed = 3;
    ps->main.playOnAwake = false;
    // No start speed and a point shape make the particles fall straight down from y = 2, and so
    // their hits can be worked out beforehand.
    ps->main.startSpeed = 0;
    // Longer than any run in these tests, so a particle that disappears was ended by a collision
    // or a clear, not by age.
    ps->main.startLifetime = 10;
    ps->main.gravityModifier = 1;
    // Positions are then world coordinates and can be compared with the ground's height directly.
    ps->main.simulationSpace = SimulationSpace::World;
    ps->shape.shape = ParticleShape::Point;
    ps->emission.rateOverTime = 0;
    ps->collision.enabled = true;
    ps->collision.lifetimeLoss = 1;
    ps->collision.sendCollisionMessages = true;
    go->setActive(true);
    ps->particleCollision += Delegate<void(ParticleSystem&, GameObject*)>::lambda(
        nullptr, [this](ParticleSystem& system, GameObject* other) {
          ++told;
          std::vector<ParticleCollisionEvent> list;
          // The call fills the list with this step's hits on the given object and returns their
          // number, which is added up over the whole run.
          events += system.collisionEvents(other, list);
          for (const auto& e : list) {
            EXPECT_EQ(e.other.get(), ground);
            EXPECT_NEAR(e.intersection.y, 0, 1e-3);
            EXPECT_NEAR(e.normal.y, 1, 1e-3);
          }
        });
  }
};

TEST_F(ParticleCollision, FallingParticlesHitTheGroundOnceEachAndDie) {
  // The emission rate is 0, so the five particles asked for by hand are the only ones in the run.
  ps->play();
  ps->emit(5);
  driver.runFrames(60);  // 2 m of fall take about 0.64 s
  // Each particle dies at its first hit, so five particles give exactly five events.
  EXPECT_EQ(events, 5);
  EXPECT_GE(told, 1);
  EXPECT_LE(told, 5) << "told once per step with hits, not once per particle";
  EXPECT_EQ(ps->particleCount(), 0) << "a lifetime loss of 1 ends each particle at the ground";
}

TEST_F(ParticleCollision, ALayerOutsideTheMaskOrNoMessagesMeansNoEvents) {
  // Every layer except 8, the one the ground was put on in SetUp.
  ps->collision.collidesWith = ~(1u << 8);
  ps->play();
  ps->emit(3);
  driver.runFrames(60);
  EXPECT_EQ(events, 0);
  // After one second they have fallen about 4.9 m from y = 2, well past the ground, and still have
  // most of their 10 seconds left.
  EXPECT_EQ(ps->particleCount(), 3) << "they fall through a ground they do not collide with";

  // Removes the three that fell through, so the second half counts its own particles alone.
  ps->clear();
  ps->collision.collidesWith = 0xffffffffu;
  ps->collision.sendCollisionMessages = false;
  ps->emit(3);
  driver.runFrames(60);
  // Stays 0 over both halves: the first had no hits and the second had hits without messages. The
  // particle count below shows that those hits did happen.
  EXPECT_EQ(told, 0);
  EXPECT_EQ(ps->particleCount(), 0) << "they still hit, silently";
}

TEST_F(ParticleCollision, BouncingParticlesStayAboveTheGround) {
  // Without a lifetime loss a hit does not end the particle, so all four must still be there after
  // two seconds.
  ps->collision.lifetimeLoss = 0;
  ps->collision.bounce = 0.5f;
  ps->play();
  ps->emit(4);
  driver.runFrames(120);
  ASSERT_EQ(ps->particleCount(), 4);
  // The small margin allows for rounding at the contact; a particle that slipped through the top
  // face would soon be far below it.
  for (const Particle& p : ps->particles()) EXPECT_GE(p.position.y, -1e-3f);
  // A lower bound, as a bouncing particle may land more than once within the run.
  EXPECT_GE(events, 4);
}

// A crowd's effects prepared together: after room for twelve systems is made, twelve effects of a
// template alive at once all take a kept particle buffer and kept key lists for their gradients,
// though the template's plan keeps room for four of its own.
TEST_F(RenderContent, EffectsOfAPreparedCrowdTakeKeptBuffersAndGradientLists) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  ContentReport report;
  auto made = Template::fromText("Crowd Effect", templateText(R"({"type": "ParticleSystem",
      "main": {"playOnAwake": true},
      "emission": {"rateOverTime": 30},
      "colorOverLifetime": {"enabled": true, "color": {
          "colorKeys": [{"color": [1, 0, 0], "time": 0}, {"color": [0, 1, 0], "time": 0.5}, {"color": [0, 0, 1], "time": 1}],
          "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}}})"),
                                 report);
  ASSERT_TRUE(made) << report.firstLine();
  const Template* effect = Template::remember(std::move(made));
  ASSERT_TRUE(effect->plan());
  // Made with no spares of its own, so the count after prepareSystems is exactly what that call
  // added.
  ParticleBufferSpares spares(world, 0);
  constexpr size_t kCrowd = 12;
  spares.prepareSystems(kCrowd);
  EXPECT_EQ(spares.spareCount(), kCrowd);
  // Every kept key list with room for these gradients, given back as found.
  auto keptLists = [](auto& lists, size_t room) {
    std::vector<const void*> kept;
    using List = std::decay_t<decltype(lists.take())>;
    std::vector<List> held;
    // Takes lists until one comes back with less room than asked for. They are held meanwhile,
    // because a list given back at once could be handed out again and the loop would not end.
    for (List l = lists.takeWithRoom(room); l.capacity() >= room; l = lists.takeWithRoom(room)) held.push_back(std::move(l));
    for (auto& l : held) {
      // The address is noted before the list is moved back. Moving a vector keeps its storage, so
      // the same address identifies the list once a gradient holds it.
      kept.push_back(l.data());
      lists.giveBack(std::move(l));
    }
    return kept;
  };
  // The room asked for matches the template's gradient: three colour keys here and two alpha keys
  // below.
  const std::vector<const void*> colorLists = keptLists(spareFieldLists<ColorKey>(), 3);
  const std::vector<const void*> alphaLists = keptLists(spareFieldLists<AlphaKey>(), 2);
  EXPECT_GE(colorLists.size(), kCrowd);
  auto in = [](const std::vector<const void*>& kept, const void* p) {
    return std::find(kept.begin(), kept.end(), p) != kept.end();
  };
  FixedStepDriver driver(world);
  std::vector<ParticleSystem*> crowd;
  // All twelve are built before any frame runs and none is destroyed, so no effect can reuse what
  // another one gave back.
  for (size_t i = 0; i < kCrowd; ++i) {
    GameObject* go = effect->instantiate(world);
    ASSERT_TRUE(go);
    crowd.push_back(go->getComponent<ParticleSystem>());
    ASSERT_TRUE(crowd.back());
  }
  driver.runFrames(30);
  // This count, and not the capacity checked below, shows that the buffers were lent, since a
  // system that finds no spare also makes one with at least that room.
  EXPECT_EQ(spares.spareCount(), 0u) << "each took a prepared buffer";
  for (size_t i = 0; i < kCrowd; ++i) {
    const ParticleSystem& ps = *crowd[i];
    EXPECT_GT(ps.particleCount(), 0) << i;
    EXPECT_EQ(ps.particles().capacity(), ParticleBufferSpares::kPrefilledParticles) << i;
    ASSERT_EQ(ps.colorOverLifetime.color.colorKeys().size(), 3u) << i;
    // The gradient's storage has an address noted before the crowd was built, so its list was lent
    // and not newly allocated.
    EXPECT_TRUE(in(colorLists, ps.colorOverLifetime.color.colorKeys().data())) << i;
    EXPECT_TRUE(in(alphaLists, ps.colorOverLifetime.color.alphaKeys().data())) << i;
  }
}

}  // namespace
}  // namespace engine
