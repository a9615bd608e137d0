/*
 * Turns clip curves into values on an object's transforms, materials and properties. Adding clips
 * merges their curves into shared channels, and binding then finds the targets of each channel. A
 * frame runs from beginPose through the sampling calls, which collect values in the channels, to
 * either apply or holdBack. Order matters: sampling builds on what earlier calls of the same pose
 * left in a channel, and bindTo has to follow addClip before new channels can reach a target.
 */
#include "engine/animation/pose_binding.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine::animation {

namespace {
/// Room for `more` elements past the list's size, grown by doubling (one growth for most clips).
template <class List>
void makeRoom(List& list, size_t more) {
  // With size 5, capacity 8 and 6 more wanted, 11 do not fit, so the list grows to 16.
  if (const size_t most = list.size() + more; list.capacity() < most) list.reserve(std::max(most, 2 * list.capacity()));
}
}  // namespace

int PoseBinding::addClip(AnimationClipPtr clip) {
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].clip == clip) return int(i);
  const size_t curves = clip->curves.size();
  makeRoom(clips_, 1);
  makeRoom(curveChannels_, curves);
  makeRoom(channels_, curves);  // every channel the clip may add
  const uint32_t first = uint32_t(curveChannels_.size());
  // Channels keep pointers to the curve's path and property strings, which stay valid because
  // clips_ holds the clip until clear().
  for (const ClipCurve& c : clip->curves) curveChannels_.push_back(channelOf(c.path, c.property));
  clips_.push_back({std::move(clip), first});
  // A channel enters each of these lists at most once at a time, so room for every channel means
  // sampling and holding back never allocate.
  order_.reserve(channels_.size());
  owed_.reserve(channels_.size());
  bound_ = false;
  return int(clips_.size() - 1);
}

void PoseBinding::clear() {
  clips_.clear();
  curveChannels_.clear();
  channels_.clear();
  targets_.clear();
  order_.clear();
  owed_.clear();
  bound_ = false;
}

uint32_t PoseBinding::channelOf(const std::string& path, const std::string& property) {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (*channels_[i].path == path && *channels_[i].property == property) return uint32_t(i);
  Channel ch;
  ch.path = &path;
  ch.property = &property;
  ch.route = routeOf(property);
  channels_.push_back(ch);
  return uint32_t(channels_.size() - 1);
}

void PoseBinding::bindTo(GameObject& root) {
  // All three must match: the flag drops when a clip is added, the root may be another object, and
  // its version moves when the hierarchy changes.
  if (bound_ && root_.get() == &root && rootVersion_ == root.hierarchyVersion()) return;
  root_ = &root;
  rootVersion_ = root.hierarchyVersion();
  bound_ = true;
  ++bindCount_;
  targets_.clear();
  for (Channel& ch : channels_) bindChannel(root, ch);
}

void PoseBinding::bindChannel(GameObject& root, Channel& ch) {
  GameObject* object = findByPath(root, *ch.path);
  ch.object = object;
  ch.firstTarget = uint32_t(targets_.size());
  ch.targetCount = 0;
  if (!object) return;
  // The rest value is read once and survives rebinding; reading it again could take a value that a
  // clip has already written for the authored one.
  if (!ch.hasRest) {
    ch.hasRest = true;
    ch.rest = readTransformAxis(object->transform(), ch.route.route, ch.route.axis);
  }
  const std::string_view p = *ch.property;
  if (ch.route.route == PropertyRoute::Material) {
    // Every material target on the object and below it takes the value.
    struct Bind {
      PoseBinding* self;
      std::string_view name;
    } bind{this, materialFloatName(p)};
    forEachMaterialTarget(
        *object,
        [](void* b, Component* c, MaterialFloatTarget* m) {
          auto* x = static_cast<Bind*>(b);
          if (int slot = m->animatedMaterialFloatSlot(x->name); slot != kNoAnimatedSlot)
            x->self->targets_.push_back({c, slot});
        },
        &bind);
  } else if (ch.route.route == PropertyRoute::Property) {
    // The first component that takes the value keeps it: one with a slot surely does, a by-name
    // one answers each time.
    for (Component* c : object->components())
      if (auto* pt = dynamic_cast<PropertyTarget*>(c); pt && c->alive()) {
        const int slot = pt->animatedPropertySlot(p);
        // By-name components are all kept as candidates, since only the write shows whether they
        // take the value. Answers of -2, -1, 4 give two targets, and the search ends at slot 4.
        if (slot == kNoAnimatedSlot) continue;
        targets_.push_back({c, slot});
        if (slot >= 0) break;
      }
  }
  ch.targetCount = uint32_t(targets_.size()) - ch.firstTarget;
}

// Clears only the touched marks. The values stay in the channels, because apply may still have to
// write those owed by a held-back pose.
void PoseBinding::beginPose() {
  for (uint32_t i : order_) channels_[i].touched = false;
  order_.clear();
}

