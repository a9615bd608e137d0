// SavablePlayerInfo<T>: owns one player record and its save file in the data folder.
//
// Rules: the file is loaded by InitMe_duringAwake (or, when the record is asked for before that,
// at that moment), the record repairs itself (OnAfterLoadFromDisk) and a change sets the dirty flag
// (_shouldResave); the holder rewrites the whole file in the next late phase of Core. A missing,
// empty or unreadable file gives a fresh record; an unreadable file is kept aside and logged
// (engine/serialization/save_file.h). A file that could not be opened (out of descriptors, an I/O
// error) also gives a fresh record to play with, but the file is never written over: the load is
// tried again every kRetryFrames late phases, and once it reads the file its record replaces the
// stand-in (changes made to the stand-in are dropped, with a log line). Writes are atomic and
// checked to read back first. A failed write keeps the record dirty and is tried again at the
// next change, or after kRetryFrames late phases without one. With the app's save writer the
// frame only copies the record into a kept snapshot; the writer's thread serialises, checks and
// writes it (a refused write is heard of at the next late phase and counts as a failed one). The holder runs its late step itself
// (registered with Core at InitMe_duringAwake) unless its owner takes it over (flushedByOwner).
// Phase: main thread; InitMe_duringAwake needs a live Core for its start-up sequence.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/sequence.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/record_snapshot.h"
#include "engine/serialization/save_file.h"
#include "game/foundation/Core.h"
#include "game/progression/PlayerSavableData.h"

namespace hw {

template <SavableRecord T>
class SavablePlayerInfo {
 public:
  static constexpr int kRetryFrames = 60;

  /// A holder over `filename_withExtension` in the data folder. Nothing is read.
  explicit SavablePlayerInfo(std::string filename_withExtension)
      : _filename_withExtension(std::move(filename_withExtension)),
        _file(engine::serialization::dataFolder() / _filename_withExtension) {}

  /// As above; with `deleteFile_ifExists` an existing file is deleted at once.
  SavablePlayerInfo(std::string fileName_withExtension, bool deleteFile_ifExists)
      : SavablePlayerInfo(std::move(fileName_withExtension)) {
    if (deleteFile_ifExists) _file.remove();
  }

  virtual ~SavablePlayerInfo() {
    if (!_lateCallback.empty()) Core::unregister_LateUpdate(_lateCallback);
  }
  SavablePlayerInfo(const SavablePlayerInfo&) = delete;
  SavablePlayerInfo& operator=(const SavablePlayerInfo&) = delete;

  /// Loads and repairs the record, runs OnInit_DuringAwake and starts the two-frame start-up on
  /// the current Core. Does nothing once init_complete is true.
  void InitMe_duringAwake() {
    if (_init_complete) return;
    LoadFromDisk();
    registerLateUpdate();
    OnInit_DuringAwake();
    if (Core* core = Core::instance()) {
      core->startSequence(SkipFirstFrame_thenInit(_alive, this));
    } else {
      engine::log::error("SavablePlayerInfo: no Core to run the start-up of " + _filename_withExtension);
    }
  }

  void LoadFromDisk() {
    std::optional<T> read;
    auto outcome = _file.load(binder(read));
    if (outcome == engine::serialization::LoadOutcome::Loaded)
      _s = std::move(read);
    else if (!_s)
      _s.emplace();  // an unreadable file keeps a record already in memory
    _loadRetryCountdown = kRetryFrames;
    _s->OnAfterLoadFromDisk(_shouldResave);
    _snapshot->take(*_s);  // the snapshot's storage, taken at the load rather than in play
  }

  /// Writes the whole record now (with the app's save writer: a copy of it is handed over and
  /// serialised and written on the writer's thread). On failure the record stays dirty.
  void SaveToDisk() {
    if (!_s) return;
    _shouldResave = false;
    _snapshot->take(*_s);
    if (_file.store(_snapshot)) {
      _retryCountdown = 0;
    } else {
      _shouldResave = true;
      _retryCountdown = kRetryFrames;
    }
  }

