// CoreNetwork: the client of the game's online service (player registration, login, upload of
// notable gameplay information, the leaderboard). In this version its request step sends nothing:
// every request ends in its first step without opening a connection, so no reply arrives and no
// observer is ever reported to. What stands is the rest of the client: the endpoints, closing a
// previous request's connections, the status of a connection, and the per-frame reports to
// registered observers. The game's only server contact is the start-up version check
// (GameVersionCheck).
//
// Single instance (`instance()`): a second CoreNetwork destroys itself when created. Main thread.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/foundation/SmallValues.h"

namespace hw {

enum class PlayerInfoType { Profile = 0, GameNotable = 1 };

/// The status of one connection.
struct connProgressResponse {
  float progress = 0;    ///< 0..1 while working, 1 when finished, -1 on an error
  std::string response;  ///< the reply, the error text, or "working"
  bool was_error = false;
};

/// An observer of a connection: its progress, the reply or error text, and the error flag.
using ConnProgressObserverDelegate =
    engine::Delegate<void(float connProgress, const std::string& responseMessage, bool was_error)>;
/// The status query of one connection.
using ConnectionProgressDelegate = engine::Delegate<connProgressResponse()>;

/// One connection to the service as its status query sees it. No transport stands behind it in
/// this version (nothing is sent); the client only keeps, closes and reads these.
struct ServiceConnection {
  std::string error;  ///< non-empty: the connection failed with this text
  bool finished = false;
  std::string reply;
  float uploadProgress = 0;
  float downloadProgress = 0;
  bool closed = false;
};

/// Field name to value; the leaderboard's two integer fields are written as decimal text.
using ServiceRequestFields = std::map<std::string, std::string>;

class CoreNetwork : public engine::Component {
 public:
  static constexpr const char* kRegisterPath = "/kestrumPhpFiles/registerPlayerInfo.php";
  static constexpr const char* kLoginPath = "/kestrumPhpFiles/loginPlayerInfo.php";
  static constexpr const char* kUploadPath = "/kestrumPhpFiles/tossPlayerInfo1.php";
  static constexpr const char* kLeaderboardPath = "/kestrumPhpFiles/leaderboardPlayerEntries.php";
  static constexpr const char* kSessionLoginPath = "/kestrumPhpFiles/loginPlayer.php";  // not used

  static CoreNetwork* instance() { return _instance.get(); }

  void RegisterPlayer(const ServiceRequestFields& toUpload, const ConnProgressObserverDelegate& observerFunction);
  void LoginPlayer(const ServiceRequestFields& toUpload, const ConnProgressObserverDelegate& observerFunction);
  void UploadPlayerGameNotableInfo(const ServiceRequestFields& toUpload,
                                   const ConnProgressObserverDelegate& observerFunction);
  /// Asks for the ranks min_max_offset.int_a .. int_b ("min_rank", "max_rank").
  void LoadLeaderboard(iVector2 min_max_offset, const ConnProgressObserverDelegate& observerFunction);
  /// Closes the address's open connections when asked to, then starts the request sequence, which
  /// ends in its first step: no connection, no observer, nothing sent.
  void submitPlayerInfo(const ServiceRequestFields& toUpload, PlayerInfoType infoType,
                        const std::string& submissionURL, const ConnProgressObserverDelegate& observerFunction,
                        bool forceKillPrevRoutines);
  /// Queues a registered observer for removal after this frame's reports.
  void DisconnectConnProgressDelegate(const ConnProgressObserverDelegate& toDisconnect);
  /// The status of one connection (none: 0, "", false).
  static connProgressResponse connProgress(const ServiceConnection* conn);

  /// The service's host (editor data, a setting of the build; no scheme, no path) and the
  /// endpoint addresses made from it when the client is created or the host is set.
  std::string _serviceHost;
  void setServiceHost(const std::string& host);
  std::string _uploadPlayerGamplayInfoURL;
  std::string _registerPlayerInfoURL;
  std::string _loginPlayerURL;
  std::string _leaderboardPlayersURL;

  /// Endpoint address to its open connections.
  std::map<std::string, std::vector<std::shared_ptr<ServiceConnection>>> _rawURL_to_conn;
  /// Observer to the status query of its connection, in the order registered.
  std::vector<std::pair<ConnProgressObserverDelegate, ConnectionProgressDelegate>> _connProgressDelegates;
  /// Observers to drop after this frame's reports.
  std::vector<ConnProgressObserverDelegate> _connProgressDelegatesToRMV;

  /// Requests submitted so far (the request sequences started); for the log and tests.
  int submittedRequests() const { return _submitted; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnUpdate();
  engine::Sequence submitPlayerInfoRoutine(ServiceRequestFields toUpload, PlayerInfoType infoType,
                                           std::string submissionURL, ConnProgressObserverDelegate observerFunction);

  bool _registered = false;
  int _submitted = 0;
  static inline engine::Handle<CoreNetwork> _instance;
};

}  // namespace hw
