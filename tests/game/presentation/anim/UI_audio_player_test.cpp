// UI sounds through the engine UI: scripted touches reach the players through the UiSystem, and
// the sound is observable on the cross-fader's audio sources (the null device advances them).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/presentation/anim/DoubleAudioSource.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"
#include "game/presentation/anim/UI_audio_player.h"
#include "tests/support/game_world.h"

namespace {

using engine::audio::AudioClip;
using engine::audio::AudioClipPtr;

// Every call builds a separate clip, so the tests can tell sounds apart by comparing pointers: two
// calls with the same name give clips that are not equal.
AudioClipPtr clip(const std::string& name) {
  return std::make_shared<AudioClip>(name, 1, 8000, std::vector<float>(8000, 0.5f));  // 1 s
}

/// An 800 x 600 overlay canvas with the game's frame driver and a headless audio system.
struct UiSoundWorld : hw::test::GameWorld {
  engine::audio::AudioSettings settings;
  // Members are built in the order they are declared, after the base class, so `world` and
  // `settings` exist by the time the audio system takes them.
  engine::audio::AudioSystem audio{world, settings, std::make_unique<engine::audio::NullAudioDevice>()};
  engine::GameObject* canvas = nullptr;

  UiSoundWorld() {
    world.screenWidth = 800;
    world.screenHeight = 600;
    engine::ui::UiSystem::ensure(world);
    canvas = world.createObject("Canvas");
    canvas->addComponent<engine::ui::RectTransform>();
    canvas->addComponent<engine::ui::Canvas>();
    // One canvas unit stays one pixel, so a widget's offset can be added to the screen centre and
    // used directly as a touch position.
    canvas->addComponent<engine::ui::CanvasScaler>()->uiScaleMode = engine::ui::ScaleMode::ConstantPixelSize;
    // This repeats the UI system call because the canvas components exist only now. The fixtures
    // create widgets in their member initialisers, before any frame has run.
    engine::ui::UiSystem::ensure(world).refreshCanvases();
  }
  /// A 100 x 100 image whose centre is `offset` pixels from the screen's centre.
  engine::GameObject* widget(const std::string& name, glm::vec2 offset) {
    engine::GameObject* go = world.createObject(name, canvas);
    auto* rt = go->addComponent<engine::ui::RectTransform>();
    rt->setSizeDelta({100, 100});
    rt->setAnchoredPosition(offset);
    go->addComponent<engine::ui::Image>();
    return go;
  }
  hw::DoubleAudioSource* fader(const std::string& name) {
    return world.createObject(name)->addComponent<hw::DoubleAudioSource>();
  }
  // Each change of the finger gets a run of its own, so the UI sees press, move and release as
  // separate events. A tap, where `down` equals `up`, skips the move step and takes two runs; a
  // drag takes three.
  void touch(int finger, glm::vec2 down, glm::vec2 up) {
    world.input().fingerDown(finger, down);
    run();
    if (up != down) {
      world.input().fingerMove(finger, up);
      run();
    }
    world.input().fingerUp(finger, up);
    run();
  }
  void tap(glm::vec2 at) { touch(0, at, at); }
};

constexpr glm::vec2 kCentre{400, 300};

// `w` must stay the first member, because the initialisers of `fader` and `buttonGo` create their
// objects in it.
struct ButtonSounds : ::testing::Test {
  UiSoundWorld w;
  hw::RandomAudioScriptableObj presses;
  AudioClipPtr click = clip("click");
  hw::DoubleAudioSource* fader = w.fader("button sounds");
  engine::GameObject* buttonGo = w.widget("button", {0, 0});
  hw::UI_audio_Button* sound = nullptr;

