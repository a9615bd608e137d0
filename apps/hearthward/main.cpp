// The game in a window.
//
//   hearthward [--window WxH] [--fullscreen] [--frames N] [--screenshot FILE] [--debug-draw] [--seed S]
//              [--data-dir DIR] [--ui-sample] [--character-sample] [--hud-sample] [--gold-sample] [--knight-sample]
//              [--ability-sample NAME] [--kinds-sample] [--kinds-fight-sample [--fight-kind KIND] [--stun-at SECONDS]] [--villager-sample] [--monster-sample] [--field-spawns]
//              [--scene NAME] [--bot] [--inspect-at N] [--cards-at N] [--worst N] [--ability-showcase [NAME]] [--tutorial]
//
// Opens an SDL2 window with an OpenGL 3.3 core context, builds the world with the frame driver,
// starts the game down its start-up road (the pre-welcome check, the welcome screen, the first play scene) or, with
// --scene NAME or a sample, loads that content scene (a sample's own, else the demonstration scene "Demo Field"; --scene
// "Demo Field" shows the demonstration scene alone), and runs frames at the target
// frame rate with vertical sync until the window closes (or N frames have run). With --screenshot the frames are
// exactly 1/60 s, so the picture is reproducible, and the PNG is written after frame N (default 10); then the game
// quits. Exit codes: 0 done, 1 a screenshot could not be written or the scene could not be loaded, 2 bad arguments
// (also an --ability-sample name the catalogue does not know: the valid names are listed), 3
// no display (the start script then runs the headless runner), 4 no usable OpenGL. The world's UI is drawn over the 3-D
// scene every frame; --ui-sample adds the sample supplies panel on top of the scene; --character-sample stages two
// training dummies taking hits beside the knight (one dissolves under its floating number); --hud-sample places three
// monsters with nameplates and rings under a probe-tinted sky dome and taps one nameplate to open its info panel;
// --gold-sample pays two kills' gold from two training dummies: the coins fly to the gold counter.
// --knight-sample puts the playable knight with its four action buttons on the "Test Field" scene (the default scene
// then), and with --screenshot its fingers are scripted (a held walk around the wall, two button taps).
// --field-spawns (with --knight-sample) lets the "Test Field" fill itself: four spawn areas deploy their monsters as the
// knight walks into them, three villagers arrive with their HUD slots and mark, and with --screenshot a second finger
// sends the villagers left of the start point.
// --villager-sample puts the knight, three villagers and their HUD slots and mark on the "Test Field" (the default
// scene then); at frame 30 the villagers are sent left of the knight and walk there in formation.
// --monster-sample has the knight fight a "Test Monster" on the "Test Field" scene (the default scene then): the
// monster walks out of the spawn hollow, and the knight walks up to it and strikes it by itself.
// --bot lets the headless runner's scripted player play a scene of the scene flow (e.g. --scene "Suspense Fields");
// --difficulty D with it plays at difficulty D, in memory (the record keeps its own).
// The first-run tutorial runs on the default start as a player gets it (a data folder where it was never
// completed goes down the start-up road into it). --bot marks it as completed in the data folder's
// preferences unless --tutorial is given; --tutorial with --scene "Suspense Fields" sets it waiting, as the
// settings' replay button does.
// --cards-at N (in a play scene) plays the scripted card run from frame N (apps/common/cards_script.h).
// --craft-run (in a play scene): the headless runner's scripted fingers craft the Rapid Punch token on the
// crafting page (pause, two-finger swipe, drags onto the table, the craft button), e.g. with --frames and
// --screenshot to see the page mid-drag (frame 216) or after the craft (frame 390).
// --inspect-at N (in a play scene) pulls the pause tab out at frame N with a scripted finger and taps the nameplate
// of the engaged monster nearest the screen's middle, opening its information panel; the bot stops at that frame.
// --settings-at N (in a play scene) opens the settings panel at frame N with a scripted finger, moves two sliders and
// a switch, prints the settings, presses "Reset settings" 60 frames later and prints them again (the bot stops at N).
// --ability-sample NAME puts the knight among three straw foes and two villagers on the "Test Field" scene and has
// him use the named ability (class or in-game name) at frame 20; with --among-monsters the foes are monsters of
// three kinds (a skeleton, a spear orc and a toad) instead.
// --ability-showcase [NAME] fires the monster abilities of the showcase list (or only the one of that class name) one
// after another at a test knight on the "Test Field" scene (the default scene then), a villager on each side of him,
// and prints a line per ability saying whether it left anything behind.
// --kinds-sample stands the seven monster kinds side by side with their nameplates, each now and then playing a use
// animation.
// --kinds-fight-sample has the knight fight a skeleton and an archer orc on the "Test Field" scene (the default
// scene then, seen through the play scenes' camera framing), both fighting through their matrix brains; --fight-kind KIND (one of the seven kinds' template names)
// makes them two of that kind.
// --worst N prints the N slowest frames (wall clock of the frame's work and its present), the median frame and the
// frames whose drawing built shader programs or uploaded textures or meshes.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/command_line.h"
#include "apps/common/frame_times.h"
#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/common/settings_script.h"
#include "apps/common/stop_signals.h"
#include "apps/common/startup_tapper.h"
#include "apps/common/craft_script.h"
#include "apps/common/tutorial_choice.h"
#include "game/scenes/BasicTutorialManager.h"
#include "apps/headless/scene_bot.h"
#include "game/scenes/SceneDifficulty.h"
#include "apps/hearthward/ability_sample.h"
#include "game/monsters/abilities/AbilityShowcase.h"
#include "apps/hearthward/character_sample.h"
#include "apps/hearthward/field_spawns.h"
#include "apps/hearthward/gold_sample.h"
#include "apps/hearthward/hud_sample.h"
#include "apps/common/cards_script.h"
#include "apps/common/shop_script.h"
#include "apps/hearthward/inspect_script.h"
#include "apps/hearthward/kinds_sample.h"
#include "apps/hearthward/knight_sample.h"
#include "apps/hearthward/villager_sample.h"
#include "apps/hearthward/monster_sample.h"
#include "demo_scene.h"
#include "engine/audio/audio_device.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/sdl_system_shell.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/gl/gl_device.h"
#include "engine/platform/window.h"
#include "engine/render/draw_preparation.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/texture.h"
#include "engine/serialization/data_folder.h"
#include "engine/ui/ui_system.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "ui_sample.h"

