/*
 * Polls the world's input each update and turns keys and clicks into effects and animation. In the
 * caster, number keys and buttons both end in select(), which sets the active index; a click in
 * the scene then reads that index to choose what to place. The other controller funnels its key
 * and its click into PlayAll(). Both cast a physics ray through the pointer and ignore the click
 * when there is no camera or physics service.
 */
#include "game/presentation/DemoControllers.h"

#include "engine/core/camera.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/ui_system.h"

namespace hw {
namespace {

// A ray from the main camera through the pointer; none without a camera.
std::optional<engine::Ray> pointerRay(engine::World& world) {
  engine::Camera* cam = engine::mainCamera(world);
  if (!cam) return std::nullopt;
  return cam->screenPointToRay(world.input().mousePosition());
}

glm::quat randomTurn() {
  int degrees = engine::Random::shared().range(0, 360);  // 0..359 whole degrees
  return glm::angleAxis(glm::radians(static_cast<float>(degrees)), glm::vec3(0, 1, 0));
}

}  // namespace

void Caster::EffectAnimator::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "transform", transform);
  engine::field(v, "effect", effect);
  engine::field(v, "delay", delay);
  engine::field(v, "enable", enable);
}

void Caster::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "particleEffect", particleEffect);
  engine::field(v, "buttons", buttons);
  engine::field(v, "activeParticleText", activeParticleText);
  engine::field(v, "effectAnimators", effectAnimators);
}

std::string Caster::label(std::string_view effectName) {
  return "<color=#ffffff>Active spell  -  </color>" + std::string(effectName);
}

void Caster::Start_FirstUpdate() {
  // With two or more effects the second one starts active, so a click before any selection places
  // index 1; a shorter list starts at 0. Nothing is instantiated here, only the label is set.
  activeParticleEffect = particleEffect.size() > 1 ? 1 : 0;
  if (auto* text = activeParticleText.get(); text && !particleEffect.empty())
    text->setText(label(particleEffect[static_cast<size_t>(activeParticleEffect)].name));
  for (auto& h : buttons) {
    engine::ui::Button* b = h.get();
    if (!b) continue;
    if (auto* t = b->gameObject().getComponentInChildren<engine::ui::Text>(true)) t->setText(b->gameObject().name());
    // The showcase's buttons select their effect (the click wiring of the original content).
    b->onClick += engine::Delegate<void()>::lambda(this, [this, h] { ButtonSelector(h.get()); });
  }
  for (EffectAnimator& rec : effectAnimators) {
    engine::GameObject* at = rec.transform.get();
    if (!at) continue;
    // The marker object is hidden even when its record is not enabled; it serves only as a
    // position and rotation.
    at->setActive(false);
    // The name is passed as an owned string, so the sequence keeps its own copy through the delay.
    if (rec.enable) startSequence(placeAfter(at, std::string(rec.effect.name), rec.delay));
  }
}

engine::Sequence Caster::placeAfter(engine::GameObject* at, std::string effect, float delay) {
  // The object may be destroyed during the wait, so it is looked up again through a handle
  // afterwards; if it is gone, nothing is placed.
  engine::Handle<engine::GameObject> where(at);
  if (delay > 0) co_await engine::WaitSeconds{delay};
  if (engine::GameObject* g = where.get()) {
    if (const auto* tpl = engine::content::Template::find(effect))
      tpl->instantiate(world(), g->transform().position(), g->transform().rotation());
  }
}

engine::GameObject* Caster::place(std::string_view effect, glm::vec3 position) {
  const auto* tpl = engine::content::Template::find(effect);
  // An unknown template name gives null, which callers accept.
  return tpl ? tpl->instantiate(world(), position, randomTurn()) : nullptr;
}

void Caster::select(int index) {
  // Buttons pass their sibling index, which can exceed the effect list; such an index changes
  // nothing.
  if (index < 0 || index >= static_cast<int>(particleEffect.size())) return;
  activeParticleEffect = index;
  const std::string_view name = particleEffect[static_cast<size_t>(index)].name;
  if (auto* text = activeParticleText.get()) text->setText(label(name));
  // Only the instance made by a selection is tracked and replaced here. Effects placed by clicks
  // are not stored, so they stay when the selection changes.
  if (engine::GameObject* old = instanciatedEffect.get()) world().destroy(old);
  instanciatedEffect = place(name, glm::vec3(0));
}

void Caster::ButtonSelector(engine::ui::Button* button) {
  if (!button) return;
  // The order of the buttons under their parent must therefore match the order of particleEffect,
  // and other siblings placed before them shift the index.
  select(button->gameObject().siblingIndex());
}

void Caster::Update_callback() {
  engine::Input& in = world().input();
  // Keys count from 1 and indices from 0: key "3" selects index 2.
  for (size_t k = 1; k <= particleEffect.size(); ++k)
    if (in.keyDown(std::to_string(k))) select(static_cast<int>(k) - 1);
  if (!in.mouseButtonDown(0) || particleEffect.empty()) return;
  // A click that lands on the interface places nothing, so pressing an effect button does not also
  // drop an effect behind it.
  if (auto* ui = world().service<engine::ui::UiSystem>(); ui && !ui->raycastAll(in.mousePosition()).empty()) return;
  auto* physics = world().service<engine::physics::PhysicsWorld>();
  auto ray = pointerRay(world());
  if (!physics || !ray) return;
  // The ray reaches 200 units; a miss places nothing.
  if (auto hit = physics->raycast(*ray, 200.0f))
    place(particleEffect[static_cast<size_t>(activeParticleEffect)].name, hit->point);
}

void PDT_AnimationSets::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "KeyboardKEY", KeyboardKEY);
  engine::field(v, "animatorList", animatorList);
  engine::field(v, "stateName", stateName);
  engine::field(v, "particleList", particleList);
}

void PDT_AnimationSets::PlayAll() {
  for (size_t i = 0; i < animatorList.size(); ++i) {
    engine::animation::Animator* a = animatorList[i].get();
    if (!a) continue;
    // Animators and state names are paired by index: with three animators and two names, the third
    // is logged and skipped while the particles still play.
    if (i >= stateName.size()) {
      engine::log::warning("PDT_AnimationSets on " + std::string(gameObject().name()) +
                           ": no state name for animator " + std::to_string(i));
      continue;
    }
    a->play(stateName[i], 0, 0);
  }
  for (auto& h : particleList)
    if (engine::ParticleSystem* ps = h.get()) ps->play();
}

void PDT_AnimationSets::Update_callback() {
  engine::Input& in = world().input();
  // An empty key name turns the keyboard trigger off.
  if (!KeyboardKEY.empty() && in.keyDown(KeyboardKEY)) PlayAll();
  if (!in.mouseButton(0)) return;
  auto* physics = world().service<engine::physics::PhysicsWorld>();
  auto ray = pointerRay(world());
  if (!physics || !ray) return;
  if (auto hit = physics->raycast(*ray, 1000.0f); hit && hit->object() == &gameObject()) PlayAll();
}

}  // namespace hw
