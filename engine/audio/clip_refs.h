// Sound references that keep what they name: code that plays a sound its fields name at every
// press takes it from the reference, not by name. Main thread only, as the sound cache is.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/fields.h"

namespace engine::audio {

/// The sound a reference names, as AudioClips::load gives it, kept in the reference while the
/// sound cache stands and the kept sound carries that name (see AssetRefBase); null for an empty
/// name or a missing file (logged once; looked up again at the next call). `ref.get()` calls it.
AudioClipPtr resolveAsset(const AssetRef<AudioClip>& ref);

/// Keeps in `ref` the sound it names when that is loaded already, nothing loaded or logged (what
/// a build plan hands on to the components it builds): true when `ref` then holds it.
bool keepCachedSound(const AssetRefBase& ref);

}  // namespace engine::audio
