// Registers the animation module's component types (Animator) so content can name them.
#pragma once

namespace engine::animation {
void registerAnimationTypes();
}
