/*
 * Picks, shows and fades the hint text of a load screen. Hints are drawn from a list of unread
 * texts that is refilled from the full list when it runs out. Begin_ShowingHints starts a new
 * round, and each completed press moves on to another hint. Text changes go through show and
 * opacity changes through setAlpha; fades are sequences that start from the stored opacity, so a
 * running one is stopped before a new one starts.
 */
#include "game/scenes/flow/LoadScreenHints_Manager.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"

namespace hw {

// Real tips about this game's controls and rules. Entries 1-2, 7-8, 9-10, 12-13, 14-15, 34-35 and
// 40-41 are the same text twice.
namespace {
// Each of these constants fills two neighbouring slots of the list below, so an edit here changes
// both copies. The number in the name is the first of the two slots, counted from 1: kH34 fills 34
// and 35.
constexpr const char* kH01 = "Hold a finger on the ground to walk the knight there; drag it to steer around fences and rocks.";
constexpr const char* kH07 = "Hold a finger on a villager, then move it to you: the monsters chasing the villagers follow them to you.";
constexpr const char* kH09 = "A kill pays more gold while several other monsters are fighting you. Be brave: take on a crowd.";
constexpr const char* kH12 = "Spend gold in the Shop to win back the difficulty of a recently lost scene, or to buy gems for crafting.";
constexpr const char* kH14 = "Put healing abilities on separate buttons: each button has its own cooldown and its own flip.";
constexpr const char* kH34 = "A tiny or small reward does not raise the scene's difficulty. Win faster, with more villagers, to raise it.";
constexpr const char* kH40 = "Ability upgrades only work in scenes that are difficult enough; at low difficulty they rest.";
}  // namespace

// This text is not in the list below, so random draws do not bring it up; it shows when
// Begin_ShowingHints is told to force it.
const char* const LoadScreenHints_Manager::kFourFingerSwipeHint =
    "Pausing the game allows you to swipe pages. \nTap this hint to show another one.";

// The number of entries must equal kHintCount. One too many does not compile, but one too few
// leaves a null pointer at the end, which the constructor would then try to turn into a string.
const std::array<const char*, LoadScreenHints_Manager::kHintCount>& LoadScreenHints_Manager::allHints() {
  static const std::array<const char*, kHintCount> hints = {{
      kH01,
      kH01,
      "Monsters of a higher level have stronger stats: an ability that tickled at level 1 can hurt badly at level 3.",
      "How well you complete a scene decides the reward: a fast run that saves every villager earns the most.",
      "Some abilities interrupt a monster's spell and keep it from casting a similar one for a few moments.",
      "Keep the villagers moving: every step they take buys you time against the monsters chasing them.",
      kH07,
      kH07,
      kH09,
      kH09,
      "The more monsters are chasing you at once, the more gold each kill brings.",
      kH12,
      kH12,
      kH14,
      kH14,
      "Some heals work slowly, over several seconds. Start them before the big hit lands.",
      "Each action button has two sides with an ability each; look at which side is up before you tap.",
      "Pause the game during a fight and inspect the nearby monsters to plan your attack.",
      "A monster's spell may make it immune to your attacks for a while. Interrupt those spells.",
      "After pausing with the tab at the left edge, tap a nearby monster's nameplate to read its abilities.",
      "Many abilities need the target close and in front of the knight. A few reach further.",
      "The Settings page lets you replay the tutorial and change the sound.",
      "Bring an ability that interrupts, or keep your distance and have healing ready.",
      "Upgrade each ability in the Abilities page with ability tokens; craft the tokens from gems.",
      "Health bars: green is health, dark green is healing still to come, blue is a shield that soaks damage.",
      "Step out of glowing puddles, fire and other strange patches on the ground: they are spells.",
      "On the crafting table, a set of gem colours makes a matching ability token.",
      "Each villager you save lets you peek into one reward container and see its most common gem colour.",
      "A villager in the path of a brutal attack may only live if it keeps away. Send it off in time.",
      "Sometimes losing one villager is the price of saving all the others.",
      "Your health matches a villager's, but your armour takes off most of a blow. Let the villagers distract.",
      "Yellow-marked monsters are after you, red ones after the villagers. Ignored monsters turn to the villagers.",
      "After a death you can always pick the card of the same scene. Losing lowers that scene's difficulty.",
      kH34,
      kH34,
      "If most villagers are dead, reaching the gate hardly matters. For the best reward save everyone, fast.",
      "Losing every villager or reaching the end too slowly gives the smallest reward and keeps the difficulty.",
      "The number at the bottom of a scene card is its difficulty. Winning brings harder monsters and better loot.",
      "Harder scenes pay better rewards, but a loss there lowers the difficulty again.",
      kH40,
      kH40,
  }};
  return hints;
}

// The unread list gets room but no texts yet; Begin_ShowingHints or the first draw fills it.
LoadScreenHints_Manager::LoadScreenHints_Manager() {
  _loadscreenHints.assign(allHints().begin(), allHints().end());
  _unread_hints.reserve(_loadscreenHints.size());
}

void LoadScreenHints_Manager::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_hints_text", _hints_text);
  engine::field(v, "_hints_group", _hints_group);
}

