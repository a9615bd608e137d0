// The online-service client and the leaderboard cache: the reply format, the pull rules, the
// paused-time refresh, the client's connection bookkeeping and the panels' bars and rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/json_fields.h"
#include "engine/core/content_report.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/CoreNetwork.h"
#include "game/progression/GamepleyInfoUploadHandler.h"
#include "game/progression/LeaderboardPlayerEntry.h"
#include "game/progression/PlayerEntryDataCache.h"
#include "game/progression/PlayerNetworkSession.h"
#include "game/progression/register_progression.h"
#include "tests/support/game_world.h"

namespace {

using namespace hw;

constexpr const char* kMarker = "leaderboardPlayerEntries:";

// A world with the frame driver, the client and the cache.
struct ServiceWorld {
  test::GameWorld g;
  CoreNetwork* client = nullptr;
  PlayerEntryDataCache* cache = nullptr;
  ServiceWorld() {
    registerProgressionTypes();
    client = g.world.createObject("Client")->addComponent<CoreNetwork>();
    cache = g.world.createObject("Cache")->addComponent<PlayerEntryDataCache>();
  }
  ~ServiceWorld() { Core::PauseGame(false); }
};

struct Answers {
  std::vector<playerEntryData> got;
  PlayerEntryLoadedDelegate callback() {
    return PlayerEntryLoadedDelegate::lambda(nullptr, [this](const playerEntryData& e) { got.push_back(e); });
  }
};

TEST(PlayerEntryDataCache, DecodesTheTwoRecordReply) {
  ServiceWorld w;
  const auto entries = w.cache->decodePlayerDataString(std::string(kMarker) + "2>7<ann<1<hi>9<bo<2<yo>", kMarker);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(w.cache->totalNumberOfPlayers(), 2);
  EXPECT_EQ(entries[0], playerEntryData(7, "ann", 1, 0, "hi"));
  EXPECT_EQ(entries[1], playerEntryData(9, "bo", 2, 0, "yo"));
  w.cache->enrollDecodedEntries(entries);
  EXPECT_EQ(w.cache->currDataSize(), 2);
  EXPECT_EQ(w.cache->localCache().at(1).nickname, "ann");
  EXPECT_EQ(w.cache->localCache().at(2).message, "yo");
}

TEST(PlayerEntryDataCache, RepliesTable) {
  const struct {
    const char* name;
    std::string body;  // after the marker
    int total;         // -1: the reply is dropped and the total stays as it was (5)
    std::vector<playerEntryData> entries;
  } cases[] = {
      {"message ending with the total's digits", "12>7<ann<1<hi12>", 12, {{7, "ann", 1, 0, "hi12"}}},
      {"message with the separator in it", "1>7<ann<1<a<b>", 1, {{7, "ann", 1, 0, "a<b"}}},
      {"empty records skipped", "2>>7<a<1<m>>>8<b<2<n>", 2, {{7, "a", 1, 0, "m"}, {8, "b", 2, 0, "n"}}},
      {"last record without its end mark", "1>7<a<1<m", 1, {{7, "a", 1, 0, "m"}}},
      {"no records", "3>", 3, {}},
      {"empty fields", "1>7<<1<>", 1, {{7, "", 1, 0, ""}}},
      {"negative id", "1>-7<a<1<m>", 1, {{-7, "a", 1, 0, "m"}}},
      {"no end mark after the total", "2", -1, {}},
      {"total not a number", "two>7<a<1<m>", -1, {}},
      {"total empty", ">7<a<1<m>", -1, {}},
      {"id not a number", "1>x7<a<1<m>", -1, {}},
      {"rank not a number", "1>7<a<first<m>", -1, {}},
      {"rank beyond 32 bits", "1>7<a<99999999999<m>", -1, {}},
      {"three fields", "2>7<a<1<m>8<b<2>", -1, {}},
      {"one bad record drops the good one too", "2>7<a<1<m>8<b>", -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceWorld w;
    w.cache->_totalNumberOfPlayers = 5;
    engine::LogCapture capture;
    const auto entries = w.cache->decodePlayerDataString(kMarker + c.body, kMarker);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(w.cache->totalNumberOfPlayers(), c.total < 0 ? 5 : c.total);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning) > 0, c.total < 0);
  }
}

