/*
 * Plays the opening of a scene as one sequence that polls a flag. ShowPanel clears whatever ran
 * before and starts panel(), which writes the texts, lays out the ability icons, then steps
 * through name, icons and closing wait before handing over to ShowControls. A touch does no work
 * itself: OnTouched sets _impatientTouch and the sequence reacts when it next looks. Touch
 * registrations are one-shot, so each stage clears the flag and subscribes again.
 */
#include "game/scenes/flow/SceneBegan_Panel.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_refs.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/progression/Inventory.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/flow/CurrentScene_Info.h"

namespace hw {

void SceneBegan_Panel::Start_FirstUpdate() {
  // A second instance leaves with _claimed still false, so its destruction cannot clear the handle
  // of the first.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
}

void SceneBegan_Panel::OnDestroy_callback() {
  unsubscribeTouch();
  if (_claimed && _instance.get() == this) _instance = {};
}

void SceneBegan_Panel::setShowing(bool on) {
  _showing = on;
  if (engine::GameObject* root = _panelRoot.get()) root->setActive(on);
}

void SceneBegan_Panel::Instant_HideAway() {
  stopAllSequences();
  _tokensShown = 0;
  for (auto& h : _currAbils_thumbnails)
    if (engine::ui::Image* img = h.get()) img->gameObject().setActive(false);
  setShowing(false);
}

void SceneBegan_Panel::ShowControls() {
  _controlsShown = true;
  if (engine::GameObject* c = _controlsRoot.get()) {
    c->setActive(true);
    // Runs as a sequence of its own, so the hint's countdown goes on after panel() has ended.
    startSequence(hideControlsLater());
  }
}

engine::Sequence SceneBegan_Panel::hideControlsLater() {
  co_await engine::WaitRealtimeSeconds{kControlsSeconds};
  if (engine::GameObject* c = _controlsRoot.get()) c->setActive(false);
}

void SceneBegan_Panel::ShowPanel(float delay) {
  // Stops a panel() still running, so two sequences cannot drive the same icons and flag. It also
  // stops a pending hideControlsLater, which is why the hint is switched off by hand below.
  Instant_HideAway();
  _controlsShown = false;
  if (engine::GameObject* c = _controlsRoot.get()) c->setActive(false);
  setShowing(true);
  startSequence(panel(delay));
}

void SceneBegan_Panel::OnTouched(const TouchInfoRef& /*touch*/) { _impatientTouch = true; }

void SceneBegan_Panel::subscribeTouch() {
  if (TouchHelper* touches = TouchHelper::instance())
    touches->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(this, &SceneBegan_Panel::OnTouched));
}

void SceneBegan_Panel::unsubscribeTouch() {
  if (TouchHelper* touches = TouchHelper::instance())
    touches->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &SceneBegan_Panel::OnTouched));
}

void SceneBegan_Panel::fillThumbnails() {
  Inventory* inventory = Inventory::getInventory_ofLocalPlayer();
  const AbilityManager* catalogue = AbilityManager::instance();
  if (!inventory || !catalogue) return;
  const std::vector<std::optional<std::string>>& equipped = inventory->_playerAbilities_info().equipped_inGameNames();
  // The built positions are read once, before the layout below moves the icons; reading them again
  // on a later show would take the moved places for slots. A missing rectangle is entered as 0 so
  // that the list keeps one entry per thumbnail.
  if (_slotX.empty()) {
    _slotX.reserve(_currAbils_thumbnails.size());
    for (auto& h : _currAbils_thumbnails) {
      engine::ui::RectTransform* rt = h.get() ? h->gameObject().getComponent<engine::ui::RectTransform>() : nullptr;
      _slotX.push_back(rt ? rt->anchoredPosition().x : 0.0f);
    }
  }
  // Entries without a name, a catalogue row or a picture are skipped: their image stays clear. The
  // rectangles shown are noted on the stack (a row has a handful of slots; past the room the rest
  // keep the places they have).
  std::array<engine::ui::RectTransform*, 16> shownRoom{};
  size_t shownCount = 0;
  for (size_t i = 0; i < _currAbils_thumbnails.size(); ++i) {
    engine::ui::Image* img = _currAbils_thumbnails[i].get();
    if (!img) continue;
    const AbilityInfo* info =
        i < equipped.size() && equipped[i] ? catalogue->getAbilInfo_from_InGameName(*equipped[i]) : nullptr;
    const bool shown = info && !info->thumbnail.empty();
    if (shown) img->setSprite(info->thumbnail.get());  // kept in the catalogue's reference
    // Alpha hides an empty slot, because panel() later activates each image whether or not it has
    // a picture.
    img->color.a = shown ? 1.0f : 0.0f;
    if (auto* rt = img->gameObject().getComponent<engine::ui::RectTransform>(); rt && shown && shownCount < shownRoom.size())
      shownRoom[shownCount++] = rt;
  }
  const std::span<engine::ui::RectTransform* const> shownRects(shownRoom.data(), shownCount);
  // The icons that show take their final places now, centred on the row whatever their number, so
  // none moves while they appear one by one (or all at once after an impatient touch).
  if (_slotX.size() < 2 || shownRects.empty()) return;
  // Example: slots at 0, 100, 200 and 300 give step 100 and centre 150. Two icons start at 150 -
  // 100 * 1 * 0.5 = 100 and take 100 and 200; four start at 0 and keep their slots.
  const float step = (_slotX.back() - _slotX.front()) / static_cast<float>(_slotX.size() - 1);
  const float centre = (_slotX.back() + _slotX.front()) * 0.5f;
  const float first = centre - step * static_cast<float>(shownRects.size() - 1) * 0.5f;
  for (size_t k = 0; k < shownRects.size(); ++k) {
    glm::vec2 at = shownRects[k]->anchoredPosition();
    at.x = first + step * static_cast<float>(k);
    shownRects[k]->setAnchoredPosition(at);
  }
}

