// SpriteShatter: a one-shot shatter: sets the "ShatterSlice" trigger and dissolves the shared
// material of the first renderer on its object or below (every user of it dissolves too).
#pragma once

#include <memory>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"

namespace hw {

class SpriteShatter : public engine::Component {
 public:
  engine::Handle<engine::animation::Animator> _animator;
  std::shared_ptr<engine::Material> _dissolveMat;

  void Shatter();

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
};

}  // namespace hw
