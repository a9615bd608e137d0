// Every clip and controller under content/animation loads cleanly with the game's types registered.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <string>
#include <vector>

#include "apps/common/register_game_types.h"
#include "engine/animation/animator.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_preload.h"
#include "engine/animation/clip_refs.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/clip_preload.h"
#include "engine/audio/clip_refs.h"
#include "engine/content/content_files.h"
#include "engine/core/content_paths.h"
#include "engine/core/frame_driver.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/lookup_counts.h"
#include "engine/core/world.h"
#include "game/monsters/MonsterAnimEvents_Receiver.h"

namespace {

namespace fs = std::filesystem;

TEST(AnimationContent, EveryClipAndControllerLoads) {
  hw::registerGameTypes();
  int files = 0;
  for (const char* kind : {"clips", "controllers"}) {
    fs::path dir = engine::contentRoot() / "animation" / kind;
    if (!fs::is_directory(dir)) continue;
    for (auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".json") continue;
      ++files;
      engine::content::ContentReport report;
      std::string name = e.path().stem().string();
      if (std::string(kind) == "clips") {
        auto j = engine::content::readContentFile(e.path(), engine::animation::AnimationClip::kContentKind, report);
        if (j) {
          EXPECT_TRUE(engine::animation::AnimationClip::fromJson(*j, name, e.path().string(), report));
        }
      } else {
        auto j =
            engine::content::readContentFile(e.path(), engine::animation::AnimatorController::kContentKind, report);
        if (j) {
          EXPECT_TRUE(engine::animation::AnimatorController::fromJson(*j, name, e.path().string(), report));
        }
        for (auto& [k, n] : report.assetRefs)
          EXPECT_TRUE(fs::exists(engine::contentRoot() / k / (n + ".json"))) << name << " names the clip " << n;
      }
      for (auto& i : report.issues) ADD_FAILURE() << i.line();
    }
  }
  EXPECT_GT(files, 0);
}

// The scene load's warm-up reads every clip once: pages built in code at play's start name theirs by
// string, and none of them may reach the disk in a frame.
TEST(AnimationContent, ThePreloadReadsEveryClipOfTheFolderSoNoLaterLoadReadsOne) {
  hw::registerGameTypes();
  engine::animation::AnimationClips::clearCache();
  engine::animation::preloadAllClips();
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(engine::contentRoot() / "animation" / "clips"))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  ASSERT_GT(names.size(), 0u);
  EXPECT_EQ(engine::animation::cachedClipCount(), names.size());
  for (const std::string& name : names) EXPECT_TRUE(engine::animation::AnimationClips::load(name)) << name;
  EXPECT_EQ(engine::animation::cachedClipCount(), names.size()) << "a load after the preload read a file";
}

// The reactions layer of every character's animator: "is stunned" holds the stun over whatever the
// base layer plays and lets the body come back to its rest pose when released; "was hit" plays the
// hit for one pulse and returns.
/// An angle difference in degrees, brought into [-180, 180).
float turn(float d) { return std::fmod(std::fmod(d + 180.0f, 360.0f) + 360.0f, 360.0f) - 180.0f; }

TEST(AnimationContent, EveryCharacterStunsAndRecoversOnItsReactionsLayer) {
  hw::registerGameTypes();
  for (const char* name : {"knight", "villager", "skeleton", "spear_orc", "archer_orc", "enchanter", "tree_stump",
                           "beetle", "toad"}) {
    SCOPED_TRACE(name);
    engine::World world;
    engine::animation::AnimatorControllerPtr controller = engine::animation::AnimatorControllers::load(name);
    ASSERT_TRUE(controller);
    engine::GameObject* root = world.createObject("Model");
    engine::GameObject* body = world.createObject("Body", root);
    const glm::vec3 rest = body->transform().localEulerAngles();
    auto* a = root->addComponent<engine::animation::Animator>();
    a->setController(controller);
    ASSERT_EQ(a->layerCount(), 2);
    auto layerState = [&] { return std::string(a->currentStateInfo(1).name); };
    for (int i = 0; i < 10; ++i) a->advance(0.05f);
    EXPECT_EQ(layerState(), "None");

    a->setBool("is stunned", true);
    float swayed = 0;
    for (int i = 0; i < 40; ++i) {
      a->advance(0.05f);
      swayed = std::max(swayed, std::abs(turn(body->transform().localEulerAngles().z - rest.z)));
    }
    EXPECT_EQ(layerState(), "Stunned");
    EXPECT_GT(swayed, 3.0f) << "the stunned body sways";

    a->setBool("is stunned", false);
    for (int i = 0; i < 12; ++i) a->advance(0.05f);
    EXPECT_EQ(layerState(), "None");
    const glm::vec3 after = body->transform().localEulerAngles();
    EXPECT_NEAR(turn(after.x - rest.x), 0, 0.01f);
    EXPECT_NEAR(turn(after.z - rest.z), 0, 0.01f) << "the body is back upright once the stun is over";

    a->setBool("was hit", true);
    a->advance(0.02f);
    a->setBool("was hit", false);
    for (int i = 0; i < 3; ++i) a->advance(0.02f);
    EXPECT_EQ(layerState(), "Hit");
    EXPECT_LT(turn(body->transform().localEulerAngles().x - rest.x), -3) << "the hit throws the body back";
    for (int i = 0; i < 20; ++i) a->advance(0.05f);
    EXPECT_EQ(layerState(), "None");
  }
}