TEST(PlayerEntryDataCache, ReplyHandlerIgnoresProgressDropsOtherRepliesAndEntersRecords) {
  ServiceWorld w;
  w.cache->enrollDecodedEntries({{1, "old", 4, 0, "x"}});
  w.cache->_connIsUploading = true;

  w.cache->loadDataProgress(0.5f, std::string(kMarker) + "1>7<a<1<m>", false);
  EXPECT_TRUE(w.cache->_connIsUploading);
  EXPECT_EQ(w.cache->localCache().count(4), 1u);

  {
    engine::LogCapture capture;
    w.cache->loadDataProgress(1, "<html>\x1b[31mno\x1b[0m</html>", false);
    EXPECT_FALSE(w.cache->_connIsUploading);
    EXPECT_TRUE(capture.contains("unexpected response from the server"));
    EXPECT_FALSE(capture.contains("\x1b")) << "server text reached the log with control characters";
    EXPECT_EQ(w.cache->localCache().count(4), 1u);
  }

  w.cache->_connIsUploading = true;
  w.cache->loadDataProgress(1, std::string(kMarker) + "0>", false);  // no records: the cache stays
  EXPECT_EQ(w.cache->localCache().count(4), 1u);
  EXPECT_EQ(w.cache->totalNumberOfPlayers(), 0);

  // Line feeds, tabs and carriage returns anywhere are removed first, the marker included.
  w.cache->loadDataProgress(1, "leaderboard\nPlayerEntries:3>7<a\t<1<m\r\n>9<b<2<n>", false);
  EXPECT_EQ(w.cache->totalNumberOfPlayers(), 3);
  EXPECT_EQ(w.cache->currDataSize(), 2);
  EXPECT_EQ(w.cache->localCache().count(4), 0u) << "entering replaces the cache";
  EXPECT_EQ(w.cache->localCache().at(1), playerEntryData(7, "a", 1, 0, "m"));
}

TEST(PlayerEntryDataCache, EnteringWidensTheRankRange) {
  ServiceWorld w;
  w.cache->enrollDecodedEntries({{1, "a", 3, 0, ""}, {2, "b", 9, 0, ""}});
  EXPECT_EQ(w.cache->_minMaxDataIndexes, iVector2(0, 9));
  w.cache->enrollDecodedEntries({{1, "a", 12, 0, ""}, {2, "b", 15, 0, ""}});
  EXPECT_EQ(w.cache->_minMaxDataIndexes, iVector2(0, 15));
  EXPECT_EQ(w.cache->currDataSize(), 2);
  w.cache->enrollDecodedEntries({});
  EXPECT_EQ(w.cache->currDataSize(), 2) << "an empty list changes nothing";
  // Two records of one rank: the later one stays.
  w.cache->enrollDecodedEntries({{1, "first", 4, 0, ""}, {2, "second", 4, 0, ""}});
  EXPECT_EQ(w.cache->localCache().at(4).nickname, "second");
}

TEST(PlayerEntryDataCache, PullsAroundTheAskedIndexAndWaitsOrReplaces) {
  ServiceWorld w;
  Answers a3, a12, a30;
  w.cache->getDataAtIndex(3, a3.callback());
  EXPECT_TRUE(w.cache->pullRunning());
  EXPECT_EQ(w.cache->_requestedMinMaxDataIndices, iVector2(0, 20));
  EXPECT_EQ(w.client->submittedRequests(), 1);
  const auto first = w.cache->_currPullRoutine;

  w.cache->getDataAtIndex(12, a12.callback());  // 6..18 lies in 0..20: waits for the same pull
  EXPECT_EQ(w.cache->_currPullRoutine, first);
  EXPECT_EQ(w.client->submittedRequests(), 1);
  EXPECT_EQ(w.cache->_onPullRoutineCompleted.size(), 2u);

  w.cache->getDataAtIndex(30, a30.callback());  // not covered: a new pull replaces it
  EXPECT_NE(w.cache->_currPullRoutine, first);
  EXPECT_FALSE(w.g.world.sequences().running(first));
  EXPECT_EQ(w.cache->_requestedMinMaxDataIndices, iVector2(20, 40));
  EXPECT_EQ(w.client->submittedRequests(), 2);
  ASSERT_EQ(w.cache->_onPullRoutineCompleted.size(), 1u);
  EXPECT_EQ(w.cache->_onPullRoutineCompleted.count(30), 1u);

  // Nothing is sent, so the pull waits frame after frame.
  w.g.run(30);
  EXPECT_TRUE(w.cache->pullRunning());
  EXPECT_TRUE(a30.got.empty());

  // A reply (as the client would hand it over) ends the pull: the waiting row whose rank came is
  // answered, the others are forgotten.
  w.cache->loadDataProgress(1, std::string(kMarker) + "50>1<x<30<m>2<y<31<n>", false);
  w.g.run(2);
  EXPECT_FALSE(w.cache->pullRunning());
  ASSERT_EQ(a30.got.size(), 1u);
  EXPECT_EQ(a30.got[0].nickname, "x");
  EXPECT_TRUE(a3.got.empty());
  EXPECT_TRUE(a12.got.empty());
  EXPECT_TRUE(w.cache->_onPullRoutineCompleted.empty());
}

