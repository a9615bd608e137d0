// CraftButton: the crafting table's craft button. A press that ends on the button starts a craft,
// or, after a successful craft, a repeat of it; the label tells what the button does next.
#pragma once

#include <functional>
#include <string>

namespace hw {

class CraftButton {
 public:
  enum class CraftState { Craft = 0, Repeat = 1 };
  /// Starts a craft (or repeat) with the completion callback; whether it started.
  using Starter = std::function<bool(std::function<void()> onCompleted)>;

  Starter try_combine_craft, repeat_recentCraft;
  /// Whether the combiner is busy.
  std::function<bool()> isCombining;

  void OnPointerDown();
  void OnPointerExit();
  /// Ends the press; the craft is tried once the release clip has finished (`OnReleaseClipDone`).
  void OnPointerUp();
  void OnReleaseClipDone();
  void tryStartCraft();
  void OnCraftingBegan();
  void OnCraftCompleted();
  /// A token was highlighted: by a tap (not instant) or instantly (dragged out, stacked onto, made).
  void OnAnyTokenHighlighted(bool isInstant);
  void OnSceneRestart();

  CraftState state() const { return _state; }
  const std::string& label() const { return _text; }
  bool isPressed() const { return _isPressed; }
  bool ignoreEnterRepeatState() const { return _ignoreEnterRepeatState; }

 private:
  bool busy() const { return isCombining && isCombining(); }

  std::string _text = "Craft";
  bool _isPressed = false;
  bool _releasePending = false;
  CraftState _state = CraftState::Craft;
  bool _ignoreEnterRepeatState = false;
};

}  // namespace hw
