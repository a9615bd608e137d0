/*
 * Keeps the gear a character wears as two parallel records: live piece handles in an array by body
 * part, and storage ids in a map. Equipping goes through unequipping, then makes the piece from
 * its template, updates both records and raises the change event. The player's holder adds
 * persistence: it reads the ids when the scene is made, equips them at the first update, and marks
 * itself dirty on later changes. A late-phase callback then hands a copy of the ids to the save
 * writer and tries again after a failure.
 */
#include "game/progression/CurrentGear_Holder.h"

#include <sys/stat.h>

#include <string>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/record_snapshot.h"
#include "engine/serialization/object_reader.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/progression/GearPiece.h"
#include "game/progression/LootInfo.h"
#include "game/progression/LootItem_Resources.h"

namespace hw {

namespace {
/// The worn ids as a record the save writer's snapshot holds.
struct GearIdsRecord {
  GearIds ids;
  std::vector<uint8_t> Serialize() const { return GearIds_File::Serialize(ids); }
  static GearIdsRecord Deserialize(engine::serialization::ObjectReader& r) { return {GearIds_File::Deserialize(r)}; }
};
using GearIdsSnapshot = engine::serialization::RecordSnapshot<GearIdsRecord>;

GearIdsSnapshot& snapshotOf(std::shared_ptr<engine::serialization::SaveWriter::Source>& slot, const GearIds& ids) {
  if (!slot) slot = std::make_shared<GearIdsSnapshot>();
  // The cast holds because the slot is filled nowhere but in the line above, so it can contain no
  // other type of source.
  auto& snapshot = static_cast<GearIdsSnapshot&>(*slot);
  snapshot.update([&](GearIdsRecord& r) { r.ids = ids; });  // the copy reuses the last one's storage
  return snapshot;
}
}  // namespace

namespace {
// Body parts also come from the save file, so a value may lie outside the enumeration. This check
// has to precede ix() wherever the array is indexed.
bool validPart(CharacterBodypart bp) {
  const int k = static_cast<int>(bp);
  return k >= 0 && k < kNumCharacterBodyparts;
}
size_t ix(CharacterBodypart bp) { return static_cast<size_t>(bp); }
}  // namespace

// CurrentGear_Holder ------------------------------------------------------------------------------

void CurrentGear_Holder::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_OWNER_char", _OWNER_char);
}

void CurrentGear_Holder::Awake_callback() {
  _bodyPart_to_GearPieceInstance = {};
  _bodyPart_to_itemID.clear();
  _bodyPart_to_itemID.reserve(kNumCharacterBodyparts);  // one entry a body part, filled at the first update
}

const engine::content::Template* CurrentGear_Holder::wornTemplate_ofItem(uint32_t item_id) {
  const LootItem_Resources* resources = LootItem_Resources::instance();
  const LootItem_resource* r = resources ? resources->itemId_toResource(item_id) : nullptr;
  if (!r || r->_wornTemplate.empty()) return nullptr;
  return r->_wornTemplate.get();
}

GearPiece* CurrentGear_Holder::what_GearPiece(CharacterBodypart bp) const {
  return validPart(bp) ? _bodyPart_to_GearPieceInstance[ix(bp)].get() : nullptr;
}

// Reads the id map, not the pieces, so an item that shows nothing still reports its id. 0 means
// either an empty part or no entry.
uint32_t CurrentGear_Holder::what_GearPiece_id(CharacterBodypart bp) const {
  const uint32_t* id = findEntry(_bodyPart_to_itemID, bp);
  return id ? *id : 0;
}

engine::Transform* CurrentGear_Holder::weapon_swooshTransf(CharacterBodypart bodyPart) {
  // A null piece passes through dynamic_cast as null, so an empty part and a piece that is no
  // weapon take the same way out.
  auto* weapon = dynamic_cast<Weapon_GearPiece*>(what_GearPiece(bodyPart));
  engine::GameObject* swoosh = weapon ? weapon->_swoosh_Transf.get() : nullptr;
  return swoosh ? &swoosh->transform() : nullptr;
}

