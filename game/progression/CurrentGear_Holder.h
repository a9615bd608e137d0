// CurrentGear_Holder: the per-character component that equips and unequips gear pieces by loot
// storage id and forwards ability events to them. PlayerCurrGear_Holder is the knight's: it keeps
// the worn storage ids in "pcgrh.dat" and at the start of every scene re-equips the file's pieces
// and then the starting shield (on the cloak) and sword (in the right palm grip).
//
// - A piece is made from the worn template of the item's loot resource; an item without one (or
//   whose template carries no GearPiece) is recorded as worn but shows nothing.
// - Pieces equipped in a frame attach in the next frame (GearPiece::exec_OnEquipped_afterStart).
// - _onGearPieceChanged is raised after each equip (with the new piece, or none) and unequip (none).
// - The knight's file is written in the late phase after a change (Core's late group); a missing,
//   empty or unreadable file gives every body part empty.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/serialization/save_file.h"
#include "game/combat/CharacterBodypart.h"
#include "game/combat/I_WornWeapons.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/foundation/FastFunc.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/PermissionsLock.h"
#include "game/progression/GearIds_File.h"

namespace engine::content {
class Template;
}

namespace hw {

class Character;
class GearPiece;

/// What happened to an ability of the wearer (Notify_All_Gear_about_Ability).
enum class GearAbilNotice : int32_t {
  abil_is_charging = 0,
  abil_is_used = 1,
  abil_channeling_started = 2,
  abil_channeling_ended = 3,
  abil_got_interrupted = 4,
};

class CurrentGear_Holder : public Monobehoover, public I_WornWeapons {
 public:
  using GearPieceChanged = engine::Multicast<void(CharacterBodypart bp, GearPiece* piece)>;

  /// Unequips `bp`, then makes the item's piece (none without a worn template or GearPiece),
  /// records it and the id, starts its equip and raises _onGearPieceChanged. A body part outside
  /// the enumeration is refused with a log line.
  virtual void Equip_GearPiece(CharacterBodypart bp, uint32_t item_id, bool isShow_byDefault);
  /// With a live piece on `bp`: clears it (id 0), lets the piece destroy itself and raises
  /// _onGearPieceChanged with none. Otherwise nothing.
  virtual void Unequip_GearPiece(CharacterBodypart bp);

  GearPiece* what_GearPiece(CharacterBodypart bp) const;
  uint32_t what_GearPiece_id(CharacterBodypart bp) const;
  void get_currGear_instance(CharacterBodypart bp, GearPiece*& dontDestroy_plz) const {
    dontDestroy_plz = what_GearPiece(bp);
  }
  /// Unless the lock is held, calls the matching hook on every live piece.
  void Notify_All_Gear_about_Ability(GearAbilNotice whatHappened, AbilityClass abil_type);
  /// The worn ids per body part, in the order they were entered.
  const GearIds& bodyPart_to_itemID() const { return _bodyPart_to_itemID; }

  /// The swing point of the weapon piece worn at `bodyPart` (null for none or another piece).
  engine::Transform* weapon_swooshTransf(CharacterBodypart bodyPart) override;

  /// The template worn for a storage id (the loot resource's), null when it has none.
  static const engine::content::Template* wornTemplate_ofItem(uint32_t item_id);

  void describeFields(engine::FieldVisitor& v) override;

  engine::Handle<Character> _OWNER_char;
  PermissionsLock _notifyGear_onUseAbil_lock;
  GearPieceChanged _onGearPieceChanged;

 protected:
  void Awake_callback() override;

  std::array<engine::Handle<GearPiece>, kNumCharacterBodyparts> _bodyPart_to_GearPieceInstance{};
  GearIds _bodyPart_to_itemID;
};

class PlayerCurrGear_Holder : public CurrentGear_Holder {
 public:
  using Base = CurrentGear_Holder;
  static constexpr const char* save_fileName = "pcgrh.dat";

  void Equip_GearPiece(CharacterBodypart bp, uint32_t item_id, bool isShow_byDefault) override;
  void Unequip_GearPiece(CharacterBodypart bp) override;

  /// Loads the id map: every body part with 0 when the file is missing, empty, unreadable or holds
  /// no entries.
  GearIds Load_ids_FromDisk();
  /// Equips every non-empty id of the file shown, without marking the file dirty.
  void EquipAll_fromDisk();
  /// Writes the id map now (atomically); false (logged) when it could not be written.
  bool Save_ids_ToDisk();
  bool shouldSaveToDisk() const { return _shouldSaveToDisk; }

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void OnLateUpdate_byCore();
  engine::serialization::SaveFile& file();
  /// Load_ids_FromDisk into `ids`, in the storage it has; the file's load outcome.
  engine::serialization::LoadOutcome loadIdsInto(GearIds& ids);

  static constexpr int kRetryFrames = 60;
  bool _shouldSaveToDisk = false;
  bool _ignoreSaveToDisk = false;
  int _retryIn = 0;  ///< late phases until a failed write is tried again
  std::optional<engine::serialization::SaveFile> _file;
  /// The ids' copy the save writer serialises (made at the start, filled in the frame that saves).
  std::shared_ptr<engine::serialization::SaveWriter::Source> _idsSnapshot;
  GearIds _loadedIds;  ///< the file's map at the first update (room made with the scene)
  Callback0 _lateCallback;
  /// What the file was (its place on the device, size and time) when its map was read with the
  /// scene: the first update's load takes that read while the file is still the same and the
  /// holder has written nothing since (the game's writes replace the file, so a write between is
  /// seen), and reads it again otherwise.
  struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t seconds = 0, nanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };
  FileStamp stampOfFile();
  std::optional<FileStamp> _readWithScene;
};

}  // namespace hw
