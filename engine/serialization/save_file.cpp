/*
 * Loads and stores one record file, with two flags deciding whether a store may replace what is on
 * the disk. A load waits for the file's queued writes, then reads, parses and binds, and its
 * outcome updates the flags. Both stores pass through readyToStore, which refuses while the file
 * is still unread and first moves an unreadable one away. Accepted writes go to the installed
 * writer, or without one to storeSaveFile on the calling thread.
 */
#include "engine/serialization/save_file.h"

#include "engine/core/log.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/nrbf_graph.h"
#include "engine/serialization/save_writer.h"

namespace engine::serialization {

namespace fs = std::filesystem;

// An empty result means success. The binder returns nothing, so its failures show only in the
// reader's state, checked after it has run; what it filled by then must be discarded when a reason
// comes back.
std::string bindBytes(std::span<const uint8_t> bytes, const Binder& bind) {
  ParseResult parsed = parseGraphInPlace(bytes);  // `bytes` outlives the binding
  if (!parsed.ok) return parsed.error + " (at byte " + std::to_string(parsed.offset) + ")";
  ObjectReader reader(parsed.graph);
  bind(reader);
  return reader.ok() ? std::string() : reader.error();
}

// Runs after waitFor in both callers, since a write still under way has a temporary file of its
// own. The flag is set before the attempt, so there is one per SaveFile.
void SaveFile::checkTempFile() {
  if (tempChecked_) return;
  tempChecked_ = true;
  if (removeStaleTempFile(file_))
    log::info("Removed " + tempFileFor(file_).filename().string() + " left by an interrupted write");
}

void SaveFile::prepareLoad() {
  // As a load: the temporary file may be a write of this file still under way.
  if (SaveWriter* writer = saveWriter()) {
    writer->waitFor(file_);
    writer->prepare(file_);
  }
  checkTempFile();
  if (folder_.empty()) folder_ = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
}

LoadOutcome SaveFile::load(const Binder& bind) {
  // The file is read as the last store left it, not as it was before that store's write landed.
  if (SaveWriter* writer = saveWriter()) {
    writer->waitFor(file_);
    writer->prepare(file_);
  }
  checkTempFile();
  FileBytes f = readWholeFile(file_);
  std::string reason;
  switch (f.status) {
    case FileReadStatus::Missing:
      awaitingLoad_ = asidePending_ = false;
      if (folder_.empty()) folder_ = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
      if (ensureFolder(folder_)) touchFile(file_);
      return LoadOutcome::Missing;
    case FileReadStatus::Empty:
      awaitingLoad_ = asidePending_ = false;
      return LoadOutcome::Empty;
    case FileReadStatus::Failed:
      // Returns before setFileAside, so a file that may be intact keeps its name. Lasting failures
      // leave the switch and are set aside like bad content.
      if (f.transient) {
        // Told once until it reads: a holder tries again every second.
        if (!awaitingLoad_)
          log::error("Save file " + file_.string() + " cannot be opened now: " + f.error +
                     "; it is left in place, not written over, and read again later");
        awaitingLoad_ = true;
        return LoadOutcome::Unavailable;
      }
      reason = f.error;
      break;
    case FileReadStatus::Read:
      reason = bindBytes(f.bytes, bind);
      if (reason.empty()) {
        awaitingLoad_ = asidePending_ = false;
        return LoadOutcome::Loaded;
      }
      break;
  }
  awaitingLoad_ = false;
  fs::path aside = setFileAside(file_);
  // An empty path means the move failed; readyToStore then repeats it before a store can replace
  // the file.
  asidePending_ = aside.empty();
  log::error("Save file " + file_.string() + " cannot be read: " + reason +
             (aside.empty()
                  ? std::string("; a fresh record is used and the file is set aside before it is written over")
                  : "; it was kept as " + aside.filename().string() + " and a fresh record is used"));
  return LoadOutcome::Unreadable;
}

bool SaveFile::store(std::span<const uint8_t> bytes, const Binder& bind) {
  if (awaitingLoad_) return readyToStore();  // logged there
  // Checked before readyToStore, so bytes that are refused never cause the old file to be moved.
  if (std::string reason = bindBytes(bytes, bind); !reason.empty()) {
    log::error("Save file " + file_.string() + " is not written: the record would not read back: " + reason);
    return false;
  }
  if (!readyToStore()) return false;
  if (SaveWriter* writer = saveWriter()) {
    // The writer copies the bytes into its lane, so the caller's buffer may go once this returns.
    writer->submit(file_, bytes);
    return true;
  }
  return storeSaveFile(file_, bytes);
}

bool SaveFile::readyToStore() {
  if (awaitingLoad_) {
    log::error("Save file " + file_.string() +
               " is not written: it could not be read yet, and writing would replace it");
    return false;
  }
  if (asidePending_) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as a file to move.
    // When nothing is there, the pending state simply ends.
    if (fs::exists(fs::symlink_status(file_, ec))) {
      fs::path aside = setFileAside(file_);
      if (aside.empty()) {
        log::error("Save file " + file_.string() + " is not written: the unreadable file cannot be kept aside yet");
        return false;
      }
      log::info("The unreadable " + file_.filename().string() + " was kept as " + aside.filename().string());
    }
    asidePending_ = false;
  }
  return true;
}

bool SaveFile::store(const std::shared_ptr<SaveWriter::Source>& source) {
  if (!source || !readyToStore()) return false;
  if (SaveWriter* writer = saveWriter()) {
    writer->submit(file_, source);
    return true;
  }
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!source->produce(bytes, reason)) {
    log::error("Save file " + file_.string() + " is not written: the record would not read back: " + reason);
    return false;
  }
  return storeSaveFile(file_, bytes);
}

void SaveFile::remove() {
  // A write still queued would otherwise recreate the file after its deletion.
  if (SaveWriter* writer = saveWriter()) writer->waitFor(file_);
  std::error_code ec;
  fs::remove(file_, ec);
}

LoadOutcome loadSaveFile(const fs::path& file, const Binder& bind) { return SaveFile(file).load(bind); }

bool storeSaveFile(const fs::path& file, std::span<const uint8_t> bytes) {
  // A bare file name has an empty parent and needs no folder made.
  fs::path folder = file.parent_path();
  if (!folder.empty() && !ensureFolder(folder)) return false;
  return writeFileAtomically(file, bytes);
}

}  // namespace engine::serialization
