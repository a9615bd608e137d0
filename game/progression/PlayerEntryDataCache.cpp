/*
 * Answers leaderboard rows by rank from a local map and fills that map by pulling ranges from the
 * online service. getDataAtIndex answers, waits or starts fetchData, a sequence that requests the
 * range and sleeps until loadDataProgress clears _connIsUploading. loadDataProgress decodes the
 * reply and replaces the map, after which the sequence calls the waiting callbacks. At most one
 * pull is current: a new one stops the old, drops its callbacks and disconnects the observer.
 * While the game is paused, OnUpdate asks for rank 0 on a timer.
 */
#include "game/progression/PlayerEntryDataCache.h"

#include <algorithm>
#include <charconv>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/CoreStepComponent.h"
#include "game/foundation/Extensions.h"

namespace hw {

namespace {

// The whole text must be one number that fits 32 bits: "+12" gives 12, while "+", "12a" and
// "2147483648" are refused. from_chars takes no plus sign itself, so it is skipped first. Use out
// only when the result is true.
bool decimal(std::string_view text, int32_t& out) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (*begin == '+') ++begin;  // a sign is allowed, as in the service's own number format
  if (begin == end) return false;
  const auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end;
}

// Server text in the log: control characters become '?', so a reply cannot drive the console.
std::string plainText(std::string_view text) {
  std::string out(text.substr(0, 300));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (text.size() > 300) out += "...";
  return out;
}

// For the timed request, which needs no answer.
void noEntry(const playerEntryData&) {}

}  // namespace

void playerEntryData::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "player_id", player_id);
  engine::field(v, "nickname", nickname);
  engine::field(v, "rank", rank);
  engine::field(v, "message", message);
  engine::field(v, "avatarImageIX", avatarImageIX);
}

void PlayerEntryDataCache::describeFields(engine::FieldVisitor& v) {
  UploaderPanelHandler::describeFields(v);
  // Stored with the scene as two parallel lists, filled from the cache before storing and read
  // back into it after loading.
  if (!v.isReading()) {
    // Emptied first, or storing twice would append the same entries again.
    keys.clear();
    values.clear();
    for (const auto& [rank, entry] : _localCache) {
      keys.push_back(rank);
      values.push_back(entry);
    }
  }
  engine::field(v, "keys", keys);
  engine::field(v, "values", values);
  if (v.isReading()) {
    _localCache.clear();
    const std::size_t n = std::min(keys.size(), values.size());
    if (keys.size() != values.size())
      engine::log::error("PlayerEntryDataCache: " + std::to_string(keys.size()) + " keys but " +
                         std::to_string(values.size()) + " values; only the first " + std::to_string(n) + " are kept");
    for (std::size_t i = 0; i < n; ++i) _localCache[keys[i]] = values[i];
  }
}

void PlayerEntryDataCache::onCreated() {
  UploaderPanelHandler::onCreated();
  // An object that does not become the instance never registers its step, and _registered keeps
  // onDestroyed from removing one it never added.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  registerCoreStep(this, &PlayerEntryDataCache::OnUpdate);
  _registered = true;
}

void PlayerEntryDataCache::onDestroyed() {
  if (_registered) unregisterCoreStep(this, &PlayerEntryDataCache::OnUpdate);
  _registered = false;
  UploaderPanelHandler::onDestroyed();
}

// Connecting and disconnecting both build the delegate here, so they name the same object and
// method.
ConnProgressObserverDelegate PlayerEntryDataCache::observer() {
  return ConnProgressObserverDelegate(this, &PlayerEntryDataCache::loadDataProgress);
}

bool PlayerEntryDataCache::pullRunning() const {
  return _currPullRoutine && world().sequences().running(_currPullRoutine);
}

void PlayerEntryDataCache::OnUpdate() {
  if (!Core::isPaused()) return;
  const double now = world().clock().realtimeSinceStartup;
  // The start value of -10 lets the first paused step through at once.
  if (now - _lastUpdateTime < _cacheFixedUpdateTime) return;
  if (pullRunning() && _requestedMinMaxDataIndices.Hugs(0, _triggerOffset)) return;
  getDataAtIndex(0, PlayerEntryLoadedDelegate(&noEntry));
  _lastUpdateTime = static_cast<float>(now);
  engine::log::info("updated!");
}

// A rank in the cache is answered at once, and may be answered again when a pull ends. A pull for
// rank 30 spans 20 to 40: while it runs, asking for 33 needs 27 to 39 and waits, but asking for 36
// needs 30 to 42 and replaces it.
void PlayerEntryDataCache::getDataAtIndex(int index, const PlayerEntryLoadedDelegate& onCompleted) {
  const auto cached = _localCache.find(index);
  const bool had = cached != _localCache.end();
  if (had) onCompleted(cached->second);
  const bool covered = _requestedMinMaxDataIndices.Hugs(std::max(index - 6, 0), index + 6);
  if (covered && pullRunning()) {
    _onPullRoutineCompleted.try_emplace(index, onCompleted);
    return;
  }
  if (had && covered) return;
  if (_currPullRoutine) stopSequence(_currPullRoutine);
  _currPullRoutine = {};
  _onPullRoutineCompleted.clear();
  // Without this a late reply to the old request could end the new pull.
  if (CoreNetwork* client = CoreNetwork::instance()) client->DisconnectConnProgressDelegate(observer());
  // Stored before the sequence starts, so that a pull finishing early still finds its callback.
  _onPullRoutineCompleted[index] = onCompleted;
  const engine::SequenceHandle h = startSequence(fetchData(index));
  // A sequence already over must not replace the empty handle, or the handle of a pull that one of
  // its callbacks began.
  if (world().sequences().running(h)) _currPullRoutine = h;
}

