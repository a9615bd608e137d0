// What the hit-walk tests share: a picture box to build scenes from, the full walk's answer at a
// point, a comparison of a hit with it that names both objects when they differ, and the pointer
// step of their random runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace engine::ui::testing {

/// A rectangle at `at` from its parent's centre with a picture that takes pointers when `hits`.
inline RectTransform* pictureBox(UiScene& s, const std::string& name, GameObject* parent, glm::vec2 at, glm::vec2 size,
                                 bool hits) {
  RectTransform* rt = s.rect(name, parent);
  rt->setAnchoredPosition(at);
  rt->setSizeDelta(size);
  rt->gameObject().addComponent<Image>()->raycastTarget = hits;
  return rt;
}

/// The full walk: every canvas and every object at `point`, the topmost hit (or none).
inline RaycastResult fullWalkHit(UiScene& s, glm::vec2 point) {
  std::vector<RaycastResult> hits = UiSystem::ensure(s.world).raycastAll(point);
  return hits.empty() ? RaycastResult{} : hits.front();
}

inline std::string nameOf(const RaycastResult& r) {
  return std::string(r.valid() ? r.gameObject->name() : "nothing");
}

/// Compares a hit with the full walk's: object, graphic and depth.
inline ::testing::AssertionResult sameHit(const RaycastResult& got, const RaycastResult& full) {
  if (got.gameObject.get() == full.gameObject.get() && got.graphic.get() == full.graphic.get() &&
      (!full.valid() || got.depth == full.depth))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "found " << nameOf(got) << " (depth " << got.depth << "), a full walk finds "
                                       << nameOf(full) << " (depth " << full.depth << ")";
}

/// A random point of a 9 x 7 grid of `step` around a canvas's centre. The row is drawn before the
/// column, in sequence whatever the compiler (the two draws as arguments of one call would come in
/// either order), so a random run is the same run under every compiler.
template <class Pick>
glm::vec2 randomSpot(Pick& pick, float step) {
  const float y = float(pick(7) - 3) * step;
  const float x = float(pick(9) - 4) * step;
  return {x, y};
}

/// A random hit-deciding component added to `g`, a third of the time each: a picture, a group
/// (taking pointers when `blocks()` says so, ignoring its parents' groups one time in three) or a
/// mask. The draws come in that order.
template <class Pick, class Blocks>
Component* addRandomHitComponent(GameObject* g, Pick& pick, Blocks&& blocks) {
  switch (pick(3)) {
    case 0: return g->addComponent<Image>();
    case 1: {
      auto* grp = g->addComponent<CanvasGroup>();
      grp->blocksRaycasts = blocks();
      grp->ignoreParentGroups = pick(3) == 0;
      return grp;
    }
    default: return g->addComponent<RectMask2D>();
  }
}

/// One pointer step of a random run over a test rig (`moveMouse`, `mouse`, `s`): the mouse moved to
/// a random spot one time in three, the last frame's press released, and a press one time in three
/// after a frame without one (so a press and a release are never one frame's events). Returns
/// whether this frame presses.
template <class Rig, class Pick, class Spot>
bool randomPointerStep(Rig& t, bool pressed, Pick& pick, Spot& spot) {
  if (pick(3) == 0) t.moveMouse({400 + spot().x, 300 + spot().y});
  const bool press = !pressed && pick(3) == 0;
  if (pressed) t.s.world.input().mouseUp(1, t.mouse);
  if (press) t.s.world.input().mouseDown(1, t.mouse);
  return press;
}

/// The mouse's hover hit, and its press hit in a frame that pressed, against the full walk's.
template <class Rig>
::testing::AssertionResult sameHoverAndPress(Rig& t, bool pressed, const RaycastResult& full) {
  if (auto hover = sameHit(t.ui().mouseHover().pointerCurrentRaycast, full); !hover) return hover << ", hover";
  if (!pressed) return ::testing::AssertionSuccess();
  const PointerEventData* right = t.ui().pointerData(mousePointerId(1));
  if (!right) return ::testing::AssertionFailure() << "no pointer data after a press";
  if (auto press = sameHit(right->pointerPressRaycast, full); !press) return press << ", press";
  return ::testing::AssertionSuccess();
}

}  // namespace engine::ui::testing
