/*
 * Hangs gear on its owner's body pivots and fades it through Dissolver components when the owner's
 * animations send fade events. OnEquipped stores the owner and body part that the aligning and
 * fading code reads later, and subscribes through _receiver; unsubscribe undoes this on a new
 * equip, on removal and on destruction. A fade text passes part by part from GearFadeTextReader to
 * FadeAsShield or FadeAsWeapon, which leave a piece alone when it is already in the wanted state.
 */
#include "game/progression/GearPiece.h"

#include <algorithm>
#include <cctype>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/anim/PlayerAnimEvents_Receiver.h"

namespace hw {

namespace {
constexpr float kAsUsualFade_s = 0.4f;
const glm::vec3 kShieldOnBackEuler{14, -11, -26.5f};
const glm::vec3 kShieldOnBackPosition{0, -0.3f, 0.02f};
constexpr float kShieldInHandScale = 1.25f;

Dissolver* dissolverOf(engine::GameObject* g) { return g ? g->getComponentInChildren<Dissolver>(true) : nullptr; }

void showNow(Dissolver* d) {
  if (d) d->Show(0);
}
void hideNow(Dissolver* d) {
  if (d) d->Hide(0, true);
}
}  // namespace

// Fade-event text ---------------------------------------------------------------------------------

namespace {
// Whether `part` holds `word` (lower-case), letter case ignored as a lower-cased copy would.
bool holdsNoCase(std::string_view part, std::string_view word) {
  if (word.size() > part.size()) return false;
  for (size_t i = 0; i + word.size() <= part.size(); ++i) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values. Only the text is lower-cased, so a word passed with capitals would not match.
    size_t k = 0;
    while (k < word.size() && std::tolower(static_cast<unsigned char>(part[i + k])) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}
}  // namespace

bool GearFadeTextReader::next(GearFadePart& part) {
  // The last part sets _start to the text size plus 1, which ends the loop. For
  // "lhg:shield;;rhg:weapon" (22 characters) the first call returns the left part and leaves
  // _start at 11; the second skips the empty part there, returns the right part and leaves _start
  // at 23.
  while (_start <= _text.size()) {
    size_t end = _text.find(';', _start);
    if (end == std::string_view::npos) end = _text.size();
    const std::string_view p = _text.substr(_start, end - _start);
    _start = end + 1;
    if (p.empty()) continue;
    auto has = [p](std::string_view w) { return holdsNoCase(p, w); };
    part = GearFadePart{};
    // The marks are searched anywhere in the part, not just at its start. "lhg:" wins over "rhg:",
    // and a part with neither counts as the cloak.
    part.bodyPart = has("lhg:")   ? CharacterBodypart::leftPalmGrip_Transf
                    : has("rhg:") ? CharacterBodypart::rightPalmGrip_Transf
                                  : CharacterBodypart::cloak_Transf;
    part.none = has("none");
    part.weapon = has("weapon");
    part.shield = has("shield");
    part.asusual = has("asusual");
    return true;
  }
  return false;
}

std::vector<GearFadePart> parseGearFadeText(std::string_view text) {
  std::vector<GearFadePart> parts;
  GearFadeTextReader reader(text);
  for (GearFadePart part{}; reader.next(part);) parts.push_back(part);
  return parts;
}

// GearPiece ---------------------------------------------------------------------------------------

void GearPiece::Awake_callback() { _dissolveScript = dissolverOf(&gameObject()); }

// A piece can be destroyed without going through OnUnequiped_Destroy_plz, and its delegate must
// not stay on the owner's event then either.
void GearPiece::OnDestroy_callback() { unsubscribe(); }

Dissolver* GearPiece::dissolveScript() const { return dynamic_cast<Dissolver*>(_dissolveScript.get()); }
Character* GearPiece::ownerChar() const { return _ownerChar.get(); }

void GearPiece::exec_OnEquipped_afterStart(CharacterBodypart bodyPart, Character& ownerChar, bool isShow_byDefault) {
  stopSequence(_equipSequence);
  _equipSequence = startSequence(equipAfterAFrame(bodyPart, &ownerChar, isShow_byDefault));
}

// The owner is carried as a handle because it may be destroyed during the frame of waiting; in
// that case nothing is equipped.
engine::Sequence GearPiece::equipAfterAFrame(CharacterBodypart bodyPart, engine::Handle<Character> owner,
                                             bool isShow_byDefault) {
  co_await engine::NextFrame{};
  if (Character* c = owner.get()) OnEquipped(bodyPart, *c, isShow_byDefault);
}

// Reads _ownerChar and _ownerBodyPart, so both must be set before the call. Without an owner or a
// pivot the piece keeps its present parent and pose.
void GearPiece::alignToBodyPart() {
  Character* owner = ownerChar();
  engine::Transform* pivot = owner ? owner->interpret_pivot(_ownerBodyPart) : nullptr;
  if (!pivot) return;
  gameObject().setParent(&pivot->gameObject(), false);
  transform().setLocalPosition(glm::vec3(0));
  // glm::quat takes w first, so this is the identity rotation.
  transform().setLocalRotation(glm::quat(1, 0, 0, 0));
}

void GearPiece::OnEquipped(CharacterBodypart bodyPart, Character& ownerChar, bool isShow_byDefault) {
  _ownerChar = &ownerChar;
  _ownerBodyPart = bodyPart;
  alignToBodyPart();
  if (Dissolver* d = dissolveScript()) {
    if (isShow_byDefault)
      showNow(d);
    else
      hideNow(d);
  }
  // Without this, a second equip could subscribe the piece twice or leave it listening to a former
  // owner. It works on the old _receiver, so it has to run before the next line replaces it.
  unsubscribe();
  _receiver = dynamic_cast<PlayerAnimEvents_Receiver*>(ownerChar.animEvents_receiver());
  // The pointer to a virtual method calls the override, so a Weapon_GearPiece gets the event in
  // its own OnAnimator_FadeEvent.
  if (PlayerAnimEvents_Receiver* r = _receiver.get())
    r->_on_abil_GearFade_event.add(Guaranteed_AbilEvent_FuncPtr::DelegateType(this, &GearPiece::OnAnimator_FadeEvent));
}

// Builds the delegate from the same object and method as OnEquipped did, so that it matches the
// one added. Resetting _receiver makes a repeated call do nothing.
void GearPiece::unsubscribe() {
  if (PlayerAnimEvents_Receiver* r = _receiver.get())
    r->_on_abil_GearFade_event.remove(
        Guaranteed_AbilEvent_FuncPtr::DelegateType(this, &GearPiece::OnAnimator_FadeEvent));
  _receiver.reset();
}

void GearPiece::OnUnequiped_Destroy_plz() {
  unsubscribe();
  world().destroy(&gameObject());
}

void GearPiece::OnAnimator_FadeEvent(const Guaranteed_AnimEvent&, const std::string&) {}

// Weapon_GearPiece --------------------------------------------------------------------------------

void Weapon_GearPiece::describeFields(engine::FieldVisitor& v) {
  // _shieldCopy_LH is not described as a field, since OnEquipped makes the copy anew.
  GearPiece::describeFields(v);
  engine::field(v, "_weaponType", _weaponType);
  engine::field(v, "_swoosh_Transf", _swoosh_Transf);
}

void Weapon_GearPiece::OnEquipped(CharacterBodypart bodyPart, Character& ownerChar, bool isShow_byDefault) {
  GearPiece::OnEquipped(bodyPart, ownerChar, isShow_byDefault);
  if (_weaponType != HandHeldType::shield) return;
  // Has to follow the base call, whose alignToBodyPart zeroes the local pose.
  transform().setLocalRotation(engine::eulerToQuat(kShieldOnBackEuler));
  transform().setLocalPosition(kShieldOnBackPosition);
  // A shield equipped again would otherwise leave its earlier copy in the hand beside the new one.
  if (engine::GameObject* old = _shieldCopy_LH.get()) world().destroy(old);
  engine::Transform* hand = ownerChar.interpret_pivot(CharacterBodypart::leftPalmShield_Transf);
  if (!hand) return;
  engine::GameObject* copy = engine::content::instantiateCopy(world(), &gameObject(), &hand->gameObject());
  if (!copy) return;
  copy->transform().setLocalPosition(glm::vec3(0));
  copy->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
  copy->transform().setLocalScale(glm::vec3(kShieldInHandScale));
  _shieldCopy_LH = copy;
  // The copy starts in the opposite state to the piece on the back, so the shield is seen in one
  // place at a time.
  if (isShow_byDefault)
    hideNow(dissolverOf(copy));
  else
    showNow(dissolverOf(copy));
}

void Weapon_GearPiece::OnUnequiped_Destroy_plz() {
  // The hand copy goes with the shield: left behind, it would stay in the owner's hand.
  if (engine::GameObject* copy = _shieldCopy_LH.get()) world().destroy(copy);
  _shieldCopy_LH.reset();
  GearPiece::OnUnequiped_Destroy_plz();
}

void Weapon_GearPiece::OnAnimator_FadeEvent(const Guaranteed_AnimEvent& ge, const std::string&) {
  if (!dissolveScript()) return;
  const float duration = ge._floatParam;
  GearFadeTextReader reader(ge._stringParam);
  for (GearFadePart p{}; reader.next(p);) {
    if (_weaponType == HandHeldType::shield) {
      // A shield answers left-grip parts whatever its own body part is: "lhg:shield" brings it to
      // the hand, while "lhg:none", "lhg:weapon" and "lhg:asusual" send it to the back.
      if (p.bodyPart != CharacterBodypart::leftPalmGrip_Transf) continue;
      if (p.shield)
        FadeAsShield(true, duration);
      else if (p.none || p.weapon || p.asusual)
        FadeAsShield(false, duration);
      continue;
    }
    // Other pieces answer only parts that name their own body part. With an event duration of 1 s,
    // a right-grip weapon fades in over 1 s on "rhg:weapon", out over 1 s on "rhg:shield", and in
    // over the fixed 0.4 s on "rhg:asusual".
    if (p.bodyPart != _ownerBodyPart) continue;
    if (p.none) FadeAsWeapon(false, duration);
    if (p.asusual)
      FadeAsWeapon(true, kAsUsualFade_s);
    else if (p.shield)
      FadeAsWeapon(false, duration);
    else if (p.weapon)
      FadeAsWeapon(true, duration);
  }
}

void Weapon_GearPiece::FadeAsShield(bool toHand, float duration) {
  Dissolver* back = dissolveScript();
  Dissolver* copy = dissolverOf(_shieldCopy_LH.get());
  if (!back) return;
  if (!toHand) {
    // The state of the back piece stands for both objects: an amount of 0 on an active object
    // means the shield is already on the back, and an amount of 1 means it is already in the hand.
    // Neither object is touched then.
    if (back->cachedDissolvedAmount() <= 0 && gameObject().activeSelf()) return;
    back->Show(duration);
    if (copy) copy->Hide(duration, true);
  } else {
    if (back->cachedDissolvedAmount() >= 1) return;
    back->Hide(duration, true);
    if (copy) copy->Show(duration);
  }
}

void Weapon_GearPiece::FadeAsWeapon(bool fadeIn, float duration) {
  Dissolver* d = dissolveScript();
  if (!d) return;
  alignToBodyPart();
  if (fadeIn) {
    const bool fullyShown = d->cachedDissolvedAmount() <= 0 && gameObject().activeSelf();
    // A fade already running in the wanted direction is left to finish, so repeated events do not
    // restart it.
    if (!fullyShown && !d->isShowFading()) d->Show(duration);
  } else {
    // An inactive object counts as dissolved whatever its cached amount, so it is not asked to
    // hide again.
    const bool fullyDissolved = d->cachedDissolvedAmount() >= 1 || !gameObject().activeSelf();
    if (!fullyDissolved && !d->isHideFading()) d->Hide(duration, true);
  }
}

}  // namespace hw
