/*
 * Runs the start-up screen as one long coroutine, road, which awaits the version check and the
 * privacy step in turn and then hands over to the scene loader. Fades are started as separate
 * sequences beside it, so road times each step with its own wait instead of waiting for the fade.
 * Buttons do not steer the coroutines directly: their handlers set flags that the waiting loops
 * read once a frame. After the load call road is finished; the loader's callbacks carry control on
 * to closing, which ends by destroying the root that holds this component.
 */
#include "game/scenes/flow/LoadScreen_fromWelcomeScene.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/system_shell.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/settings/Settings.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/LoadScreenHints_Manager.h"
#include "game/scenes/flow/LoadScreen_Ui.h"
#include "game/scenes/flow/Loadbar_SmoothStretching.h"

namespace hw::SceneLoading {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
namespace ui = load_screen_ui;

/// The game's version check behind the road's interface.
class GameVersionCheck_forRoad final : public I_VersionCheck {
 public:
  void begin(std::string_view host, double now) override { check_.begin(host, now); }
  State poll(double now) override { return check_.poll(now); }
  const std::string& newerVersion() const override { return check_.newerVersion(); }

 private:
  // Held by value, so a reference from newerVersion must not be used once this adapter is
  // destroyed.
  GameVersionCheck check_;
};

// Adds the group with its starting alpha; callers here wrap the returned raw pointer in a Handle
// before keeping it.
CanvasGroup* groupOn(GameObject& go, float alpha) {
  auto* g = go.addComponent<CanvasGroup>();
  g->alpha = alpha;
  return g;
}

// The clamp lets callers pass an unbounded ratio: 0.6 s into a 0.3 s clip gives 2, which is stored
// as 1. A group that no longer exists is skipped.
void setAlpha(const engine::Handle<CanvasGroup>& h, float a) {
  if (CanvasGroup* g = h.get()) g->alpha = std::clamp(a, 0.0f, 1.0f);
}

// Switches the whole object on or off, which is separate from alpha: a panel has to be active and
// also have an alpha above 0 to be seen.
void setShown(const engine::Handle<CanvasGroup>& h, bool on) {
  if (CanvasGroup* g = h.get()) g->gameObject().setActive(on);
}

// Builds the fill image first because the button needs it as its target graphic. The label is a
// child of the same size as the button; labelOut receives it for callers that change the text
// later.
engine::ui::Button* button(engine::World& w, const char* name, GameObject* parent, glm::vec2 pos, glm::vec2 size,
                           const std::string& label, Color fill, engine::ui::Text** labelOut = nullptr) {
  RectTransform* rt = ui::rect(w, name, parent, {0.5f, 0.5f}, pos, size);
  engine::ui::Image* img = ui::image(rt->gameObject(), fill, true);
  auto* b = rt->gameObject().addComponent<engine::ui::Button>();
  b->targetGraphic = engine::Handle<engine::ui::Graphic>(img);
  engine::ui::Text* t = ui::text(w, "Label", &rt->gameObject(), {0.5f, 0.5f}, {0, 0}, size, 40, Color(1, 1, 1, 1), label);
  if (labelOut) *labelOut = t;
  return b;
}

/// A pop-up panel: a gold edge around a dark plate, then the caller's message and buttons.
GameObject* popup(engine::World& w, const char* name, GameObject* parent, glm::vec2 size) {
  // This outer object carries the gold image and is the one returned, so a group added to it fades
  // edge, plate, message and buttons together.
  RectTransform* rt = ui::rect(w, name, parent, {0.5f, 0.5f}, {0, 0}, size);
  ui::image(rt->gameObject(), Color(0.86f, 0.66f, 0.3f, 1), true);
  RectTransform* plate = ui::stretch(w, "Plate", &rt->gameObject());
  // Insetting the plate by 5 on each side leaves the gold visible as a border: a 1100 x 440 panel
  // gets a 1090 x 430 plate.
  plate->setOffsetMin({5, 5});
  plate->setOffsetMax({-5, -5});
  ui::image(plate->gameObject(), Color(0.09f, 0.08f, 0.07f, 0.97f), false);
  return &rt->gameObject();
}

}  // namespace

