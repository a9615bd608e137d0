// The sound cache's warm-up (AudioClips, audio_clip.h): a scene load reads every sound of the
// content ahead, since code that builds pages in play names its sounds by string.
#pragma once

#include <cstddef>

namespace engine::audio {

/// Loads every sound of the content's audio folder into the cache, in name order. A broken sound
/// is logged and left out as AudioClips::load does; a folder that cannot be listed loads nothing.
void preloadAllClips();
/// Sounds in the cache (loaded or found broken) so far.
size_t cachedClipCount();

}  // namespace engine::audio
