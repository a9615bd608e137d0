// Sprite references that keep what they name: a card face, an action button's icon or a kind's
// portrait shown in play takes its sprite from the reference, not by name. Main thread only, as
// the sprite cache is.
#pragma once

#include <memory>

#include "engine/core/fields.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

/// The sprite a reference names, as loadSprite gives it, kept in the reference while the image
/// cache stands (RenderAssets::cacheGeneration) and the kept sprite is the one of that name (see
/// AssetRefBase); null for an empty name. `ref.get()` calls it.
std::shared_ptr<Sprite> resolveAsset(const AssetRef<Sprite>& ref);

/// Keeps in `ref` the sprite it names when that is made already, nothing loaded or logged (what a
/// build plan hands on to the components it builds): true when `ref` then holds it.
bool keepCachedSprite(const AssetRefBase& ref);

}  // namespace engine::ui
