/*
 * Keeps typed preferences in memory and saves them as a JSON file, either at once or on a writer
 * thread. Setters change the entries and bump a change count; the saving calls compare that count
 * with the ones last written, failed and handed over to decide whether there is work. A background
 * save copies the entries into a pending map under a lock, and the writer swaps it out and writes
 * it unlocked. Map nodes are recycled through spare lists. How the file was read at load decides
 * whether it may be written over.
 */
#include "engine/prefs/preference_store.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/serialization/data_folder.h"

namespace engine::prefs {

namespace fs = std::filesystem;
namespace es = engine::serialization;
using json = nlohmann::json;

namespace {

/// The double whose shortest decimal form is that of `f`, so the file shows 0.1 and not
/// 0.100000001490116; reading it back as a float gives `f` again.
double readableDouble(float f) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  // The plain widened value remains as the result if either text conversion fails.
  double d = f;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

/// Why `doc` is not a preference file of this version; empty when it is one.
std::string checkShape(const json& doc) {
  if (!doc.is_object()) return "the file is not a JSON object";
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() || format->get<std::string>() != PreferenceStore::kFormatName)
    return std::string("\"format\" is not \"") + PreferenceStore::kFormatName + "\"";
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() ||
      version->get<int64_t>() != PreferenceStore::kFormatVersion)
    return "\"version\" is not " + std::to_string(PreferenceStore::kFormatVersion);
  auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) return "\"entries\" is not an object";
  for (const auto& [key, entry] : entries->items()) {
    const std::string where = "entry \"" + key + "\"";
    // The size test also makes the begin() calls below valid, since an empty object has no first
    // member.
    if (!entry.is_object() || entry.size() != 1) return where + " does not hold exactly one of int, float, string";
    const std::string& kind = entry.begin().key();
    const json& value = entry.begin().value();
    if (kind == "int") {
      if (!value.is_number_integer()) return where + ": \"int\" is not a whole number";
      // Unsigned values are compared as unsigned, because one above the int64 range would turn
      // negative in a signed read and could seem to fit. So 2147483647 passes and 2147483648 is
      // refused.
      bool fits = value.is_number_unsigned() ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                                             : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                                   value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
      if (!fits) return where + ": \"int\" is outside the 32-bit range";
    } else if (kind == "float") {
      if (!value.is_number()) return where + ": \"float\" is not a number";
      // A number such as 1e39 is finite as a double but too large for a float, so it is refused
      // here before readFile narrows it.
      double d = value.get<double>();
      if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max()))
        return where + ": \"float\" is outside the 32-bit float range";
    } else if (kind == "string") {
      if (!value.is_string()) return where + ": \"string\" is not a string";
    } else {
      return where + ": unknown kind \"" + kind + "\"";
    }
  }
  return {};
}

}  // namespace

// Tops the list up to `count` map nodes. Nodes can't be made on their own, so they are built in a
// temporary map and extracted from it. The reserve also sets the limit that keepSpare works to.
void PreferenceStore::makeSpares(Spares& spares, size_t count) {
  spares.reserve(count);
  Entries made;
  for (size_t i = spares.size(); i < count; ++i) {
    std::string key(kSpareTextRoom, '\0');  // (distinct keys only while they are made)
    // Assigning the short number keeps the large buffer, so a later key that fits in it needs no
    // allocation.
    key.assign(std::to_string(i));
    std::string text;
    text.reserve(kSpareTextRoom);
    made.emplace(std::move(key), Value(std::move(text)));
  }
  while (!made.empty()) spares.push_back(made.extract(made.begin()));
}

// The key must not be in the map yet. A recycled node still holds the value it had last, so
// callers assign the returned value at once. With no spares left, an ordinary node is allocated.
PreferenceStore::Value& PreferenceStore::addEntry(Entries& into, Spares& spares, std::string_view key) {
  if (spares.empty()) return into.emplace(std::string(key), Value()).first->second;
  Entries::node_type entry = std::move(spares.back());
  spares.pop_back();
  entry.key().assign(key);
  return into.insert(std::move(entry)).position->second;
}