const char* toString(LoadScreen_fromWelcomeScene::Stage stage) {
  using S = LoadScreen_fromWelcomeScene::Stage;
  // There is no default case, so a compiler that checks enum switches can point out a stage added
  // without a name. The "?" below is reached just for a value outside the list.
  switch (stage) {
    case S::Prepare: return "prepare";
    case S::Logo: return "logo";
    case S::Artwork: return "artwork";
    case S::VersionCheck: return "version check";
    case S::UpdateOffer: return "update offer";
    case S::Privacy: return "privacy";
    case S::Loading: return "loading";
    case S::Closing: return "closing";
    case S::Done: return "done";
  }
  return "?";
}

// Returns a reference to one shared function, so assigning to the result replaces the maker for
// later checks. An empty function may be put here: versionCheck then goes on without a check.
std::function<std::unique_ptr<I_VersionCheck>()>& LoadScreen_fromWelcomeScene::versionCheckMaker() {
  static std::function<std::unique_ptr<I_VersionCheck>()> maker = [] {
    return std::unique_ptr<I_VersionCheck>(std::make_unique<GameVersionCheck_forRoad>());
  };
  return maker;
}

// Not a plain query: on the tutorial path it also marks the tutorial as waiting to be shown, so
// call it when the scene is really about to be loaded.
std::string LoadScreen_fromWelcomeScene::getSceneToLoad() {
  if (BasicTutorialManager::isCompleted_atLeastOnce()) {
    std::string latest;
    bool isUnstable = false;
    SwitchingScenes::getRecentScene(latest, isUnstable);
    const auto& names = SwitchingScenes::scene_inGameNames;
    // The recorded name has to be in the list of known scenes; an empty record or a name no longer
    // in that list falls through to the first scene.
    if (!latest.empty() && std::find(names.begin(), names.end(), latest) != names.end()) return latest;
    return SwitchingScenes::firstEver_scene;
  }
  BasicTutorialManager::set_waitingToShow_tutorial(true);
  return SwitchingScenes::basicTutorial_scene;
}

// Just the text settings are exposed to the scene's data. The handles are left out because
// buildBody fills them at run time.
void LoadScreen_fromWelcomeScene::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_webHost", _webHost);
  engine::field(v, "_privacyPolicy_url", _privacyPolicy_url);
  engine::field(v, "_appleStore_url", _appleStore_url);
  engine::field(v, "_androidStore_url", _androidStore_url);
  engine::field(v, "_desktopStore_url", _desktopStore_url);
  engine::field(v, "_updatePanel_editorText", _updatePanel_editorText);
  engine::field(v, "_logoSprite", _logoSprite);
  engine::field(v, "_artSprite", _artSprite);
  engine::field(v, "_logoSound", _logoSound);
}

void LoadScreen_fromWelcomeScene::onCreated() {
  // When the claim fails, this object builds no body and starts no road, and _claimed stays false
  // so that its destruction leaves the registered instance alone.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
  _ourRootGO_toSurive = engine::Handle<GameObject>(&gameObject());
  // Bound before the road starts, because road passes the address of _onProgress to the loader.
  _onProgress.add(engine::Delegate<void(float)>(this, &LoadScreen_fromWelcomeScene::OnProgress_whileLoading));
  // The body must exist before the road runs, since the road's steps work through the handles
  // filled here and skip those that are empty.
  buildBody();
  startSequence(road());
}

void LoadScreen_fromWelcomeScene::onDestroyed() {
  // Both tests are needed: the registration may have been reset or taken by another screen since
  // this one claimed it, and then it must not be cleared.
  if (_claimed && _instance.id() == id()) _instance = {};
}