namespace {

struct Options {
  engine::platform::WindowOptions window;
  long frames = -1;  // < 0: until the window closes
  std::string screenshot;
  bool debugDraw = false;
  unsigned long long seed = 1;
  bool seedGiven = false;  // --seed also fixes the bell-curve generator, which else seeds from the clock
  std::string dataDir;
  bool uiSample = false;
  bool characterSample = false;
  bool kindsSample = false;
  bool hudSample = false;
  bool goldSample = false;
  bool monsterSample = false;
  bool kindsFightSample = false;
  std::string fightKind;  ///< --fight-kind: the kinds fight sample against two of this kind
  double stunAt = -1;     ///< --stun-at: the kinds fight sample's monsters are stunned from this time on
  bool knightSample = false;
  bool villagerSample = false;
  bool fieldSpawns = false;
  bool bot = false;
  bool craftRun = false;  ///< --craft-run: scripted fingers craft on the crafting page
  bool tutorial = false;  ///< --tutorial: the bot leaves the tutorial's completion as it is; Suspense Fields runs it
  long long botDifficulty = -1;  ///< --difficulty with --bot: played in memory, the record keeps its own
  long inspectAt = 0;  // 0: no scripted inspection
  bool shopScript = false;  // --shop-script [STOP]: a scripted player buys in the shop page
  std::string shopStopAt;
  long long cardsAt = 0;  // --cards-at N: the scripted card run from frame N (0: none)
  long settingsAt = 0;  // 0: no scripted settings run
  long long worst = 0;
  std::string abilitySample;
  bool amongMonsters = false;
  bool showcase = false;
  std::string showcaseOnly;
  bool sceneGiven = false;
  bool startup = false;  // no scene and no sample given: the start-up road
  std::string scene = hw::demo::kDemoSceneName;
};

/// The scene the start-up road begins in.
constexpr const char* kStartupScene = "Pre Welcome";

bool parseSize(const char* text, int& w, int& h) {
  char* end = nullptr;
  long a = std::strtol(text, &end, 10);
  if (!end || (*end != 'x' && *end != 'X')) return false;
  long b = std::strtol(end + 1, &end, 10);
  if (!end || *end || a < 16 || b < 16 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--window") {
      const char* v = value();
      if (!v) return false;
      if (!parseSize(v, o.window.width, o.window.height)) {
        std::fprintf(stderr, "--window takes WIDTHxHEIGHT (16 to 16384 each), not %s\n", v);
        return false;
      }
    } else if (a == "--fullscreen") {
      o.window.fullscreen = true;
    } else if (a == "--frames") {
      const char* v = value();
      if (!v) return false;
      long long frames = 0;
      if (!hw::cli::parseWhole("--frames", v, 1, std::numeric_limits<int>::max(), frames)) return false;
      o.frames = static_cast<long>(frames);
    } else if (a == "--screenshot") {
      const char* v = value();
      if (!v) return false;
      o.screenshot = v;
    } else if (a == "--debug-draw") {
      o.debugDraw = true;
    } else if (a == "--seed") {
      const char* v = value();
      if (!v) return false;
      if (!hw::cli::parseSeed("--seed", v, o.seed)) return false;
      o.seedGiven = true;
    } else if (a == "--data-dir") {
      const char* v = value();
      if (!v || !hw::cli::parseFolder("--data-dir", v, o.dataDir)) return false;
    } else if (a == "--ui-sample") {
      o.uiSample = true;
    } else if (a == "--worst") {
      const char* v = value();
      if (!v || !hw::cli::parseWhole("--worst", v, 1, 1000, o.worst)) return false;
    } else if (a == "--tutorial") {
      o.tutorial = true;
    } else if (a == "--craft-run") {
      o.craftRun = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--difficulty") {
      const char* v = value();
      if (!v || !hw::cli::parseWhole("--difficulty", v, 0, 4, o.botDifficulty)) return false;
    } else if (a == "--shop-script") {
      o.shopScript = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') o.shopStopAt = argv[++i];
    } else if (a == "--inspect-at") {
      const char* v = value();
      if (!v) return false;
      long long at = 0;
      if (!hw::cli::parseWhole("--inspect-at", v, 1, std::numeric_limits<int>::max(), at)) return false;
      o.inspectAt = static_cast<long>(at);
    } else if (a == "--cards-at") {
      const char* v = value();
      if (!v || !hw::cli::parseWhole("--cards-at", v, 1, 1000000, o.cardsAt)) return false;
    } else if (a == "--settings-at") {
      const char* v = value();
      if (!v) return false;
      long long at = 0;
      if (!hw::cli::parseWhole("--settings-at", v, 1, std::numeric_limits<int>::max(), at)) return false;
      o.settingsAt = static_cast<long>(at);
    } else if (a == "--monster-sample") {
      o.monsterSample = true;
    } else if (a == "--stun-at" && i + 1 < argc) {
      o.stunAt = std::atof(argv[++i]);
      o.kindsFightSample = true;
    } else if (a == "--kinds-fight-sample") {
      o.kindsFightSample = true;
    } else if (a == "--fight-kind") {
      const char* v = value();
      if (!v) return false;
      bool known = false;
      std::string names;
      for (const char* k : hw::demo::kKindTemplates) {
        known = known || k == std::string_view(v);
        names += std::string(" \"") + k + "\"";
      }
      if (!known) {
        std::fprintf(stderr, "--fight-kind takes a monster kind, not \"%s\"; the kinds are:%s\n", v, names.c_str());
        return false;
      }
      o.fightKind = v;
      o.kindsFightSample = true;
    } else if (a == "--knight-sample") {
      o.knightSample = true;
    } else if (a == "--villager-sample") {
      o.villagerSample = true;
    } else if (a == "--field-spawns") {
      o.fieldSpawns = true;
    } else if (a == "--ability-sample") {
      const char* v = value();
      if (!v) return false;
      if (!*v) {
        std::fprintf(stderr, "--ability-sample takes an ability's class or in-game name, not an empty text\n");
        return false;
      }
      o.abilitySample = v;
    } else if (a == "--ability-showcase") {
      o.showcase = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') o.showcaseOnly = argv[++i];
    } else if (a == "--among-monsters") {
      o.amongMonsters = true;
    } else if (a == "--kinds-sample") {
      o.kindsSample = true;
    } else if (a == "--character-sample") {
      o.characterSample = true;
    } else if (a == "--hud-sample") {
      o.hudSample = true;
    } else if (a == "--gold-sample") {
      o.goldSample = true;
    } else if (a == "--scene") {
      const char* v = value();
      if (!v) return false;
      if (!*v) {
        std::fprintf(stderr, "--scene takes the name of a content scene, not an empty text\n");
        return false;
      }
      o.scene = v;
      o.sceneGiven = true;
    } else if (a == "--help" || a == "-h") {
      std::printf(
          "usage: hearthward [--window WxH] [--fullscreen] [--frames N] [--screenshot FILE] [--debug-draw] [--seed S]\n"
          "                  [--data-dir DIR] [--scene NAME] [--bot [--difficulty D]] [--ui-sample] [--character-sample] [--hud-sample]\n"
          "                  [--gold-sample] [--knight-sample [--field-spawns]] [--ability-sample NAME [--among-monsters]]\n"
          "                  [--kinds-sample] [--kinds-fight-sample [--fight-kind KIND] [--stun-at SECONDS]] [--villager-sample] [--monster-sample] [--inspect-at N] [--shop-script [STOP]] [--cards-at N] [--settings-at N] [--worst N]\n"
          "                  [--ability-showcase [NAME]] [--tutorial] [--craft-run]\n"
          "  Escape quits; the left mouse button is a finger.\n"
          "  F3 switches debug drawing on and off.\n");
      std::exit(0);
    } else {
      std::fprintf(stderr, "unknown option %s (try --help)\n", a.c_str());
      return false;
    }
  }
  if (o.botDifficulty >= 0 && !o.bot) {
    std::fprintf(stderr, "--difficulty sets the difficulty the bot plays at; it needs --bot\n");
    return false;
  }
  if (!o.screenshot.empty() && o.frames < 0) o.frames = 10;
  if (o.knightSample && !o.sceneGiven) o.scene = hw::demo::kKnightSampleScene;
  if (o.villagerSample && !o.sceneGiven) o.scene = hw::demo::kVillagerSampleScene;
  if (!o.abilitySample.empty() && !o.sceneGiven) o.scene = hw::demo::kAbilitySampleScene;
  if (o.showcase && !o.sceneGiven) o.scene = "Test Field";
  if (o.monsterSample && !o.sceneGiven) o.scene = hw::demo::kMonsterSampleScene;
  if (o.kindsFightSample && !o.sceneGiven) o.scene = hw::demo::kKindsFightScene;
  // No scene and no sample: the game as a player starts it, down the start-up road.
  o.startup = !o.sceneGiven && !o.uiSample && !o.characterSample && !o.kindsSample && !o.hudSample && !o.goldSample &&
              !o.monsterSample && !o.kindsFightSample && !o.knightSample && !o.villagerSample && !o.fieldSpawns &&
              !o.bot && o.abilitySample.empty() && !o.showcase && o.inspectAt == 0 && !o.shopScript && o.settingsAt == 0;
  if (o.startup) o.scene = kStartupScene;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return 2;
  hw::seedGameRandomness(opt.seed, opt.seedGiven);
  if (!opt.dataDir.empty()) engine::serialization::setDataFolderOverride(opt.dataDir);
  hw::registerGameTypes();