  void SetUp() override {
    presses.setClips({click});
    buttonGo->addComponent<engine::ui::Button>();
    sound = buttonGo->addComponent<hw::UI_audio_Button>();
    sound->_audioSource = fader;
    sound->_rndToPlayWhenPressed = &presses;
    w.run();
  }
};

TEST_F(ButtonSounds, ATapOnTheButtonPlaysItsSound) {
  EXPECT_FALSE(fader->isPlaying());
  w.tap(kCentre);
  // The first sound of a fresh fader is expected on source 1, so this test reads that source
  // directly instead of asking both.
  ASSERT_TRUE(fader->source1()->isPlaying());
  EXPECT_EQ(fader->source1()->clip(), click);
  float t = fader->source1()->time();
  w.run(5);
  EXPECT_GT(fader->source1()->time(), t) << "the sound does not advance";
  EXPECT_FLOAT_EQ(fader->source1()->volume(), 1);
  EXPECT_FALSE(sound->_isPointerInside) << "the finger left with the release";
}

// The press lands in the middle of the button, but the release is 300 pixels to the side, far past
// the half width of 50. Press and release must both hit the button for the sound to play.
TEST_F(ButtonSounds, AReleaseOutsideTheButtonPlaysNothing) {
  w.touch(0, kCentre, {700, 100});
  w.run(3);
  EXPECT_FALSE(fader->isPlaying());
}

TEST_F(ButtonSounds, ATapBesideTheButtonPlaysNothing) {
  // The button covers x from 350 to 450, so 470 misses its edge by 20 pixels.
  w.tap({470, 300});
  EXPECT_FALSE(fader->isPlaying());
}

// The second widget is centred at x = 600 and covers 550 to 650, so it does not overlap the first
// button and each tap reaches just one of them.
TEST_F(ButtonSounds, ASoundIsSkippedWhileAListedPlayerSoundsButUsesUpItsDraw) {
  hw::RandomAudioScriptableObj otherSet;
  otherSet.setClips({clip("other")});
  engine::GameObject* otherGo = w.widget("other", {200, 0});
  auto* other = otherGo->addComponent<hw::UI_audio_Button>();
  hw::DoubleAudioSource* otherFader = w.fader("other sounds");
  other->_audioSource = otherFader;
  other->_rndToPlayWhenPressed = &otherSet;
  sound->_dontPlay_ifTheyArePlaying = {engine::Handle<hw::UI_audio_player>(other)};
  AudioClipPtr second = clip("second");
  // Replaces the single clip from SetUp. With two clips, the size of the bag after each tap shows
  // whether a draw took place.
  presses.setClips({click, second});

  w.tap(kCentre + glm::vec2(200, 0));
  ASSERT_TRUE(other->isPlaying());
  w.tap(kCentre);
  EXPECT_FALSE(fader->isPlaying());
  // Two clips minus one draw leaves one, although nothing was heard.
  EXPECT_EQ(presses.bag().size(), 1u) << "the skipped sound did not draw";

  // The other clip lasts a second and would still block the button, so it is cut off before the
  // next tap.
  otherFader->Stop_Instantly();
  w.tap(kCentre);
  EXPECT_TRUE(fader->isPlaying());
  EXPECT_TRUE(presses.bag().empty());
}

// The toggle is added while the members are initialised, so it is already on the object when SetUp
// adds the player that has to find it there.
struct ToggleSounds : ::testing::Test {
  UiSoundWorld w;
  hw::RandomAudioScriptableObj onSet, offSet;
  AudioClipPtr onClip = clip("on"), offClip = clip("off");
  hw::DoubleAudioSource* fader = w.fader("toggle sounds");
  engine::GameObject* toggleGo = w.widget("toggle", {0, 0});
  engine::ui::Toggle* toggle = toggleGo->addComponent<engine::ui::Toggle>();
  hw::UI_audio_Toggle* sound = nullptr;

  void SetUp() override {
    onSet.setClips({onClip});
    offSet.setClips({offClip});
    sound = toggleGo->addComponent<hw::UI_audio_Toggle>();  // no toggle named: the one on its object
    sound->_audioSource = fader;
    sound->_toPlaySwitchingOn = &onSet;
    sound->_toPlaySwitchingOff = &offSet;
  }
  /// The clip that sounds, or null when neither source plays.
  AudioClipPtr sounding() {
    // Both sources can play at once during a cross-fade, so the volume decides: the one above half
    // is the clip that is taking over. The result is also null while a source plays at half volume
    // or less.
    for (auto* s : {fader->source0(), fader->source1()})
      if (s->isPlaying() && s->volume() > 0.5f) return s->clip();
    return nullptr;
  }
};

// The first runs let the player take in the starting state, so the later tap counts as a change.
// The wait between the taps lets the first clip end before the off sound is checked.
TEST_F(ToggleSounds, ATapSwitchingTheToggleOnPlaysTheOnSound) {
  w.run(2);
  EXPECT_FALSE(fader->isPlaying()) << "the state seen before the first frame sounded";
  w.tap(kCentre);
  w.run(3);
  ASSERT_TRUE(toggle->isOn());
  EXPECT_EQ(sounding(), onClip);
  w.run(90);  // the clip plays out
  w.tap(kCentre);
  w.run(3);
  ASSERT_FALSE(toggle->isOn());
  EXPECT_EQ(sounding(), offClip);
}

// The toggle is turned on before any frame runs, so the player meets it as a starting state and
// not as a change. The later `setIsOn` involves no touch, yet it must sound like a tap.
TEST_F(ToggleSounds, AChangeMadeByCodeSoundsAndAToggleThatStartsOnIsSilent) {
  toggle->setIsOnWithoutNotify(true);
  w.run(2);
  EXPECT_FALSE(fader->isPlaying());
  toggle->setIsOn(false);
  w.run(3);
  EXPECT_EQ(sounding(), offClip);
}

TEST_F(ToggleSounds, AWatchedToggleElsewhereIsRead) {
  engine::GameObject* elsewhere = w.widget("other toggle", {200, 0});
  auto* watched = elsewhere->addComponent<engine::ui::Toggle>();
  // A named toggle replaces the default of the one on the player's own object. That toggle still
  // receives the first tap, which must stay silent.
  sound->_lookAtThisToggle = watched;
  w.run(2);
  w.tap(kCentre);  // the toggle on the player's own object is not watched
  w.run(2);
  EXPECT_FALSE(fader->isPlaying());
  w.tap(kCentre + glm::vec2(200, 0));
  w.run(2);
  EXPECT_EQ(sounding(), onClip);
}

}  // namespace
