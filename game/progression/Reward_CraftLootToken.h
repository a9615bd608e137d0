// Reward tokens: pictures of the loot a win panel's chosen container gives, one per reward (an item
// and a quantity). `Reward_CraftLootToken_UI` is one token (a thumbnail and a quantity) that fades
// and slides; `Reward_CraftLootToken_Spawner` shows the tokens one by one sliding out of the
// container with the item's name in its group's text colour, then all together in a fixed layout
// for their number, then fades and removes them. Tokens credit nothing: the container does.
//
// Rules:
// - A token's slide follows `_slideOut_lerpCoeff01`, which only its slide clip moves (the clip
//   drives the property "_slideOut_lerpCoeff01"); the slide ends in the frame the coefficient
//   reaches 1 or more (a clip that ends short of 1 ends the slide at its last frame, logged once).
//   Without a slide clip the token is put at the destination at once.
// - Layouts exist for 1 to 6 tokens; with more than 6 the tokens past the sixth keep the sixth
//   place of the six-token layout (logged), so every token still shows.
// - A fade of 0 s or less sets the alpha at once.
// Fades, slides and waits run on unscaled time, so they play while the game is paused.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/property_targets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/progression/LootInfo.h"

namespace hw {

class Reward_CraftLootToken_UI : public engine::Component, public engine::animation::PropertyTarget {
 public:
  engine::Handle<engine::ui::RectTransform> _rectTransf;
  engine::Handle<engine::ui::CanvasGroup> _canvGrp;
  engine::Handle<AnimateEvenWhenPaused> _animComponent;
  engine::Handle<engine::ui::Image> _thumbnail_img;
  engine::Handle<engine::ui::Text> _quantity_txt;
  /// Content clips by name (kept so that a copied token keeps them).
  engine::AssetRef<engine::animation::AnimationClip> _placedDown_CLIP;
  engine::AssetRef<engine::animation::AnimationClip> _slideOut_CLIP;
  float _slideOut_lerpCoeff01 = 0;

  engine::ui::CanvasGroup* canvGrp() const { return _canvGrp.get(); }
  void Init(uint32_t item_id, int32_t quantity_inToken, const engine::ui::RectTransform& sizeReference,
            float pcntOfWidth);
  void FadeIn(float dur, bool play_PlacedAnim);
  void FadeOut(float dur);
  void Lerp_FromTo(const engine::Transform& tokenFrom, const engine::Transform& tokenDestination);
  void Ensure_PlacedAnim_Completed();
  bool isSliding() const { return static_cast<bool>(_slide); }
  /// Ends a running slide where the token is (the all-together step places it).
  void StopSlide();

  int animatedPropertySlot(std::string_view property) override;
  void setAnimatedPropertySlot(int slot, float value) override;
  bool setAnimatedProperty(std::string_view property, float value) override;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  engine::Sequence fade(float target, float dur);
  engine::Sequence slide(glm::vec3 from, glm::vec3 to);
  engine::SequenceHandle _fade, _slide;
};

class Reward_CraftLootToken_Spawner : public engine::Component {
 public:
  static constexpr float kTokenWidthShare = 0.6f;
  static constexpr int kLayouts = 6;

  engine::Handle<engine::ui::RectTransform> _myRectTransf;
  /// An inactive token object the spawner copies (its Reward_CraftLootToken_UI at its root).
  engine::Handle<engine::GameObject> _tokenTemplate;
  engine::Handle<engine::ui::Text> _tokenName_text;
  engine::Handle<engine::ui::RectTransform> _tokenFrom, _tokenDestination;
  engine::Handle<engine::ui::RectTransform> _nameText_from, _nameText_Destin;
  /// The final places for 1 .. 6 tokens shown together: layout n - 1 holds n places.
  std::array<std::vector<engine::Handle<engine::ui::RectTransform>>, kLayouts> _finalDestin;

  const std::vector<engine::Handle<Reward_CraftLootToken_UI>>& spawnedTokens() const { return _spawnedTokens; }

  void Show_NextToken(const engine::ui::RectTransform& widthReference_forToken, LIE item_lie,
                      int32_t quantity_inToken);
  void ShowAllTokens_atOnce();
  void Hide_AllTokens(float fadeOutDuration);
  void Revert();
  void Present_TokenNameText(Reward_CraftLootToken_UI& token);
  /// The all-together sequence is placing tokens.
  bool isShowingAll() const { return static_cast<bool>(_allAtOnce); }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;

 private:
  engine::Sequence allAtOnce();
  engine::Sequence nameSlide(engine::Handle<Reward_CraftLootToken_UI> token);
  engine::Sequence nameFade(float target, float dur);
  std::vector<engine::Handle<Reward_CraftLootToken_UI>> _spawnedTokens;
  engine::SequenceHandle _nameFade, _nameSlide, _allAtOnce;
};

}  // namespace hw