// Creates everything up front but hidden, either by a group at alpha 0 or by an inactive object,
// so that later stages just reveal and fade. Handles are kept instead of raw pointers because the
// coroutines use these objects many frames later.
void LoadScreen_fromWelcomeScene::buildBody() {
  engine::World& w = world();
  GameObject& root = gameObject();
  // The screen's own camera: it clears the screen behind the canvas while no scene draws.
  GameObject* camGo = w.createObject("Welcome Camera", &root);
  auto* cam = camGo->addComponent<engine::Camera>();
  cam->clearColor = {0.03f, 0.035f, 0.05f, 1};
  // OnAllScenes_willActivate clears this tag again before the destination's own camera takes over.
  camGo->tag = "MainCamera";
  _audioSrc = engine::Handle<engine::audio::AudioSource>(camGo->addComponent<engine::audio::AudioSource>());

  ui::Body body = ui::build(root);
  // The group that closing fades to take the whole screen away at once.
  _entireLoadScreenPanel = engine::Handle<CanvasGroup>(body.group);
  _scrollable_ArtImg = engine::Handle<engine::ui::Image>(body.artwork);
  _artGroup = engine::Handle<CanvasGroup>(groupOn(body.artwork->gameObject(), 0));
  _hints_manager = engine::Handle<LoadScreenHints_Manager>(body.hints);
  _loadBar = engine::Handle<Loadbar_SmoothStretching>(body.bar);
  _hintPlate = engine::Handle<GameObject>(body.hintPlate);
  _barFrame = engine::Handle<GameObject>(body.barFrame);
  GameObject* canvas = body.canvas;

  // The maker's logo in the middle.
  RectTransform* logo = ui::rect(w, "Logo", canvas, {0.5f, 0.5f}, {0, 30}, {520, 520});
  ui::image(logo->gameObject(), Color(1, 1, 1, 1), false)->preserveAspect = true;
  // Stays at alpha 0 until the logo stage, where road gives the image its sprite.
  _logoGroup = engine::Handle<CanvasGroup>(groupOn(logo->gameObject(), 0));

  // The game's name over the artwork's sky.
  RectTransform* nameRt = ui::rect(w, "Game Name", canvas, {0.5f, 0.5f}, {0, 250}, {1400, 220});
  _gameNameGroup = engine::Handle<CanvasGroup>(groupOn(nameRt->gameObject(), 0));
  // Same text and size as the name below, set off by 6 to the right and 6 down; both sit under one
  // group and so fade as one.
  engine::ui::Text* shadow = ui::text(w, "Shadow", &nameRt->gameObject(), {0.5f, 0.5f}, {6, -6}, {1400, 220}, 170,
                                      Color(0.05f, 0.04f, 0.03f, 0.75f), "Hearthward");
  (void)shadow;
  ui::text(w, "Name", &nameRt->gameObject(), {0.5f, 0.5f}, {0, 0}, {1400, 220}, 170, Color(0.99f, 0.9f, 0.62f, 1),
           "Hearthward");

  // The line telling the player that the game looks for a newer version.
  engine::ui::Text* checking = ui::text(w, "Checking Text", canvas, {0.5f, 0}, {0, 120}, {1200, 60}, 36,
                                        Color(0.95f, 0.92f, 0.85f, 1), "Looking for a newer version...");
  _checkingTextGroup = engine::Handle<CanvasGroup>(groupOn(checking->gameObject(), 0));

  // The update offer.
  GameObject* update = popup(w, "Update Panel", canvas, {1100, 440});
  _updatePanelGroup = engine::Handle<CanvasGroup>(groupOn(*update, 0));
  engine::ui::Text* offer = ui::text(w, "Offer Text", update, {0.5f, 0.5f}, {0, 80}, {980, 200}, 42,
                                     Color(0.97f, 0.94f, 0.86f, 1), _updatePanel_editorText);
  offer->horizontalOverflow = engine::ui::HorizontalWrap::Wrap;
  _updatePanel_text = engine::Handle<engine::ui::Text>(offer);
  auto* yes = button(w, "Update Button", update, {-230, -130}, {380, 110}, "Update", Color(0.27f, 0.52f, 0.25f, 1));
  auto* later = button(w, "Later Button", update, {230, -130}, {380, 110}, "Later", Color(0.35f, 0.33f, 0.3f, 1));
  _updatePanel_yes_button = engine::Handle<engine::ui::Button>(yes);
  _updatePanel_later_button = engine::Handle<engine::ui::Button>(later);
  // The update buttons are connected once, here. The privacy buttons further down get no handlers
  // yet: privacyAcceptance connects them when its panel is up.
  yes->onClick.add(engine::Delegate<void()>(this, &LoadScreen_fromWelcomeScene::OnUpdateButton));
  later->onClick.add(engine::Delegate<void()>(this, &LoadScreen_fromWelcomeScene::OnLaterButton));
  update->setActive(false);

  // The privacy acceptance.
  GameObject* privacy = popup(w, "Privacy Panel", canvas, {1200, 480});
  _privacyPanelGroup = engine::Handle<CanvasGroup>(groupOn(*privacy, 0));
  engine::ui::Text* note = ui::text(
      w, "Privacy Text", privacy, {0.5f, 0.5f}, {0, 90}, {1080, 230}, 40, Color(0.97f, 0.94f, 0.86f, 1),
      "Welcome to Hearthward! Before you play, please read our Privacy Policy and accept it.");
  note->horizontalOverflow = engine::ui::HorizontalWrap::Wrap;
  // Filled by button() through labelOut, so that a handle to the page button's label can be kept.
  engine::ui::Text* pageLabel = nullptr;
  auto* page = button(w, "Privacy Page Button", privacy, {-260, -140}, {440, 110}, "Privacy Policy",
                      Color(0.3f, 0.36f, 0.5f, 1), &pageLabel);
  auto* accept =
      button(w, "Accept Button", privacy, {260, -140}, {440, 110}, "Accept", Color(0.27f, 0.52f, 0.25f, 1));
  _privacyPolicy_url_button = engine::Handle<engine::ui::Button>(page);
  _privacyPolicy_yes_button = engine::Handle<engine::ui::Button>(accept);
  _privacyPolicy_url_buttonText = engine::Handle<engine::ui::Text>(pageLabel);
  privacy->setActive(false);

  // Both are switched back on by road when the loading stage begins.
  body.hintPlate->setActive(false);
  body.barFrame->setActive(false);
}