engine::Sequence PlayerEntryDataCache::fetchData(int arroundIndex) {
  const int half = _numCache / 2;
  iVector2 range{arroundIndex - half, arroundIndex + half};
  // Near the top the range is shifted, not cut, to keep its width: rank 3 gives -7 to 13, which
  // becomes 0 to 20.
  if (range.int_a < 0) range = {0, range.int_b - range.int_a};
  _requestedMinMaxDataIndices = range;
  // Set before the request, so that an answer arriving inside the call isn't overwritten and then
  // waited for.
  _connIsUploading = true;
  if (CoreNetwork* client = CoreNetwork::instance())
    client->LoadLeaderboard(range, observer());
  else
    engine::log::error("PlayerEntryDataCache: no online-service client in the scene; the leaderboard stays as it is");
  while (_connIsUploading) co_await engine::NextFrame{};
  // The pull is over before the callbacks run: one that asks again starts a pull of its own
  // without stopping this one from inside, and its waiting callback is not forgotten here.
  _currPullRoutine = {};
  std::map<int, PlayerEntryLoadedDelegate> waiting = std::move(_onPullRoutineCompleted);
  // A moved-from map has no guaranteed content, so it is emptied explicitly.
  _onPullRoutineCompleted.clear();
  for (const auto& [index, callback] : waiting) {
    const auto it = _localCache.find(index);
    // A rank the cache doesn't hold after the pull gets no call.
    if (it == _localCache.end()) continue;
    const playerEntryData entry = it->second;  // a callback may change the cache
    callback(entry);
  }
}

void PlayerEntryDataCache::loadDataProgress(float connProgress, const std::string& responseMessage, bool was_error) {
  (void)was_error;
  if (connProgress < 1) return;
  // Cleared before the reply is checked, so that an error or an unexpected reply ends the wait
  // too; the callbacks then get what the cache already held.
  _connIsUploading = false;
  std::string message = responseMessage;
  e_backslashes(message);
  if (message.rfind(kReplyMarker, 0) != 0) {
    engine::log::warning("PlayerEntryDataCache: unexpected response from the server: " + plainText(message));
    return;
  }
  if (CoreNetwork* client = CoreNetwork::instance()) client->DisconnectConnProgressDelegate(observer());
  const std::vector<playerEntryData> entries = decodePlayerDataString(message, kReplyMarker);
  if (!entries.empty()) enrollDecodedEntries(entries);
}

// For example, "250>7<Nick<3<a<b>" after the marker gives a total of 250 and one entry: id 7,
// nickname Nick, rank 3, message "a<b".
std::vector<playerEntryData> PlayerEntryDataCache::decodePlayerDataString(std::string_view raw_message,
                                                                         std::string_view welcome_suffix) {
  std::string_view rest = raw_message;
  if (rest.substr(0, welcome_suffix.size()) == welcome_suffix) rest.remove_prefix(welcome_suffix.size());
  const std::size_t totalEnd = rest.find('>');
  int32_t total = 0;
  if (totalEnd == std::string_view::npos || !decimal(rest.substr(0, totalEnd), total)) {
    engine::log::warning("PlayerEntryDataCache: a leaderboard reply without a readable total; dropped");
    return {};
  }
  rest.remove_prefix(totalEnd + 1);
  std::vector<playerEntryData> entries;
  while (!rest.empty()) {
    const std::size_t end = rest.find('>');
    // Without a closing '>' the rest of the text is taken as the last record.
    const std::string_view record = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (record.empty()) continue;
    std::string_view field[4];
    std::string_view r = record;
    int n = 0;
    for (; n < 3; ++n) {
      const std::size_t sep = r.find('<');
      if (sep == std::string_view::npos) break;
      field[n] = r.substr(0, sep);
      r.remove_prefix(sep + 1);
    }
    if (n < 3) {
      engine::log::warning("PlayerEntryDataCache: a leaderboard record with fewer than four fields; reply dropped");
      return {};
    }
    field[3] = r;
    int32_t id = 0;
    int32_t rank = 0;
    if (!decimal(field[0], id) || !decimal(field[2], rank)) {
      engine::log::warning("PlayerEntryDataCache: a leaderboard record whose id or rank is not a number; reply dropped");
      return {};
    }
    entries.emplace_back(id, std::string(field[1]), rank, 0, std::string(field[3]));
  }
  // Set only once every record has been read, so a dropped reply keeps the earlier total.
  _totalNumberOfPlayers = total;
  return entries;
}

void PlayerEntryDataCache::enrollDecodedEntries(const std::vector<playerEntryData>& entriesToInsert) {
  // A reply with a total but no records leaves the cached entries standing.
  if (entriesToInsert.empty()) return;
  _localCache.clear();
  for (const playerEntryData& e : entriesToInsert) {
    _localCache[e.rank] = e;
    // These bounds only widen and are not reset with the cache: ranks 20 to 40 after a start of 0,
    // 0 give 0 to 40, and a later 0 to 20 leaves that unchanged.
    _minMaxDataIndexes.int_a = std::min(_minMaxDataIndexes.int_a, e.rank);
    _minMaxDataIndexes.int_b = std::max(_minMaxDataIndexes.int_b, e.rank);
  }
}

}  // namespace hw
