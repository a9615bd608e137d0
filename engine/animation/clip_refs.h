// Animation clip references that keep what they name: code that plays a clip its fields name at
// every press or flip takes it from the reference, not by name. Main thread only, as the clip
// cache is.
#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"

namespace engine::animation {

/// The clip a reference names, as AnimationClips::load gives it, kept in the reference while the
/// clip cache stands and the kept clip carries that name (see AssetRefBase); null for an empty
/// name or a missing clip (logged once; looked up again at the next call). `ref.get()` calls it.
AnimationClipPtr resolveAsset(const AssetRef<AnimationClip>& ref);

/// Keeps in `ref` the clip it names when that is cached already, nothing loaded or logged (what a
/// build plan hands on to the clip players it builds): true when `ref` then holds it.
bool keepCachedClip(const AssetRefBase& ref);

}  // namespace engine::animation
