// GameVersionCheck: the start-up question "is there a newer version of the game?", asked once
// of the game's web host and answered within 4 s of real time, without a frame ever waiting.
//
// begin(host, realNow) sends one GET of "https://" + host + "/Hearthward/public_GameVersion.php"
// on a worker (engine/net) and poll(realNow), once a frame, tells where it stands:
//   Skipped         no host configured, an unusable host, or the platform reports no network
//                   (no request, one log line);
//   Waiting         the request runs and less than 4 s have passed;
//   NoNewerVersion  anything but a newer version: a network or HTTP error, an empty body, a body
//                   that is not a version, an equal or older version, or more than 4 s without a
//                   full answer (the request is then abandoned and any partial body ignored);
//   NewerVersion    the body is a version newer than this game's ("1.4.40" by
//                   HwrdUpdates::compareVersions); newerVersion() holds it.
// A body counts as a version when, with surrounding whitespace trimmed, it is at most 32
// characters of decimal components separated by single dots ("1.4.41"); the server's text is
// never used for anything but that comparison and, as plain text, the offer shown to the player.
//
// Main thread only. The game uses the default constructor (https only); tests point a check at a
// server of their own on 127.0.0.1 through loopbackForTests().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/net/http_get.h"

namespace hw {

class GameVersionCheck {
 public:
  enum class State { Idle, Skipped, Waiting, NoNewerVersion, NewerVersion };

  static constexpr const char* kPath = "/Hearthward/public_GameVersion.php";
  static constexpr double kPatienceSeconds = 4.0;
  static constexpr std::size_t kMaxVersionChars = 32;
  /// What the worker reads at most (a version is 32 characters; the rest is room for whitespace).
  static constexpr std::size_t kMaxBodyBytes = 4096;

  GameVersionCheck();
  ~GameVersionCheck() = default;
  GameVersionCheck(const GameVersionCheck&) = delete;
  GameVersionCheck& operator=(const GameVersionCheck&) = delete;

  /// A check that speaks plain http to 127.0.0.1:`port` (the host given to begin() must then be
  /// "127.0.0.1") and takes the network as reachable. For tests with a local server.
  static GameVersionCheck loopbackForTests(uint16_t port);

  /// Starts the check; empty host or no network -> Skipped (log line). A check already waiting is
  /// abandoned first.
  void begin(std::string_view host, double realNow);
  /// Once a frame; after more than 4 s of real time -> NoNewerVersion, the request abandoned.
  State poll(double realNow);
  /// Valid in NewerVersion (empty otherwise).
  const std::string& newerVersion() const { return newerVersion_; }
  State state() const { return state_; }

  /// The version in a body, or "" when the body is not version-shaped (see the banner).
  static std::string versionInBody(std::string_view body);

 private:
  struct Transport {
    std::string scheme = "https";
    uint16_t port = 0;  // 0: the scheme's own
    engine::net::UrlScheme rule = engine::net::UrlScheme::HttpsOnly;
    bool assumeReachable = false;
  };
  explicit GameVersionCheck(Transport transport);
  void finish(State state);

  Transport transport_;
  engine::net::HttpGet request_;
  State state_ = State::Idle;
  double startedAt_ = 0;
  std::string newerVersion_;
};

const char* toString(GameVersionCheck::State state);

}  // namespace hw