TEST(PlayerEntryDataCache, RowAskingAgainWhenItsPullEndsStartsAPullThatKeepsItsCallback) {
  // Regression guard: the callbacks of a finished pull may ask again (a row showing the next
  // rank). The new pull must not be stopped from inside the finishing one, and its waiting
  // callback must not be forgotten by the finishing one's clean-up.
  ServiceWorld w;
  Answers later;
  int asked = 0;
  auto askAgain = PlayerEntryLoadedDelegate::lambda(nullptr, [&](const playerEntryData&) {
    ++asked;
    w.cache->getDataAtIndex(60, later.callback());
  });
  w.cache->getDataAtIndex(3, askAgain);
  w.cache->loadDataProgress(1, std::string(kMarker) + "9>1<x<3<m>", false);
  w.g.run(2);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(w.cache->pullRunning());
  EXPECT_EQ(w.cache->_requestedMinMaxDataIndices, iVector2(50, 70));
  ASSERT_EQ(w.cache->_onPullRoutineCompleted.count(60), 1u);
  w.cache->loadDataProgress(1, std::string(kMarker) + "9>2<y<60<n>", false);
  w.g.run(2);
  ASSERT_EQ(later.got.size(), 1u);
  EXPECT_EQ(later.got[0].nickname, "y");
}

TEST(PlayerEntryDataCache, CachedIndexAnswersAtOnce) {
  ServiceWorld w;
  w.cache->enrollDecodedEntries({{7, "a", 3, 0, "m"}, {8, "b", 14, 0, "n"}});
  w.cache->_requestedMinMaxDataIndices = {0, 20};
  Answers a;
  w.cache->getDataAtIndex(3, a.callback());  // cached and covered, no pull: answered, nothing pulled
  ASSERT_EQ(a.got.size(), 1u);
  EXPECT_EQ(a.got[0].player_id, 7);
  EXPECT_FALSE(w.cache->pullRunning());
  EXPECT_EQ(w.client->submittedRequests(), 0);

  Answers b;
  w.cache->getDataAtIndex(14, b.callback());  // cached but 8..20 is not inside 0..20's... it is; 14+6=20
  EXPECT_EQ(b.got.size(), 1u);
  EXPECT_FALSE(w.cache->pullRunning());

  Answers c;
  w.cache->getDataAtIndex(15, c.callback());  // not cached, 9..21 not covered: a pull around 15
  EXPECT_TRUE(c.got.empty());
  EXPECT_TRUE(w.cache->pullRunning());
  EXPECT_EQ(w.cache->_requestedMinMaxDataIndices, iVector2(5, 25));
}

TEST(PlayerEntryDataCache, RefreshesOnlyWhilePaused) {
  ServiceWorld w;
  engine::LogCapture capture;
  w.g.run(180);  // 3 s of play
  EXPECT_FALSE(w.cache->pullRunning());
  EXPECT_EQ(w.client->submittedRequests(), 0);
  EXPECT_EQ(capture.count("updated!"), 0);

  Core::PauseGame(true);
  w.g.run(180);
  // The first paused frame pulls around rank 0; that pull covers 0..6, so no other follows.
  EXPECT_EQ(capture.count("updated!"), 1);
  EXPECT_EQ(w.client->submittedRequests(), 1);
  EXPECT_TRUE(w.cache->pullRunning());
  EXPECT_EQ(w.cache->_requestedMinMaxDataIndices, iVector2(0, 20));
}

TEST(PlayerEntryDataCache, RefreshWaitsItsIntervalOnceAPullIsOver) {
  ServiceWorld w;
  engine::LogCapture capture;
  Core::PauseGame(true);
  w.g.run(2);
  ASSERT_EQ(capture.count("updated!"), 1);
  w.cache->loadDataProgress(1, std::string(kMarker) + "1>7<a<0<m>", false);  // rank 0 comes
  w.g.run(2);
  EXPECT_FALSE(w.cache->pullRunning());
  w.g.run(120);  // rank 0 is cached and covered: the refreshes ask and pull nothing
  EXPECT_EQ(w.client->submittedRequests(), 1);
  EXPECT_GE(capture.count("updated!"), 2);
  EXPECT_LE(capture.count("updated!"), 4) << "at most one refresh a second";
}