std::vector<std::string>* gEvents = nullptr;
void recordEvent(const hw::Guaranteed_AnimEvent& e, const std::string&) {
  if (gEvents) gEvents->emplace_back(e._stringParam);
}

// A hit while a monster swings plays over the swing: the use state runs to its end and its events
// come in order, at their times, so the ability waiting for them still lands.
TEST(AnimationContent, AHitDuringAUseLeavesTheUseAndItsEventsWhole) {
  hw::registerGameTypes();
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::GameObject* root = world.createObject("Skeleton");
  world.createObject("Body", root);
  auto* receiver = root->addComponent<hw::MonsterAnimEvents_Receiver>();
  std::vector<std::string> events;
  gEvents = &events;
  receiver->_on_abil_VFX_event.add(&recordEvent);
  auto* a = root->addComponent<engine::animation::Animator>();
  a->setController(engine::animation::AnimatorControllers::load("skeleton"));
  for (int i = 0; i < 4; ++i) a->advance(0.05f);
  a->setInteger("Abil Anim_id int", 1);  // Gash
  a->advance(0.02f);
  a->advance(0.02f);
  ASSERT_EQ(std::string(a->nextStateInfo(0).name.empty() ? a->currentStateInfo(0).name : a->nextStateInfo(0).name),
            "Gash");
  a->setBool("was hit", true);
  a->advance(0.02f);
  a->setBool("was hit", false);
  bool sawHit = false;
  int framesInGash = 0;
  for (int i = 0; i < 100 && (a->currentStateInfo(0).isName("Gash") || a->nextStateInfo(0).isName("Gash")); ++i) {
    sawHit |= a->currentStateInfo(1).isName("Hit");
    if (a->currentStateInfo(0).isName("Gash")) ++framesInGash;
    if (a->currentStateInfo(0).isName("Gash") && a->currentStateInfo(0).normalizedTime < 0.14f) {
      EXPECT_TRUE(events.empty()) << "nothing comes before its time";
    }
    a->advance(0.02f);
  }
  gEvents = nullptr;
  EXPECT_TRUE(sawHit);
  const float gashLength = engine::animation::AnimationClips::load("skeleton_gash")->length;
  EXPECT_GE(framesInGash * 0.02f, gashLength * 0.95f) << "the use ran its whole length";
  EXPECT_EQ(events, (std::vector<std::string>{"fade in trail", "fade out trail THEN DESTROY IT"}));
}

// An animator built from a prepared template takes the controller its plan keeps: once the plan
// has found it cached, a build looks nothing up; after a cleared cache the plan finds it again and
// its animators run the newly loaded controller. A missing controller leaves the animator without
// one, logged once per cache.
TEST(AnimationContent, AnimatorsBuiltFromAPlanTakeTheKeptControllerAndFollowAClearedCache) {
  using engine::animation::Animator;
  using engine::animation::AnimatorControllers;
  hw::registerGameTypes();
  AnimatorControllers::clearCache();
  engine::World world;
  engine::content::ContentReport report;
  const auto remember = [&report](const char* name, const char* controller) {
    return engine::content::Template::remember(engine::content::Template::fromText(
        name,
        std::string(R"({"format": "hearthward.template", "version": 1, "root": {"name": "A",
          "components": [{"type": "Animator", "_controller": ")") +
            controller + R"("}]}})",
        report));
  };
  const engine::content::Template* t = remember("Kept Controller One", "skeleton");
  const engine::content::Template* lostOne = remember("Kept Controller Lost", "no such kept controller");
  ASSERT_TRUE(t && lostOne) << (report.issues.empty() ? "" : report.issues[0].line());
  const auto lookups = [] { return engine::lookupCount(engine::LookupKind::AnimatorController); };

  struct Round {
    const char* what;
    bool clearFirst;  // AnimatorControllers::clearCache before the round
    int buildsLookingUp;  // the first builds of the round that look the controllers up
  };
  const Round rounds[] = {
      // The plan is recorded from the first build, whose animator has loaded the controller.
      {"a template built for the first time", false, 1},
      {"the same plan, its controller cached now", false, 0},
      // The first build loads it again (the animator's own reference), the second finds it cached.
      {"after a cleared cache", true, 2},
  };
  for (const Round& r : rounds) {
    if (r.clearFirst) AnimatorControllers::clearCache();
    engine::LogCapture capture;
    for (int build = 0; build < 4; ++build) {
      const uint64_t before = lookups();
      engine::GameObject* g = t->instantiate(world);
      ASSERT_NE(g, nullptr) << r.what;
      const uint64_t looked = lookups() - before;
      engine::GameObject* l = lostOne->instantiate(world);
      ASSERT_NE(l, nullptr);
      const auto* a = g->getComponent<Animator>();
      const auto* lost = l->getComponent<Animator>();
      ASSERT_TRUE(a && lost);
      EXPECT_EQ(a->controller(), AnimatorControllers::load("skeleton").get()) << r.what << ", build " << build;
      EXPECT_NE(a->controller(), nullptr);
      EXPECT_EQ(lost->controller(), nullptr) << r.what;
      if (build < r.buildsLookingUp)
        EXPECT_GT(looked, 0u) << r.what << ", build " << build;
      else
        EXPECT_EQ(looked, 0u) << r.what << ", build " << build;
    }
    EXPECT_EQ(capture.count(engine::LogLevel::Error), &r == &rounds[1] ? 0 : 1)
        << r.what << ": the missing controller is logged once per cache";
  }
  engine::content::Template::clearCache();
}

