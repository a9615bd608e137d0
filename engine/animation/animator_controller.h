// Animator controllers as content: content/animation/controllers/<name>.json
//   {"format": "hearthward.animator", "version": 1,
//    "parameters": [{"name": "forward velocity", "type": "float" | "int" | "bool" | "trigger", "default": 0}],
//    "layers": [{"name": "Base Layer", "stateMachine": MACHINE}]}
//   MACHINE: {"defaultState": "Idle", "states": [STATE...], "stateMachines": [{"name": ..., MACHINE...}],
//             "anyStateTransitions": [TRANSITION...], "exitTransitions": [TRANSITION...],
//             "behaviours": [BEHAVIOUR...]}
//   STATE: {"name": "Idle", "clip": "knight_idle", "length": 1, "speed": 1, "speedParameter": "",
//           "loop": true, "behaviours": [...], "transitions": [...],
//           "events": [{"time": 0.5 (normalized), "function": "OnStep", "string": "", "float": 0, "int": 0}]}
//   TRANSITION: {"to": "Abilities/Swing" | "Abilities" (its default state) | "exit",
//                "conditions": [{"parameter": "was hit", "mode": "if" | "ifNot" | "greater" | "less" |
//                                "equals" | "notEqual", "threshold": 0}],
//                "exitTime": 0.9 (normalized; absent: none), "duration": 0.1 (seconds), "offset": 0,
//                "canTransitionToSelf": true (any-state transitions)}
//   BEHAVIOUR: {"type": "<registered state behaviour>", "fields": {...}}
// Paths of states are relative to the layer's root machine, "/"-separated. A state without a
// clip lasts `length` seconds (default 1); with one, the clip's length (its wrap mode gives
// "loop" unless the state says otherwise). "exit" leaves the state's machine through its
// "exitTransitions", else to the parent machine's default state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/animation/param_key.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/content_reader.h"

namespace engine::animation {

enum class ParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct ParameterDef {
  std::string name;
  uint64_t key = ParamKey::hashOf({});  ///< ParamKey::hashOf(name)
  ParameterType type = ParameterType::Float;
  float defaultValue = 0;
};

struct ConditionDef {
  int parameter = -1;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct TransitionDef {
  static constexpr int kExit = -2;
  int destination = -1;  ///< state index in the layer, or kExit
  std::vector<ConditionDef> conditions;
  bool hasExitTime = false;
  float exitTime = 0;
  float duration = 0;  ///< seconds
  float offset = 0;    ///< normalized start time of the destination
  bool canTransitionToSelf = true;
};

struct BehaviourDef {
  std::string type;
  nlohmann::json fields;
  /// The behaviour as read from `fields` when the controller loaded, and its class's copy: an
  /// animator's behaviours are copies of it (no text read, nothing shared between animators). A
  /// class that cannot be copied (copy null) is made and read from `fields` for each animator.
  std::shared_ptr<const StateBehaviour> prototype;
  StateBehaviourCopy copy = nullptr;
};

struct StateDef {
  std::string name;
  std::string fullPath;
  int fullPathHash = 0;
  int shortNameHash = 0;
  AnimationClipPtr clip;
  float length = 1;
  float speed = 1;
  int speedParameter = -1;
  bool loop = false;
  int machine = 0;                ///< innermost state machine
  std::vector<int> machineChain;  ///< machines containing the state, outermost (root) first
  std::vector<BehaviourDef> behaviours;
  std::vector<TransitionDef> transitions;
  std::vector<ClipEvent> events;  ///< times normalized, sorted
  /// The state or its clip (one of positive length) has events to fire.
  bool firesEvents = false;
};

struct MachineDef {
  std::string name;
  std::string fullPath;
  int fullPathHash = 0;
  int parent = -1;
  int defaultState = -1;  ///< resolved through nested machines to a state index
  std::vector<BehaviourDef> behaviours;
  std::vector<TransitionDef> anyStateTransitions;
  std::vector<TransitionDef> exitTransitions;
};

struct LayerDef {
  std::string name;
  std::vector<StateDef> states;
  std::vector<MachineDef> machines;  ///< [0] is the root
  /// Machines containing `state`, outermost (root) first.
  const std::vector<int>& machineChain(int state) const { return states[size_t(state)].machineChain; }
};

class AnimatorController {
 public:
  static constexpr const char* kAssetKind = "animation/controllers";
  static inline const content::ContentKind kContentKind{"hearthward.animator", 1, {"parameters", "layers"}};

  std::string name;
  std::vector<ParameterDef> parameters;
  std::vector<LayerDef> layers;

  /// The index of the parameter `name`, or -1 (a look-up by name: counted).
  int parameterIndex(std::string_view name) const;
  /// The index of the parameter of `key`'s hash, or -1 (compares hashes only).
  int parameterIndex(ParamKey key) const {
    for (size_t i = 0; i < parameters.size(); ++i)
      if (parameters[i].key == key.hash()) return int(i);
    return -1;
  }

  /// Parses a controller file's JSON; null with issues in `report`. Clips are loaded by name.
  static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& j, const std::string& name,
                                                      const std::string& file, content::ContentReport& report);
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

/// Controllers by name, loaded once and cached; null (logged once) when missing or broken.
class AnimatorControllers {
 public:
  static AnimatorControllerPtr load(std::string_view name);
  /// Loads from text (tests and the content check), uncached.
  static AnimatorControllerPtr fromText(const std::string& text, const std::string& name,
                                        content::ContentReport& report);
  static void clearCache();
};

}  // namespace engine::animation