  /// The late-phase step: while the file could not be read, tries the load again every
  /// kRetryFrames; then writes when dirty (a failed write waits kRetryFrames unless changed again).
  virtual void LateUpdateMe() {
    if (_snapshot->takeRefusal()) {
      // The writer's thread found the last write would not read back: as a failed store.
      _shouldResave = true;
      _retryCountdown = kRetryFrames;
    }
    if (_file.awaitingLoad()) {
      if (--_loadRetryCountdown > 0) return;
      retryLoad();
      if (_file.awaitingLoad()) return;
    }
    if (!_shouldResave) return;
    if (_retryCountdown > 0 && !_changedSinceFailure) {
      --_retryCountdown;
      if (_retryCountdown > 0) return;
    }
    _changedSinceFailure = false;
    SaveToDisk();
  }

  /// The owner (the inventory) calls LateUpdateMe from now on; the holder stops registering its own
  /// late step with Core.
  void flushedByOwner() {
    _ownerFlushes = true;
    if (!_lateCallback.empty()) Core::unregister_LateUpdate(_lateCallback);
    _lateCallback = {};
  }

  bool init_complete() const { return _init_complete; }
  const std::filesystem::path& filePath() const { return _file.path(); }
  /// True while the file could not be read and is therefore not written over.
  bool awaitingLoad() const { return _file.awaitingLoad(); }

  /// The record, loaded first when still absent.
  T& record() {
    if (!_s) LoadFromDisk();
    return *_s;
  }
  /// Marks the record for the next late-phase write.
  void markDirty() {
    _shouldResave = true;
    _changedSinceFailure = true;
  }

 protected:
  /// Expires when the holder is destroyed (for callbacks that may outlive it).
  std::weak_ptr<int> aliveToken() const { return _alive; }
  virtual void OnInit_DuringAwake() {}
  virtual void OnInit_NextFrameAfterAwake() {}

  bool _shouldResave = false;
  std::optional<T> _s;

 private:
  // The sequence may outlive the holder (tutorial holders are dropped); it checks `alive` first.
  static engine::Sequence SkipFirstFrame_thenInit(std::weak_ptr<int> alive, SavablePlayerInfo* self) {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
    self->OnInit_NextFrameAfterAwake();
    self->_init_complete = true;
  }

  static engine::serialization::Binder binder(std::optional<T>& into) {
    return [&into](engine::serialization::ObjectReader& r) { into = T::Deserialize(r); };
  }

  /// A later load of a file that could not be read: once it reads, the file's record wins.
  void retryLoad() {
    std::optional<T> read;
    auto outcome = _file.load(binder(read));
    _loadRetryCountdown = kRetryFrames;
    if (outcome != engine::serialization::LoadOutcome::Loaded) return;
    if (_shouldResave)
      engine::log::warning("Save file " + _filename_withExtension +
                           " could be read at last: changes made while it could not be read are dropped");
    _s = std::move(read);
    _shouldResave = false;
    _changedSinceFailure = false;
    _retryCountdown = 0;
    _s->OnAfterLoadFromDisk(_shouldResave);
    _snapshot->take(*_s);
  }

  void registerLateUpdate() {
    if (_ownerFlushes) return;
    if (!_lateCallback.empty()) Core::unregister_LateUpdate(_lateCallback);
    std::weak_ptr<int> alive = _alive;
    _lateCallback = Callback0::lambda(nullptr, [alive, this] {
      if (!alive.expired()) LateUpdateMe();
    });
    Core::register_forLateUpdate(_lateCallback);
  }

  std::string _filename_withExtension;
  engine::serialization::SaveFile _file;
  bool _init_complete = false;
  bool _ownerFlushes = false;
  int _loadRetryCountdown = 0;
  bool _changedSinceFailure = false;
  int _retryCountdown = 0;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  std::shared_ptr<engine::serialization::RecordSnapshot<T>> _snapshot =
      std::make_shared<engine::serialization::RecordSnapshot<T>>();
  Callback0 _lateCallback;
};

}  // namespace hw