/// A clip or sound reference keeps what it resolved while its cache stands; a cleared cache, a
/// renamed reference or a missing file make it look again (a missing one logged once, null).
template <class T, class Clips>
void expectKeptReferencesFollowTheirCache(const char* name, const char* other, engine::LookupKind kind) {
  Clips::clearCache();
  engine::LogCapture capture;
  engine::AssetRef<T> ref(name);
  const auto first = ref.get();
  ASSERT_TRUE(first) << name;
  EXPECT_EQ(first, Clips::load(name));
  const uint64_t before = engine::lookupCount(kind);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(ref.get(), first);
  const engine::AssetRef<T> copy = ref;
  EXPECT_EQ(copy.get(), first) << name << ": a copy keeps what was resolved";
  EXPECT_EQ(engine::lookupCount(kind), before) << name << ": kept uses look nothing up";

  // The cache's entries are destroyed: the kept one must not be read (ASan would say so).
  Clips::clearCache();
  const auto reloaded = ref.get();
  ASSERT_TRUE(reloaded) << name;
  EXPECT_NE(reloaded, first) << name << ": loaded again, not what the old cache held";
  EXPECT_EQ(reloaded, Clips::load(name));

  ref.name.assign(other);
  EXPECT_EQ(ref.get(), Clips::load(other)) << name << ": a renamed reference looks again";
  ref.name.assign("no such kept clip");
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(capture.count(engine::LogLevel::Error), 1) << name << ": the missing one is logged once";
  EXPECT_EQ(engine::AssetRef<T>().get(), nullptr);
}

TEST(AnimationContent, ClipAndSoundReferencesKeepWhatTheyNameUntilTheirCacheIsCleared) {
  hw::registerGameTypes();
  expectKeptReferencesFollowTheirCache<engine::animation::AnimationClip, engine::animation::AnimationClips>(
      "action_button_press", "action_button_release", engine::LookupKind::AnimationClip);
  expectKeptReferencesFollowTheirCache<engine::audio::AudioClip, engine::audio::AudioClips>(
      "abil_apathy", "abil_calming_star", engine::LookupKind::AudioClip);
}

TEST(AnimationContent, ASoundKeptForAPlanIsOnlyOneLoadedAndIsFoundAgainAfterAClearedCache) {
  using engine::audio::AudioClips;
  hw::registerGameTypes();
  AudioClips::clearCache();
  engine::AssetRef<engine::audio::AudioClip> ref("abil_apathy");
  EXPECT_FALSE(engine::audio::keepCachedSound(ref)) << "nothing loaded yet: nothing kept";
  EXPECT_EQ(engine::audio::cachedClipCount(), 0u) << "and nothing loaded by asking";
  const auto loaded = AudioClips::load("abil_apathy");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(engine::audio::keepCachedSound(ref));
  EXPECT_EQ(ref.get(), loaded);
  AudioClips::clearCache();
  EXPECT_FALSE(engine::audio::keepCachedSound(ref)) << "a cleared cache: the kept sound is not read";
  const auto again = AudioClips::load("abil_apathy");
  EXPECT_TRUE(engine::audio::keepCachedSound(ref));
  EXPECT_EQ(ref.get(), again);
  EXPECT_NE(again, loaded);
}

}  // namespace