TEST(PlayerEntryDataCache, StoredWithTheSceneAsTwoLists) {
  ServiceWorld w;
  w.cache->enrollDecodedEntries({{7, "ann", 1, 0, "hi"}, {9, "bo", 2, 0, "yo"}});
  nlohmann::json stored = nlohmann::json::object();
  engine::content::JsonFieldWriter writer(stored, [](engine::ObjectId) { return std::string(); });
  w.cache->describeFields(writer);
  EXPECT_EQ(stored["keys"], nlohmann::json::parse("[1, 2]"));
  ASSERT_EQ(stored["values"].size(), 2u);
  EXPECT_EQ(stored["values"][1]["nickname"], "bo");

  const auto before = w.cache->localCache();
  w.cache->_localCache.clear();
  engine::content::ContentReport report;
  engine::content::JsonFieldReader reader(stored, report, "test", "cache", nullptr);
  w.cache->describeFields(reader);
  EXPECT_EQ(w.cache->localCache(), before);

  // Lists of different lengths: the pairs that exist are kept, with an error line.
  nlohmann::json uneven = stored;
  uneven["keys"] = nlohmann::json::parse("[5]");
  engine::LogCapture capture;
  engine::content::JsonFieldReader unevenReader(uneven, report, "test", "cache", nullptr);
  w.cache->describeFields(unevenReader);
  ASSERT_EQ(w.cache->currDataSize(), 1);
  EXPECT_EQ(w.cache->localCache().at(5).nickname, "ann");
  EXPECT_EQ(capture.count(engine::LogLevel::Error), 1);
}

TEST(PlayerEntryDataCache, SecondCacheLeaves) {
  ServiceWorld w;
  auto* second = w.g.world.createObject("Cache2")->addComponent<PlayerEntryDataCache>();
  (void)second;
  w.g.run(1);
  EXPECT_EQ(PlayerEntryDataCache::instance(), w.cache);
}

TEST(CoreNetwork, RequestsSendNothingAndNeverReport) {
  ServiceWorld w;
  int reports = 0;
  auto observer = ConnProgressObserverDelegate::lambda(nullptr, [&](float, const std::string&, bool) { ++reports; });
  w.client->RegisterPlayer({{"name", "ann"}}, observer);
  w.client->LoginPlayer({{"name", "ann"}}, observer);
  w.client->UploadPlayerGameNotableInfo({{"score", "9"}}, observer);
  w.client->LoadLeaderboard({0, 20}, observer);
  w.g.run(10);
  EXPECT_EQ(w.client->submittedRequests(), 4);
  EXPECT_TRUE(w.client->_connProgressDelegates.empty());
  EXPECT_TRUE(w.client->_rawURL_to_conn.empty());
  EXPECT_EQ(reports, 0);
}

TEST(CoreNetwork, EndpointsComeFromTheServiceHost) {
  ServiceWorld w;
  w.client->setServiceHost("service.example");
  EXPECT_EQ(w.client->_leaderboardPlayersURL, "https://service.example/kestrumPhpFiles/leaderboardPlayerEntries.php");
  EXPECT_EQ(w.client->_registerPlayerInfoURL, "https://service.example/kestrumPhpFiles/registerPlayerInfo.php");
  EXPECT_EQ(w.client->_loginPlayerURL, "https://service.example/kestrumPhpFiles/loginPlayerInfo.php");
  EXPECT_EQ(w.client->_uploadPlayerGamplayInfoURL, "https://service.example/kestrumPhpFiles/tossPlayerInfo1.php");
}

TEST(CoreNetwork, NewRequestClosesTheOpenConnectionsOfItsAddressOnly) {
  ServiceWorld w;
  auto mine = std::make_shared<ServiceConnection>();
  auto other = std::make_shared<ServiceConnection>();
  w.client->_rawURL_to_conn[w.client->_leaderboardPlayersURL].push_back(mine);
  w.client->_rawURL_to_conn[w.client->_loginPlayerURL].push_back(other);
  w.client->LoadLeaderboard({0, 20}, {});
  EXPECT_TRUE(mine->closed);
  EXPECT_FALSE(other->closed);
  EXPECT_EQ(w.client->_rawURL_to_conn.count(w.client->_leaderboardPlayersURL), 0u);
  EXPECT_EQ(w.client->_rawURL_to_conn.count(w.client->_loginPlayerURL), 1u);
  // Without forcing, open connections stay.
  w.client->submitPlayerInfo({}, PlayerInfoType::Profile, w.client->_loginPlayerURL, {}, false);
  EXPECT_FALSE(other->closed);
}