  std::string error;
  // The title says how to leave: a phone game has no quit button of its own.
  opt.window.title = "Hearthward (Esc quits)";
  // The window appears with its first finished frame, not black while the scene loads.
  opt.window.hidden = true;
  engine::log::info("hearthward: the left mouse button is a finger; Escape quits");
  engine::platform::WindowFailure failure = engine::platform::WindowFailure::None;
  std::unique_ptr<engine::platform::Window> window = engine::platform::Window::open(opt.window, &error, &failure);
  if (!window && failure == engine::platform::WindowFailure::NoGlContext) {
    std::fprintf(stderr, "hearthward: %s\nThe display has no usable OpenGL 3.3 core context.\n", error.c_str());
    return 4;
  }
  if (!window) {
    std::fprintf(stderr,
                 "hearthward: %s\nNo display is available; run the headless runner (hearthward_headless) instead.\n",
                 error.c_str());
    return 3;
  }
  int status = 0;
  {
    engine::gl::GlDevice device;
    if (!device.ok()) {
      std::fprintf(stderr, "hearthward: the OpenGL shaders could not be built (see the log above)\n");
      return 4;
    }
    engine::log::info("hearthward: " + device.description());

    hw::GameServices services;
    std::unique_ptr<hw::demo::CharacterSample> characterSample;  // outlives the world: its abilities read its catalogue
    std::unique_ptr<hw::demo::HudSample> hudSample;              // the same for the HUD sample's catalogue
    std::unique_ptr<hw::demo::KnightSample> knightSample;        // the same
    std::unique_ptr<hw::demo::VillagerSample> villagerSample;
    std::unique_ptr<hw::demo::AbilitySample> abilitySample;
    std::unique_ptr<hw::demo::MonsterSample> monsterSample;      // the same
    std::unique_ptr<hw::demo::KindsFightSample> kindsFightSample;  // the same
    engine::World world;
    services.attach(world, engine::audio::makeAudioDevice(opt.screenshot.empty() ? "sdl" : "null"));
    if (opt.bot || opt.tutorial || opt.craftRun) hw::app::chooseTutorial(opt.tutorial, opt.scene);
    // Built navigation graphs are kept in the data folder: a scene whose geometry did not change loads
    // its graph instead of building it again.
    if (auto* nav = world.service<engine::navigation::NavSystem>())
      nav->setGraphCacheFolder(engine::serialization::dataFolder() / "navigation");
    window->attach(world);
    engine::SceneRenderer renderer(world, device);
    renderer.debug().enabled = opt.debugDraw;

    hw::createRunObjects(world);  // Core, the touch tracker, the scene loader
    engine::content::SceneManager scenes(world);
    // The privacy page and the store pages open in the system browser.
    engine::platform::SdlSystemShell shell;
    world.attachService<engine::SystemShell>(&shell);
    // A screenshot run has no player: a scripted finger accepts the start-up road's panels.
    std::unique_ptr<hw::app::StartupTapper> tapper;
    if (opt.startup && !opt.screenshot.empty()) tapper = std::make_unique<hw::app::StartupTapper>(world);
    // A tutorial screenshot run has no player either: a finger taps the tutorial's first prompts away
    // (every 1.5 s, up to its first lesson), so a picture can show the lesson's pointer.
    int tutorialTapHook = 0;
    if (opt.tutorial && !opt.screenshot.empty())
      tutorialTapHook = world.addHook(engine::FramePhase::Input, engine::HookOrder::Game, [frame = 0L](engine::World& w) mutable {
        const hw::BasicTutorialManager* t = hw::BasicTutorialManager::instance();
        const bool prompts = t && t->currentStep() >= 3 && t->currentStep() < 4;
        const glm::vec2 at(static_cast<float>(w.screenWidth) * 0.5f, static_cast<float>(w.screenHeight) * 0.85f);
        if (++frame % 90 == 0 && prompts) w.input().fingerDown(7, at);
        if (frame % 90 == 3) w.input().fingerUp(7, at);
      });
    if (opt.botDifficulty >= 0) {
      // As the headless runner's --difficulty: in memory only.
      hw::SceneDifficulty::holdInMemory(true);
      for (int i = 0; i < hw::SceneDifficulty::maxSceneDifficulty_0based; ++i)
        hw::SceneDifficulty::decrement_classicDifficulty(opt.scene, false);
      for (long long i = 0; i < opt.botDifficulty; ++i) hw::SceneDifficulty::increment_classicDifficulty(opt.scene, false);
    }
    // After each scene load and its warm-up, before play draws anything: the GPU side of what
    // the scene and its templates draw (shader variants, meshes, textures, the UI's pictures).
    scenes.prepareStep = [&device, &window, &world](engine::Scene*) {
      const glm::ivec2 size = window->size();
      // The lit variants are chosen by the pass's number of point lights: the scene's own, as its
      // first frames draw them.
      const engine::DrawPreparationCounts c =
          engine::prepareDrawing(device, size.x, size.y, engine::activePointLights(world));
      engine::log::info("hearthward: prepared " + std::to_string(c.materials) + " materials, " +
                        std::to_string(c.meshes) + " meshes and " + std::to_string(c.images) + " pictures to draw");
    };
    if (!hw::demo::loadDemoScene(scenes, opt.scene)) {
      std::fprintf(stderr, "hearthward: the scene \"%s\" could not be loaded (see the log)\n", opt.scene.c_str());
      status = 1;
      opt.frames = 0;
    }
    hw::CharacterAbility::Init();  // the ability framework's launch hook: after the first scene loaded
    hw::demo::installDebugDrawing(world, renderer);
    if (opt.uiSample) hw::demo::buildUiSample(world);
    if (opt.characterSample) characterSample = std::make_unique<hw::demo::CharacterSample>(world);
    if (opt.hudSample) hudSample = std::make_unique<hw::demo::HudSample>(world);
    if (opt.goldSample) hw::demo::buildGoldSample(world);
    if (opt.kindsSample) hw::demo::KindsSample{world};  // the monsters live on in the world
    if (opt.knightSample) knightSample = std::make_unique<hw::demo::KnightSample>(world, !opt.screenshot.empty());
    if (opt.fieldSpawns) hw::demo::enableFieldSpawns(world, !opt.screenshot.empty());
    if (opt.villagerSample) villagerSample = std::make_unique<hw::demo::VillagerSample>(world);
    if (!opt.abilitySample.empty()) {
      abilitySample = std::make_unique<hw::demo::AbilitySample>(world, opt.abilitySample, opt.amongMonsters);
      if (!abilitySample->fires()) {
        std::string names;
        if (const hw::AbilityManager* catalogue = hw::AbilityManager::instance())
          for (const std::string& n : hw::demo::sampleAbilityNames(*catalogue)) names += "\n  " + n;
        std::fprintf(stderr, "--ability-sample: no ability is named \"%s\"; the names are:%s\n",
                     opt.abilitySample.c_str(), names.c_str());
        status = 2;
        opt.frames = 0;
      }
    }
    // --bot: the headless runner's scripted player plays the scene in the window (its road file is
    // named after the scene).
    std::unique_ptr<hw::SceneBot> bot;
    if (opt.bot) {
      std::string road;
      for (char c : opt.scene) road += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      bot = std::make_unique<hw::SceneBot>(world, road + "_road");
    }
    std::unique_ptr<hw::app::ShopScript> shopScript;
    if (opt.shopScript) shopScript = std::make_unique<hw::app::ShopScript>(world, opt.shopStopAt);
    std::unique_ptr<hw::app::CraftScript> craftScript;
    if (opt.craftRun) craftScript = std::make_unique<hw::app::CraftScript>(world);
    std::unique_ptr<hw::demo::InspectScript> inspect;
    if (opt.inspectAt > 0)
      inspect = std::make_unique<hw::demo::InspectScript>(world, opt.inspectAt, [&bot] {
        if (bot) bot->giveUp();
      });
    std::unique_ptr<hw::demo::CardsScript> cards;
    if (opt.cardsAt > 0) cards = std::make_unique<hw::demo::CardsScript>(world, static_cast<long>(opt.cardsAt));
    std::unique_ptr<hw::demo::SettingsScript> settingsRun;
    if (opt.settingsAt > 0)
      settingsRun = std::make_unique<hw::demo::SettingsScript>(world, opt.settingsAt, [&bot] {
        if (bot) bot->giveUp();
      });
    if (opt.showcase && !hw::AbilityShowcase::create(world, opt.showcaseOnly)) {
      std::fprintf(stderr, "--ability-showcase: the list holds no ability \"%s\"; it holds:", opt.showcaseOnly.c_str());
      for (const hw::ShowcaseRow& row : hw::showcaseRows()) std::fprintf(stderr, " %s", row.className);
      std::fprintf(stderr, "\n");
      status = 2;
      opt.frames = 0;
    }
    if (opt.monsterSample) monsterSample = std::make_unique<hw::demo::MonsterSample>(world);
    if (opt.kindsFightSample) kindsFightSample = std::make_unique<hw::demo::KindsFightSample>(world, opt.fightKind, opt.stunAt);
    // The UI records into the renderer's overlay list after the late updates; the renderer draws
    // that list after every camera, so the UI lies over the 3-D scene.
    world.addHook(engine::FramePhase::Late, engine::HookOrder::UiDraw,
                  [&renderer](engine::World& w) { engine::ui::UiSystem::ensure(w).draw(renderer.overlay()); });

    // SDL turns SIGINT and SIGTERM into a quit; SIGHUP (a closed terminal) quits the same way, at
    // the end of the current frame.
    hw::app::catchStopSignals({SIGHUP});
    const bool fixedStep = !opt.screenshot.empty();
    engine::FixedStepDriver fixed(world);
    engine::RealTimeDriver realTime(world);
    hw::FrameTimes times(opt.worst > 0 && opt.frames > 0 ? opt.frames : 0);
    // With --worst: the frames whose drawing built shader programs or uploaded textures or meshes.
    struct GpuWork {
      long frame;
      int programs, textures, meshes;
    };
    std::vector<GpuWork> gpuWork;
    for (long frame = 1; !world.quitRequested && hw::app::caughtStopSignal() == 0 && (opt.frames < 0 || frame <= opt.frames);
         ++frame) {
      if (opt.worst > 0) times.begin();
      if (fixedStep)
        fixed.runFrame();
      else
        realTime.runFrame(window->vsync());
      // Escape quits the way closing the window does: the loop ends and the world is torn down.
      if (world.input().keyDown("escape")) world.quitRequested = true;
      if (!opt.screenshot.empty() && frame == opt.frames) {
        engine::Image shot;
        std::string err;
        if (!device.readPixels(shot)) {
          std::fprintf(stderr, "hearthward: the frame could not be read back for the screenshot\n");
          status = 1;
        } else if (!engine::writePng(opt.screenshot, shot, &err)) {
          std::fprintf(stderr, "hearthward: screenshot %s: %s\n", opt.screenshot.c_str(), err.c_str());
          status = 1;
        } else {
          engine::log::info("hearthward: screenshot written to " + opt.screenshot);
        }
      }
      if (opt.worst > 0) {
        const engine::RenderStats& drawn = device.stats();
        if (drawn.programsBuilt + drawn.texturesUploaded + drawn.meshesUploaded > 0 && gpuWork.size() < 200)
          gpuWork.push_back({frame, drawn.programsBuilt, drawn.texturesUploaded, drawn.meshesUploaded});
      }
      if (frame == 1) window->show();
      window->swap();
      if (opt.worst > 0) times.end();
    }
    times.printWorst(static_cast<int>(opt.worst));
    if (opt.worst > 0) {
      std::printf("frames that built shaders or uploaded (frame:programs/textures/meshes):");
      for (const GpuWork& g : gpuWork) std::printf(" %ld:%d/%d/%d", g.frame, g.programs, g.textures, g.meshes);
      std::printf("%s\n", gpuWork.empty() ? " none" : "");
    }
    tapper.reset();
    if (tutorialTapHook) world.removeHook(tutorialTapHook);
    world.detachService<engine::SystemShell>(&shell);
    window->detach();
    services.detach();
  }
  return status;
}