// Every stage change goes through here so that the current stage, the timed record and the log
// agree. A skipped step, such as privacy that was already accepted, leaves no entry in the record.
void LoadScreen_fromWelcomeScene::enter(Stage s) {
  _stage = s;
  _stageLog.emplace_back(s, realNow());
  engine::log::debug(std::string("welcome: ") + toString(s));
}

// Moves a group's alpha in a straight line from its value at the start of the sequence to the
// target. With 0.3 s from 0 to 1, the alpha is 0.5 after 0.15 s of real time. Two fades on one
// group would both write its alpha, so callers start the next one when the earlier has run its
// time.
engine::Sequence LoadScreen_fromWelcomeScene::fade(engine::Handle<CanvasGroup> group, float to, float seconds,
                                                   bool offWhenDone) {
  CanvasGroup* g = group.get();
  if (!g) co_return;
  const float from = g->alpha;
  const double start = realNow();
  while (true) {
    // Progress comes from elapsed time, not from a frame count, so a slow frame makes a bigger
    // step but not a longer fade. A length of zero or less jumps straight to the target.
    const float k = seconds > 0 ? static_cast<float>((realNow() - start) / seconds) : 1.0f;
    if (k >= 1.0f) break;
    // Goes through the handle again each frame, because the object may have been destroyed while
    // the sequence was suspended.
    setAlpha(group, from + (to - from) * k);
    co_await engine::NextFrame{};
  }
  // Written exactly, since the last step inside the loop stops short of the target.
  setAlpha(group, to);
  if (offWhenDone) setShown(group, false);
}

