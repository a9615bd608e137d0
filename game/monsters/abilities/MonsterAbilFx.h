// Small helpers the monster abilities share: templates by reference, short effects, random sounds,
// the "gone or dying" test and the usual points (pivot, chest).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace engine::audio {
class AudioSource;
}
namespace engine::content {
class Template;
}

namespace hw {

class Character;
class CharacterAbility;

namespace mfx {

using TemplateRef = engine::AssetRef<engine::content::Template>;

/// The template a reference names; null for an empty reference or a missing template (logged with
/// `who`).
const engine::content::Template* findTemplate(const TemplateRef& ref, const char* who);
/// An instance of the referenced template at a world pose (under `parent` when given); null when
/// there is no template.
engine::GameObject* spawn(engine::World& world, const TemplateRef& ref, glm::vec3 pos, glm::quat rot,
                          engine::GameObject* parent, const char* who);
/// A clip of the random audio set on the source at a pitch drawn from 0.88 to 1.1, played. Nothing
/// without a source, a set or a clip.
void playRandom(engine::audio::AudioSource* source, const engine::AssetRefBase& randomAudioSet);
/// None, or announced as dying.
bool goneOrDying(const Character* c);
/// The ability's pivot position (its own position when the pivot is gone).
glm::vec3 pivotPos(const CharacterAbility& a);
/// The character's chest point (its position without a chest bone).
glm::vec3 chestPos(const Character& c);
/// The character owning a collider's object: the nearest Character on it or its parents.
Character* characterOf(engine::GameObject& go);
/// Game time now.
float now(const engine::Object& o);

}  // namespace mfx
}  // namespace hw
