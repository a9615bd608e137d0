// The shop's gem bags: three bag sizes, each a number of gems in total and a range of gem kinds,
// and the single panel that sells one bag at a time.
//
// Buying takes the price off the saved gold and adds the drawn gems to the craft items in the same
// step, and both records are marked for writing in that frame's late phase, before the reveal's
// first frame: a purchase changes gold and items together or not at all. The holders keep their
// rule of never writing over a file they could not read. The reveal only shows what was bought:
// the bag moves aside, then each gem comes out of it (its token and name gliding in over 0.3 s; a
// touch hurries the glide) and waits for a touch; the touch after the last gem closes the panel.
// Affordability is taken when the panel opens (price colour, whether Buy acts) and checked again
// at Buy against the saved gold then. While shown, the panel holds the shop's touch-blocker lock
// and the main scroller's lock; during the reveal the close button does nothing.
//
// Prices (gold), balanced against the kill gold of the bot's runs (tools/bot_outcomes.sh): won runs
// of Suspense Fields at difficulty 0 brought 288 and 216 gold (seeds 1 and 2). The small bag (60
// gems, enough for one or two ability recipes of about ten gems each once the kinds fit) costs
// about one and a half runs, 400 (6.7 gold a gem); the medium bag (150 gems) 900 (6.0 a gem); the
// massive bag (350 gems) 1900 (5.4 a gem), about seven runs: bigger bags pay off, none is a
// one-run purchase.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/sequence.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/presentation/anim/LegacyAnimator_EventReceiver.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"
#include "game/progression/LootInfo.h"
#include "game/progression/Reward_CraftLootToken.h"
#include "game/screens/shop/ShopPage_ConfirmBuyPanel.h"

namespace engine {
class Random;
}

namespace hw {
class CraftItems_ofPlayer;
class PlayerGameplay_Info;
}

namespace hw::GameShopPage {

enum class GemsProduct_Tier : int32_t { n60 = 10000000, n150 = 20000000, n350 = 30000000 };

struct GemsTierInfo {
  const char* header;
  int32_t totalGems;
  int32_t minKinds, maxKinds;  ///< the kind count is drawn uniformly in [minKinds, maxKinds]
};
/// The table of the bag sizes; an unknown value gives an empty header and no gems.
GemsTierInfo gemsTierInfo(GemsProduct_Tier tier);

/// The authored prices of the three bags.
constexpr int32_t kPrice_n60 = 400;
constexpr int32_t kPrice_n150 = 900;
constexpr int32_t kPrice_n350 = 1900;

/// The six gemstones in the order the draw takes them from.
const std::vector<LIE>& gemCandidates();

/// Draws `numGemTypes` distinct gem kinds and one positive amount per kind adding up to `totalNumGems`.
void ChooseGems(int32_t numGemTypes, int32_t totalNumGems, engine::Random& rng, std::vector<LIE>& kinds_,
                std::vector<int32_t>& amounts_);

/// The purchase. False (nothing changed, logged) when the saved gold no longer covers the price or
/// a record is missing. On success the gold is spent and the gems are added under their storage
/// ids, both records due for this frame's late-phase write. The kinds are drawn with `rng`, the
/// amounts with the shared generator (as the loot containers draw theirs).
bool buyGems(PlayerGameplay_Info* gold, CraftItems_ofPlayer* items, int32_t price, int32_t numGemTypes,
             int32_t totalNumGems, engine::Random& rng, std::vector<LIE>& kinds_,
             std::vector<int32_t>& amounts_);

class ShopBuyGems_Panel : public ShopPage_ConfirmBuyPanel {
 public:
  static constexpr float kMoveBagWait = 0.85f;  ///< real seconds
  static constexpr float kRecoilWait = 0.1f;    ///< real seconds
  static constexpr float kGemGlide = 0.3f;      ///< unscaled seconds

  engine::Handle<engine::ui::RectTransform> _gemName_from, _gemName_destin;
  engine::Handle<engine::ui::RectTransform> _gem_from, _gem_destin;
  engine::Handle<engine::ui::RectTransform> _gemParent;
  /// An inactive reward token the reveal copies (its Reward_CraftLootToken_UI at its root).
  engine::Handle<engine::GameObject> _gemTokenTemplate;
  engine::Handle<engine::ui::Text> _gemNameTxt;
  engine::Handle<AnimateEvenWhenPaused> _bag_anim;
  engine::Handle<LegacyAnimator_EventReceiver> _animEventReceiver;
  engine::animation::AnimationClipPtr _showBag_CLIP, _moveBag_left_CLIP, _recoilBag_CLIP;
  engine::Handle<engine::audio::AudioSource> _anim_audioSource;
  engine::audio::AudioClipPtr _bagLanded_sound;
  engine::AssetRef<RandomAudioScriptableObj> _bagGiveGem_rndAudio;
  engine::Handle<engine::audio::AudioSource> _confirmButton_audioSrc;
  engine::audio::AudioClipPtr _confirmButton_audio;
  int32_t _totalNumGems = 0;
  int32_t _numGemTypes = 0;

  static ShopBuyGems_Panel* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void Show(const std::string& headerText, int32_t totalNumGems, int32_t numGemTypes, int32_t price);
  void Hide();
  void OnBuyButton();
  void OnClosePanel_Button();
  void OnBagLanded();

  bool isShown() const { return _shown; }
  bool isRevealing() const { return static_cast<bool>(_showGems_crtn); }
  /// The reveal shows a gem and waits for a touch to go on.
  bool revealWaitsForTouch() const { return _waitingForTouch; }
  /// The gem token of the running reveal, or null.
  Reward_CraftLootToken_UI* revealToken() const { return _token.get(); }
  /// The kinds and amounts of the last purchase, in reveal order.
  std::span<const LIE> boughtKinds() const { return _kinds; }
  std::span<const int32_t> boughtAmounts() const { return _amounts; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence showPurchasedGemsUI_crtn(engine::Handle<ShopBuyGems_Panel> self);
  static engine::Sequence showGem_UI_crtn(engine::Handle<ShopBuyGems_Panel> self, LIE gem_lie, int32_t numGem,
                                          bool bagRecoilAnim);
  void onTouch_hurry(const TouchInfoRef& touch);
  void onTouch_next(const TouchInfoRef& touch);
  void lockScroller(bool lock);

  static inline engine::Handle<ShopBuyGems_Panel> _instance;
  engine::SequenceHandle _show_oneGem_crtn, _showGems_crtn;
  engine::Handle<Reward_CraftLootToken_UI> _token;
  // (in the object memory: the panel is built in code as the scene's first frames run)
  engine::ObjectMemoryList<LIE> _kinds;
  engine::ObjectMemoryList<int32_t> _amounts;
  bool _shown = false;
  bool _hurried = false;
  bool _oneGemDone = false;
  bool _touched = false;
  bool _waitingForTouch = false;
  bool _boundClose = false, _boundBuy = false;
  bool _boundBagEvent = false;
};

}  // namespace hw::GameShopPage