// The value is stored even when neither target exists, so fades and shownAlpha keep working. The
// group takes precedence, and the text's own colour is then left alone.
void LoadScreenHints_Manager::setAlpha(float a) {
  _alpha = std::clamp(a, 0.0f, 1.0f);
  if (engine::ui::CanvasGroup* g = _hints_group.get())
    g->alpha = _alpha;
  else if (engine::ui::Text* t = _hints_text.get())
    t->color.a = _alpha;
}

// The scale is set outright rather than multiplied, so repeated calls do not add up. It replaces
// whatever local scale the text had.
void LoadScreenHints_Manager::setPressedLook(bool pressed) {
  if (engine::ui::Text* t = _hints_text.get()) {
    const float s = pressed ? kPressedScale : 1.0f;
    t->gameObject().transform().setLocalScale({s, s, 1});
  }
}

// The text is remembered even without a label, so shownHint still reports it.
void LoadScreenHints_Manager::show(std::string hint) {
  _shown = std::move(hint);
  if (engine::ui::Text* t = _hints_text.get()) t->setText(_shown);
}

void LoadScreenHints_Manager::showNextUnread() {
  // The refill is a copy, so drawing from it never shortens the full list. If that list is empty
  // too, nothing is drawn and the current hint stays.
  if (_unread_hints.empty()) _unread_hints = _loadscreenHints;
  if (std::optional<std::string> next = Extensions::PopRandom(_unread_hints)) show(std::move(*next));
}

// Starts from the current opacity, so a fade that replaces another one does not jump. The duration
// is the same for any distance: from 0.3 to 1, half of the time gives 0.3 + 0.7 * 0.5 = 0.65.
engine::Sequence LoadScreenHints_Manager::fade(float to) {
  const float from = _alpha;
  const double start = world().clock().realtimeSinceStartup;
  while (true) {
    const float k = static_cast<float>((world().clock().realtimeSinceStartup - start) / kFadeSeconds);
    if (k >= 1.0f) break;
    setAlpha(from + (to - from) * k);
    co_await engine::NextFrame{};
  }
  // The loop leaves before it draws the end point, so the exact target is set here.
  setAlpha(to);
}

void LoadScreenHints_Manager::Begin_ShowingHints(bool forceShow_3FingersSwipeHint) {
  // A new round starts even if the last one was not finished. The forced hint takes nothing from
  // it: all 41 entries remain unread.
  _unread_hints = _loadscreenHints;
  if (forceShow_3FingersSwipeHint)
    show(_4fingerSwipe_hint);
  else
    showNextUnread();
  // An older fade would keep writing its own opacity against the new one. The zero has to be set
  // before the new fade reads its starting value.
  stopAllSequences();
  setAlpha(0);
  startSequence(fade(1));
}

void LoadScreenHints_Manager::Stop_ShowingHints() {
  stopAllSequences();
  startSequence(fade(0));
}

void LoadScreenHints_Manager::Hide_instantly() {
  stopAllSequences();
  // Forgetting the press makes a release that arrives later count for nothing, so it cannot bring
  // the hint back.
  _isPressed = false;
  setPressedLook(false);
  setAlpha(0);
}

void LoadScreenHints_Manager::onPointerDown(engine::ui::PointerEventData&) {
  // While one press is held, further presses are ignored; the first release then ends it.
  if (_isPressed) return;
  _isPressed = true;
  setPressedLook(true);
}

void LoadScreenHints_Manager::onPointerUp(engine::ui::PointerEventData&) {
  // A release without a recorded press, for example after Hide_instantly, must not change the
  // hint.
  if (!_isPressed) return;
  _isPressed = false;
  setPressedLook(false);
  showNextUnread();
  stopAllSequences();
  // The new text starts partly visible, so a tap gives a short dip instead of a blank plate.
  setAlpha(0.3f);
  startSequence(fade(1));
}

}  // namespace hw