engine::Sequence LoadScreen_fromWelcomeScene::road() {
  // 1. Prepare.
  enter(Stage::Prepare);
  // Stays set through all stages until closing clears it after the final fade.
  Game_PageScroller::STATIC_isLoading_dontScroll = true;
  for (auto* h : {&_logoGroup, &_artGroup, &_gameNameGroup, &_checkingTextGroup}) setAlpha(*h, 0);
  if (LoadScreenHints_Manager* hints = _hints_manager.get()) hints->Hide_instantly();
  co_await engine::NextFrame{};

  // 2. The logo and its sound.
  enter(Stage::Logo);
  co_await engine::NextFrame{};
  if (CanvasGroup* g = _logoGroup.get())
    if (auto* img = g->gameObject().getComponent<engine::ui::Image>()) img->setSprite(engine::ui::loadSprite(_logoSprite));
  // Without a source or a clip the logo is simply silent; the timing below does not depend on the
  // sound.
  if (engine::audio::AudioSource* src = _audioSrc.get()) {
    if (engine::audio::AudioClipPtr clip = engine::audio::AudioClips::load(_logoSound)) src->playOneShot(clip);
  }
  // With 2.4 s in total the fade in takes 0.6 s. The wait of 1.68 s then covers that fade plus a
  // hold of 1.08 s, and the fade out takes the remaining 0.72 s.
  startSequence(fade(_logoGroup, 1, kLogoSeconds * 0.25f, false));
  co_await engine::WaitRealtimeSeconds{kLogoSeconds * 0.7f};
  startSequence(fade(_logoGroup, 0, kLogoSeconds * 0.3f, false));
  co_await engine::WaitRealtimeSeconds{kLogoSeconds * 0.3f};

  // 3. The artwork with the game's name.
  enter(Stage::Artwork);
  if (engine::ui::Image* art = _scrollable_ArtImg.get()) art->setSprite(engine::ui::loadSprite(_artSprite));
  // The artwork is full after 1.0 s, 0.4 s before the name is, and it stays up as the background
  // for the following stages.
  startSequence(fade(_artGroup, 1, kArtFadeInSeconds, false));
  setShown(_gameNameGroup, true);
  startSequence(fade(_gameNameGroup, 1, kNameFadeInSeconds, false));
  co_await engine::WaitRealtimeSeconds{kNameFadeInSeconds};
  // The fade and the wait have the same length, so their order in the last frame does not matter:
  // the value is pinned here because the fade out starts from whatever alpha it finds.
  setAlpha(_gameNameGroup, 1);
  startSequence(fade(_gameNameGroup, 0, kNameFadeOutSeconds, true));
  co_await engine::WaitRealtimeSeconds{kNameFadeOutSeconds};
  setAlpha(_gameNameGroup, 0);

  // 4. and 5.
  co_await versionCheck();
  // Awaited after the version check has returned, so the privacy panel is never put up while the
  // update offer still waits for an answer.
  co_await privacyAcceptance();

  // 6. The hints, the load bar and the switch to the first play scene.
  enter(Stage::Loading);
  if (GameObject* plate = _hintPlate.get()) plate->setActive(true);
  if (GameObject* bar = _barFrame.get()) bar->setActive(true);
  if (LoadScreenHints_Manager* hints = _hints_manager.get()) hints->Begin_ShowingHints(true);
  _destination = getSceneToLoad();
  LoadScene_del_Objects* loader = LoadScene_del_Objects::instance();
  // Without a loader the road ends in the loading stage, because closing is started just from the
  // loader's second callback.
  if (!loader) {
    engine::log::error("LoadScreen_fromWelcomeScene: there is no scene loader; \"" + _destination +
                       "\" is not loaded");
    co_return;
  }
  // The callbacks capture a handle, not this, so they do nothing if the screen is destroyed before
  // the load finishes.
  const engine::Handle<LoadScreen_fromWelcomeScene> self(this);
  // The root is passed along because this component has to outlive the switch: closing still runs
  // on it. Progress comes back through _onProgress, which is a member and so has to stay alive
  // during the load.
  loader->loadAdditive_then_del_objects(
      {_destination}, _ourRootGO_toSurive.get(), &_onProgress,
      [self](const std::vector<engine::Scene*>& s) {
        if (LoadScreen_fromWelcomeScene* me = self.get()) me->OnAllScenes_willActivate(s);
      },
      [self](const std::vector<engine::Scene*>& s) {
        if (LoadScreen_fromWelcomeScene* me = self.get()) me->OnAllScenesLoaded(s);
      });
}

