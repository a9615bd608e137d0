/*
 * Carries one chest through a win: the owner assigns a draw, shows the chest, may open its
 * peephole, and finally has the gems added to the local player's items. A click is passed on
 * through _wasClicked with the chest itself as argument, so choosing between chests is left to
 * whoever set that pointer. Clips drive the looks, while _shown, _isPeeked and _applied hold the
 * state.
 */
#include "game/scenes/flow/SceneCompleted_LootContainer.h"

#include <algorithm>
#include <array>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"

namespace hw {

using end_panels::clipToFirstFrame;
using end_panels::playClip;

void SceneCompleted_LootContainer::onCreated() { HideDuringAwake(); }

void SceneCompleted_LootContainer::onDestroyed() {
  if (_listening)
    if (engine::ui::Button* b = _selectingButonRegion.get()) b->onClick.remove({this, &SceneCompleted_LootContainer::gotClicked});
  _listening = false;
}

void SceneCompleted_LootContainer::HideDuringAwake() {
  end_panels::setAlpha(_LootContainer_grp.get(), 0);
  end_panels::setAlpha(_peephole_grp.get(), 0);
  if (engine::ui::Image* glow = _selectionGlow.get()) glow->color.a = 0;
  // Recorded before the clips below are put to their first frame, so Revert_toOriginalState brings
  // back the pose from before them.
  for (const auto& r : _revertTransforms)
    if (RevertTransform* t = r.get()) t->Record();
  clipToFirstFrame(_LootContainer_animComponent.get(), _show_LootContainer_CLIP);
  clipToFirstFrame(_Peephole_animComponent.get(), _show_Peephole_CLIP);
  // _listening keeps a second call, as for a chest built in code, from adding the listener again
  // and reporting one click twice.
  if (engine::ui::Button* b = _selectingButonRegion.get(); b && !_listening) {
    b->onClick.add({this, &SceneCompleted_LootContainer::gotClicked});
    _listening = true;
  }
  setRegion(false);
}

void SceneCompleted_LootContainer::setRegion(bool on) {
  if (engine::ui::Button* b = _selectingButonRegion.get()) b->gameObject().setActive(on);
}

void SceneCompleted_LootContainer::gotClicked() { _wasClicked(this); }

void SceneCompleted_LootContainer::AssignRewards(LootCounts rewards) {
  _itemsForReward = std::move(rewards);
  _applied = false;
}

void SceneCompleted_LootContainer::ShowContainer() {
  setRegion(true);
  _shown = true;
  playClip(_LootContainer_animComponent.get(), _show_LootContainer_CLIP);
}

void SceneCompleted_LootContainer::HideContainer() {
  _shown = false;
  const engine::Handle<SceneCompleted_LootContainer> self(this);
  // The click region goes off when the hide clip ends. The callback resolves a handle because the
  // chest may be gone by then, and tests _shown because a ShowContainer in between has switched
  // the region on again.
  playClip(_LootContainer_animComponent.get(), _hide_LootContainer_CLIP, [self] {
    if (SceneCompleted_LootContainer* c = self.get(); c && !c->_shown) c->setRegion(false);
  });
}

float SceneCompleted_LootContainer::glowAlpha() const {
  const engine::ui::Image* glow = _selectionGlow.get();
  return glow ? glow->color.a : 0.0f;
}

void SceneCompleted_LootContainer::Hightlight_asSelected(bool isSelected) {
  if (_selection_crtn) stopSequence(_selection_crtn);
  _selection_crtn = startSequence(SelectionGlow(isSelected ? 1.0f : 0.0f, isSelected ? kGlowInSeconds : kGlowOutSeconds));
}

engine::Sequence SceneCompleted_LootContainer::SelectionGlow(float target, float duration) {
  const float from = glowAlpha();
  const double start = world().clock().unscaledTime;
  for (;;) {
    // A duration of 0 or less gives t = 1 and sets the target at once. Example: fading from 0.5 to
    // 1 over 0.2 s, after 0.1 s t is 0.5 and the alpha 0.75.
    const float t =
        duration > 0 ? std::clamp(static_cast<float>(world().clock().unscaledTime - start) / duration, 0.0f, 1.0f) : 1.0f;
    if (engine::ui::Image* glow = _selectionGlow.get()) glow->color.a = from + (target - from) * t;
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  _selection_crtn = {};
}

int32_t SceneCompleted_LootContainer::strongestGroup(const LootCounts& rewards) {
  // Yellow, Red, Purple, Green, Black, White: the group values 1 to 6 in this order.
  std::array<int64_t, 6> sums{};
  for (const auto& [gem, count] : rewards) {
    const uint32_t* id = Crafting::LootInfo::_lootItemEnum_toID().find(gem);
    const Crafting::LootItemInfo* row = id ? Crafting::LootInfo::_id_to_lootItemInfo().find(*id) : nullptr;
    // A gem without an id or a row becomes group 0 and fails the range check, so it is logged and
    // left out.
    const int32_t g = row ? static_cast<int32_t>(row->group()) : 0;
    if (g < 1 || g > 6) {
      engine::log::error("some unknown group!");
      continue;
    }
    sums[static_cast<size_t>(g - 1)] += count;
  }
  size_t best = 0;
  // The strict comparison keeps the earlier group on a tie: Red 4 and Green 4 with less elsewhere
  // leave best at 1, and 2 (Red) is returned.
  for (size_t i = 1; i < sums.size(); ++i)
    if (sums[i] > sums[best]) best = i;
  return static_cast<int32_t>(best + 1);
}

// Reads the draw without changing it, so a peek has no effect on what is given later.
void SceneCompleted_LootContainer::Peek_whatsInside() {
  _isPeeked = true;
  playClip(_Peephole_animComponent.get(), _show_Peephole_CLIP);
  end_panels::setAlpha(_peephole_grp.get(), 1);
  if (engine::ui::Image* img = _peepholeContent_img.get())
    Crafting::LootInfo::SetGemColor_via_itemGrp(*img, strongestGroup(_itemsForReward));
}

void SceneCompleted_LootContainer::hide_peephole() {
  // _isPeeked stays set after the hole closes, so isPeeked() still tells that this chest has been
  // looked into.
  if (!_isPeeked) return;
  playClip(_Peephole_animComponent.get(), _hide_Peephole_CLIP);
}

void SceneCompleted_LootContainer::Move_to_leftSide() {
  playClip(_LootSections_animComponent.get(), _moveLootContainerToLeft_CLIP);
}

void SceneCompleted_LootContainer::playRecoil_GivingRewards() {
  // Ends the clip in progress at its last pose, so the recoil does not start from a half-shown
  // chest.
  end_panels::jumpToEnd(_LootContainer_animComponent.get());
  playClip(_LootContainer_animComponent.get(), _rewardsRecoil_LootContainer_CLIP);
}

void SceneCompleted_LootContainer::ApplyRewards_toLocalPlayer() {
  if (_applied) {
    engine::log::error("SceneCompleted_LootContainer: the rewards were given already; nothing is added again");
    return;
  }
  Inventory* inventory = Inventory::getInventory_ofLocalPlayer();
  if (!inventory) {
    engine::log::error("SceneCompleted_LootContainer: no local player's inventory; the rewards stay in the container");
    return;
  }
  // Set once an inventory is known, so a call that found none can be repeated. A gem skipped below
  // for lack of an id does not reopen the draw.
  _applied = true;
  CraftItems_ofPlayer& items = inventory->_craftItems_ofPlayer();
  for (const auto& [gem, count] : _itemsForReward) {
    const uint32_t* id = Crafting::LootInfo::_lootItemEnum_toID().find(gem);
    if (!id) {
      engine::log::error("SceneCompleted_LootContainer: item " + std::to_string(static_cast<int32_t>(gem)) +
                         " has no storage id; its " + std::to_string(count) + " are not given");
      continue;
    }
    items.AddItem_orAppend_inNewSlot(static_cast<int32_t>(*id), count);
  }
  // Handed to the save writer now: a quit during the reward show that follows keeps the gems.
  if (items.needsSaveToDisk()) items.StoreIntoDisk();
}

// Leaves _itemsForReward and _applied as they are: a draw already given stays given until
// AssignRewards brings a new one.
void SceneCompleted_LootContainer::Revert_toOriginalState() {
  for (const auto& r : _revertTransforms)
    if (RevertTransform* t = r.get()) t->Revert();
  setRegion(false);
  _shown = false;
  _isPeeked = false;
  end_panels::setAlpha(_peephole_grp.get(), 0);
}

void SceneCompleted_LootContainer::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_rectTransf", _rectTransf);
  engine::field(v, "_LootContainer_grp", _LootContainer_grp);
  engine::field(v, "_peephole_grp", _peephole_grp);
  engine::field(v, "_selectionGlow", _selectionGlow);
  engine::field(v, "_selectingButonRegion", _selectingButonRegion);
  engine::field(v, "_LootContainer_animComponent", _LootContainer_animComponent);
  engine::field(v, "_LootSections_animComponent", _LootSections_animComponent);
  engine::field(v, "_Peephole_animComponent", _Peephole_animComponent);
  engine::field(v, "_peepholeContent_img", _peepholeContent_img);
  engine::field(v, "_revertTransforms", _revertTransforms);
}

}  // namespace hw
