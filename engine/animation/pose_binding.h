// PoseBinding: the clip curves an animation component can play, bound to what they drive on its
// object. Each distinct (path, property) of the registered clips is one channel; binding resolves
// every channel once to a checked handle to the object the path names and, for material and other
// properties, to the components that take it with the slot each answered. The binding is redone
// when the bound object's hierarchy version changes (a child renamed, added, removed, reparented
// or reordered, a component added or removed below it), so per-frame work reads and writes bound
// targets only: no path, name or component search, and nothing allocated once the channel lists
// have their capacity. A target destroyed since binding reads as absent and is skipped.
//
// Per frame an owner starts a pose, sets, blends or accumulates channel values in the order the
// clips are sampled, and applies it; channels are written in the order they were first touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/property_targets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"

namespace engine {
class GameObject;
}

namespace engine::animation {

class PoseBinding {
 public:
  /// Registers a clip's curves (bind time); the result names the clip in the per-frame calls.
  /// The same clip registered twice answers the same id. Unbinds: the next apply binds again.
  int addClip(AnimationClipPtr clip);
  /// Forgets every clip and channel.
  void clear();
  int clipCount() const { return int(clips_.size()); }
  const AnimationClip& clip(int id) const { return *clips_[size_t(id)].clip; }

  /// Binds to `root` when not bound to it yet or its hierarchy changed since.
  void bindTo(GameObject& root);
  /// How many times the channels were bound (a rebind counts).
  int bindCount() const { return bindCount_; }

  // Per frame -----------------------------------------------------------------------------------
  void beginPose();
  /// Writes the clip's values at `time` (later curves of the same channel win).
  void setClip(int clip, float time);
  /// Blends the clip's values at `time` toward what is set by `w`; channels not set take them as they are.
  void blendClip(int clip, float time, float w);
  /// Blends the clip's values at `time` toward what is set by `w`, as blendClip does, except that
  /// a channel not set yet blends from its rest value (what its target held when first bound):
  /// an upper animator layer fades in and out over the layers below, or over the rest pose where
  /// they leave a channel alone.
  void layerClip(int clip, float time, float w);
  /// Adds the clip's values at `time` with weight `w` to a weighted mean per channel.
  void accumulateClip(int clip, float time, float w);
  /// Writes the pose to the bound targets (weighted means are divided first when `mean`). Channels
  /// owed by poses held back (holdBack) and not in this pose are written first, at their latest
  /// values.
  void apply(bool mean);
  /// Leaves the pose unwritten: its channels are owed to their targets until the next apply. A
  /// run of poses held back and then one applied leave every target as if each pose had been
  /// applied in turn (for poses of set, blended and layered values; not for weighted means).
  void holdBack();
  /// Channels owed by poses held back.
  size_t owedCount() const { return owed_.size(); }

 private:
  struct Target {
    Handle<Component> component;
    int slot = kNoAnimatedSlot;
  };
  struct Channel {
    const std::string* path;  // owned by a registered clip
    const std::string* property;
    RoutedProperty route;
    Handle<GameObject> object;
    uint32_t firstTarget = 0;
    uint32_t targetCount = 0;
    float value = 0;
    float weight = 0;
    float rest = 0;  ///< the target's value when the channel was first bound (transform axes; else 0)
    bool hasRest = false;
    bool touched = false;
    bool owed = false;  ///< a pose held back set it, and nothing has written it since
  };
  struct BoundClip {
    AnimationClipPtr clip;
    uint32_t firstCurve = 0;  // its curves' channels: curveChannels_[firstCurve..] in curve order
  };
  uint32_t channelOf(const std::string& path, const std::string& property);
  void bindChannel(GameObject& root, Channel& ch);
  Channel& touch(uint32_t channel);
  void write(const Channel& ch, float value) const;

  const uint32_t* curveChannelsOf(const BoundClip& b) const { return curveChannels_.data() + b.firstCurve; }

  ObjectMemoryList<BoundClip> clips_;
  ObjectMemoryList<uint32_t> curveChannels_;  // per registered curve: its channel
  ObjectMemoryList<Channel> channels_;
  ObjectMemoryList<Target> targets_;
  ObjectMemoryList<uint32_t> order_;  // channels touched this pose, first touch first
  ObjectMemoryList<uint32_t> owed_;   // channels owed by poses held back, first owed first
  Handle<GameObject> root_;
  uint64_t rootVersion_ = 0;
  bool bound_ = false;
  int bindCount_ = 0;
};

}  // namespace engine::animation
