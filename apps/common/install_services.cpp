#include "apps/common/install_services.h"

#include "apps/common/play_scene_pieces.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/game_object.h"
#include "engine/core/worker_pool.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/CharacterStats.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/Core.h"
#include "game/foundation/MiscFunctions.h"
#include "game/foundation/settings/Settings.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/presentation/CoreParticleOps.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/progression/Inventory.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"

namespace hw {

void seedGameRandomness(uint64_t seed, bool givenOnCommandLine) {
  engine::Random::shared().seed(seed);
  if (givenOnCommandLine) Rnd_Nums::seed(seed);
}

void createRunObjects(engine::World& world) {
  engine::GameObject* core = world.createObject("Core");
  core->addComponent<Core>();
  core->addComponent<CoreLate>();
  world.createObject("Touch")->addComponent<TouchHelper>();
  world.createObject("Scene Loader")->addComponent<LoadScene_del_Objects>();
}

namespace {
/// A new Core reads the scene records again: the writes handed over before it are on disk first.
void sceneProgress_afterPendingSaves() {
  engine::serialization::waitForPendingSaves();
  SceneLoading::SwitchingScenes::InitByCore_duringAwake();
}
}  // namespace

void riseFloatingNumber_onCoreUI(const FloatingHealthNumber& number) {
  if (CoreUI* ui = CoreUI::instance())
    ui->riseFloatingNumber(number.number, number.position, number.isDamage,
                           FloatingText::AnimationType::PopIn_then_downscale);
}

GameServices::GameServices()
    : saves_(std::make_unique<engine::serialization::SaveWriter>()),
      prefs_(std::make_unique<engine::prefs::PreferenceStore>(engine::serialization::dataFolder())) {
  engine::serialization::setSaveWriter(saves_.get());
  // A run starts as the application does: the class-wide records and flags of an earlier run in
  // this process (tests, tools) are not carried over, and the records are those of this folder.
  Inventory::ResetClassWide();
  BasicTutorialManager::isWaitingToShowTutorial(false);
  BasicTutorialManager::isShowingTutorial(false);
  // The log file sits beside the saves; error lines reach it in every build type.
  const std::filesystem::path folder = engine::serialization::dataFolder();
  if (engine::serialization::ensureFolder(folder)) engine::log::openFile((folder / kLogFileName).string());
  Settings::InstallServices(prefs_.get(), &audio_);
  Core::setStartupInit(Core::StartupStep::Settings, &Settings::InitByCore_duringAwake);
  Core::setStartupInit(Core::StartupStep::AbilityCatalogue, &AbilityManager::InitByCore_duringAwake);
  Core::setStartupInit(Core::StartupStep::SceneProgress, &sceneProgress_afterPendingSaves);
  Core::setStartupInit(Core::StartupStep::SceneDifficulty, &SceneDifficulty::InitByCore_duringAwake);
  Core::ParticleOps particles;
  particles.delayDisable = &CoreParticleOps::DelayDisableParticleEmission_WithDestroy;
  particles.toggle = &CoreParticleOps::ToggleEmission;
  particles.fade = &CoreParticleOps::FadeParticleSystem_WithCallback;
  Core::setParticleOps(particles);
  CharacterStats::setFloatingNumberRiser(&riseFloatingNumber_onCoreUI);
}

GameServices::~GameServices() {
  detach();
  for (auto step : {Core::StartupStep::Settings, Core::StartupStep::AbilityCatalogue, Core::StartupStep::SceneProgress,
                    Core::StartupStep::SceneDifficulty})
    Core::setStartupInit(step, nullptr);
  Settings::InstallServices(nullptr, nullptr);
  Core::setParticleOps({});
  CharacterStats::setFloatingNumberRiser(nullptr);
  prefs_.reset();  // flushes
  engine::serialization::setSaveWriter(nullptr);
  saves_.reset();  // waits for the record writes still pending
  engine::log::openFile("");
}

void GameServices::attach(engine::World& world, std::unique_ptr<engine::audio::AudioDevice> audioDevice) {
  detach();
  world_ = &world;
  coreClassWide_.setTimeWorld(&world);
  hook_ = world.addHook(engine::FramePhase::Render, engine::HookOrder::Preferences,
                        [this](engine::World&) { prefs_->flushInBackground(); });
  // A play scene's pieces are checked once, at the end of its first frame (its rig has built the
  // knight and the HUD by then; after a scene switch, the first frame after the switch): one log
  // line names what it lacks.
  checkedRig_ = 0;
  checkHook_ = world.addHook(engine::FramePhase::Render, engine::HookOrder::Game, [this](engine::World& w) {
    SceneKnight_Rig* rig = SceneKnight_Rig::instance();
    if (!rig || rig->id().value() == checkedRig_) return;
    // A scene that a load screen brings in is checked once the switch is over (its rig has then
    // had its first frame and the scene is the active one).
    if (LoadScene_del_Objects* loader = LoadScene_del_Objects::instance(); loader && loader->isLoading()) return;
    checkedRig_ = rig->id().value();
    logMissingPlayScenePieces(w);
  });
  std::unique_ptr<engine::audio::AudioDevice> device = std::move(audioDevice);
  if (!device)  // nobody listens to a run without a device: the mixer only moves the voices on
    device = std::make_unique<engine::audio::NullAudioDevice>(48000, 2, engine::audio::NullAudioDevice::KeepBlocks::No);
  sound_ = std::make_unique<engine::audio::AudioSystem>(world, audio_, std::move(device));
  physics_ = std::make_unique<engine::physics::PhysicsWorld>(world);
  workers_ = std::make_unique<engine::WorkerPool>(world);
  navigation_ = std::make_unique<engine::navigation::NavSystem>(world);
  particleSpares_ = std::make_unique<engine::ParticleBufferSpares>(world);
  combatSpares_ = std::make_unique<CombatSpares>(world);
}

void GameServices::detach() {
  combatSpares_.reset();
  particleSpares_.reset();
  navigation_.reset();
  workers_.reset();
  physics_.reset();
  sound_.reset();
  if (world_) {
    world_->removeHook(hook_);
    world_->removeHook(checkHook_);
  }
  world_ = nullptr;
  coreClassWide_.setTimeWorld(nullptr);
}

}  // namespace hw
