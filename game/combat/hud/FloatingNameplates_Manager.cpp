#include "game/combat/hud/FloatingNameplates_Manager.h"

#include <algorithm>
#include <cmath>

#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityManager.h"
#include "engine/ui/graphic.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/PlayerCameraLookup.h"
#include "game/foundation/CoreStepComponent.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/settings/Settings.h"

namespace hw {

engine::Handle<FloatingNameplates_Manager> FloatingNameplates_Manager::_instance;

namespace {
/// The box lies on the screen or within its own size of it.
bool nearScreen(const engine::ui::Rect& r, glm::vec2 screen) {
  const float mx = std::abs(r.width), my = std::abs(r.height);
  return r.x + r.width > -mx && r.x < screen.x + mx && r.y + r.height > -my && r.y < screen.y + my;
}
/// The box lies off the screen by more than `boxes` times its larger side.
bool farOffScreen(const engine::ui::Rect& r, glm::vec2 screen, float boxes) {
  const float m = boxes * std::max(std::abs(r.width), std::abs(r.height));
  if (!(m >= 0) || !std::isfinite(r.x) || !std::isfinite(r.y)) return false;
  return r.x + r.width < -m || r.x > screen.x + m || r.y + r.height < -m || r.y > screen.y + m;
}
}  // namespace

// The manager ----------------------------------------------------------------------------------------

void FloatingNameplates_Manager::onCreated() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _isInstance = true;
  Add_Nameplates_to_Pool(kStartingPool);
  if (const AbilityManager* catalogue = AbilityManager::instance()) {
    _thumbnails.reserve(catalogue->entries().size());
    for (const AbilityInfo& info : catalogue->entries()) (void)thumbnailOf(info);
  }
  registerCoreStep<FloatingNameplates_Manager>(this, &FloatingNameplates_Manager::Spread_Nameplates);
}

std::shared_ptr<engine::ui::Sprite> FloatingNameplates_Manager::thumbnailOf(const AbilityInfo& info) {
  auto it = _thumbnails.find(&info);
  if (it == _thumbnails.end())
    it = _thumbnails.emplace(&info, info.thumbnail.empty() ? nullptr : engine::ui::loadSprite(info.thumbnail.name)).first;
  return it->second;
}

void FloatingNameplates_Manager::onDestroyed() {
  if (!_isInstance) return;
  unregisterCoreStep<FloatingNameplates_Manager>(this, &FloatingNameplates_Manager::Spread_Nameplates);
  if (_instance.id() == id()) _instance = {};
}

SpreadableInfo* FloatingNameplates_Manager::make_Nameplate_GO() {
  engine::GameObject* tmpl = _monsterNameplatePrefab.get();
  engine::ui::RectTransform* area = _area.get();
  if (!tmpl) {
    engine::log::error("FloatingNameplates_Manager on " + std::string(gameObject().name()) + ": no nameplate template");
    return nullptr;
  }
  engine::GameObject* go = engine::content::instantiateCopy(world(), tmpl, area ? &area->gameObject() : nullptr);
  CharacterNameplate* plate = go ? go->getComponent<CharacterNameplate>() : nullptr;
  if (!plate) {
    engine::log::error("FloatingNameplates_Manager: the nameplate template carries no CharacterNameplate");
    if (go) world().destroy(go);
    return nullptr;
  }
  go->setActive(true);  // created, as an active template would be, then put away
  go->setActive(false);
  const float side = _iconSize_screenHeightPcnt * static_cast<float>(world().screenHeight);
  if (engine::ui::RectTransform* rt = go->getComponent<engine::ui::RectTransform>()) {
    rt->setAnchors({0, 0}, {0, 0});
    rt->setSizeDelta({side, side});
    rt->setAnchoredPosition({-9999, -9999});
    if (!plate->_transf.get()) plate->_transf = engine::Handle<engine::ui::RectTransform>(rt);
  }
  plate->myOriginalHeight = static_cast<int32_t>(std::lround(side));
  SpreadableInfo& e = _entries.emplace_back();
  e._myNameplate = engine::Handle<CharacterNameplate>(plate);
  return &e;
}

void FloatingNameplates_Manager::Add_Nameplates_to_Pool(int num) {
  if (num <= 0) return;
  _nameplates_pool.reserve(_nameplates_pool.size() + static_cast<size_t>(num));
  for (int i = 0; i < num; ++i)
    if (SpreadableInfo* e = make_Nameplate_GO()) _nameplates_pool.push_back(e);
  _char_toSpreadInfo.reserve(_entries.size());
  _spreadList.reserve(_entries.size());
  _spreadFollowAt.reserve(_entries.size());
  _warm.reserve(_entries.size());
  _spreadScratch.reserveFor(_entries.size());  // every plate on the screen at once separates in this room
}

