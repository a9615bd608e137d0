// PlayerEntryDataCache: the leaderboard's local cache. List rows ask it for a rank; it answers
// from the cache at once or pulls about 20 ranks around the asked one from the online service
// (CoreNetwork) and answers the waiting rows when the pull is over. While the game is paused it
// refreshes itself once a second by asking for rank 0.
//
// Reply of the service (text): "leaderboardPlayerEntries:" <total> ">" then records each ended by
// ">"; a record is player id, nickname, rank and message separated by "<" (the message is the rest
// of the record). Line feeds, tabs and carriage returns are removed first. A reply of another
// beginning is logged and dropped; one whose total, ids or ranks are not decimal integers, with no
// ">" after the total, or with a record of fewer than four fields is dropped whole and leaves the
// cache as it was. Of two records with the same rank the later one is kept.
//
// With this version's client nothing is sent, so a pull waits until a newer one replaces it.
// Single instance (`instance()`). Main thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/core/sequence.h"
#include "game/foundation/SmallValues.h"
#include "game/progression/CoreNetwork.h"
#include "game/progression/UploaderPanelHandler.h"

namespace hw {

struct playerEntryData {
  int32_t player_id = 0;
  std::string nickname;
  int32_t rank = 0;
  std::string message;
  int32_t avatarImageIX = 0;

  playerEntryData() = default;
  playerEntryData(int32_t playerId, std::string nickname_, int32_t rank_, int32_t avatarImageIx, std::string message_)
      : player_id(playerId), nickname(std::move(nickname_)), rank(rank_), message(std::move(message_)),
        avatarImageIX(avatarImageIx) {}
  void describeFields(engine::FieldVisitor& v);
  friend bool operator==(const playerEntryData&, const playerEntryData&) = default;
};

/// Called with the entry of an asked rank once it is cached.
using PlayerEntryLoadedDelegate = engine::Delegate<void(const playerEntryData& entry)>;

class PlayerEntryDataCache : public UploaderPanelHandler {
 public:
  static constexpr const char* kReplyMarker = "leaderboardPlayerEntries:";

  static PlayerEntryDataCache* instance() { return _instance.get(); }

  int currDataSize() const { return static_cast<int>(_localCache.size()); }
  int numCache() const { return _numCache; }
  int totalNumberOfPlayers() const { return _totalNumberOfPlayers; }

  /// Answers at once from the cache, waits for the running pull when it covers index +-6, or
  /// replaces it with a pull around index.
  void getDataAtIndex(int index, const PlayerEntryLoadedDelegate& onCompleted);
  /// The client's observer of a pull's connection.
  void loadDataProgress(float connProgress, const std::string& responseMessage, bool was_error);
  /// The records of a reply (marker `welcome_suffix` first); empty when the reply is dropped.
  /// Sets the total number of players when the reply is read.
  std::vector<playerEntryData> decodePlayerDataString(std::string_view raw_message, std::string_view welcome_suffix);
  /// Replaces the cache by these records (nothing for an empty list).
  void enrollDecodedEntries(const std::vector<playerEntryData>& entriesToInsert);

  /// A pull is under way.
  bool pullRunning() const;
  const std::map<int, playerEntryData>& localCache() const { return _localCache; }

  std::map<int, playerEntryData> _localCache;
  iVector2 _minMaxDataIndexes{0, 0};
  iVector2 _requestedMinMaxDataIndices{0, 0};
  std::vector<int32_t> keys;
  std::vector<playerEntryData> values;
  int _triggerOffset = 6;
  float _cacheFixedUpdateTime = 1;
  float _lastUpdateTime = -10;
  int _numCache = 20;
  int _totalNumberOfPlayers = 0;
  engine::SequenceHandle _currPullRoutine;
  std::map<int, PlayerEntryLoadedDelegate> _onPullRoutineCompleted;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnUpdate();
  engine::Sequence fetchData(int arroundIndex);
  ConnProgressObserverDelegate observer();

  bool _registered = false;
  static inline engine::Handle<PlayerEntryDataCache> _instance;
};

}  // namespace hw