engine::Sequence SceneBegan_Panel::panel(float delay) {
  const std::string name = CurrentScene_Info::thisSceneName();
  if (engine::ui::Text* t = _sceneName_txt.get()) t->setText(name);
  // The stored difficulty counts from 0, so difficulty 0 reads as "Level: 1".
  if (engine::ui::Text* t = _sceneLvl_txt.get())
    t->setText("Level: " + std::to_string(SceneDifficulty::scene_classicDifficul_0based(name) + 1));
  // The delay runs on unscaled time, so a paused game does not stretch it; a delay of 0 or less
  // passes without waiting a frame.
  const double noted = world().clock().unscaledTime;
  fillThumbnails();
  while (world().clock().unscaledTime - noted < delay) co_await engine::NextFrame{};

  // The name appears; a touch completes it at once.
  _impatientTouch = false;
  subscribeTouch();
  const double nameStart = world().clock().realtimeSinceStartup;
  while (!_impatientTouch && world().clock().realtimeSinceStartup - nameStart < kNameSeconds)
    co_await engine::NextFrame{};

  // The tokens one by one; a touch shows the rest at once.
  _impatientTouch = false;
  // A touch that cut the name short has used up its registration, so the icon stage needs a new
  // one.
  subscribeTouch();
  for (auto& h : _currAbils_thumbnails) {
    // Looked at before each icon, so a touch during a gap takes effect when that gap ends.
    if (_impatientTouch) {
      for (auto& all : _currAbils_thumbnails)
        if (engine::ui::Image* img = all.get()) img->gameObject().setActive(true);
      _tokensShown = static_cast<int>(_currAbils_thumbnails.size());
      break;
    }
    if (engine::ui::Image* img = h.get()) img->gameObject().setActive(true);
    // Counts slots, including those left clear for want of a picture.
    ++_tokensShown;
    co_await engine::WaitRealtimeSeconds{kTokenGap};
  }
  if (!_impatientTouch) co_await engine::WaitRealtimeSeconds{0.2f};

  // Drops a touch left over from the icon stage, so closing takes a fresh one.
  _impatientTouch = false;
  unsubscribeTouch();
  co_await engine::NextFrame{};  // the removal is taken in at the tracker's next update
  subscribeTouch();
  _waitingToClose = true;
  while (!_impatientTouch) co_await engine::NextFrame{};
  _waitingToClose = false;
  setShowing(false);
  ShowControls();
}

void SceneBegan_Panel::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_sceneName_txt", _sceneName_txt);
  engine::field(v, "_sceneLvl_txt", _sceneLvl_txt);
  engine::field(v, "_currAbils_thumbnails", _currAbils_thumbnails);
  engine::field(v, "_panelRoot", _panelRoot);
  engine::field(v, "_controlsRoot", _controlsRoot);
}

}  // namespace hw