PoseBinding::Channel& PoseBinding::touch(uint32_t channel) {
  Channel& ch = channels_[channel];
  if (!ch.touched) {
    ch.touched = true;
    ch.value = 0;
    ch.weight = 0;
    order_.push_back(channel);
  }
  return ch;
}

void PoseBinding::setClip(int clip, float time) {
  const BoundClip& b = clips_[size_t(clip)];
  const float t = b.clip->clampTime(time);
  const ClipCurve* curves = b.clip->curves.data();
  const uint32_t* channels = curveChannelsOf(b);
  for (size_t k = 0, n = b.clip->curves.size(); k < n; ++k) touch(channels[k]).value = curves[k].curve.evaluate(t);
}

void PoseBinding::blendClip(int clip, float time, float w) {
  const BoundClip& b = clips_[size_t(clip)];
  const float t = b.clip->clampTime(time);
  const ClipCurve* curves = b.clip->curves.data();
  const uint32_t* channels = curveChannelsOf(b);
  for (size_t k = 0, n = b.clip->curves.size(); k < n; ++k) {
    const float v = curves[k].curve.evaluate(t);
    Channel& ch = channels_[channels[k]];
    // Tested before touch(), which would zero the value and mark the channel. With 2 set, a sample
    // of 6 and w 0.25 the channel becomes 3; an untouched channel takes 6 whatever w is.
    if (ch.touched)
      ch.value = ch.value + (v - ch.value) * w;
    else
      touch(channels[k]).value = v;
  }
}

void PoseBinding::layerClip(int clip, float time, float w) {
  const BoundClip& b = clips_[size_t(clip)];
  const float t = b.clip->clampTime(time);
  const ClipCurve* curves = b.clip->curves.data();
  const uint32_t* channels = curveChannelsOf(b);
  for (size_t k = 0, n = b.clip->curves.size(); k < n; ++k) {
    const float v = curves[k].curve.evaluate(t);
    Channel& ch = channels_[channels[k]];
    // Starting from rest lets the weight fade the layer in: rest 1, sample 5 and w 0.5 give 3.
    if (!ch.touched) touch(channels[k]).value = ch.rest;
    ch.value = ch.value + (v - ch.value) * w;
  }
}

void PoseBinding::accumulateClip(int clip, float time, float w) {
  const BoundClip& b = clips_[size_t(clip)];
  const float t = b.clip->clampTime(time);
  const ClipCurve* curves = b.clip->curves.data();
  const uint32_t* channels = curveChannelsOf(b);
  for (size_t k = 0, n = b.clip->curves.size(); k < n; ++k) {
    // The first touch in a pose resets sum and weight to 0. Samples 4 and 8 with weights 1 and 3
    // leave 28 and 4, which apply(true) divides to 7.
    Channel& ch = touch(channels[k]);
    ch.value += curves[k].curve.evaluate(t) * w;
    ch.weight += w;
  }
}

void PoseBinding::holdBack() {
  for (uint32_t i : order_) {
    Channel& ch = channels_[i];
    // A channel held back over several poses is listed once; its value is simply the latest one.
    if (ch.owed) continue;
    ch.owed = true;
    owed_.push_back(i);
  }
}

// If a held-back pose set A and B and this pose sets B and C, A is written first with its old
// value, then B and C with their new ones. The owed mark is cleared for B as well, since the
// second loop writes it.
void PoseBinding::apply(bool mean) {
  for (uint32_t i : owed_) {
    Channel& ch = channels_[i];
    ch.owed = false;
    if (!ch.touched) write(ch, ch.value);
  }
  owed_.clear();
  for (uint32_t i : order_) {
    const Channel& ch = channels_[i];
    write(ch, mean ? ch.value / ch.weight : ch.value);
  }
}

void PoseBinding::write(const Channel& ch, float value) const {
  GameObject* object = ch.object.get();
  if (!object) return;
  const PropertyRoute route = ch.route.route;
  if (route == PropertyRoute::Material) {
    for (uint32_t k = ch.firstTarget; k < ch.firstTarget + ch.targetCount; ++k) {
      const Target& t = targets_[k];
      auto* m = dynamic_cast<MaterialFloatTarget*>(t.component.get());
      if (!m) continue;
      if (t.slot >= 0)
        m->setAnimatedMaterialFloatSlot(t.slot, value);
      else
        m->setAnimatedMaterialFloat(materialFloatName(*ch.property), value);
    }
  } else if (route == PropertyRoute::Property) {
    for (uint32_t k = ch.firstTarget; k < ch.firstTarget + ch.targetCount; ++k) {
      const Target& t = targets_[k];
      auto* pt = dynamic_cast<PropertyTarget*>(t.component.get());
      if (!pt) continue;
      if (t.slot >= 0) {
        pt->setAnimatedPropertySlot(t.slot, value);
        break;
      }
      // A by-name component that refuses the value passes it on to the next candidate; the first
      // to accept ends the search.
      if (pt->setAnimatedProperty(*ch.property, value)) break;
    }
  } else {
    writeTransformAxis(object->transform(), route, ch.route.axis, value);
  }
}

}  // namespace engine::animation