engine::Sequence LoadScreen_fromWelcomeScene::versionCheck() {
  enter(Stage::VersionCheck);
  // Each way out of this sequence leaves the flag true; once the offer is up, it is the later
  // button that sets it.
  _updateCheck_done = false;
  auto& maker = versionCheckMaker();
  // An empty maker and a maker that returns null are treated alike.
  _check = maker ? maker() : nullptr;
  if (!_check) {
    engine::log::info("welcome: no version check is installed; the game goes on");
    _updateCheck_done = true;
    co_return;
  }
  _check->begin(_webHost, realNow());
  // Polled once right away, so that a check that will not run is found before the text is shown.
  I_VersionCheck::State state = _check->poll(realNow());
  if (state == I_VersionCheck::State::Skipped || state == I_VersionCheck::State::Idle) {
    _check.reset();
    _updateCheck_done = true;
    co_return;  // no host or no network: no text, no waiting (the check logged why)
  }
  // The checking text (its clip in game time) while the answer is awaited, 4 s at most.
  setShown(_checkingTextGroup, true);
  // Two clocks run side by side: the patience is counted in real time and the text's fade in game
  // time. If game time stands still the text stays at alpha 0, but the wait still ends.
  const double start = realNow();
  const double shownAt = world().clock().time;
  while (state == I_VersionCheck::State::Waiting && realNow() - start <= kVersionPatience) {
    setAlpha(_checkingTextGroup, static_cast<float>((world().clock().time - shownAt) / kCheckingTextSeconds));
    co_await engine::NextFrame{};
    state = _check->poll(realNow());
  }
  setAlpha(_checkingTextGroup, 0);
  // Copied before the check is released below, since newerVersion returns a reference. Any state
  // other than NewerVersion gives an empty string, which means no offer is made.
  const std::string version = state == I_VersionCheck::State::NewerVersion ? _check->newerVersion() : std::string();
  if (state == I_VersionCheck::State::Waiting)
    engine::log::info("welcome: the version check gave no answer within 4 s; the game goes on");
  _check.reset();
  if (version.empty()) {
    _updateCheck_done = true;
    co_return;
  }

  enter(Stage::UpdateOffer);
  // Built from the editor text each time, so version "1.5" adds " (1.5)" once and never piles up.
  if (engine::ui::Text* t = _updatePanel_text.get()) t->setText(_updatePanel_editorText + " (" + version + ")");
  setShown(_updatePanelGroup, true);
  // The fade starts from the current alpha, so it has to be 0 before the sequence is started.
  setAlpha(_updatePanelGroup, 0);
  // The offer has no time limit: the loop below holds the road until the player answers.
  startSequence(fade(_updatePanelGroup, 1, kPopupShowSeconds, false));
  while (!_updateCheck_done) co_await engine::NextFrame{};
}

void LoadScreen_fromWelcomeScene::OnUpdateButton() {
  auto* shell = world().service<engine::SystemShell>();
  // Without a shell the kind the program was built for decides which page is used.
  const engine::DeviceKind kind = shell ? shell->deviceKind() : engine::buildDeviceKind();
  const std::string* page = nullptr;
  switch (kind) {
    case engine::DeviceKind::ApplePhone: page = &_appleStore_url; break;
    case engine::DeviceKind::AndroidPhone: page = &_androidStore_url; break;
    case engine::DeviceKind::Desktop: page = _desktopStore_url.empty() ? nullptr : &_desktopStore_url; break;
  }
  // Returning here leaves the flag and the panel untouched, so the player can still choose to go
  // on.
  if (!page) {
    engine::log::error(kUnknownPlatformLine);
    return;
  }
  if (shell)
    shell->openUrl(*page);
  else
    engine::log::error("LoadScreen_fromWelcomeScene: no system shell to open " + *page);
  // _updateCheck_done is left false on purpose of order: the road stays at the offer and does not
  // move on to privacy while the game is quitting.
  world().quitRequested = true;
}

void LoadScreen_fromWelcomeScene::OnLaterButton() {
  // The road moves on in parallel with this fade, so a privacy panel can already be fading in
  // while the offer fades out.
  startSequence(fade(_updatePanelGroup, 0, kPopupHideSeconds, true));
  _updateCheck_done = true;
}

// Sets the flag and nothing more; privacyAcceptance notices it in its loop, then hides the panel
// and stores the acceptance.
void LoadScreen_fromWelcomeScene::OnPrivacyAccepted() { _privacyAccepted = true; }

// Reading the page does not count as accepting: the panel stays up and the road keeps waiting.
void LoadScreen_fromWelcomeScene::OnPrivacyPageButton() {
  if (auto* shell = world().service<engine::SystemShell>())
    shell->openUrl(_privacyPolicy_url);
  else
    engine::log::error("LoadScreen_fromWelcomeScene: no system shell to open the privacy page " + _privacyPolicy_url);
}