SpreadableInfo* FloatingNameplates_Manager::entryOf(const Character& character) {
  for (Bound& b : _char_toSpreadInfo)
    if (b.character.id() == character.id()) return b.info;
  return nullptr;
}

CharacterNameplate* FloatingNameplates_Manager::CreateNameplate_forChar(Character& character) {
  if (entryOf(character)) return nullptr;
  if (_nameplates_pool.empty()) Add_Nameplates_to_Pool(kPoolGrowth);
  if (_nameplates_pool.empty()) return nullptr;  // no usable template: logged when making them
  SpreadableInfo* e = _nameplates_pool.back();
  _nameplates_pool.pop_back();
  engine::Transform* follow = character.nameplatesTransf();
  e->_worldTransf_toFollow =
      engine::Handle<engine::GameObject>(follow ? &follow->gameObject() : &character.gameObject());
  CharacterNameplate* plate = e->_myNameplate.get();
  if (plate) plate->associateCharacter(&character);
  _char_toSpreadInfo.push_back({engine::Handle<Character>(&character), e});
  return plate;
}

void FloatingNameplates_Manager::Remove_Char_and_Nameplate(Character& character) {
  for (size_t i = 0; i < _char_toSpreadInfo.size(); ++i) {
    if (_char_toSpreadInfo[i].character.id() != character.id()) continue;
    SpreadableInfo* e = _char_toSpreadInfo[i].info;
    if (CharacterNameplate* plate = e->_myNameplate.get()) {
      plate->gameObject().setActive(false);
      plate->OnReturn_toPool();
    }
    _nameplates_pool.push_back(e);
    _char_toSpreadInfo.erase(_char_toSpreadInfo.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void FloatingNameplates_Manager::toggleSpreading(Character& whoseNameplate, bool use_in_Spreading) {
  if (SpreadableInfo* e = entryOf(whoseNameplate)) e->_use_in_Spreading = use_in_Spreading;
}

void FloatingNameplates_Manager::nameplates_canRespondToPress(bool isAllowInspection) {
  for (Bound& b : _char_toSpreadInfo)
    if (CharacterNameplate* plate = b.info->_myNameplate.get()) plate->canRespondToPress(isAllowInspection);
}

void FloatingNameplates_Manager::Nameplates_updateScale() {
  for (Bound& b : _char_toSpreadInfo)
    if (CharacterNameplate* plate = b.info->_myNameplate.get()) plate->UpdateScale();
}

void FloatingNameplates_Manager::warmBoundObjects() {
  // The placement below reads, for each bound nameplate, objects that lie anywhere in memory: the
  // follow point's object, its parent's transform, the nameplate component, its object and its
  // rectangle, each found through the one before. Walked one nameplate at a time, each read waits
  // for the one before it; here every nameplate's first link is asked for in one tight pass, then
  // the next links in another, so that the misses of many nameplates overlap. Reads and prefetches
  // only: nothing here changes what the placement reads or does.
  _warm.clear();
  for (const Bound& b : _char_toSpreadInfo) {
    const engine::GameObject* follow = b.info->_worldTransf_toFollow.get();
    const CharacterNameplate* plate = b.info->_myNameplate.get();
    if (follow) __builtin_prefetch(&follow->transform());
    if (plate) __builtin_prefetch(plate);
    _warm.push_back({follow, plate, nullptr});
  }
  for (Warm& w : _warm) {
    if (w.follow)
      if (const engine::GameObject* parent = w.follow->parent()) {
        const char* t = reinterpret_cast<const char*>(&parent->transform());
        __builtin_prefetch(t);
        __builtin_prefetch(t + 64);
        __builtin_prefetch(t + 128);
      }
    if (w.plate) {
      __builtin_prefetch(&w.plate->gameObject());
      w.rect = w.plate->transf();
      if (w.rect) __builtin_prefetch(w.rect);
    }
  }
  for (const Warm& w : _warm)
    if (w.rect) __builtin_prefetch(&w.rect->gameObject());
  _warm.clear();  // its room stays; nothing of it is read later
}

void FloatingNameplates_Manager::Spread_Nameplates() {
  engine::Camera* cam = playerCamera_of(world());
  if (!cam) return;
  // A character destroyed without giving its nameplate back would leave it on screen at its last
  // point for ever: return it to the pool instead.
  for (size_t i = _char_toSpreadInfo.size(); i-- > 0;) {
    if (_char_toSpreadInfo[i].character.get()) continue;
    engine::log::warning("FloatingNameplates_Manager: a character was destroyed with its nameplate still bound");
    SpreadableInfo* e = _char_toSpreadInfo[i].info;
    if (CharacterNameplate* plate = e->_myNameplate.get()) {
      plate->gameObject().setActive(false);
      plate->OnReturn_toPool();
    }
    _nameplates_pool.push_back(e);
    _char_toSpreadInfo.erase(_char_toSpreadInfo.begin() + static_cast<std::ptrdiff_t>(i));
  }

  warmBoundObjects();
  const glm::vec3 camPos = cam->transform().position();
  const glm::vec3 camFwd = cam->transform().forward();
  _spreadList.clear();
  _spreadFollowAt.clear();
  for (Bound& b : _char_toSpreadInfo) {
    SpreadableInfo* e = b.info;
    engine::GameObject* follow = e->_worldTransf_toFollow.get();
    CharacterNameplate* plate = e->_myNameplate.get();
    if (!follow || !plate) continue;
    const glm::vec3 at = follow->transform().position();
    const glm::vec3 d = at - camPos;
    const float len = glm::length(d);
    const bool inView = len > 0 && glm::dot(d / len, camFwd) >= 0.7f;
    if (plate->gameObject().activeSelf() != inView) plate->gameObject().setActive(inView);
    if (inView && e->_use_in_Spreading) {
      _spreadList.push_back(e);
      _spreadFollowAt.push_back(at);
    }
  }
  // The nameplates are the area's children: its rectangle is read once for all of them.
  engine::ui::RectTransform* area = _area.get();
  const engine::GameObject* areaObject = area ? &area->gameObject() : nullptr;
  const engine::ui::Rect areaRect = area ? area->rect() : engine::ui::Rect{};
  auto inArea = [areaObject](const engine::ui::RectTransform& rt) {
    return areaObject && rt.gameObject().parent() == areaObject;
  };
  // Only boxes on the screen are separated: a box whose natural place lies off the screen by more
  // than its own size stays there (its shown offset glides back to none), so the crowd beyond the
  // screen's edges (in the view cone above the top edge, say) costs no separation. Boxes just off
  // the screen still push those at its edge.
  const glm::vec2 screen(static_cast<float>(world().screenWidth), static_cast<float>(world().screenHeight));
  size_t kept = 0;
  for (size_t i = 0; i < _spreadList.size(); ++i) {
    SpreadableInfo* e = _spreadList[i];
    const glm::vec3 s = cam->worldToScreenPoint(_spreadFollowAt[i]);
    e->_naturalyWantedPos = glm::vec2(s.x, s.y);
    engine::ui::RectTransform* rt = e->_myNameplate->transf();
    const glm::vec2 size = !rt ? glm::vec2(0) : inArea(*rt) ? rt->rectWithin(areaRect).size() : rt->rect().size();
    e->_rect = {e->_naturalyWantedPos.x - size.x / 2, e->_naturalyWantedPos.y - size.y / 2, size.x, size.y};
    if (nearScreen(e->_rect, screen)) _spreadList[kept++] = e;
  }
  _spreadList.resize(kept);
  nameplate_spreading::spread(_spreadList, _spreadScratch);
  // A nameplate nobody can see is not moved (its smoothing still advances): one hidden outside the
  // view cone is placed again in the frame it shows, before anything draws it; one in the area
  // whose box lies far off the screen both where it stands and where it goes stays where it
  // stands. "Far" leaves room for what a nameplate draws beyond its box at its largest scale.
  const float reach = kFarOffScreenBoxes * std::max({1.0f, Settings::nameplates_size(), Settings::abilIcons_size()});
  const float dt = world().clock().unscaledDeltaTime;
  for (Bound& b : _char_toSpreadInfo) {
    SpreadableInfo* e = b.info;
    const glm::vec2 offset = e->_rect.center() - e->_naturalyWantedPos;
    const glm::vec2 shown = nameplate_spreading::LerpOffsets(offset, e->_prevFrameOffset, 200, dt);
    e->_prevFrameOffset = shown;
    CharacterNameplate* plate = e->_myNameplate.get();
    engine::ui::RectTransform* rt = plate ? plate->transf() : nullptr;
    if (!rt) continue;
    const glm::vec2 at = e->_naturalyWantedPos + shown;
    if (!inArea(*rt)) {
      rt->setAnchoredPosition(at);
      b.placedFar = false;
      continue;
    }
    if (!rt->gameObject().activeSelf()) {
      b.placedFar = false;  // where it stands is not known by the time it shows
      continue;
    }
    const glm::vec2 size = e->_rect.size();
    const bool far = farOffScreen({at.x - size.x / 2, at.y - size.y / 2, size.x, size.y}, screen, reach);
    if (far && b.placedFar) continue;
    rt->setAnchoredPositionWithin(at, areaRect);
    b.placedFar = far;
  }
}

void FloatingNameplates_Manager::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_monsterNameplatePrefab", _monsterNameplatePrefab);
  engine::field(v, "_area", _area);
  engine::field(v, "_iconSize_screenHeightPcnt", _iconSize_screenHeightPcnt);
}

}  // namespace hw
