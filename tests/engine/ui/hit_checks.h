// What the hit-walk tests share: a picture box to build scenes from, the full walk's answer at a
// point, and a comparison of a hit with it that names both objects when they differ.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace engine::ui::testing
