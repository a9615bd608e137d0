// The composition root's wiring of the game's services.
//
// GameServices owns what the game keeps for the whole run (Core's class-wide driver state, the
// save writer, the preference store, the audio settings), hands them to the class-wide services that use them, installs the start-up
// steps every new Core runs, in their fixed order (settings, ability catalogue, scene progress, scene difficulty),
// opens the log file in the data folder and writes changed preferences after each frame. Record files are
// written on the save writer's thread; a new Core waits for them before its records are read again, and the
// destructor waits for them too (the game's exit). Making it starts a run as the application's start
// does: the loaded inventory starts afresh over the chosen folder and the tutorial flags are false.
// Create it after the data folder is chosen and before the first Core; destroy it after the world.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_settings.h"
#include "engine/prefs/preference_store.h"
#include "engine/serialization/save_writer.h"
#include "game/foundation/CoreClassWide.h"

namespace engine {
class World;
class ParticleBufferSpares;
class WorkerPool;
namespace physics {
class PhysicsWorld;
}
namespace navigation {
class NavSystem;
}
}  // namespace engine

namespace hw {

class CombatSpares;
struct FloatingHealthNumber;
/// Seeds the game's random sources: the shared uniform generator always (`seed`), and the bell-curve
/// generator only when the seed came from the command line (it keeps its clock seed otherwise).
void seedGameRandomness(uint64_t seed, bool givenOnCommandLine);

/// The objects of a run that the play scenes count on, made before the first scene loads: Core
/// (with its late half), the touch tracker and the scene loader (kept across scene loads).
void createRunObjects(engine::World& world);

/// The floating-number riser GameServices installs for the combat numbers: CoreUI's pop-in text.
void riseFloatingNumber_onCoreUI(const FloatingHealthNumber& number);

class GameServices {
 public:
  /// The run's log file, in the data folder (appended to).
  static constexpr const char* kLogFileName = "hearthward.log";

  GameServices();
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  /// Gives `world` its physics and navigation systems and a worker pool (WorkerPool's default
  /// thread count; HW_WORKER_THREADS pins it), hands changed preferences to the store's
  /// writer at the end of each of its frames and plays its sounds on `audioDevice` (none given:
  /// the null device). The app opens the device (engine_audio_devices), so the headless runner
  /// links no device library.
  void attach(engine::World& world, std::unique_ptr<engine::audio::AudioDevice> audioDevice = nullptr);
  void detach();

  engine::prefs::PreferenceStore& prefs() { return *prefs_; }
  engine::audio::AudioSettings& audio() { return audio_; }

 private:
  CoreClassWide coreClassWide_;  // first: Core's static API works on it from here on
  std::unique_ptr<engine::serialization::SaveWriter> saves_;
  std::unique_ptr<engine::prefs::PreferenceStore> prefs_;
  engine::audio::AudioSettings audio_;
  engine::World* world_ = nullptr;
  int hook_ = 0;
  int checkHook_ = 0;
  uint64_t checkedRig_ = 0;  ///< the id of the knight rig whose scene was checked last
  std::unique_ptr<engine::audio::AudioSystem> sound_;
  std::unique_ptr<engine::physics::PhysicsWorld> physics_;
  std::unique_ptr<engine::WorkerPool> workers_;  // before the navigation, which computes paths on it
  std::unique_ptr<engine::navigation::NavSystem> navigation_;
  std::unique_ptr<engine::ParticleBufferSpares> particleSpares_;
  std::unique_ptr<CombatSpares> combatSpares_;
};

}  // namespace hw