void PreferenceStore::keepSpare(Spares& spares, Entries::node_type&& entry) {
  // Filling only up to the capacity means the list never reallocates; a node beyond that is freed
  // with its handle.
  if (spares.size() < spares.capacity()) spares.push_back(std::move(entry));
}

// Makes `to` equal to `from`. Keys that are gone are removed first, so their nodes are already
// among the spares when the second loop needs some for new keys.
void PreferenceStore::copyEntries(const Entries& from, Entries& to, Spares& spares) {
  for (auto it = to.begin(); it != to.end();) {
    if (from.find(it->first) != from.end()) {
      ++it;
      continue;
    }
    // The iterator steps on before extract() takes its node out of the map; afterwards it could no
    // longer be used to go on.
    keepSpare(spares, to.extract(it++));
  }
  for (const auto& [key, value] : from) {
    auto it = to.find(key);
    if (it != to.end())
      it->second = value;  // (a text of the same kind is copied into the storage it has)
    else
      addEntry(to, spares, key) = value;
  }
}

// A value that already holds a text keeps its buffer, and another kind is replaced by a new
// string.
void PreferenceStore::setText(Value& value, std::string_view text) {
  if (auto* t = std::get_if<std::string>(&value))
    t->assign(text);
  else
    value = std::string(text);
}

PreferenceStore::PreferenceStore(fs::path folder, std::string fileName)
    : folder_(std::move(folder)), file_(folder_ / fileName) {
  load();
  // The storage of later changes, made now: entries for new keys, and the loaded entries in both
  // maps handed to the writer (its first hand-over copies values only).
  makeSpares(spareEntries_, kSpareEntries);
  copyEntries(entries_, pendingEntries_, sparePending_);
  copyEntries(entries_, writingEntries_, sparePending_);
  // One list serves both the pending and the writing map, hence twice the count.
  makeSpares(sparePending_, 2 * kSpareEntries);
  // Started with the store (the game opens it before play): a save in play starts no thread.
  writer_ = std::thread([this] { writerLoop(); });
}

PreferenceStore::~PreferenceStore() {
  if (writer_.joinable()) {
    // The writer finishes what was handed over before it is told to stop. Only after the join does
    // the final flush run, so no other thread writes the file then.
    waitForWriter();
    {
      std::lock_guard<std::mutex> guard(writerLock_);
      stopWriter_ = true;
    }
    writerWake_.notify_one();
    writer_.join();
  }
  if (dirty()) {
    failedChanges_ = ~uint64_t{0};  // a last attempt even after a failed one
    flush();
  }
}

// Fills `into` only when it returns Loaded; every other status leaves it as it was. Transient
// failures leave the file alone, while a file that is unreadable, not JSON or of the wrong shape
// goes on to be set aside below.
LoadStatus PreferenceStore::readFile(std::map<std::string, Value, std::less<>>& into) {
  es::FileBytes read = es::readWholeFile(file_);
  std::string why;
  switch (read.status) {
    case es::FileReadStatus::Missing:
      return LoadStatus::NoFile;
    case es::FileReadStatus::Empty:
      log::warning("Preferences " + file_.string() + " is an empty file: starting with no preferences");
      return LoadStatus::Empty;
    case es::FileReadStatus::Failed: {
      std::error_code ec;
      if (!fs::exists(file_, ec) && !ec) return LoadStatus::NoFile;  // the folder is missing or is not a folder
      if (read.transient) {
        log::error("Preferences " + file_.string() + " cannot be opened now (" + read.error +
                   "): it is left in place, not written over, and read again later");
        return LoadStatus::Unavailable;
      }
      why = "cannot be read (" + read.error + ")";
      break;
    }
    case es::FileReadStatus::Read: {
      json doc = json::parse(read.bytes.begin(), read.bytes.end(), nullptr, /*allow_exceptions=*/false,
                             /*ignore_comments=*/true);
      if (doc.is_discarded()) {
        why = "is not valid JSON";
        break;
      }
      // The whole document is checked before anything is converted, so one bad entry refuses the
      // file instead of loading half of it, and the conversions below can rely on kinds and
      // ranges.
      why = checkShape(doc);
      if (!why.empty()) break;
      into.clear();
      for (const auto& [key, entry] : doc["entries"].items()) {
        const std::string& kind = entry.begin().key();
        const json& value = entry.begin().value();
        if (kind == "int")
          into.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
        else if (kind == "float")
          into.emplace(key, static_cast<float>(value.get<double>()));
        else
          into.emplace(key, value.get<std::string>());
      }
      return LoadStatus::Loaded;
    }
  }
  fs::path aside = es::setFileAside(file_);
  log::error("Preferences " + file_.string() + " " + why + ": starting with no preferences" +
             (aside.empty() ? std::string(" (the file is left in place)")
                            : "; the file is kept as " + aside.filename().string()));
  // Unreadable means the file is still in its place, and writeText() then refuses to replace it.
  return aside.empty() ? LoadStatus::Unreadable : LoadStatus::SetAside;
}

