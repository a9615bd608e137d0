// Internal to engine/audio: how a voice's play position moves on over a block of output frames.
#pragma once

#include <cstdint>

namespace engine::audio {

/// Moves `position` (in clip frames) on by `outFrames` output frames of `step` clip frames each,
/// the way rendering moves it frame by frame: before each frame, a position at or past the
/// clip's end (`clipFrames`) wraps (fmod) when `loop` and ends the voice otherwise. Returns
/// whether the voice still plays afterwards (an empty clip never does).
///
/// The position is bit for bit the one the frame-by-frame additions give, reached in a few
/// steps per block: while the position stays within one power-of-two range, adding the same
/// step always adds the same amount (the step rounded to that range's spacing), so a run of
/// additions is one multiplication. A step that falls exactly halfway between two spacings
/// rounds differently by position: such additions are made one by one.
bool advanceVoicePosition(double& position, double step, int64_t outFrames, int64_t clipFrames, bool loop);

}  // namespace engine::audio
