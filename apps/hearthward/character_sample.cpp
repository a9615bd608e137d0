/*
 * Stages a looping fight demonstration: a director spawns straw dummies and, at set times in a
 * round, launches abilities at them from a bodiless attacker. The constructor registers the types,
 * stores the ability templates, installs a catalogue parsed from text, then builds the HUD, the
 * attacker and the director. The order matters because strikes look up the types, rows and
 * attacker made before them. A strike glues itself to its target and returns the health change,
 * which can lead to the dummy's zero-health step. The director holds its fighters by handle, so a
 * removed dummy reads as null and the next round replaces it.
 */
#include "apps/hearthward/character_sample.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/combat/CharStatsCurves.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/register_combat.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/register_presentation.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/FloatingText.h"
#include "game/presentation/ui/register_presentation_ui.h"

namespace hw::demo {

namespace {

using namespace engine;

constexpr const char* kDummyTemplate = "Training Dummy";
constexpr float kDissolveSeconds = 0.6f;

/// A figure of the sample: the attacker (no body) or a dummy. A dummy that reaches zero health
/// announces its death, dissolves its body and is removed once the body is gone.
class SampleFighter : public Character {
 public:
  SampleFighter() {
    set_statCurves(CharStatsCurves::shared("skeleton"));
    set_Level_1based(1);
  }
  // Must run while the object is still inactive, so that kind, body and head point are in place
  // when it wakes. The body may be null; the dummy is then removed without a fade.
  void makeDummy(Dissolver* body, GameObject* head, const std::vector<Renderer*>& renderers) {
    _combatantKind = CombatantKind::Monster;
    _dissolveScript = body;
    _body[static_cast<size_t>(CharacterBodypart::helm_Transf)] = head;
    for (Renderer* r : renderers) _renderers.emplace_back(r);
  }

 protected:
  void CharacterAwake() override {}
  // Polls the fade that OnZeroHealth began and destroys the object on the first update after it
  // ends. Without a Dissolver there is nothing to wait for, so removal comes at the next update.
  // The removed_ flag keeps the destroy call from being made twice.
  void CharacterUpdate() override {
    if (!dying_ || removed_) return;
    Dissolver* body = dissolveScript();
    if (body && body->isHideFading()) return;
    removed_ = true;
    Destroy_our_GameObj();
  }
  void OnZeroHealth() override {
    // The dummy stays in the world while it fades, so a repeated call must neither announce the
    // death again nor restart the fade.
    if (dying_) return;
    dying_ = true;
    notify_will_die(false);
    if (Dissolver* body = dissolveScript()) body->Hide(kDissolveSeconds, false);
  }
  void OnHit(float, glm::vec3) override { BlinkMaterialWithColor({1.0f, 0.85f, 0.6f, 1.0f}, 0.06f, 0.3f); }
  void OnHealed(float, glm::vec3) override {}

 private:
  bool dying_ = false;
  bool removed_ = false;
};

/// The sample's hit: glues itself onto its target at birth for one tick of "_dmg" (through the
/// usual adjustment) and ends 0.2 s after its birth.
class SampleStrike : public CharacterAbility {
 protected:
  // Reads the damage before gluing, so the value is ready whenever the target asks for stat
  // changes. With no target left, the ability does nothing and still ends by its timer.
  void OnAbility_Ready() override {
    dmg_ = getParameter_value(*this, "_dmg");
    AutoKillAfter(0.2f);
    if (Character* target = cdata()._targetAtBirthTime.get()) target->GlueAbility(*this, 0, 1);
  }
  void OnSceneRestart() override { KillAbility(0, true); }
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>&) override {
    // The adjustment changes its argument in place, so it works on a copy and dmg_ keeps the
    // catalogue's value.
    float h = dmg_;
    sct().health_StatChange_usualAdjust(h);
    return HealthChange_AbilOutput(h, true);
  }

 private:
  float dmg_ = 0;
};

/// The fatal hit: the same ability with a heavier default.
class SampleFinisher : public SampleStrike {};

// Keys and values are parallel lists: the type at index 0 owns the row at index 0, and _keys pairs
// with _vals in the same way. Damage is a negative health change. Each _abilityPrefab must match a
// template name stored by the CharacterSample constructor.
constexpr const char* kSampleCatalogue = R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager",
  "fields": {
    "typeToInfo_keys": ["SampleStrike", "SampleFinisher"],
    "typeToInfo_values": [
      {"_abilityPrefab": "Sample Strike", "inGameName": "Sample Strike", "gist": "Physical",
       "_isFor_TestingGame": true, "_keys": ["_dmg"], "_vals": [{"_defaultVal": -35}]},
      {"_abilityPrefab": "Sample Finisher", "inGameName": "Sample Finisher", "gist": "Physical",
       "_isFor_TestingGame": true, "_keys": ["_dmg"], "_vals": [{"_defaultVal": -150}]}
    ]}})";