void CurrentGear_Holder::Equip_GearPiece(CharacterBodypart bp, uint32_t item_id, bool isShow_byDefault) {
  if (!validPart(bp)) {
    engine::log::error("CurrentGear_Holder::Equip_GearPiece on \"" + std::string(gameObject().name()) +
                       "\": body part " + std::to_string(static_cast<int>(bp)) + " does not exist; item " +
                       std::to_string(item_id) + " not equipped");
    return;
  }
  // The call is virtual, so the player's override runs too. When a live piece is replaced,
  // listeners hear of the change twice: first with none, then with the new piece.
  Unequip_GearPiece(bp);
  GearPiece* piece = nullptr;
  if (const engine::content::Template* t = item_id != 0 ? wornTemplate_ofItem(item_id) : nullptr) {
    if (engine::GameObject* made = t->instantiate(world())) {
      piece = made->getComponent<GearPiece>();
      if (!piece) {
        engine::log::warning("CurrentGear_Holder: the worn template \"" + std::string(t->name()) + "\" of item " +
                             std::to_string(item_id) + " carries no GearPiece; it is worn but shows nothing");
        // No slot will refer to this object, so it is destroyed here or it would stay in the world
        // without an owner.
        world().destroy(made);
      }
    }
  }
  // Both records are written before the piece's hook and the event run, so code called from either
  // already sees the new state. A null piece still gets its id recorded.
  _bodyPart_to_GearPieceInstance[ix(bp)] = piece;
  GearIds_File::setId(_bodyPart_to_itemID, bp, item_id);
  if (piece) {
    // Without an owner the piece stays recorded, but its equip is not started.
    if (Character* owner = _OWNER_char.get()) piece->exec_OnEquipped_afterStart(bp, *owner, isShow_byDefault);
  }
  _onGearPieceChanged(bp, piece);
}

void CurrentGear_Holder::Unequip_GearPiece(CharacterBodypart bp) {
  GearPiece* piece = what_GearPiece(bp);
  if (!piece) return;
  // The slot and the id are cleared before the piece is told to go, so anything it calls back
  // finds the part empty. The local pointer keeps the piece reachable for the call below.
  _bodyPart_to_GearPieceInstance[ix(bp)].reset();
  GearIds_File::setId(_bodyPart_to_itemID, bp, 0);
  piece->OnUnequiped_Destroy_plz();
  _onGearPieceChanged(bp, nullptr);
}

void CurrentGear_Holder::Notify_All_Gear_about_Ability(GearAbilNotice whatHappened, AbilityClass abil_type) {
  if (_notifyGear_onUseAbil_lock.isLocked()) return;
  // The array has a fixed size, so a hook that equips or unequips does not invalidate this loop;
  // each slot is read when its turn comes.
  for (const engine::Handle<GearPiece>& h : _bodyPart_to_GearPieceInstance) {
    GearPiece* g = h.get();
    if (!g) continue;
    switch (whatHappened) {
      case GearAbilNotice::abil_is_charging:
        g->OnChar_AbilCharingStarted(abil_type);
        break;
      case GearAbilNotice::abil_is_used:
        g->OnChar_used_Ability(abil_type);
        break;
      case GearAbilNotice::abil_channeling_started:
        g->OnChar_StartedChannel_Ability(abil_type);
        break;
      case GearAbilNotice::abil_channeling_ended:
        g->OnChar_EndedChannel_Ability(abil_type);
        break;
      case GearAbilNotice::abil_got_interrupted:
        g->OnChar_AbilGotInterrupted(abil_type);
        break;
    }
  }
}

// PlayerCurrGear_Holder ---------------------------------------------------------------------------

void PlayerCurrGear_Holder::Awake_callback() {
  // The base call empties the worn ids and must come before anything here that fills records.
  CurrentGear_Holder::Awake_callback();
  _lateCallback = Callback0(this, &PlayerCurrGear_Holder::OnLateUpdate_byCore);
  Core::register_forLateUpdate(_lateCallback);
  // The file, its path and what its first read makes, the snapshot's room and the map read into
  // are made with the scene, not at the first update's read.
  file().prepareLoad();
  GearIds_File::fillFreshIds(_loadedIds);
  snapshotOf(_idsSnapshot, _loadedIds);  // (filled again from the worn ids before any write)
  // The map is read now too (its reading makes the graph's storage); the first update takes it
  // (a file that cannot be opened now is tried again then).
  if (loadIdsInto(_loadedIds) != engine::serialization::LoadOutcome::Unavailable) _readWithScene = stampOfFile();
}