TEST(CoreNetwork, ConnectionStatusTable) {
  ServiceConnection failed;
  failed.error = "refused";
  failed.finished = true;
  ServiceConnection done;
  done.finished = true;
  done.reply = "ok";
  ServiceConnection working;
  working.uploadProgress = 0.8f;
  working.downloadProgress = 0.3f;
  const struct {
    const ServiceConnection* conn;
    float progress;
    const char* response;
    bool error;
  } cases[] = {
      {nullptr, 0, "", false},
      {&failed, -1, "refused", true},
      {&done, 1, "ok", false},
      {&working, 0.3f, "working", false},
  };
  for (const auto& c : cases) {
    const connProgressResponse r = CoreNetwork::connProgress(c.conn);
    EXPECT_FLOAT_EQ(r.progress, c.progress);
    EXPECT_EQ(r.response, c.response);
    EXPECT_EQ(r.was_error, c.error);
  }
}

TEST(CoreNetwork, ReportsToObserversEachFrameAndDropsDisconnectedOnesAfterTheReport) {
  ServiceWorld w;
  auto conn = std::make_shared<ServiceConnection>();
  conn->uploadProgress = conn->downloadProgress = 0.5f;
  std::vector<float> seen;
  auto observer = ConnProgressObserverDelegate::lambda(nullptr, [&](float p, const std::string&, bool) { seen.push_back(p); });
  auto query = ConnectionProgressDelegate::lambda(nullptr, [conn] { return CoreNetwork::connProgress(conn.get()); });
  w.g.run(1);
  w.client->DisconnectConnProgressDelegate(observer);  // not registered: nothing is queued
  EXPECT_TRUE(w.client->_connProgressDelegatesToRMV.empty());
  w.client->_connProgressDelegates.emplace_back(observer, query);
  w.g.run(2);
  EXPECT_EQ(seen.size(), 2u);
  conn->finished = true;
  w.client->DisconnectConnProgressDelegate(observer);
  w.g.run(1);
  ASSERT_EQ(seen.size(), 3u) << "the frame that drops an observer still reports to it";
  EXPECT_FLOAT_EQ(seen.back(), 1);
  w.g.run(3);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(w.client->_connProgressDelegates.empty());
}

TEST(CoreNetwork, SecondClientDestroysItself) {
  ServiceWorld w;
  auto* second = w.g.world.createObject("Client2")->addComponent<CoreNetwork>();
  EXPECT_FALSE(second->alive());
  EXPECT_EQ(CoreNetwork::instance(), w.client);
}

struct Bar {
  test::GameWorld g;
  engine::ui::RectTransform* fill = nullptr;
  GamepleyInfoUploadHandler* panel = nullptr;
  Bar() {
    registerProgressionTypes();
    engine::GameObject* parent = g.world.createObject("Bar");
    parent->addComponent<engine::ui::RectTransform>();
    engine::GameObject* f = g.world.createObject("Fill", parent);
    fill = f->addComponent<engine::ui::RectTransform>();
    fill->setAnchors({0.1f, 0.2f}, {0.5f, 0.6f});
    engine::GameObject* p = g.world.createObject("Panel", parent);
    p->setActive(false);  // so that the fill is set before its creation step
    panel = p->addComponent<GamepleyInfoUploadHandler>();
    panel->_loadbar_fill = engine::Handle<engine::ui::RectTransform>(fill);
    p->setActive(true);
  }
  void expectAnchors(glm::vec2 mn, glm::vec2 mx) {
    EXPECT_NEAR(fill->anchorMin().x, mn.x, 1e-6);
    EXPECT_NEAR(fill->anchorMin().y, mn.y, 1e-6);
    EXPECT_NEAR(fill->anchorMax().x, mx.x, 1e-6);
    EXPECT_NEAR(fill->anchorMax().y, mx.y, 1e-6);
  }
};

