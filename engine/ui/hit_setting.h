// HitSetting: a yes-or-no setting of a UI component that decides what a pointer hits (a graphic's
// raycast target, a canvas group's blocking). It reads and assigns like a bool; assigning a new
// value tells the UI system and the change watchers of the component's object, so the UI system
// knows to test the pointers again (see UiSystem: a still pointer over an unchanged tree is not
// tested).
#pragma once

#include "engine/core/component.h"

namespace engine::ui {

class HitSetting {
 public:
  HitSetting(const Component* owner, bool value) : owner_(owner), value_(value) {}
  HitSetting(const HitSetting&) = delete;
  HitSetting& operator=(const HitSetting& other) { return *this = other.value_; }
  HitSetting& operator=(bool value) {
    if (value != value_) {
      value_ = value;
      changed();
      owner_->tellObjectWatchers();
    }
    return *this;
  }
  operator bool() const { return value_; }  // NOLINT: reads as the bool it stands for

 private:
  void changed() const;  // tells the UI system (UiSystem::hitSettingChanged)
  const Component* owner_;
  bool value_;
};

}  // namespace engine::ui
