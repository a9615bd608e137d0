/*
 * Builds a small stage in a running world (a knight, a caster, two villagers and a camera of its
 * own), fires the listed abilities at the knight one after another, and reports what stays behind.
 * The create call filters the rows, wires up the figures and starts the run sequence, which does
 * the rest over many frames. For each row the figures are placed and reset, a baseline of their
 * state and of the world's objects is taken, the ability is fired, and the difference is turned
 * into text. The same row is then played again with a scene restart in the middle. Baseline and
 * comparison must see the same figures in the same order, because they are paired by index.
 */
#include "game/monsters/abilities/AbilityShowcase.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <unordered_set>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/core/camera.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "game/combat/Abil_StatChangeEnhancements.h"
#include "game/combat/CharStatsCurves.h"
#include "game/combat/Character.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/StatsExtras.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/AbilityRuntime.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/PlayerCharacter.h"

namespace hw {

// Each entry of the included list expands, through the macro, to one ShowcaseRow in the
// initializer. The vector is built on the first call and lives until the program ends, so the
// returned reference stays valid.
const std::vector<ShowcaseRow>& showcaseRows() {
  static const std::vector<ShowcaseRow> rows = {
#define SHOWCASE_ABILITY(name, distance, seconds, prelude) ShowcaseRow{name, distance, seconds, prelude},
#include "game/monsters/abilities/showcase_list.inc"
#undef SHOWCASE_ABILITY
  };
  return rows;
}

void AbilityShowcase_Brain::setOwner(Character* owner) { _OWNER = owner; }

namespace {

using namespace engine;

/// The caster and the villagers: they stand where they are put, never die and stay through a
/// scene restart (which only restores them).
class ShowcaseFigure : public Character {
 public:
  void make(CombatantKind kind, const char* curves) {
    _combatantKind = kind;
    set_statCurves(CharStatsCurves::shared(curves));
    set_Level_1based(1);
  }
  void setBody(CharacterBodypart part, GameObject* go) { _body[static_cast<size_t>(part)] = go; }
  void setBrain(Component* b) { _abilityBrain = b; }
  void setIncap(Character_Incapacitations* i) { _incapacitations = i; }
  void addRenderer(Renderer* r) { _renderers.emplace_back(r); }

 protected:
  void CharacterAwake() override {}
  void CharacterUpdate() override {}
  void OnZeroHealth() override {}
  void OnHit(float, glm::vec3) override { BlinkMaterialWithColor({1.0f, 0.85f, 0.6f, 1.0f}, 0.06f, 0.3f); }
  void OnHealed(float, glm::vec3) override { BlinkMaterialWithColor({0.6f, 1.0f, 0.6f, 1.0f}, 0.06f, 0.3f); }
  void OnSceneRestart() override {
    // Restored as the knight is: additive stat changes undone first, then the starting stats.
    cancel_notify_will_die();
    CharacterStats& s = character_stats();
    // Each pass takes the requestor of the front entry, from the current-value list while it has
    // any and then from the maximum list, and removes that requestor's changes. The lists are read
    // afresh every time because the removal alters them. The loop ends only because a removal
    // takes out at least the entry it was picked from.
    if (StatsExtras* x = s.statsExtras())
      while (!x->curr_tempChanges().empty() || !x->max_tempChanges().empty()) {
        // Copied, not referenced: the entry it comes from goes away in the call below.
        const StatRequestor r = !x->curr_tempChanges().empty() ? x->curr_tempChanges().entries().front().first
                                                                : x->max_tempChanges().entries().front().first;
        s.Rmv_a_tempChange(r, StatName::unknown);
      }
    s.maxAndCurr_fromStartingStats(false);
  }
};

/// The test knight: a knight without buttons, walk or death: at zero health it stands on.
class ShowcaseKnight : public PlayerCharacter {
 public:
  void setBody(CharacterBodypart part, GameObject* go) { _body[static_cast<size_t>(part)] = go; }
  void addRenderer(Renderer* r) { _renderers.emplace_back(r); }