void PreferenceStore::load() {
  loadStatus_ = readFile(entries_);
  retryCountdown_ = kRetryFlushes;
}

// Returns false only while the file still can't be opened. It reads into a separate map, so the
// entries in memory survive every outcome but Loaded.
bool PreferenceStore::retryLoad() {
  if (loadStatus_ != LoadStatus::Unavailable) return true;
  retryCountdown_ = kRetryFlushes;
  std::map<std::string, Value, std::less<>> read;
  const LoadStatus status = readFile(read);
  if (status == LoadStatus::Unavailable) return false;
  loadStatus_ = status;
  if (status == LoadStatus::Loaded) {
    // The file's values win: the ones in memory were set over fallbacks the file may contradict.
    if (changes_ != writtenChanges_)
      log::warning("Preferences " + file_.string() +
                   " could be read at last: changes made while it could not be read are dropped");
    entries_ = std::move(read);
    // Memory now matches the file, so the state counts as written.
    writtenChanges_ = changes_;
  } else {
    log::info("Preferences " + file_.string() + " could be read at last: it held no preferences");
  }
  return true;
}

bool PreferenceStore::hasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void PreferenceStore::deleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  keepSpare(spareEntries_, entries_.extract(it));
  changed();
}

// A key of another kind gives the fallback, as a missing key does: after setFloat("a", 1),
// getInt("a", 5) returns 5. The other getters follow the same rule.
int32_t PreferenceStore::getInt(std::string_view key, int32_t fallback) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  const auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : fallback;
}

float PreferenceStore::getFloat(std::string_view key, float fallback) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view fallback) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::string(fallback);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

void PreferenceStore::setInt(std::string_view key, int32_t value) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Storing the same value of the same kind isn't a change, so it causes no write. A different
    // kind under the key is replaced.
    if (const auto* v = std::get_if<int32_t>(&it->second); v && *v == value) return;
    it->second = value;
  } else {
    addEntry(entries_, spareEntries_, key) = value;
  }
  changed();
}

bool PreferenceStore::setFloat(std::string_view key, float value) {
  // JSON has no form for NaN or infinity, and checkShape() refuses a whole file over one entry
  // that isn't a finite number.
  if (!std::isfinite(value)) {
    log::error("Preferences: refused to store a value that is not a finite number under \"" + std::string(key) + "\"");
    return false;
  }
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    if (const auto* v = std::get_if<float>(&it->second); v && *v == value) return true;
    it->second = value;
  } else {
    addEntry(entries_, spareEntries_, key) = value;
  }
  changed();
  return true;
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second); v && *v == value) return;
    setText(it->second, value);
  } else {
    setText(addEntry(entries_, spareEntries_, key), value);
  }
  changed();
}

std::string PreferenceStore::serialize() const { return serializeEntries(entries_); }

