/*
 * Turns pointer events into craft attempts in two steps: a lift marks a release as pending, and
 * OnReleaseClipDone then asks the starter that fits the current state. The outcome decides whether
 * the next press crafts or repeats.
 */
#include "game/screens/crafting/CraftButton.h"

namespace hw {

void CraftButton::OnPointerDown() {
  if (busy() || _isPressed) return;
  _isPressed = true;
}

void CraftButton::OnPointerExit() {
  if (!_isPressed) return;
  _isPressed = false;
}

void CraftButton::OnPointerUp() {
  if (!_isPressed) return;
  _isPressed = false;
  _releasePending = true;
}

void CraftButton::OnReleaseClipDone() {
  if (!_releasePending) return;
  _releasePending = false;
  tryStartCraft();
}

void CraftButton::tryStartCraft() {
  if (busy()) return;
  const Starter& start = _state == CraftState::Repeat ? repeat_recentCraft : try_combine_craft;
  const bool ok = start && start([this] { OnCraftCompleted(); });
  if (ok) {
    OnCraftingBegan();
  } else {
    // A refused start, such as a repeat without enough reagents, falls back to a plain craft.
    _ignoreEnterRepeatState = true;
    _state = CraftState::Craft;
  }
}

void CraftButton::OnCraftingBegan() {
  _ignoreEnterRepeatState = false;
  _text = _state == CraftState::Craft ? "Combining..." : "Repeating...";
}

void CraftButton::OnCraftCompleted() {
  // The flag is set when a token was tapped during the craft; the player has moved on, so no
  // repeat is offered.
  if (_ignoreEnterRepeatState) {
    _ignoreEnterRepeatState = false;
    _text = "Craft";
  } else {
    _text = "Repeat?";
    _state = CraftState::Repeat;
  }
}

void CraftButton::OnAnyTokenHighlighted(bool isInstant) {
  if (isInstant) return;
  _state = CraftState::Craft;
  _ignoreEnterRepeatState = true;
  _text = "Craft";
}

void CraftButton::OnSceneRestart() {
  _state = CraftState::Craft;
  _ignoreEnterRepeatState = false;
  _text = "Craft";
  _isPressed = false;
  _releasePending = false;
}

}  // namespace hw
