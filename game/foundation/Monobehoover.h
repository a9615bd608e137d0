// Monobehoover: the base of the game's components. Four steps for subclasses:
//   Awake_callback      when created (inside creation or instantiation)
//   Start_FirstUpdate   once, in the first update (or earlier, when a parent starts it)
//   Update_callback     every frame, from Core's usual group, also while inactive or paused
//   OnDestroy_callback  once, when destroyed (by the engine or by the parent, whichever is first)
// The update comes from Core's usual group, so it follows the group's deferral rules: a component
// created in frame N first updates in frame N+1.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

/// The two steps a parent runs for children that start inactive.
class I_inactiveChild_initializable {
 public:
  virtual ~I_inactiveChild_initializable() = default;
  virtual void InitByParent_DuringStart() = 0;
  virtual void OnDestroyByParent() = 0;
};

class Monobehoover : public engine::Component, public I_inactiveChild_initializable {
 public:
  void InitByParent_DuringStart() override;
  void OnDestroyByParent() override;
  void tryInvoke_StartFirstUpdate();

  bool startInvoked() const { return _startInvoked; }
  bool destroyCalled() const { return _destroyCalled; }

 protected:
  virtual void Awake_callback() {}
  virtual void Start_FirstUpdate() {}
  virtual void Update_callback() {}
  virtual void OnDestroy_callback() {}

  void onCreated() final;
  void onDestroyed() final;

 private:
  void OnUpdate();
  bool _startInvoked = false;
  bool _destroyCalled = false;
};

/// Starts and destroys listed children that begin inactive.
class InactiveChildren_Initializer : public Monobehoover {
 public:
  /// Editor data: components implementing I_inactiveChild_initializable. The walks stop at the
  /// first empty (none or destroyed) entry.
  std::vector<engine::Handle<engine::Component>> _Init_orDestroy_those;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;
};

/// A smaller base for components that only need a per-frame step.
class UpdateInEditMode_Optimized : public engine::Component {
 protected:
  virtual void OnAwake() {}
  virtual void OnUpdate_alsoInEditor() = 0;
  void onCreated() final;
  void onDestroyed() final;

 private:
  void tick() { OnUpdate_alsoInEditor(); }
};

}  // namespace hw
