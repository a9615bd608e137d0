// LoadScreen_fromWelcomeScene: the welcome scene's load screen, the start-up road from the logo
// to the first play scene. When created it runs, each step after the previous one:
//   prepare (page swiping held, everything hidden) -> the logo with its sound -> the artwork with
//   the game's name fading in and out -> the version check (skipped when there is no host or no
//   network; given up after 4 s of real time; a newer version offers the store page or "Later")
//   -> the privacy acceptance (once: the preference "accepted PrivPolicy version" then holds
//   "1.0"; any other stored value shows it again) -> the hints (the swipe hint first) and the load
//   bar while the scene loader switches to the first play scene (`getSceneToLoad`).
// Just before the destination activates the old Core and touch tracker are destroyed; on the sixth
// frame after it is active the hints stop, the screen fades out and its root is destroyed.
//
// The screen builds its body in code when created. Its clip lengths are fixed real-time spans
// (constants below); the waits the road names in game time (the checking text, the privacy
// panel's hide) use game time, the rest real time. The addresses are fields set in the welcome
// scene's data: the web host (no scheme; empty: the check is skipped with a log line), the
// privacy page and the store pages. The update button on a phone opens its store page and quits;
// on a desktop build it opens the desktop page when one is set and quits, and without one writes
// the error line and leaves the panel up (its later button still works).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/foundation/FunctionPointers.h"
#include "game/progression/GameVersionCheck.h"

namespace engine::audio {
class AudioSource;
}

namespace hw {
class LoadScreenHints_Manager;
class Loadbar_SmoothStretching;
}  // namespace hw

namespace hw::SceneLoading {

/// What the road asks of the version check (GameVersionCheck in the game; a stand-in in tests).
class I_VersionCheck {
 public:
  using State = GameVersionCheck::State;
  virtual ~I_VersionCheck() = default;
  virtual void begin(std::string_view host, double realNow) = 0;
  virtual State poll(double realNow) = 0;
  virtual const std::string& newerVersion() const = 0;
};

class LoadScreen_fromWelcomeScene : public engine::Component {
 public:
  static constexpr const char* kPrivacyPref = "accepted PrivPolicy version";
  static constexpr const char* kPrivacyAccepted = "1.0";
  static constexpr const char* kUnknownPlatformLine =
      "unknown platform! There is a game update, but don't know which page to send the player to!";
  /// Real seconds the road waits for the version check at most.
  static constexpr double kVersionPatience = 4.0;
  // Clip lengths (seconds).
  static constexpr float kLogoSeconds = 2.4f;        ///< fade in, hold, fade out (real time)
  static constexpr float kArtFadeInSeconds = 1.0f;   ///< real time
  static constexpr float kNameFadeInSeconds = 1.4f;  ///< real time
  static constexpr float kNameFadeOutSeconds = 0.8f; ///< real time
  static constexpr float kCheckingTextSeconds = 0.3f;///< game time
  static constexpr float kPopupShowSeconds = 0.3f;   ///< real time
  static constexpr float kPopupHideSeconds = 0.3f;   ///< real time (the privacy hide is also waited in game time)
  static constexpr float kFadeOutSeconds = 0.6f;     ///< the whole screen (real time)
  static constexpr int kFramesBeforeFadeOut = 6;

  enum class Stage { Prepare, Logo, Artwork, VersionCheck, UpdateOffer, Privacy, Loading, Closing, Done };

  // Settings of the build, from the welcome scene's data.
  std::string _webHost;
  std::string _privacyPolicy_url;
  std::string _appleStore_url;
  std::string _androidStore_url;
  std::string _desktopStore_url;
  std::string _updatePanel_editorText = "A newer version of Hearthward is ready in the store";
  std::string _logoSprite = "welcome/logo";
  std::string _artSprite = "welcome/artwork";
  std::string _logoSound = "ui_logo_chime";

  // The body (built in code).
  engine::Handle<engine::ui::CanvasGroup> _entireLoadScreenPanel;
  engine::Handle<engine::ui::CanvasGroup> _logoGroup;
  engine::Handle<engine::ui::CanvasGroup> _artGroup;
  engine::Handle<engine::ui::CanvasGroup> _gameNameGroup;
  engine::Handle<engine::ui::CanvasGroup> _checkingTextGroup;
  engine::Handle<engine::ui::CanvasGroup> _updatePanelGroup;
  engine::Handle<engine::ui::CanvasGroup> _privacyPanelGroup;
  engine::Handle<engine::ui::Image> _scrollable_ArtImg;
  engine::Handle<engine::ui::Text> _updatePanel_text;
  engine::Handle<engine::ui::Button> _updatePanel_yes_button;
  engine::Handle<engine::ui::Button> _updatePanel_later_button;
  engine::Handle<engine::ui::Button> _privacyPolicy_yes_button;
  engine::Handle<engine::ui::Button> _privacyPolicy_url_button;
  engine::Handle<engine::ui::Text> _privacyPolicy_url_buttonText;
  engine::Handle<LoadScreenHints_Manager> _hints_manager;
  engine::Handle<Loadbar_SmoothStretching> _loadBar;
  engine::Handle<engine::GameObject> _hintPlate;
  engine::Handle<engine::GameObject> _barFrame;
  engine::Handle<engine::audio::AudioSource> _audioSrc;
  engine::Handle<engine::GameObject> _ourRootGO_toSurive;

  bool _updateCheck_done = false;

  /// The first play scene: while the tutorial was never completed the tutorial scene (and the
  /// tutorial is set waiting), else the latest scene of the progress record when it is one of the
  /// scene names, else "Suspense Fields".
  static std::string getSceneToLoad();

  /// Makes the road's version checks; the default makes a GameVersionCheck. Tests put a stand-in.
  static std::function<std::unique_ptr<I_VersionCheck>()>& versionCheckMaker();

  /// The live welcome screen (one at a time), or null.
  static LoadScreen_fromWelcomeScene* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void OnUpdateButton();
  void OnLaterButton();
  void OnPrivacyAccepted();
  void OnPrivacyPageButton();
  void OnProgress_whileLoading(float progress01);
  void OnAllScenes_willActivate(const std::vector<engine::Scene*>& scenes);
  void OnAllScenesLoaded(const std::vector<engine::Scene*>& scenes);

  Stage stage() const { return _stage; }
  /// Each stage with the real time at which it began, in order.
  const std::vector<std::pair<Stage, double>>& stageLog() const { return _stageLog; }
  /// The scene the road loads (set when the loading stage begins).
  const std::string& destination() const { return _destination; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  engine::Sequence road();
  engine::Sequence versionCheck();
  engine::Sequence privacyAcceptance();
  engine::Sequence closing();
  engine::Sequence fade(engine::Handle<engine::ui::CanvasGroup> group, float to, float seconds, bool offWhenDone);
  void enter(Stage s);
  void buildBody();
  double realNow() const { return world().clock().realtimeSinceStartup; }

  static inline engine::Handle<LoadScreen_fromWelcomeScene> _instance;
  Stage _stage = Stage::Prepare;
  std::vector<std::pair<Stage, double>> _stageLog;
  std::unique_ptr<I_VersionCheck> _check;
  FloatArgFunctionPointer _onProgress;
  std::string _destination;
  bool _privacyAccepted = false;
  bool _claimed = false;
};

const char* toString(LoadScreen_fromWelcomeScene::Stage stage);

}  // namespace hw::SceneLoading