engine::Sequence LoadScreen_fromWelcomeScene::privacyAcceptance() {
  engine::prefs::PreferenceStore* store = Settings::preferenceStore();
  // The fallback "0.0" differs from the accepted value, so a first start, or one without a store,
  // shows the panel. Changing kPrivacyAccepted asks all players again.
  const std::string accepted = store ? store->getString(kPrivacyPref, "0.0") : std::string("0.0");
  if (!store) engine::log::error("LoadScreen_fromWelcomeScene: no preference store; the privacy policy is asked again");
  if (accepted == kPrivacyAccepted) co_return;

  enter(Stage::Privacy);
  _privacyAccepted = false;
  if (engine::ui::Text* t = _privacyPolicy_url_buttonText.get()) t->setText("Privacy Policy");
  setShown(_privacyPanelGroup, true);
  setAlpha(_privacyPanelGroup, 0);
  startSequence(fade(_privacyPanelGroup, 1, kPopupShowSeconds, false));
  // The handlers are connected after this wait, so a press in the first 0.2 s, while the panel is
  // still fading in, reaches no handler of this screen.
  co_await engine::WaitRealtimeSeconds{0.2f};
  engine::ui::Button* page = _privacyPolicy_url_button.get();
  engine::ui::Button* yes = _privacyPolicy_yes_button.get();
  if (page) {
    // Cleared first so that a press calls the handler once, whatever was connected before.
    page->onClick.clear();
    page->onClick.add(engine::Delegate<void()>(this, &LoadScreen_fromWelcomeScene::OnPrivacyPageButton));
  }
  if (yes) {
    yes->onClick.clear();
    yes->onClick.add(engine::Delegate<void()>(this, &LoadScreen_fromWelcomeScene::OnPrivacyAccepted));
  }
  while (!_privacyAccepted) co_await engine::NextFrame{};

  startSequence(fade(_privacyPanelGroup, 0, kPopupHideSeconds, true));
  // The buttons are looked up again because frames have passed since the pointers were taken.
  // Clearing them makes presses during the hide fade do nothing.
  if ((page = _privacyPolicy_url_button.get())) page->onClick.clear();
  if ((yes = _privacyPolicy_yes_button.get())) yes->onClick.clear();
  // Stored after the player's acceptance and not before, so quitting with the panel open means
  // being asked again.
  if (store) store->setString(kPrivacyPref, kPrivacyAccepted);
  // The hide fade runs in real time but this wait in game time; two more frames then pass before
  // the loading stage begins.
  co_await engine::WaitSeconds{kPopupHideSeconds};
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
}

// Passes the raw value on; the bar itself deals with values outside 0..1.
void LoadScreen_fromWelcomeScene::OnProgress_whileLoading(float progress01) {
  if (Loadbar_SmoothStretching* bar = _loadBar.get()) bar->Lerp(progress01);
}

// Looks at direct children alone, which is enough because buildBody puts the camera object
// directly under the root.
void LoadScreen_fromWelcomeScene::OnAllScenes_willActivate(const std::vector<engine::Scene*>&) {
  // The screen's camera gives up its tag to the destination's gameplay camera. (No audio listener
  // exists in this engine: the mixer plays for the whole window.)
  for (GameObject* child : gameObject().children())
    if (child->getComponent<engine::Camera>()) child->tag = "";
  LoadScene_del_Objects::DestroyOldCore_andTouchHelper(world());
}

// The road has no steps left after its load call, so the ending runs as a sequence of its own.
void LoadScreen_fromWelcomeScene::OnAllScenesLoaded(const std::vector<engine::Scene*>&) {
  startSequence(closing());
}

engine::Sequence LoadScreen_fromWelcomeScene::closing() {
  enter(Stage::Closing);
  co_await engine::NextFrame{};
  // One frame has been waited above and this loop adds five (frame 1 to 5), which makes
  // kFramesBeforeFadeOut = 6.
  for (int frame = 1; frame < kFramesBeforeFadeOut; ++frame) co_await engine::NextFrame{};
  if (LoadScreenHints_Manager* hints = _hints_manager.get()) hints->Stop_ShowingHints();
  startSequence(fade(_entireLoadScreenPanel, 0, kFadeOutSeconds, false));
  co_await engine::WaitRealtimeSeconds{kFadeOutSeconds};
  // Released after the fade has run, so pages cannot be swiped while the screen is still visible.
  Game_PageScroller::STATIC_isLoading_dontScroll = false;
  enter(Stage::Done);
  // Must stay last: the root holds this component, so no member may be used after it. That is why
  // the Done stage is entered first.
  if (GameObject* root = _ourRootGO_toSurive.get()) world().destroy(root);
}

}  // namespace hw::SceneLoading
