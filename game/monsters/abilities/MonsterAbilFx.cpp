/*
 * Turns template references into placed instances and answers the small questions abilities ask
 * about characters, positions and time. Spawning goes through the template lookup, so a failed
 * lookup ends in null and callers have to test the result. The point helpers fall back to the
 * object's own position.
 */
#include "game/monsters/abilities/MonsterAbilFx.h"

#include "engine/audio/audio_source.h"
#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw::mfx {

const engine::content::Template* findTemplate(const TemplateRef& ref, const char* who) {
  if (ref.empty()) return nullptr;
  const engine::content::Template* t = ref.get();
  // Only a reference that names something is reported; an empty one returned above without a log
  // line, so optional effects can be left unset.
  if (!t) engine::log::warning(std::string(who) + ": no template \"" + std::string(ref.name) + "\"; nothing shown");
  return t;
}

engine::GameObject* spawn(engine::World& world, const TemplateRef& ref, glm::vec3 pos, glm::quat rot,
                          engine::GameObject* parent, const char* who) {
  const engine::content::Template* t = findTemplate(ref, who);
  if (!t) return nullptr;
  engine::GameObject* go = t->instantiate(world, parent);
  if (!go) return nullptr;
  // The pose is written after the instance has its parent, so it replaces whatever placement
  // instantiation gave it.
  go->transform().setPosition(pos);
  go->transform().setRotation(rot);
  return go;
}

void playRandom(engine::audio::AudioSource* source, const engine::AssetRefBase& randomAudioSet) {
  if (!source || randomAudioSet.empty()) return;
  // The set and the clip are both checked before the source is touched, so a failure leaves its
  // current clip and pitch as they were.
  auto* set = engine::DataAssets::resolveAs<RandomAudioScriptableObj>(randomAudioSet);
  if (!set) return;
  auto clip = set->GetRandomClip();
  if (!clip) return;
  source->setClip(clip);
  source->setPitch(engine::Random::shared().range(0.88f, 1.1f));
  source->play();
}

bool goneOrDying(const Character* c) { return !c || c->is_will_die(); }

glm::vec3 pivotPos(const CharacterAbility& a) {
  if (engine::GameObject* p = a.cdata()._ability_pivot.get()) return p->transform().position();
  return a.transform().position();
}

glm::vec3 chestPos(const Character& c) {
  if (engine::Transform* t = c.chestBone_Transf()) return t->position();
  return c.transform().position();
}

Character* characterOf(engine::GameObject& go) { return go.getComponentInParent<Character>(); }

float now(const engine::Object& o) { return static_cast<float>(o.world().clock().time); }

}  // namespace hw::mfx