TEST(UploaderPanelHandler, BarStretchesFromItsStartToTheWholeParent) {
  Bar b;
  const struct {
    float progress;
    glm::vec2 mn, mx;
  } cases[] = {
      {0, {0.1f, 0.2f}, {0.5f, 0.6f}},
      {1, {0, 0}, {1, 1}},
      {0.5f, {0.05f, 0.1f}, {0.75f, 0.8f}},
      {2, {0, 0}, {1, 1}},
      {-1, {0.1f, 0.2f}, {0.5f, 0.6f}},
      {std::nanf(""), {0.1f, 0.2f}, {0.5f, 0.6f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    b.panel->adjustLoadbar(c.progress);
    b.expectAnchors(c.mn, c.mx);
  }
}

TEST(UploaderPanelHandler, BarWithoutFillIsSafe) {
  test::GameWorld g;
  auto* panel = g.world.createObject("Panel")->addComponent<GamepleyInfoUploadHandler>();
  panel->adjustLoadbar(0.5f);
  panel->progressOfConnection(1, "updated the entries", false);
  EXPECT_FALSE(panel->_connIsUploading);
}

TEST(UploaderPanelHandler, RemovesLineBreaksAndTabs) {
  std::string m = "a\nb\tc\r\nd e";
  UploaderPanelHandler::e_backslashes(m);
  EXPECT_EQ(m, "abcd e");
}

TEST(GamepleyInfoUploadHandler, UploadRepliesTable) {
  const struct {
    float progress;
    const char* message;
    bool error;
    float bar;  // the progress the bar shows afterwards
    bool logged;
  } cases[] = {
      {0.4f, "working", false, 0.4f, false},
      {-1, "refused", true, 0, false},
      {0.4f, "working", true, 0, false},
      {1, "player needs to register", false, 0, false},
      {1, "updated the entries", false, 1, false},
      {1, "updated\r\nthe entries", false, 0, true},
      {1, "updated the \tentries\n", false, 1, false},
      {1, "something else", false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Bar b;
    b.panel->_connIsUploading = true;
    b.panel->adjustLoadbar(0.7f);
    engine::LogCapture capture;
    b.panel->progressOfConnection(c.progress, c.message, c.error);
    b.expectAnchors({(1 - c.bar) * 0.1f, (1 - c.bar) * 0.2f}, {0.5f + c.bar * 0.5f, 0.6f + c.bar * 0.4f});
    EXPECT_EQ(b.panel->_connIsUploading, c.progress < 1);
    EXPECT_EQ(capture.contains("unexpected reply"), c.logged);
  }
}

TEST(LeaderboardPlayerEntry, ShowsTheEntryOnceAndClearsWhenHidden) {
  ServiceWorld w;
  w.cache->enrollDecodedEntries({{7, "ann", 1, 0, "hi"}});
  w.cache->_requestedMinMaxDataIndices = {0, 20};
  engine::GameObject* row = w.g.world.createObject("Row");
  auto* entry = row->addComponent<LeaderboardPlayerEntry>();
  auto text = [&](const char* name) {
    auto* t = w.g.world.createObject(name, row)->addComponent<engine::ui::Text>();
    return engine::Handle<engine::ui::Text>(t);
  };
  entry->_nickname = text("Nick");
  entry->_rank = text("Rank");
  entry->_message = text("Message");
  entry->OnCellViewShow(1);
  EXPECT_EQ(entry->_nickname->text(), "ann");
  EXPECT_EQ(entry->_rank->text(), "1");
  EXPECT_EQ(entry->_message->text(), "hi");
  entry->OnDataloaded(playerEntryData(9, "bo", 2, 0, "yo"));  // the rank text is set: ignored
  EXPECT_EQ(entry->_nickname->text(), "ann");
  entry->OnCellViewHide(1);
  EXPECT_EQ(entry->_nickname->text(), "");
  EXPECT_EQ(entry->_rank->text(), "");
  EXPECT_EQ(entry->_message->text(), "");
  entry->OnCellViewShow(5);  // not cached: a pull starts and the row stays empty
  EXPECT_EQ(entry->_rank->text(), "");
  EXPECT_TRUE(w.cache->pullRunning());
}

TEST(PlayerNetworkSession, FlagSetWhenItClaimsTheInstance) {
  test::GameWorld g;
  auto* s = g.world.createObject("Session")->addComponent<PlayerNetworkSession>();
  EXPECT_TRUE(s->authentic_inProgress);
  EXPECT_EQ(PlayerNetworkSession::instance(), s);
}

}  // namespace