 protected:
  void OnZeroHealth() override {}
};

// Gives a character its layer, collider, kinematic body and the child objects that serve as body
// parts. layerBit must hold exactly one set bit, since counting the trailing zeros turns the mask
// into a layer index: 0x100 gives 8. The capsule's centre sits at half the height, so its foot
// rests on the object's origin. With height 2.0 the centre is at 1.0, the chest at 1.2 and the
// helm at 1.9.
void dress(World& world, Character& c, GameObject& go, uint32_t layerBit, float height) {
  go.setLayer(std::countr_zero(layerBit));
  auto* col = go.addComponent<physics::CapsuleCollider>();
  col->radius = 0.4f;
  col->height = height;
  col->center = {0, height * 0.5f, 0};
  go.addComponent<physics::RigidBody>()->isKinematic = true;
  GameObject* chest = world.createObject("Chest", &go);
  chest->transform().setLocalPosition({0, height * 0.6f, 0});
  GameObject* feet = world.createObject("Feet", &go);
  GameObject* helm = world.createObject("Helm", &go);
  helm->transform().setLocalPosition({0, height * 0.95f, 0});
  // The body-part setters belong to the two showcase classes and not to Character, hence the
  // casts. Only a ShowcaseFigure gets a palm grip, and it shares the chest object.
  if (auto* f = dynamic_cast<ShowcaseFigure*>(&c)) {
    f->setBody(CharacterBodypart::chestBone_Transf, chest);
    f->setBody(CharacterBodypart::feet_Transf, feet);
    f->setBody(CharacterBodypart::helm_Transf, helm);
    f->setBody(CharacterBodypart::rightPalmGrip_Transf, chest);
  } else if (auto* k = dynamic_cast<ShowcaseKnight*>(&c)) {
    k->setBody(CharacterBodypart::chestBone_Transf, chest);
    k->setBody(CharacterBodypart::feet_Transf, feet);
    k->setBody(CharacterBodypart::helm_Transf, helm);
  }
}

// Hangs the named template under go and hands each of its renderers to the callback, which
// registers them with the character. Without such a template nothing is added and the character
// simply has no visible body.
template <class F>
void look(World& world, GameObject& go, const char* templateName, F addRenderer) {
  if (const content::Template* t = content::Template::find(templateName))
    if (GameObject* body = t->instantiate(world, &go)) {
      body->transform().setLocalPosition({0, 1, 0});
      for (Renderer* r : body->getComponentsInChildren<Renderer>(true)) addRenderer(r);
    }
}

// The object is created inactive and returned that way, so the caller can finish wiring it (brain,
// owner, instantiator) before calling setActive(true).
ShowcaseFigure* makeFigure(World& world, const char* name, bool villager) {
  GameObject* go = world.createObject(name, nullptr, false);
  auto* incap = go->addComponent<Character_Incapacitations>();
  auto* c = go->addComponent<ShowcaseFigure>();
  c->make(villager ? CombatantKind::Villager : CombatantKind::Monster, villager ? "villager" : "test_monster");
  c->setIncap(incap);
  dress(world, *c, *go, villager ? QuickLayerMask::get().villager : QuickLayerMask::get().monster, villager ? 1.4f : 2.0f);
  GameObject* body = world.createObject("Body", go);
  body->transform().setLocalPosition({0, villager ? 0.7f : 1.0f, 0});
  body->transform().setLocalScale(villager ? glm::vec3(0.55f, 0.7f, 0.55f) : glm::vec3(0.8f, 1.0f, 0.8f));
  auto* mr = body->addComponent<MeshRenderer>();
  mr->mesh = RenderAssets::primitive(PrimitiveType::Capsule);
  mr->setSharedMaterial(RenderAssets::material(villager ? "villager_tunic" : "test_monster_hide"));
  c->addRenderer(mr);
  return c;
}

// The total over the physical, magic and grim lists, for both taken and dealt changes. Only the
// number matters here: leftovers compares it with the baseline. The casts give both entries of the
// braced list one pointer type, which the loop needs.
size_t coefficientCount(Character& c) {
  size_t n = 0;
  for (const Abil_StatChangeEnhancements* e :
       {static_cast<const Abil_StatChangeEnhancements*>(&c.taken_statChange_Enhancements()),
        static_cast<const Abil_StatChangeEnhancements*>(&c.dealt_statChange_Enhancement())})
    n += e->physicalAbils_coeffs().size() + e->magicAbils_coeffs().size() + e->grimAbils_coeffs().size();
  return n;
}

// A character without a StatsExtras object counts as zero, the same as one whose lists have all
// been emptied, so creating the extras is not mistaken for a leftover.
size_t tempChangeCount(const Character& c) {
  const StatsExtras* x = c.character_stats().statsExtras();
  if (!x) return 0;
  return x->curr_tempChanges().size() + x->max_tempChanges().size() + x->curr_tempChangeCoeffs().size() +
         x->max_tempChangeCoeffs().size() + x->stats_Absorbs().size();
}

// Parent first, then its children in order, to any depth. Nothing is filtered by active state.
void collectObjects(GameObject& g, std::vector<GameObject*>& out) {
  out.push_back(&g);
  for (int i = 0; i < g.childCount(); ++i)
    if (GameObject* c = g.child(i)) collectObjects(*c, out);
}

/// Every live object of every scene of the world.
std::vector<GameObject*> allObjects(const World& world) {
  std::vector<GameObject*> out;
  for (const auto& scene : world.scenes())
    for (GameObject* g : scene->rootObjects())
      if (g && g->alive()) collectObjects(*g, out);
  // The kept scene is walked separately only when it is not already among the world's scenes;
  // otherwise its objects would be listed twice.
  if (Scene* kept = world.keptScene(); kept && std::none_of(world.scenes().begin(), world.scenes().end(),
                                                            [kept](const auto& s) { return s.get() == kept; }))
    for (GameObject* g : kept->rootObjects())
      if (g && g->alive()) collectObjects(*g, out);
  return out;
}

// Two decimals, so 1.5 becomes "1.50".
std::string fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

}  // namespace

void AbilityShowcase::registerTypes() {
  auto& r = TypeRegistry::instance();
  // AbilityShowcase is registered last, so finding it means the other three types are in place
  // too, and a repeated call does nothing.
  if (r.find<AbilityShowcase>()) return;
  r.add<ShowcaseFigure, Character>("AbilityShowcaseFigure");
  r.add<ShowcaseKnight, PlayerCharacter>("AbilityShowcaseKnight");
  r.add<AbilityShowcase_Brain, AbilityBrain>("AbilityShowcase_Brain");
  r.add<AbilityShowcase, Monobehoover>("AbilityShowcase");
}

// An empty `only` plays every listed row; otherwise only rows with exactly that class name are
// kept. When none match, it logs an error and returns null before any stage object is made or the
// scene's knight is switched off.
AbilityShowcase* AbilityShowcase::create(World& world, const std::string& only) {
  registerTypes();
  AbilityRuntime::of(world);  // made on first use: before the first baseline
  std::vector<ShowcaseRow> rows;
  for (const ShowcaseRow& row : showcaseRows())
    if (only.empty() || only == row.className) rows.push_back(row);
  if (rows.empty()) {
    log::error("ability showcase: no listed ability is named \"" + only + "\"");
    return nullptr;
  }
  GameObject* start = nullptr;
  if (Scene* scene = world.activeScene())
    for (GameObject* g : scene->rootObjects()) {
      // If several root objects carry this name, the last one wins; with none, the stage is built
      // around the world origin.
      if (g->name() == "Start Point") start = g;
      if (g->name() == "Knight") g->setActive(false);
    }

  const glm::vec3 at = start ? start->transform().position() : glm::vec3(0.0f);
  if (Camera* cam = world.mainCamera()) {
    // Off to the side of the knight and the caster, looking across both: the scene's camera leaves
    // its rig for the showcase's own.
    GameObject* rig = world.createObject("Ability Showcase Camera Rig");
    rig->transform().setPosition(at + glm::vec3(7.5f, 5.5f, -2.0f));
    rig->transform().lookAt(at + glm::vec3(0.0f, 0.6f, 1.5f));
    cam->gameObject().setParent(rig, false);
    // Clearing the local pose makes the camera coincide with the rig, which carries the position
    // and aim. glm's quaternion constructor takes w first, so this is the identity.
    cam->gameObject().transform().setLocalPosition(glm::vec3(0));
    cam->gameObject().transform().setLocalRotation(glm::quat(1, 0, 0, 0));
  }

  // Stays inactive until the curves, body parts and renderers are set, so the knight never becomes
  // active half built.
  GameObject* knightGo = world.createObject("Showcase Knight", nullptr, false);
  auto* knight = knightGo->addComponent<ShowcaseKnight>();
  knight->set_statCurves(CharStatsCurves::shared("knight"));
  dress(world, *knight, *knightGo, QuickLayerMask::get().player, 2.0f);
  look(world, *knightGo, "Knight Body", [knight](Renderer* r) { knight->addRenderer(r); });
  knightGo->setActive(true);

  ShowcaseFigure* caster = makeFigure(world, "Showcase Caster", false);
  GameObject& casterGo = caster->gameObject();
  auto* brain = casterGo.addComponent<AbilityShowcase_Brain>();
  // Owner and brain are linked both ways while the caster is still inactive.
  brain->setOwner(caster);
  caster->setBrain(brain);
  casterGo.addComponent<AbilityInstantiator>();
  casterGo.setActive(true);

  GameObject* host = world.createObject("Ability Showcase", nullptr, false);
  auto* self = host->addComponent<AbilityShowcase>();
  // The local list is empty of use after this move; the sequence reads the member.
  self->_rows = std::move(rows);
  self->_start = at;
  self->_knight = Handle<Component>(knight);
  self->_caster = Handle<Component>(caster);
  for (const char* name : {"Showcase Villager A", "Showcase Villager B"}) {
    ShowcaseFigure* v = makeFigure(world, name, true);
    v->gameObject().setActive(true);
    self->_villagers.emplace_back(v);
  }
  host->setActive(true);
  brain->set_CurrentTarget(knight);
  // Started last, once the rows, handles and target it relies on are all set.
  self->startSequence(run(self));
  return self;
}

// The handle yields null once the component is gone, and dynamic_cast passes null through, so
// callers must check the result.
PlayerCharacter* AbilityShowcase::knight() const { return dynamic_cast<PlayerCharacter*>(_knight.get()); }
Character* AbilityShowcase::caster() const { return dynamic_cast<Character*>(_caster.get()); }

std::vector<Character*> AbilityShowcase::villagers() const {
  std::vector<Character*> out;
  for (const auto& h : _villagers)
    if (auto* c = dynamic_cast<Character*>(h.get())) out.push_back(c);
  return out;
}

// The order is fixed: knight, caster, villagers. takeBaseline stores its entries in this order and
// leftovers reads them back by index. Gone figures are skipped, which would shift those after
// them, so all must outlive a comparison.
std::vector<Character*> AbilityShowcase::figures() const {
  std::vector<Character*> out;
  if (Character* k = knight()) out.push_back(k);
  if (Character* c = caster()) out.push_back(c);
  for (Character* v : villagers()) out.push_back(v);
  return out;
}

// Opens both plays of a row, so the second does not start from positions or stats changed by the
// first. The knight stands on the start point and the caster knightDistance along +z: with the
// start at the origin and a distance of 5, the caster is at (0, 0, 5), facing back at the knight.
void AbilityShowcase::placeFigures(const ShowcaseRow& row) {
  Character* k = knight();
  Character* c = caster();
  if (k) k->transform().setPosition(_start);
  if (c) {
    c->transform().setPosition(_start + glm::vec3(0, 0, row.knightDistance));
    c->transform().setRotation(glm::quat(glm::radians(glm::vec3(0, 180, 0))));  // facing the knight (-z)
  }
  const glm::vec3 spots[] = {{1.2f, 0, -0.4f}, {-1.2f, 0, -0.4f}};
  std::vector<Character*> vs = villagers();
  // The second bound keeps the index inside the two spots, however many villagers there are.
  for (size_t i = 0; i < vs.size() && i < 2; ++i) vs[i]->transform().setPosition(_start + spots[i]);
  for (Character* f : figures()) {
    f->cancel_notify_will_die();
    f->character_stats().maxAndCurr_fromStartingStats(false);
  }
  // The target is set again for each play, in case the previous ability or restart changed it.
  if (auto* b = c ? dynamic_cast<AbilityBrain*>(c->abilityBrain()) : nullptr) b->set_CurrentTarget(k);
}

// Must be taken after placeFigures and before firing: whatever exists at this moment is accepted
// as normal. Objects are remembered by id, so the comparison never touches one that has since been
// destroyed.
AbilityShowcase::Baseline AbilityShowcase::takeBaseline() const {
  Baseline b;
  for (Character* f : figures())
    b.figures.push_back(Carried{f->gluedAbilities().gluedCount(), coefficientCount(*f), tempChangeCount(*f),
                                f->character_stats().getCurrent_stat(StatName::movement_speed)});
  for (GameObject* g : allObjects(world())) b.objects.push_back(g->id());
  return b;
}

// Spawns the ability through the caster's instantiator, as a cast at the knight. Returns null when
// the caster, the catalogue row or the instantiator is missing; run reports a null for the row's
// own ability as a fault.
CharacterAbility* AbilityShowcase::fire(const char* className) {
  Character* c = caster();
  Character* k = knight();
  AbilityManager* catalogue = AbilityManager::instance();
  const AbilityInfo* info = catalogue ? catalogue->getAbilInfo_from_className(className) : nullptr;
  if (!c || !info) {
    log::error(std::string("ability showcase: the catalogue has no row \"") + className + "\"");
    return nullptr;
  }
  // The figures are moved through their transforms, so physics is brought up to date first;
  // otherwise a search made while spawning could find them at their old places.
  if (auto* physics = world().service<physics::PhysicsWorld>()) physics->syncTransforms();
  Transform* chest = c->chestBone_Transf();
  Abil_std_InstantiationArgs args(c, info, chest ? &chest->gameObject() : &c->gameObject(), k);
  // The aimed spot is the knight's position at this moment, a fixed point that does not follow
  // him.
  if (k) args._ability_aimedSpot = k->transform().position();
  auto* instantiator = c->gameObject().getComponent<AbilityInstantiator>();
  return instantiator ? instantiator->InstantiateAbil(args) : nullptr;
}

// Describes everything above the baseline, parts joined by "; ", and an empty string means nothing
// was left. Registered and living abilities are reported outright, without reference to the
// baseline. Counts are reported only when they have grown.
std::string AbilityShowcase::leftovers(const Baseline& b, bool objects) const {
  std::string out;
  auto add = [&out](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
  if (AbilityRuntime* r = world().service<AbilityRuntime>(); r && r->activeCount() > 0)
    add(std::to_string(r->activeCount()) + " registered abilities");
  for (CharacterAbility* a : world().findAll<CharacterAbility>(true))
    add(std::string("ability object ") + (a->_type() ? a->_type()->name : "?") + " alive");
  const std::vector<Character*> fs = figures();
  for (size_t i = 0; i < fs.size() && i < b.figures.size(); ++i) {
    Character& f = *fs[i];
    const Carried& was = b.figures[i];
    const std::string who(f.gameObject().name());
    if (f.gluedAbilities().gluedCount() > was.glued)
      add(who + " has " + std::to_string(f.gluedAbilities().gluedCount() - was.glued) + " glued abilities");
    if (coefficientCount(f) > was.coefficients) add(who + " keeps enhancement coefficients");
    if (tempChangeCount(f) > was.tempChanges) add(who + " keeps temporary stat changes");
    const float speed = f.character_stats().getCurrent_stat(StatName::movement_speed);
    // An exact comparison: a speed restored by arithmetic that misses by a rounding error is
    // reported, even if both numbers print alike.
    if (speed != was.movementSpeed) add(who + "'s movement speed is " + fmt(speed) + ", was " + fmt(was.movementSpeed));
  }
  if (objects) {
    std::unordered_set<uint64_t> before;
    for (ObjectId id : b.objects) before.insert(id.value());
    int extra = 0;
    std::string names;
    for (GameObject* g : allObjects(world()))
      if (!before.count(g->id().value())) {
        // All new objects are counted but only the first four are named: six give "6 new objects"
        // with four names and then "...".
        if (++extra <= 4) names += (names.empty() ? "" : ", ") + ("\"" + std::string(g->name()) + "\"");
      }
    if (extra > 0) add(std::to_string(extra) + " new objects (" + names + (extra > 4 ? ", ..." : "") + ")");
  }
  return out;
}

// Prints, counts and stores one result line. The flush gets the line out at once, even if a later
// row brings the program down. The text is moved into _lines last, since the log call still needs
// it.
void AbilityShowcase::report(const ShowcaseRow& row, const std::string& line, bool fault) {
  std::string text = std::string("showcase: ") + row.className + ": " + line;
  if (fault) ++_faults;
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  if (fault) log::error(text);
  _lines.push_back(std::move(text));
}

Sequence AbilityShowcase::run(AbilityShowcase* self) {
  co_await NextFrame{};  // the figures' first steps
  // The row reference is held across many suspensions, so _rows must not change while the sequence
  // runs.
  for (const ShowcaseRow& row : self->_rows) {
    self->_current = row.className;
    self->placeFigures(row);
    co_await WaitFrames{5};
    Baseline base = self->takeBaseline();

    // The whole life.
    const double t0 = self->world().clock().time;
    // Tests the first character, so a row without a prelude must hold an empty string and not a
    // null pointer. The clock was read just before, so the prelude's time counts towards
    // maxSeconds.
    if (*row.prelude) self->fire(row.prelude);
    Handle<CharacterAbility> fired(self->fire(row.className));
    if (!fired.get()) {
      self->report(row, "FAULT: it could not be spawned", true);
      continue;
    }
    // The fired ability may be gone while others, such as its prelude or ones it spawned, are
    // still registered. The wait below therefore needs both conditions to clear, or the time limit
    // to pass.
    auto anyAlive = [self] {
      AbilityRuntime* r = self->world().service<AbilityRuntime>();
      return r && r->activeCount() > 0;
    };
    while ((fired.get() || anyAlive()) && self->world().clock().time - t0 < row.maxSeconds) co_await NextFrame{};
    const float lived = static_cast<float>(self->world().clock().time - t0);
    // Checked again after the loop and not inferred from the time, so an ability that finishes in
    // the very frame the limit is reached still counts as ended.
    const bool ended = !fired.get() && !anyAlive();
    // Gives delayed clean-up time to finish before anything still present is called a leftover.
    co_await WaitSeconds{kSettleSeconds};
    std::string life = self->leftovers(base, true);
    if (!ended) life = "did not end within " + fmt(row.maxSeconds) + " s" + (life.empty() ? "" : "; " + life);

    // Again, with an in-place restart part-way.
    self->placeFigures(row);
    co_await WaitFrames{5};
    base = self->takeBaseline();
    if (*row.prelude) self->fire(row.prelude);
    fired = self->fire(row.className);
    co_await WaitSeconds{kRestartAfterSeconds};
    Core::Restart_CurrentScenes();
    co_await WaitFrames{3};
    // Three frames after the restart only abilities and figure state are checked, because objects
    // may still be on their way out.
    std::string restart = self->leftovers(base, false);
    co_await WaitSeconds{kSettleSeconds};
    // The full check, new objects included, runs only if the early one found nothing, so an early
    // finding is not overwritten by a later, cleaner state.
    if (restart.empty()) restart = self->leftovers(base, true);

    const bool fault = !life.empty() || !restart.empty();
    // A faultless row reads, for example, "ended after 3.20 s, nothing left; restart: nothing
    // left".
    std::string line = ended ? "ended after " + fmt(lived) + " s" : "still alive";
    line += life.empty() ? ", nothing left" : " LEFT: " + life;
    line += restart.empty() ? "; restart: nothing left" : "; restart LEFT: " + restart;
    self->report(row, line, fault);
  }
  self->_current.clear();
  // Set only after the last row has been reported.
  self->_finished = true;
}

}  // namespace hw
