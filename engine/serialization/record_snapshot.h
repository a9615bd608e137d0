// RecordSnapshot<T>: a record's copy that the save writer turns into bytes on its thread, so the
// frame that saves copies the record and serialises nothing.
//
// Rules: the holder calls take(record) in the frame (the copy reuses the storage of the last one:
// once a copy of the record's size was taken, taking another of that size allocates nothing) and
// hands the snapshot to SaveFile::store. The writer's thread serialises the copy with
// T::Serialize() and reads the bytes back with T::Deserialize before they are written, as
// SaveFile::store(bytes, bind) does in the frame. Bytes that would not read back are not written;
// takeRefusal() tells the holder once, so it keeps its record to write again. A take while the
// writer serialises waits for it (a copy is never read while it changes). T: the record type
// (copyable, with `std::vector<uint8_t> Serialize() const` and `static T Deserialize(ObjectReader&)`).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/serialization/object_reader.h"
#include "engine/serialization/save_file.h"
#include "engine/serialization/save_writer.h"

namespace engine::serialization {

template <class T>
class RecordSnapshot final : public SaveWriter::Source {
 public:
  /// Copies `record` as it is now; the next write made from the snapshot holds this copy.
  void take(const T& record) {
    std::lock_guard<std::mutex> guard(lock_);
    if (copy_)
      *copy_ = record;  // the copy's storage is reused
    else
      copy_.emplace(record);
  }

  /// As take(record), after copying `widest` (the record with its lists at their longest) under the
  /// same lock, so the copy keeps room for the widest: later takes of records no wider allocate
  /// nothing. The wide copy is never written (no write can read the copy between the two).
  void takeWithRoomOf(const T& record, const T& widest) {
    std::lock_guard<std::mutex> guard(lock_);
    if (copy_)
      *copy_ = widest;
    else
      copy_.emplace(widest);
    *copy_ = record;
  }

  /// The same through `fill(T&)`, which sets the copy from what the holder keeps in another form
  /// (made default-constructed first).
  template <class Fill>
  void update(Fill&& fill) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!copy_) copy_.emplace();
    fill(*copy_);
  }

  bool produce(std::vector<uint8_t>& bytes, std::string& reason) override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!copy_) {
        reason = "no record was taken";
        refused_ = true;
        return false;
      }
      bytes = copy_->Serialize();
    }
    reason = bindBytes(bytes, [](ObjectReader& r) { (void)T::Deserialize(r); });
    if (reason.empty()) return true;
    refused_ = true;
    return false;
  }

  /// True once after a write made from the snapshot was refused because it would not read back.
  bool takeRefusal() { return refused_.exchange(false); }

 private:
  std::mutex lock_;
  std::optional<T> copy_;
  std::atomic<bool> refused_{false};
};

}  // namespace engine::serialization