// Builds a template with one root object holding a single component of the given type. Both
// strings go into the JSON unescaped, so they must contain no quotes or backslashes.
std::string abilityTemplateText(const char* name, const char* type) {
  return std::string(R"({"format": "hearthward.template", "version": 1, "root": {"name": ")") + name +
         R"(", "components": [{"type": ")" + type + R"("}]}})";
}

/// Stages the rounds: the dummies come (back), the standing dummy is hit, then the falling one.
class SampleDirector : public Monobehoover {
 public:
  Handle<SampleFighter> attacker;
  Handle<SampleFighter> standing, falling;

 protected:
  void Awake_callback() override { startRound(world().clock().time); }
  void Update_callback() override {
    const double now = world().clock().time;
    // A round that starts at 10.0 strikes the standing dummy on the first update from 10.05, the
    // falling one from 10.15, and gives way to the next round from 13.0. After a restart t is 0,
    // so no hit lands in that same update.
    if (roundStart_ < 0 || now - roundStart_ >= kRoundSeconds) startRound(now);
    const double t = now - roundStart_;
    // The flags limit each hit to one per round. A long frame that jumps past both times launches
    // both hits in the same update.
    if (!standingHit_ && t >= kStandingHitAt) standingHit_ = strike<SampleStrike>(standing.get());
    if (!fatalHit_ && t >= kFatalHitAt) fatalHit_ = strike<SampleFinisher>(falling.get());
  }

 private:
  void startRound(double now) {
    roundStart_ = now;
    standingHit_ = fatalHit_ = false;
    // Only a missing dummy is made anew; one that still exists is left as it is, with whatever
    // health it has. The fatal hit at 0.15 s plus the 0.6 s fade leaves ample time for the falling
    // dummy to be gone before the 3 s round ends.
    if (!standing) standing = makeDummy(kStandingDummyName, kStandingDummyAt);
    if (!falling) falling = makeDummy(kFallingDummyName, kFallingDummyAt);
  }

  SampleFighter* makeDummy(const char* name, glm::vec3 at) {
    // Created inactive so the fighter does not wake before its body and head point are attached;
    // setActive below starts it.
    GameObject* go = world().createObject(name, nullptr, false);
    go->transform().setPosition(at);
    go->transform().setRotation(glm::quat(glm::radians(glm::vec3(0, 180, 0))));  // facing the camera
    auto* fighter = go->addComponent<SampleFighter>();
    GameObject* head = world().createObject("Head Point", go);
    head->transform().setLocalPosition({0, kDummyHeadHeight, 0});
    // The body is built under the character, so its Dissolver finds its owner when created.
    const content::Template* body = content::Template::find(kDummyTemplate);
    GameObject* bodyGo = body ? body->instantiate(world(), go) : nullptr;
    Dissolver* dissolver = bodyGo ? bodyGo->getComponentInChildren<Dissolver>(true) : nullptr;
    std::vector<Renderer*> renderers;
    if (bodyGo) renderers = bodyGo->getComponentsInChildren<Renderer>(true);
    // A missing template or Dissolver is logged but not fatal: the dummy still exists and can be
    // hit.
    if (!dissolver)
      log::error("character sample: the template \"" + std::string(kDummyTemplate) + "\" has no Dissolver");
    fighter->makeDummy(dissolver, head, renderers);
    go->setActive(true);
    return fighter;
  }

  // Launches ability A from the attacker at the target. The class picks the catalogue row, which
  // is why the finisher needs a type of its own. Every path returns true, so a strike that could
  // not be launched is not retried until the next round.
  template <class A>
  bool strike(SampleFighter* target) {
    SampleFighter* owner = attacker.get();
    AbilityManager* catalogue = AbilityManager::instance();
    auto* instantiator = owner ? owner->gameObject().getComponent<AbilityInstantiator>() : nullptr;
    if (!target || !instantiator || !catalogue) return true;  // nothing to hit this round
    const AbilityInfo* info = catalogue->getAbilityInfo(TypeRegistry::instance().find<A>());
    if (!info) return true;
    Abil_std_InstantiationArgs args(owner, info, &owner->gameObject(), target);
    instantiator->InstantiateAbil(args);
    return true;
  }

  double roundStart_ = -1;
  bool standingHit_ = false, fatalHit_ = false;
};

// Anchors at the parent's opposite corners with zero offsets make the rectangle fill its parent
// and follow its size.
ui::RectTransform* stretched(World& w, const char* name, GameObject* parent) {
  auto* rt = w.createObject(name, parent)->addComponent<ui::RectTransform>();
  rt->setAnchors({0, 0}, {1, 1});
  rt->setOffsetMin({0, 0});
  rt->setOffsetMax({0, 0});
  return rt;
}