PlayerCurrGear_Holder::FileStamp PlayerCurrGear_Holder::stampOfFile() {
  FileStamp s;
  struct stat st {};
  // A failed stat leaves exists false and the rest zero, so two stamps of a missing file compare
  // equal and the fresh ids already made are used without another read.
  if (::stat(file().path().c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<uint64_t>(st.st_size);
  s.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  // Nanoseconds tell apart two writes of equal size within the same second.
  s.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return s;
}

void PlayerCurrGear_Holder::OnDestroy_callback() {
  // The callback points at this holder, so it must not outlive it. It is still empty when
  // Awake_callback has not run.
  if (!_lateCallback.empty()) Core::unregister_LateUpdate(_lateCallback);
}

engine::serialization::SaveFile& PlayerCurrGear_Holder::file() {
  // The path is settled at the first call; a data folder that changes later is not picked up.
  if (!_file) _file.emplace(engine::serialization::dataFolder() / save_fileName);
  return *_file;
}

void PlayerCurrGear_Holder::Equip_GearPiece(CharacterBodypart bp, uint32_t item_id, bool isShow_byDefault) {
  CurrentGear_Holder::Equip_GearPiece(bp, item_id, isShow_byDefault);
  if (!_ignoreSaveToDisk) {
    _shouldSaveToDisk = true;
    // A new change cancels the wait after a failed write, so the next late phase saves at once.
    _retryIn = 0;
  }
}

void PlayerCurrGear_Holder::Unequip_GearPiece(CharacterBodypart bp) {
  CurrentGear_Holder::Unequip_GearPiece(bp);
  if (!_ignoreSaveToDisk) {
    _shouldSaveToDisk = true;
    _retryIn = 0;
  }
}

GearIds PlayerCurrGear_Holder::Load_ids_FromDisk() {
  GearIds ids;
  loadIdsInto(ids);
  return ids;
}

engine::serialization::LoadOutcome PlayerCurrGear_Holder::loadIdsInto(GearIds& ids) {
  ids.clear();
  const engine::serialization::LoadOutcome outcome =
      file().load([&ids](engine::serialization::ObjectReader& r) { ids = GearIds_File::Deserialize(r); });
  // Callers can rely on a filled map whatever the outcome; the outcome alone tells a real load
  // from the fallback.
  if (outcome != engine::serialization::LoadOutcome::Loaded || ids.empty()) GearIds_File::fillFreshIds(ids);
  return outcome;
}

void PlayerCurrGear_Holder::EquipAll_fromDisk() {
  // Equip_GearPiece is virtual and marks the holder dirty, so without this flag each scene start
  // would write back what it had just read.
  _ignoreSaveToDisk = true;
  if (!_readWithScene || *_readWithScene != stampOfFile()) loadIdsInto(_loadedIds);
  // The early read serves once; a later call goes to the disk again.
  _readWithScene.reset();
  for (const auto& [bp, id] : _loadedIds) {
    if (!validPart(bp)) {
      engine::log::warning("PlayerCurrGear_Holder: \"pcgrh.dat\" names body part " +
                           std::to_string(static_cast<int>(bp)) + ", which does not exist; skipped");
      continue;
    }
    _bodyPart_to_GearPieceInstance[ix(bp)].reset();
    // The id is set even when it is 0, so a part the file lists as empty gets an entry too.
    GearIds_File::setId(_bodyPart_to_itemID, bp, 0);
    if (id != 0) Equip_GearPiece(bp, id, true);
  }
  _ignoreSaveToDisk = false;
}

void PlayerCurrGear_Holder::Start_FirstUpdate() {
  CurrentGear_Holder::Start_FirstUpdate();
  EquipAll_fromDisk();
  snapshotOf(_idsSnapshot, _bodyPart_to_itemID);  // its storage, before the first save
  const auto& toId = Crafting::LootInfo::_lootItemEnum_toID();
  // These follow the file's pieces, so they replace whatever it put on these two parts. Saving is
  // no longer suppressed, so the next late phase writes the result.
  Equip_GearPiece(CharacterBodypart::cloak_Transf, toId.at(LIE::InauguralShield), true);
  Equip_GearPiece(CharacterBodypart::rightPalmGrip_Transf, toId.at(LIE::InauguralSword), true);
}


bool PlayerCurrGear_Holder::Save_ids_ToDisk() {
  // From here the file may differ from the map read with the scene, so that read must not be
  // reused.
  _readWithScene.reset();
  snapshotOf(_idsSnapshot, _bodyPart_to_itemID);
  // True is not the last word: a write that would not read back is reported later through
  // takeRefusal.
  return file().store(_idsSnapshot);
}

void PlayerCurrGear_Holder::OnLateUpdate_byCore() {
  if (_idsSnapshot && static_cast<GearIdsSnapshot&>(*_idsSnapshot).takeRefusal()) {
    // The writer's thread found the last write would not read back: as a failed write.
    _shouldSaveToDisk = true;
    _retryIn = kRetryFrames;
  }
  // With _retryIn at 60 after a failed save, the next 59 late phases return here and the 60th
  // counts down to 0 and goes on to save. At 0 the line lets every phase through.
  if (_retryIn > 0 && --_retryIn > 0) return;
  if (!_shouldSaveToDisk) return;
  _shouldSaveToDisk = false;
  if (!Save_ids_ToDisk()) {  // logged; tried again a second later, or at the next change
    _shouldSaveToDisk = true;
    _retryIn = kRetryFrames;
  }
}

}  // namespace hw
