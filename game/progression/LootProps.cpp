/*
 * Drives three independent kinds of scene prop, which share only the common random generator. A
 * chest polls input each frame, tests a press with a camera ray and opens once through its
 * animator; its sound and drops wait for separate calls, and the drops run as a sequence spread
 * over time. An item list draws one template as it is created and hangs the copy under a chosen
 * parent. Animated loot hands its settings to its animator once, at the start.
 */
#include "game/progression/LootProps.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"

namespace hw {

// Chest ---------------------------------------------------------------------------------------------------

void Chest::Start_FirstUpdate() {
  _animator = engine::Handle<engine::animation::Animator>(gameObject().getComponentInChildren<engine::animation::Animator>());
}

namespace {
/// A press this frame: a finger touching down, else the left mouse button going down while the
/// mouse is the pointer (no touch reported).
bool pressedThisFrame(const engine::Input& in, glm::vec2& at) {
  // A touch that begins this frame wins over the mouse, and the first one listed wins over other
  // touches. `at` is written only when the result is true.
  for (const engine::Touch& t : in.touches())
    if (t.phase == engine::TouchPhase::Began) {
      at = t.position;
      return true;
    }
  if (in.mouseButtonsArePointers() && in.mouseButtonDown(0)) {
    at = in.mousePosition();
    return true;
  }
  return false;
}
}  // namespace

void Chest::Update_callback() {
  if (!gameObject().activeInHierarchy()) return;
  glm::vec2 at{0};
  // The order matters for cost: the ray is cast only in a frame that has a press.
  if (pressedThisFrame(world().input(), at) && isClickedAt(at)) OnClicked();
}

bool Chest::isClickedAt(glm::vec2 screen) const {
  engine::World& w = world();
  // Without a UI service this test is skipped, whereas a missing physics world or main camera
  // below means no click at all.
  if (auto* ui = w.service<engine::ui::UiSystem>(); ui && !ui->raycastAll(screen).empty()) return false;
  auto* physics = w.service<engine::physics::PhysicsWorld>();
  engine::Camera* cam = w.mainCamera();
  if (!physics || !cam) return false;
  const auto hit = physics->raycast(cam->screenPointToRay(screen), kClickReach, engine::physics::kAllLayers,
                                    engine::physics::Triggers::Ignore);
  if (!hit) return false;
  // Climbs from the collider's object towards the root, so a hit on a child such as a lid counts
  // for the chest, while a hit on the chest's own parent does not.
  for (const engine::GameObject* o = hit->object(); o; o = o->parent())
    if (o == &gameObject()) return true;
  return false;
}

void Chest::OnClicked() {
  if (opened) {
    engine::log::info("Chest is too far");
    return;
  }
  // The animator is optional: a chest without one still becomes opened.
  if (engine::animation::Animator* a = _animator.get()) a->setBool(engine::animation::ParamKey("openchest"), true);
  opened = true;
}

void Chest::PlaySound() {
  if (auto* src = gameObject().getComponent<engine::audio::AudioSource>()) src->play();
}

void Chest::SpawnDrops() { startSequence(InstantiateDrops()); }

engine::Sequence Chest::InstantiateDrops() {
  // The sequence works on its own copy, because the member list could change while it is suspended
  // between drops and invalidate the loop.
  const std::vector<std::string> names = lootObjectName;
  for (const std::string& name : names) {
    if (const engine::content::Template* t = engine::content::Template::find(name)) {
      const float yaw = engine::Random::shared().range(0.0f, 360.0f);
      t->instantiate(world(), transform().position(), glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    }
    // The wait stands outside the template test, so an unknown name still uses up its turn. With
    // three known names and a rate of 0.1, the drops come about 0, 0.1 and 0.2 seconds after the
    // first.
    co_await engine::WaitSeconds{dropRate};
  }
}

void Chest::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "lootObjectName", lootObjectName);
  engine::field(v, "dropRate", dropRate);
  engine::field(v, "opened", opened);
}

// ItemList ------------------------------------------------------------------------------------------------

void ItemList::RandomizeLoot() {
  // Clearing the draw makes onCreated stop before it instantiates anything.
  if (lootList.empty()) {
    index = 0;
    randomDrop = {};
    return;
  }
  index = engine::Random::shared().range(0, static_cast<int>(lootList.size()));
  randomDrop = lootList[static_cast<size_t>(index)];
}

void ItemList::onCreated() {
  RandomizeLoot();
  const engine::content::Template* t = randomDrop.empty() ? nullptr : randomDrop.get();
  if (!t) return;
  engine::GameObject* copy = t->instantiate(world(), transform().position(), transform().rotation());
  if (!copy) return;
  if (engine::GameObject* parent = parentName.get()) copy->setParent(parent, true);
  // Must follow setParent, since local values are relative to the parent: the copy ends at the
  // parent's origin, and the world pose kept by setParent is replaced.
  copy->transform().setLocalPosition(glm::vec3(0));
  copy->transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(270, 0, 0))));
  if (auto* src = copy->getComponent<engine::audio::AudioSource>()) src->play();
}

void ItemList::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "lootList", lootList);
  engine::field(v, "parentName", parentName);
  engine::field(v, "index", index);
}

// AnimatedLoot --------------------------------------------------------------------------------------------

void AnimatedLoot::Start_FirstUpdate() {
  engine::animation::Animator* a = gameObject().getComponent<engine::animation::Animator>();
  // Looks only on its own object, unlike the chest, which also searches its children. The fields
  // are read just this once, so changing them later does not reach the animator.
  if (!a) return;
  a->setFloat(engine::animation::ParamKey("Itemspeed"), speed);
  a->setBool(engine::animation::ParamKey("drop"), true);
  a->setBool(engine::animation::ParamKey("scale"), scale);
  a->setBool(engine::animation::ParamKey("rotate"), rotate);
  a->setBool(engine::animation::ParamKey("updown"), updown);
  a->setFloat(engine::animation::ParamKey("droptype"), engine::Random::shared().range(0.0f, 1.0f));
}

void AnimatedLoot::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "scale", scale);
  engine::field(v, "rotate", rotate);
  engine::field(v, "updown", updown);
  engine::field(v, "speed", speed);
}

}  // namespace hw
