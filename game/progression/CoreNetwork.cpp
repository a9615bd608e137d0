/*
 * Keeps the endpoint addresses of the online service, starts request sequences and reports
 * connection status to observers on each core step. The four request methods differ in their
 * fields, info type and address, and all go through submitPlayerInfo, which closes what is still
 * open for that address before starting the coroutine. Open connections are keyed by full address,
 * so the addresses have to be built before a request is made; onCreated does this. OnUpdate
 * reports to the observers and then applies the removals queued since the last step.
 */
#include "game/progression/CoreNetwork.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

void CoreNetwork::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_serviceHost", _serviceHost);
}

void CoreNetwork::onCreated() {
  // The duplicate returns before it registers the step, so _registered stays false and onDestroyed
  // has nothing to unregister.
  if (CoreNetwork* holder = _instance.get(); holder && holder != this) {
    world().destroy(this);
    return;
  }
  _instance = engine::Handle<CoreNetwork>(this);
  setServiceHost(_serviceHost);
  registerCoreStep(this, &CoreNetwork::OnUpdate);
  _registered = true;
}

void CoreNetwork::setServiceHost(const std::string& host) {
  _serviceHost = host;
  // Without a host the four addresses are bare paths, which still differ from one another as keys
  // of _rawURL_to_conn.
  const std::string base = host.empty() ? std::string() : "https://" + host;
  _uploadPlayerGamplayInfoURL = base + kUploadPath;
  _registerPlayerInfoURL = base + kRegisterPath;
  _loginPlayerURL = base + kLoginPath;
  _leaderboardPlayersURL = base + kLeaderboardPath;
}

void CoreNetwork::onDestroyed() {
  if (_registered) unregisterCoreStep(this, &CoreNetwork::OnUpdate);
  _registered = false;
}

void CoreNetwork::RegisterPlayer(const ServiceRequestFields& toUpload,
                                 const ConnProgressObserverDelegate& observerFunction) {
  submitPlayerInfo(toUpload, PlayerInfoType::Profile, _registerPlayerInfoURL, observerFunction, true);
}

void CoreNetwork::LoginPlayer(const ServiceRequestFields& toUpload, const ConnProgressObserverDelegate& observerFunction) {
  submitPlayerInfo(toUpload, PlayerInfoType::Profile, _loginPlayerURL, observerFunction, true);
}

void CoreNetwork::UploadPlayerGameNotableInfo(const ServiceRequestFields& toUpload,
                                              const ConnProgressObserverDelegate& observerFunction) {
  submitPlayerInfo(toUpload, PlayerInfoType::GameNotable, _uploadPlayerGamplayInfoURL, observerFunction, true);
}

void CoreNetwork::LoadLeaderboard(iVector2 min_max_offset, const ConnProgressObserverDelegate& observerFunction) {
  ServiceRequestFields fields;
  // The bounds are passed on as given: {1, 50} becomes min_rank "1" and max_rank "50".
  fields["min_rank"] = std::to_string(min_max_offset.int_a);
  fields["max_rank"] = std::to_string(min_max_offset.int_b);
  submitPlayerInfo(fields, PlayerInfoType::GameNotable, _leaderboardPlayersURL, observerFunction, true);
}

void CoreNetwork::submitPlayerInfo(const ServiceRequestFields& toUpload, PlayerInfoType infoType,
                                   const std::string& submissionURL,
                                   const ConnProgressObserverDelegate& observerFunction, bool forceKillPrevRoutines) {
  auto open = _rawURL_to_conn.find(submissionURL);
  if (open != _rawURL_to_conn.end() && forceKillPrevRoutines) {
    // Connections are shared, so another holder can keep one alive after the erase below; the
    // closed flag is how that holder learns it is over.
    for (const auto& conn : open->second)
      if (conn) conn->closed = true;
    _rawURL_to_conn.erase(open);
  }
  ++_submitted;
  startSequence(submitPlayerInfoRoutine(toUpload, infoType, submissionURL, observerFunction));
}

// The parameters are taken by value so that the coroutine frame owns copies. References could
// dangle once the caller returns, as with the local fields in LoadLeaderboard.
engine::Sequence CoreNetwork::submitPlayerInfoRoutine(ServiceRequestFields toUpload, PlayerInfoType infoType,
                                                      std::string submissionURL,
                                                      ConnProgressObserverDelegate observerFunction) {
  // The request step of this version: nothing is sent, no connection is opened and the observer
  // is not registered, so it never hears back.
  (void)toUpload;
  (void)infoType;
  (void)observerFunction;
  engine::log::debug("CoreNetwork: the online service sends nothing in this version (" + submissionURL + ")");
  co_return;
}

void CoreNetwork::DisconnectConnProgressDelegate(const ConnProgressObserverDelegate& toDisconnect) {
  const bool registered = std::any_of(_connProgressDelegates.begin(), _connProgressDelegates.end(),
                                      [&](const auto& entry) { return entry.first == toDisconnect; });
  // Only queued here, because an observer may call this from inside OnUpdate's loop, where erasing
  // would invalidate the iteration.
  if (registered) _connProgressDelegatesToRMV.push_back(toDisconnect);
}

connProgressResponse CoreNetwork::connProgress(const ServiceConnection* conn) {
  if (!conn) return {0, "", false};
  // An error outranks the finished flag, so a connection with both set reports -1 and the error
  // text.
  if (!conn->error.empty()) return {-1, conn->error, true};
  if (conn->finished) return {1, conn->reply, false};
  // The slower direction counts: upload 1.0 with download 0.3 reports 0.3.
  return {std::min(conn->uploadProgress, conn->downloadProgress), "working", false};
}

void CoreNetwork::OnUpdate() {
  for (const auto& [observer, query] : _connProgressDelegates) {
    const connProgressResponse r = query();
    observer(r.progress, r.response, r.was_error);
  }
  // Each queued entry removes at most one registration, and one that is already gone is skipped.
  for (const auto& gone : _connProgressDelegatesToRMV) {
    auto it = std::find_if(_connProgressDelegates.begin(), _connProgressDelegates.end(),
                           [&](const auto& entry) { return entry.first == gone; });
    if (it != _connProgressDelegates.end()) _connProgressDelegates.erase(it);
  }
  _connProgressDelegatesToRMV.clear();
}

}  // namespace hw
