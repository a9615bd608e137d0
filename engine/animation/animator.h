// Animator: runs an animator controller on its scene object every frame (game time, so a paused
// game holds its characters), samples the clips of the current states onto the object, fires
// state and clip events, and calls the state behaviours.
//
// Per layer and frame: times advance; a running transition ends when its duration has passed
// (the source state exits then); otherwise any-state transitions of the enclosing machines are
// checked first, then the current state's own, in authored order; the first whose conditions
// hold (and exit time, when it has one) starts. A transition of duration 0 switches at once.
// The destination enters when its transition starts. Triggers are consumed by the transition
// that uses them. Queries and parameter calls with unknown names log once and answer 0/false.
//
// Layers after the first lie over the ones before: their clips override the channels they
// animate, a state without a clip leaves the pose below as it is, and a transition between a
// clip and no clip fades the clip in or out (over the rest pose where no lower layer animates
// the channel). A hit or stun layer thus plays over whatever the base layer is doing.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/pose_binding.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object_memory_allocator.h"

namespace engine::animation {

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  /// Uses `controller` from now on (states restart at the layers' default states).
  void setController(AnimatorControllerPtr controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // Parameters ---------------------------------------------------------------------------------
  /// The index of the parameter `name` (for the by-index setter), or -1 without a warning.
  int parameterId(std::string_view name) const { return controller_ ? controller_->parameterIndex(name) : -1; }
  /// Sets parameter `id` as setBool does; a bad id does nothing.
  void setBoolById(int id, bool value);
  /// Sets parameter `id` as setFloat / setInteger do; a bad id does nothing.
  void setFloatById(int id, float value);
  void setIntegerById(int id, int value);
  /// Reads parameter `id` as getInteger does; 0 for a bad id.
  int getIntegerById(int id) const;
  /// How many times a controller was set: ids index the parameters of the controller set then,
  /// so an id kept across frames is found again (parameterId) when this count moved.
  uint32_t controllerChanges() const { return controllerChanges_; }
  /// Reads parameter `id` as getFloat / getBool do; 0 / false for a bad id.
  float getFloatById(int id) const;
  bool getBoolById(int id) const;
  // By name: each call looks the name up (counted as a look-up by name). Code that runs in play
  // names parameters by ParamKey instead: the same answers, found by the name's hash.
  float getFloat(std::string_view name) const;
  int getInteger(std::string_view name) const;
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  void setInteger(std::string_view name, int value);
  void setBool(std::string_view name, bool value);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool hasParameter(std::string_view name) const;
  /// The index of the parameter of `key`, or -1 without a warning.
  int parameterId(ParamKey key) const { return controller_ ? controller_->parameterIndex(key) : -1; }
  float getFloat(ParamKey key) const { return getFloatById(paramIndex(key)); }
  int getInteger(ParamKey key) const { return getIntegerById(paramIndex(key)); }
  bool getBool(ParamKey key) const { return getBoolById(paramIndex(key)); }
  void setFloat(ParamKey key, float value) { setFloatById(paramIndex(key), value); }
  void setInteger(ParamKey key, int value) { setIntegerById(paramIndex(key), value); }
  void setBool(ParamKey key, bool value) { setBoolById(paramIndex(key), value); }
  void setTrigger(ParamKey key) { setBool(key, true); }
  void resetTrigger(ParamKey key) { setBool(key, false); }
  bool hasParameter(ParamKey key) const { return parameterId(key) >= 0; }

  // Queries --------------------------------------------------------------------------------------
  int layerCount() const { return int(layers_.size()); }
  /// The current state of `layer` (during a transition: its source). Empty info for a bad layer.
  StateInfo currentStateInfo(int layer) const;
  /// The destination of the running transition; empty info when none.
  StateInfo nextStateInfo(int layer) const;
  bool isInTransition(int layer) const;
  /// True while `layer` is in a transition whose destination state is named `stateName`
  /// (short name or full path).
  bool isInTransitionTo(int layer, std::string_view stateName) const;

  /// Jumps to `state` (short name, "Machine/State" path or full path) at `normalizedTime`,
  /// ending any transition. Unknown names log and change nothing. Inside a behaviour callback the
  /// jump happens after the layer's step.
  void play(std::string_view state, int layer = 0, float normalizedTime = 0);

  /// Advances the animator by `dt` seconds (the engine update calls it with the frame's game time).
  void advance(float dt);

  /// The controller's clips bound to this object (how often they were bound: tests and benchmarks).
  const PoseBinding& binding() const { return pose_; }

  float speed = 1;
  /// Sample clips onto the object (off: states, events and behaviours only).
  bool applyClips = true;
  /// Leave the pose unwritten while no camera may see any renderer below this object (content
  /// "_cullPoseWhenUnseen"; see Renderer::mayBeSeen and animation::CameraDraws): states, times,
  /// parameters, events and behaviours advance exactly as ever, and the first pose written again
  /// leaves every animated value where writing each frame would have left it. Only for models whose
  /// animated parts carry nothing but what is drawn: no game logic may read a transform or property
  /// this animator moves (a point abilities start from, say). In a drawn world an animator with no
  /// renderer below it always writes; in a world that draws nothing every asking animator holds
  /// its pose (the renderers below it are not looked for: their search costs more than the pose).
  bool cullPoseWhenUnseen = false;
  /// Frames whose pose was left unwritten (benchmarks and tests).
  int64_t posesHeldBack() const { return posesHeld_; }
  /// Leave out a layer's transition check while it would start nothing again: its state and the
  /// parameters' values are those of the last check, which started nothing, and the state's
  /// normalized time is still below the exit time (or one length, for a bare transition) of every
  /// transition whose conditions held then. Off: every step checks (tests compare the two).
  bool skipQuietChecks = true;
  /// Transition checks made and left out (tests and benchmarks).
  int64_t checksMade() const { return checksMade_; }
  int64_t checksLeftOut() const { return checksLeftOut_; }

  void describeFields(FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onCreated() override;
  void onUpdate() override;

 private:
  struct Param {
    ParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct StateRun {
    int state = -1;
    float time = 0;  // seconds of state time (speed applied)
    float prevNormalized = -1;
  };
  /// What one frame's pose is sampled from, per layer (a copy of the layer's run).
  struct PoseInputs {
    StateRun current;
    StateRun next;
    bool transitioning = false;
    float transitionElapsed = 0;
    float transitionDuration = 0;
    int shownClip = -1;  // the layer's shownClip before this pose
  };
  // Per-animator lists live in the object memory: an animator is made at every spawn of its object.
  using BehaviourList = ObjectMemoryList<std::unique_ptr<StateBehaviour>>;
  struct LayerRun {
    StateRun current;
    StateRun next;
    bool transitioning = false;
    float transitionElapsed = 0;
    float transitionDuration = 0;
    bool started = false;
    ObjectMemoryList<BehaviourList> stateBehaviours;
    ObjectMemoryList<BehaviourList> machineBehaviours;
    /// Per state: a behaviour of it or of a machine around it hears its updates (states 0-63 in
    /// the mask, the rest in the list), so a state nobody listens to costs a bit test a frame.
    uint64_t listenedMask = 0;
    ObjectMemoryList<uint8_t> listenedBeyond;
    ObjectMemoryString pendingPlay;
    float pendingTime = 0;
    bool hasPendingPlay = false;
    /// Upper layers: the clip the last pose showed (-1: none), so that when a fade-out ends on a
    /// state without a clip its channels get one last write at the pose below.
    int shownClip = -1;
    /// The last transition check that started nothing, of state `quietState` (-1: none) at
    /// parameter values `quietValues`: whether a transition starts depends on the state, the
    /// parameters' values and the state's normalized time alone, and none whose conditions held
    /// could start before normalized time `quietBelow`. While all three still hold, the check
    /// would start nothing again and is not made.
    int quietState = -1;
    uint64_t quietValues = 0;
    float quietBelow = 0;
    /// The inputs of the last frame held back (beside the run, which the same frame reads).
    PoseInputs held;
  };

  /// A renderer below the object, kept for the camera check (the target is used only while the
  /// handle answers).
  struct Watched {
    Handle<Component> component;
    const MaterialFloatTarget* target = nullptr;
  };

  int paramIndex(std::string_view name) const;
  /// The index of `key`'s parameter; -1, reported once, when the controller has none.
  int paramIndex(ParamKey key) const {
    const int ix = parameterId(key);
    if (ix < 0) warnMissing(key.name());
    return ix;
  }
  uint32_t controllerChanges_ = 0;
  /// After a write of a parameter: a value that differs from the one before (bit for bit) makes
  /// a new set of values.
  void noteWrite(const Param& before, const Param& after) {
    if (std::bit_cast<uint32_t>(before.f) != std::bit_cast<uint32_t>(after.f) || before.i != after.i ||
        before.b != after.b)
      ++paramValues_;
  }
  /// The normalized time from which `t` may start, its conditions holding: its exit time, one
  /// length for a bare transition, else at once.
  static float startsFrom(const TransitionDef& t) {
    return t.hasExitTime ? t.exitTime : t.conditions.empty() ? 1.0f : -std::numeric_limits<float>::infinity();
  }
  /// The conditions of `t` hold for the parameters' values now.
  bool paramsHold(const TransitionDef& t) const;
  /// The state's own and its machines' any-state transitions, as a step checks them: the first
  /// that may start now, or null (and then the layer's quiet record is made).
  const TransitionDef* chooseTransition(int layer, LayerRun& L, float n);
  void warnMissing(std::string_view name) const;
  void build();
  StateInfo infoOf(int layer, const StateRun& run) const;
  /// infoOf(layer, run).normalizedTime, without filling the rest.
  float normalizedTimeOf(int layer, const StateRun& run) const;
  float stateSpeed(const StateDef& s) const;
  void stepLayer(int layer, float dt);
  bool conditionsHold(const TransitionDef& t, const StateRun& from, int layer) const;
  void consumeTriggers(const TransitionDef& t);
  void startTransition(int layer, const TransitionDef& t);
  void switchTo(int layer, int destination, float normalizedStart, float duration);
  void finishTransition(int layer);
  void enterState(int layer, const StateRun& run, int fromState);
  void exitState(int layer, const StateRun& run, int toState);
  void updateState(int layer, const StateRun& run);
  bool listened(const LayerRun& L, int state) const {
    return state < 64 ? (L.listenedMask >> state) & 1u : L.listenedBeyond[size_t(state - 64)] != 0;
  }
  void fireEvents(int layer, StateRun& run);
  int resolveExit(int layer, int state);
  int findState(int layer, std::string_view name) const;
  void applyPoseNow();
  PoseInputs inputsOf(int layer) const;
  /// Samples a pose from each layer's inputs (now, or those held from the last frame).
  void samplePose(bool held);
  /// What a layer's shownClip becomes after a pose sampled from `in`.
  int shownAfter(int layer, const PoseInputs& in) const;
  /// Both poses touch the same channels in this layer.
  bool sameChannels(int layer, const PoseInputs& a, const PoseInputs& b) const;
  /// Held poses: when the frame just held touches channels this one does not, its values are
  /// sampled and owed, so they reach their targets when a pose is written again.
  void settleHeldPose();
  void holdPose();
  bool poseMayShow();

  AssetRef<AnimatorController> controllerRef_;
  AnimatorControllerPtr controller_;
  ObjectMemoryList<Param> params_;
  uint64_t paramValues_ = 0;  // counts the parameter writes that changed a value
  ObjectMemoryList<LayerRun> layers_;
  PoseBinding pose_;                                    // the controller's clips, bound to this object
  ObjectMemoryList<ObjectMemoryList<int>> stateClips_;  // per layer and state: its clip in pose_, or -1
  int callbackDepth_ = 0;
  bool holding_ = false;               // the last frame's pose was held back
  int64_t posesHeld_ = 0;
  int64_t checksMade_ = 0;
  int64_t checksLeftOut_ = 0;
  ObjectMemoryList<Watched> watched_;  // the renderers below the object
  uint64_t watchedVersion_ = 0;
  bool watchedKnown_ = false;
  mutable std::unordered_set<std::string> warned_;
};

}  // namespace engine::animation
