/*
 * Shows loot rewards as picture tokens. The spawner copies a template for each reward, fades out
 * the token before it, and starts a slide that the item's name follows; later it places all the
 * tokens in a layout, fades them out, and finally destroys them. The slide clip writes a
 * coefficient on the token, and both the token's slide and the spawner's name slide read it each
 * frame to find their positions. Sequences clear their own handle when they finish, which is how
 * isSliding() and isShowingAll() know that work has ended. Starting a sequence first stops the one
 * it replaces.
 */
#include "game/progression/Reward_CraftLootToken.h"

#include <algorithm>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/progression/LootItem_Resources.h"

namespace hw {

namespace {
// All of these durations are in seconds.
constexpr float kLastTokenFade = 0.2f, kNameFadeIn = 0.3f, kNameFadeOut = 0.2f;
constexpr float kBeforePlacing = 0.3f, kPlaceFadeIn = 0.15f, kPlaceGap = 0.1f, kSlideFadeIn = 0.1f;
// Must match the property name inside the slide clip; under another name the coefficient would
// stay at 0 and nothing would move.
constexpr const char* kCoeffProperty = "_slideOut_lerpCoeff01";

float realNow(const engine::World& w) { return static_cast<float>(w.clock().realtimeSinceStartup); }
}  // namespace

// Reward_CraftLootToken_UI -----------------------------------------------------------------------

int Reward_CraftLootToken_UI::animatedPropertySlot(std::string_view property) {
  return property == kCoeffProperty ? 0 : engine::animation::kNoAnimatedSlot;
}
// The slot is ignored because animatedPropertySlot hands out only slot 0, for the coefficient.
void Reward_CraftLootToken_UI::setAnimatedPropertySlot(int /*slot*/, float value) { _slideOut_lerpCoeff01 = value; }
bool Reward_CraftLootToken_UI::setAnimatedProperty(std::string_view property, float value) {
  if (property != kCoeffProperty) return false;
  _slideOut_lerpCoeff01 = value;
  return true;
}

void Reward_CraftLootToken_UI::Init(uint32_t item_id, int32_t quantity_inToken,
                                    const engine::ui::RectTransform& sizeReference, float pcntOfWidth) {
  if (engine::ui::Image* img = _thumbnail_img.get()) {
    const LootItem_Resources* resources = LootItem_Resources::instance();
    const LootItem_resource* res = resources ? resources->itemId_toResource(item_id) : nullptr;
    // Without a picture the image keeps the sprite it already had, and the rest of the token is
    // still set up.
    if (res && !res->_sprite.empty())
      img->setSprite(engine::ui::loadSprite(res->_sprite.name));
    else
      engine::log::warning("Reward_CraftLootToken_UI: no picture for item " + std::to_string(item_id));
  }
  if (engine::ui::Text* t = _quantity_txt.get()) t->setText(std::to_string(quantity_inToken));
  engine::ui::RectTransform* rt = _rectTransf.get();
  if (!rt) return;
  rt->setAnchors({0, 0}, {0, 0});
  // The same length is applied to horizontal and vertical edges, so the token is square: a
  // reference 200 wide with a share of 0.6 gives 120 by 120.
  const float w = sizeReference.size().x * pcntOfWidth;
  // The token stays invisible until FadeIn.
  if (engine::ui::CanvasGroup* g = _canvGrp.get()) g->alpha = 0;
  using engine::ui::RectEdge;
  for (RectEdge e : {RectEdge::Left, RectEdge::Right, RectEdge::Top, RectEdge::Bottom})
    rt->setInsetAndSizeFromParentEdge(e, 0, w);
}

void Reward_CraftLootToken_UI::FadeIn(float dur, bool play_PlacedAnim) {
  // Two running fades would both write the group's alpha, so the older one is stopped first.
  if (_fade) stopSequence(_fade);
  _fade = startSequence(fade(1, dur));
  if (play_PlacedAnim)
    if (AnimateEvenWhenPaused* anim = _animComponent.get())
      if (auto clip = engine::animation::AnimationClips::load(_placedDown_CLIP.name)) {
        anim->setClip(std::move(clip));
        anim->Play(nullptr, true);
      }
}

void Reward_CraftLootToken_UI::FadeOut(float dur) {
  if (_fade) stopSequence(_fade);
  _fade = startSequence(fade(0, dur));
}

// Starts from the current alpha, so a fade that interrupts another does not jump: taken over at
// 0.4 towards 0 in 0.2 s, it is at 0.2 after 0.1 s.
engine::Sequence Reward_CraftLootToken_UI::fade(float target, float dur) {
  engine::ui::CanvasGroup* g = _canvGrp.get();
  if (!g) co_return;
  // Handled apart because the loop below divides by dur.
  if (dur <= 0) {
    g->alpha = target;
    _fade = {};
    co_return;
  }
  const float from = g->alpha, start = realNow(world());
  for (;;) {
    const float t = std::clamp((realNow(world()) - start) / dur, 0.0f, 1.0f);
    // The handle is resolved again each frame, since the group may be gone after a suspension.
    if (engine::ui::CanvasGroup* group = _canvGrp.get()) group->alpha = from + (target - from) * t;
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  _fade = {};
}

void Reward_CraftLootToken_UI::Lerp_FromTo(const engine::Transform& tokenFrom, const engine::Transform& tokenDestination) {
  if (_slide) stopSequence(_slide);
  _slide = startSequence(slide(tokenFrom.position(), tokenDestination.position()));
}

engine::Sequence Reward_CraftLootToken_UI::slide(glm::vec3 from, glm::vec3 to) {
  // A value of 1 left from an earlier slide would end this one on its first pass.
  _slideOut_lerpCoeff01 = 0;
  AnimateEvenWhenPaused* anim = _animComponent.get();
  engine::animation::AnimationClipPtr clip = engine::animation::AnimationClips::load(_slideOut_CLIP.name);
  if (!anim || !clip) {
    transform().setPosition(to);
    _slide = {};
    co_return;
  }
  anim->setClip(std::move(clip));
  anim->Play(nullptr, true);
  for (;;) {
    const float k = _slideOut_lerpCoeff01;
    // The position is written before either end test, so the clip's last coefficient still takes
    // effect. From x 100 to x 300, a coefficient of 0.25 gives 150.
    transform().setPosition(from + (to - from) * k);
    if (k >= 1) break;
    AnimateEvenWhenPaused* a = _animComponent.get();
    if (!a || !a->isPlaying()) {
      // The clip has ended short of 1 (or another clip took the animator): the slide stops
      // where it is rather than never ending.
      engine::log::debug("Reward_CraftLootToken_UI: the slide clip ended before its coefficient reached 1");
      break;
    }
    co_await engine::NextFrame{};
  }
  _slide = {};
}

// Leaves the position alone; the name slide also ends, as it checks isSliding() every frame.
void Reward_CraftLootToken_UI::StopSlide() {
  if (_slide) stopSequence(_slide);
  _slide = {};
}

// Brings the token to the state a finished FadeIn with the placed animation would leave: full
// alpha and the clip on its last frame, whatever was playing before.
void Reward_CraftLootToken_UI::Ensure_PlacedAnim_Completed() {
  FadeIn(0, false);
  if (AnimateEvenWhenPaused* anim = _animComponent.get())
    if (auto clip = engine::animation::AnimationClips::load(_placedDown_CLIP.name)) {
      anim->setClip(std::move(clip));
      anim->ToLastFrame_thenComplete(true);
    }
}

// The coefficient and the sequence handles are left out as running state; slide() resets the
// coefficient itself.
void Reward_CraftLootToken_UI::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_rectTransf", _rectTransf);
  engine::field(v, "_canvGrp", _canvGrp);
  engine::field(v, "_animComponent", _animComponent);
  engine::field(v, "_thumbnail_img", _thumbnail_img);
  engine::field(v, "_quantity_txt", _quantity_txt);
  engine::field(v, "_placedDown_CLIP", _placedDown_CLIP);
  engine::field(v, "_slideOut_CLIP", _slideOut_CLIP);
}

// Reward_CraftLootToken_Spawner ------------------------------------------------------------------

void Reward_CraftLootToken_Spawner::onCreated() {
  // The name stays hidden until the first token fades it in.
  if (engine::ui::Text* t = _tokenName_text.get()) t->color.a = 0;
}

void Reward_CraftLootToken_Spawner::Show_NextToken(const engine::ui::RectTransform& widthReference_forToken,
                                                   LIE item_lie, int32_t quantity_inToken) {
  // Done before the lookups, so the previous token fades even when the new item cannot be shown.
  if (!_spawnedTokens.empty())
    if (Reward_CraftLootToken_UI* last = _spawnedTokens.back().get()) last->FadeOut(kLastTokenFade);
  const uint32_t* id = Crafting::LootInfo::_lootItemEnum_toID().find(item_lie);
  const Crafting::LootItemInfo* row = id ? Crafting::LootInfo::_id_to_lootItemInfo().find(*id) : nullptr;
  // A row implies that the id was found too, which is why *id can be dereferenced further down.
  if (!row) {
    engine::log::error("Reward_CraftLootToken_Spawner: item " + std::to_string(static_cast<int32_t>(item_lie)) +
                       " has no catalogue row; no token is shown");
    return;
  }
  engine::GameObject* original = _tokenTemplate.get();
  engine::ui::RectTransform* parent = _myRectTransf.get();
  if (!original || !parent) {
    engine::log::error("Reward_CraftLootToken_Spawner: no token template or parent; no token is shown");
    return;
  }
  engine::GameObject* go = engine::content::instantiateCopy(world(), original, &parent->gameObject());
  Reward_CraftLootToken_UI* token = go ? go->getComponent<Reward_CraftLootToken_UI>() : nullptr;
  if (!token) {
    engine::log::error("Reward_CraftLootToken_Spawner: the token template has no Reward_CraftLootToken_UI");
    // The copy is destroyed so that no object without a token component stays under the parent.
    if (go) world().destroy(go);
    return;
  }
  go->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
  go->transform().setLocalScale(glm::vec3(1));
  go->setAsFirstSibling();
  go->setActive(true);
  _spawnedTokens.emplace_back(token);
  token->Init(*id, quantity_inToken, widthReference_forToken, kTokenWidthShare);
  // Must follow Init, whose edge insets also move the token.
  if (engine::ui::RectTransform* from = _tokenFrom.get()) go->transform().setPosition(from->transform().position());
  // The placed animation is not played here because the slide clip needs the same animator.
  token->FadeIn(kSlideFadeIn, false);
  if (engine::ui::RectTransform* from = _tokenFrom.get())
    if (engine::ui::RectTransform* to = _tokenDestination.get()) token->Lerp_FromTo(from->transform(), to->transform());
  if (engine::ui::Text* name = _tokenName_text.get()) {
    Crafting::LootInfo::setTextColor_via_itemGrp(*name, static_cast<int32_t>(row->group()));
    // Cleared after the group colour is set, so the name fade starts from 0 whatever alpha that
    // colour carries.
    name->color.a = 0;
    name->setText(row->inGameName());
  }
  // Comes after Lerp_FromTo because the name slide stops as soon as the token is not sliding.
  Present_TokenNameText(*token);
}

void Reward_CraftLootToken_Spawner::Present_TokenNameText(Reward_CraftLootToken_UI& token) {
  if (_nameSlide) stopSequence(_nameSlide);
  _nameSlide = startSequence(nameSlide(engine::Handle<Reward_CraftLootToken_UI>(&token)));
  if (_nameFade) stopSequence(_nameFade);
  _nameFade = startSequence(nameFade(1, kNameFadeIn));
}

engine::Sequence Reward_CraftLootToken_Spawner::nameSlide(engine::Handle<Reward_CraftLootToken_UI> token) {
  if (Reward_CraftLootToken_UI* t = token.get()) t->_slideOut_lerpCoeff01 = 0;
  for (;;) {
    Reward_CraftLootToken_UI* t = token.get();
    engine::ui::Text* name = _tokenName_text.get();
    engine::ui::RectTransform* from = _nameText_from.get();
    engine::ui::RectTransform* to = _nameText_Destin.get();
    // Any of these objects may disappear between frames; the slide then ends instead of using a
    // null pointer.
    if (!t || !name || !from || !to) break;
    const float k = t->_slideOut_lerpCoeff01;
    const glm::vec3 a = from->transform().position(), b = to->transform().position();
    name->transform().setPosition(a + (b - a) * k);
    if (k >= 1 || !t->isSliding()) break;
    co_await engine::NextFrame{};
  }
  _nameSlide = {};
}

engine::Sequence Reward_CraftLootToken_Spawner::nameFade(float target, float dur) {
  engine::ui::Text* name = _tokenName_text.get();
  if (!name) co_return;
  const float from = name->color.a, start = realNow(world());
  for (;;) {
    // A duration of 0 or less counts as finished, which avoids the division and sets the target in
    // the first pass.
    const float t = dur > 0 ? std::clamp((realNow(world()) - start) / dur, 0.0f, 1.0f) : 1.0f;
    if (engine::ui::Text* n = _tokenName_text.get()) n->color.a = from + (target - from) * t;
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  _nameFade = {};
}

void Reward_CraftLootToken_Spawner::ShowAllTokens_atOnce() {
  if (_allAtOnce) stopSequence(_allAtOnce);
  _allAtOnce = startSequence(allAtOnce());
}

engine::Sequence Reward_CraftLootToken_Spawner::allAtOnce() {
  if (_nameFade) stopSequence(_nameFade);
  _nameFade = startSequence(nameFade(0, kNameFadeOut));
  const size_t n = _spawnedTokens.size();
  if (n == 0) {
    _allAtOnce = {};
    co_return;
  }
  if (n > kLayouts)
    engine::log::warning("Reward_CraftLootToken_Spawner: " + std::to_string(n) +
                         " tokens shown together; those past the sixth share the six-token layout's last place");
  // With 3 tokens this is layout 2; with 8 it is layout 5, where the tokens at index 5, 6 and 7
  // all take place 5.
  const std::vector<engine::Handle<engine::ui::RectTransform>>& layout = _finalDestin[std::min<size_t>(n, kLayouts) - 1];
  // Only the newest token needs this, as Show_NextToken has already faded the ones before it.
  if (Reward_CraftLootToken_UI* last = _spawnedTokens.back().get()) last->FadeOut(kLastTokenFade);
  // Longer than the last token's 0.2 s fade, so that token is out of sight before any is moved.
  co_await engine::WaitRealtimeSeconds{kBeforePlacing};
  for (size_t i = 0; i < n; ++i) {
    Reward_CraftLootToken_UI* token = _spawnedTokens[i].get();
    if (!token) continue;
    // A slide still running would overwrite the new position in the next frame.
    token->StopSlide();
    if (!layout.empty())
      if (engine::ui::RectTransform* place = layout[std::min(i, layout.size() - 1)].get())
        token->transform().setPosition(place->transform().position());
    token->FadeIn(kPlaceFadeIn, true);
    // Shorter than the 0.15 s fade-in, so neighbouring fades overlap. Three live tokens appear
    // about 0.3, 0.4 and 0.5 s after the start.
    co_await engine::WaitRealtimeSeconds{kPlaceGap};
  }
  _allAtOnce = {};
}

void Reward_CraftLootToken_Spawner::Hide_AllTokens(float fadeOutDuration) {
  // Stopped first, or the placing loop would go on fading tokens in while they are being hidden.
  if (_allAtOnce) stopSequence(_allAtOnce);
  _allAtOnce = {};
  for (const auto& h : _spawnedTokens)
    if (Reward_CraftLootToken_UI* token = h.get()) {
      token->StopSlide();
      token->Ensure_PlacedAnim_Completed();
      // Must come last: Ensure_PlacedAnim_Completed starts a fade to full alpha, which this one
      // replaces. The tokens stay in the list until Revert.
      token->FadeOut(fadeOutDuration);
    }
}

void Reward_CraftLootToken_Spawner::Revert() {
  // Destroys the whole token object, not just its component; handles whose token is already gone
  // are skipped.
  for (const auto& h : _spawnedTokens)
    if (Reward_CraftLootToken_UI* token = h.get()) world().destroy(&token->gameObject());
  _spawnedTokens.clear();
}

void Reward_CraftLootToken_Spawner::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_myRectTransf", _myRectTransf);
  engine::field(v, "_tokenTemplate", _tokenTemplate);
  engine::field(v, "_tokenName_text", _tokenName_text);
  engine::field(v, "_tokenFrom", _tokenFrom);
  engine::field(v, "_tokenDestination", _tokenDestination);
  engine::field(v, "_nameText_from", _nameText_from);
  engine::field(v, "_nameText_Destin", _nameText_Destin);
}

}  // namespace hw
