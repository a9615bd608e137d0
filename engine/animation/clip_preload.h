// The clip cache's warm-up (AnimationClips, animation_clip.h): a scene load reads every clip of
// the content ahead, since code that builds pages in play names its clips by string.
#pragma once

#include <cstddef>

namespace engine::animation {

/// Loads every clip of the content's clip folder into the cache, in name order. A broken clip is
/// logged and left out as AnimationClips::load does; a folder that cannot be listed loads nothing.
void preloadAllClips();
/// Clips in the cache (loaded or found broken) so far.
size_t cachedClipCount();

}  // namespace engine::animation