/// The HUD: an overlay canvas in screen pixels with the area the numbers rise in, the reference
/// text their font size follows, the number template and CoreUI holding them.
void buildHud(World& world) {
  ui::UiSystem::ensure(world);
  GameObject* canvasGo = world.createObject("Sample HUD");
  canvasGo->addComponent<ui::RectTransform>();
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 5;
  ui::UiSystem::ensure(world).refreshCanvases();
  ui::RectTransform* area = stretched(world, "Floating Numbers", canvasGo);

  // Given no text of its own; CoreUI uses it as the font size reference for both directions.
  auto* reference = stretched(world, "Font Size Reference", canvasGo)->gameObject().addComponent<ui::Text>();
  reference->fontSize = 44;
  reference->raycastTarget = false;

  // Stays inactive because it is the pattern for the numbers, not a number to show.
  GameObject* number = world.createObject("Floating Number", canvasGo, false);
  auto* rt = number->addComponent<ui::RectTransform>();
  rt->setSizeDelta({220, 70});
  auto* text = number->addComponent<ui::Text>();
  text->alignment = ui::TextAnchor::MiddleCenter;
  text->raycastTarget = false;
  auto* floating = number->addComponent<FloatingText>();
  floating->_text = text;
  floating->_risingSpeed_world = 0.8f;

  // Held inactive until the template, area and references are assigned, so CoreUI wakes with all
  // of them set.
  GameObject* uiGo = world.createObject("CoreUI", nullptr, false);
  auto* core = uiGo->addComponent<CoreUI>();
  core->_floatingNumberPrefab = number;
  core->_floatingNumberArea = area;
  core->_horizFontSizeReference = reference;
  core->_vertFontSizeReference = reference;
  uiGo->setActive(true);
}

}  // namespace

void registerCharacterSampleTypes() {
  registerCombatTypes();
  registerPresentationTypes();
  registerPresentationUiTypes();
  // Base classes are registered ahead of the classes that derive from them, SampleStrike before
  // SampleFinisher included.
  auto& r = TypeRegistry::instance();
  r.add<SampleFighter, Character>("SampleFighter");
  r.add<SampleStrike, CharacterAbility>("SampleStrike");
  r.add<SampleFinisher, SampleStrike>("SampleFinisher");
  r.add<SampleDirector, Monobehoover>("SampleDirector");
}

CharacterSample::CharacterSample(World& world) {
  registerCharacterSampleTypes();
  for (auto [name, type] :
       {std::pair{"Sample Strike", "SampleStrike"}, std::pair{"Sample Finisher", "SampleFinisher"}}) {
    content::ContentReport report;
    auto t = content::Template::fromText(name, abilityTemplateText(name, type), report);
    for (const auto& issue : report.issues) log::error("character sample: " + issue.line());
    if (t) content::Template::remember(std::move(t));
  }
  content::ContentReport report;
  std::unique_ptr<DataAsset> asset = DataAssets::fromText(AbilityManager::kAssetName, kSampleCatalogue, report);
  for (const auto& issue : report.issues) log::error("character sample: " + issue.line());
  // If parsing gave no asset, the catalogue stays empty and strike finds nothing to launch.
  catalogue_.reset(dynamic_cast<AbilityManager*>(asset.release()));
  AbilityManager::useCatalogue(catalogue_.get());

  buildHud(world);
  GameObject* attackerGo = world.createObject("Sample Attacker", nullptr, false);
  attackerGo->transform().setPosition({0, 1, 0});
  auto* attacker = attackerGo->addComponent<SampleFighter>();
  attackerGo->addComponent<AbilityInstantiator>();
  attackerGo->setActive(true);
  // Comes last and wakes only once its attacker is set, since waking starts the first round and
  // spawns both dummies.
  GameObject* directorGo = world.createObject("Character Sample", nullptr, false);
  auto* director = directorGo->addComponent<SampleDirector>();
  director->attacker = attacker;
  directorGo->setActive(true);
  director_ = Handle<Component>(director);
}

CharacterSample::~CharacterSample() {
  // Withdraws the catalogue only if it is still the one in use, so another installed since then
  // stays in place.
  if (AbilityManager::instance() == catalogue_.get()) AbilityManager::useCatalogue(nullptr);
}

// Null when the director is gone, or from the dummy's removal until the next round brings it back.
Character* CharacterSample::standingDummy() const {
  auto* d = dynamic_cast<SampleDirector*>(director_.get());
  return d ? d->standing.get() : nullptr;
}

Character* CharacterSample::fallingDummy() const {
  auto* d = dynamic_cast<SampleDirector*>(director_.get());
  return d ? d->falling.get() : nullptr;
}

}  // namespace hw::demo
