// Shared pieces of the presentation animation tests: an animator built from controller text in a
// game world, and a component that runs a function in its engine update.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "tests/support/game_world.h"

namespace hw::test {

/// An Animator on a new object, running `controllerText`; clips are not sampled.
inline engine::animation::Animator* makeAnimator(engine::World& world, const std::string& controllerText,
                                                 const std::string& objectName = "animated") {
  engine::content::ContentReport report;
  auto ctrl = engine::animation::AnimatorControllers::fromText(controllerText, "test", report);
  for (auto& i : report.issues) ADD_FAILURE() << i.line();
  if (!ctrl) return nullptr;
  auto* a = world.createObject(objectName)->addComponent<engine::animation::Animator>();
  a->setController(ctrl);
  a->applyClips = false;
  return a;
}

/// Runs `fn` in its engine update (before the frame's sequences resume).
class UpdateCaller : public engine::Component {
 public:
  std::function<void()> fn;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onUpdate() override {
    if (fn) fn();
  }
};

}  // namespace hw::test