// Works only on the map it is given, so the writer thread can use it on its own copy. Each entry
// becomes an object whose single member names the kind, as in "volume": {"float": 0.1}, which is
// the shape checkShape() asks for.
std::string PreferenceStore::serializeEntries(const std::map<std::string, Value, std::less<>>& from) {
  json entries = json::object();
  for (const auto& [key, value] : from) {
    if (const auto* i = std::get_if<int32_t>(&value))
      entries[key] = {{"int", *i}};
    else if (const auto* f = std::get_if<float>(&value))
      entries[key] = {{"float", readableDouble(*f)}};
    else
      entries[key] = {{"string", std::get<std::string>(value)}};
  }
  json doc = {{"format", kFormatName}, {"version", kFormatVersion}, {"entries", std::move(entries)}};
  // Invalid UTF-8 in a key or string is written as U+FFFD rather than failing the whole file.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool PreferenceStore::writeText(const std::string& text) {
  if (loadStatus_ == LoadStatus::Unreadable) {
    // The unreadable file could not be moved aside: writing would destroy it.
    log::error("Preferences " + file_.string() + " are not written: the unreadable file there could not be kept aside");
    return false;
  }
  return es::ensureFolder(folder_) &&
         es::writeFileAtomically(file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool PreferenceStore::flush() {
  waitForWriter();  // a background write of an older state must not land after this one
  if (!retryLoad()) return false;  // the file is not written over before it was read
  if (!dirty()) return true;
  // Without this test, each call would repeat a failed write of the same state; the destructor
  // gets past it by changing failedChanges_.
  if (failedChanges_ == changes_) return false;  // already failed for this state; wait for a change
  const uint64_t writing = changes_;
  // For an unreadable file writeText() refuses whatever it is given, so the entries aren't
  // serialized.
  const bool ok = writeText(loadStatus_ == LoadStatus::Unreadable ? std::string() : serialize());
  if (ok) {
    writtenChanges_ = writing;
  } else {
    failedChanges_ = writing;
  }
  return ok;
}

void PreferenceStore::flushInBackground() {
  if (loadStatus_ == LoadStatus::Unavailable) {
    // load() and each retry reset the countdown. With kRetryFlushes at 3, two calls would return
    // here and the third would read the file again.
    if (--retryCountdown_ > 0) return;
    waitForWriter();
    if (!retryLoad()) return;
  }
  // Skips a state that is saved, has failed or is already with the writer. If change 7 was handed
  // over, further calls do nothing until change 8.
  if (!dirty() || failedChanges_ == changes_ || handedChanges_ == changes_) return;
  handedChanges_ = changes_;
  {
    // The entries are copied into storage kept for the hand-over (the entries of keys it holds
    // already take their values in place); the writer's thread turns them into text.
    std::lock_guard<std::mutex> guard(writerLock_);
    // If the writer hasn't taken the previous hand-over yet, this newer state replaces it and the
    // older one is never written.
    copyEntries(entries_, pendingEntries_, sparePending_);
    pendingBlank_ = loadStatus_ == LoadStatus::Unreadable;
    pendingChanges_ = changes_;
    hasPending_ = true;
  }
  if (!writer_.joinable()) writer_ = std::thread([this] { writerLoop(); });
  writerWake_.notify_one();
}

void PreferenceStore::waitForWriter() {
  if (!writer_.joinable()) return;
  std::unique_lock<std::mutex> guard(writerLock_);
  // Both flags are needed: hasPending_ drops as soon as the writer takes the entries, while
  // writing_ stays set until the file operation is over.
  writerIdle_.wait(guard, [this] { return !hasPending_ && !writing_; });
}

void PreferenceStore::writerLoop() {
  std::unique_lock<std::mutex> guard(writerLock_);
  for (;;) {
    writerWake_.wait(guard, [this] { return hasPending_ || stopWriter_; });
    // Pending work is looked at before the stop request, so a state handed over before stopping is
    // still written.
    if (!hasPending_) return;  // stopping, nothing left
    // After the swap the writer alone uses writingEntries_, while the next hand-over fills the
    // other map and reuses the nodes in it.
    writingEntries_.swap(pendingEntries_);
    const bool blank = pendingBlank_;
    const uint64_t writing = pendingChanges_;
    hasPending_ = false;
    writing_ = true;
    // The lock is released for the slow part, so a hand-over during a write doesn't wait for the
    // disk.
    guard.unlock();
    const bool ok = writeText(blank ? std::string() : serializeEntries(writingEntries_));
    if (ok)
      writtenChanges_ = writing;
    else
      failedChanges_ = writing;
    guard.lock();
    // Cleared only after the outcome is recorded, so whoever waitForWriter() releases sees the
    // counts of the finished write.
    writing_ = false;
    writerIdle_.notify_all();
  }
}

}  // namespace engine::prefs
