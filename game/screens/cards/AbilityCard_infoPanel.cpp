/*
 * Fills and fades the window that describes one ability, and runs its upgrade rows, where cards
 * buy the next stage. DisplayInfo shows the window, writes the texts and recipe, then hands the
 * ability to the rows; a row whose stage does not exist switches itself off. A row copies the
 * player's numbers in fill_info and redraws from them in OnUpdate. A purchase changes the
 * inventory and the ability record, then raises a shared event that makes the active rows read the
 * numbers again. Start_FirstUpdate must have made the rows before DisplayInfo can fill them.
 */
#include "game/screens/cards/AbilityCard_infoPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/content/build_plan.h"
#include "engine/content/object_tree.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/Core.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/CraftRecipes.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/progression/PlayerKnight.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/screens/cards/AbilCardToken_UI.h"
#include "game/screens/cards/CardTokenManager.h"

namespace hw {

namespace {

PlayerAbils_Info* abilsRecord() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  return inv ? &inv->_playerAbilities_info() : nullptr;
}

CraftItems_ofPlayer* craftItems() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  return inv ? &inv->_craftItems_ofPlayer() : nullptr;
}

void setShown(engine::Component* c, bool shown) {
  if (c) c->gameObject().setActive(shown);
}

bool shown(const engine::Component* c) { return c && c->gameObject().activeSelf(); }

void setAlpha(engine::ui::CanvasGroup* g, float a) {
  if (g) g->alpha = a;
}

void setText(engine::ui::Text* t, const std::string& s) {
  if (t && t->text() != s) t->setText(s);
}

}  // namespace

// ---- Abil_UpgradeData_Displayer -------------------------------------------------------------------

engine::Multicast<void()>& Abil_UpgradeData_Displayer::onSome_Displayer_upgraded() {
  // One event for all rows, made on the first call. The rows register in onEnable and leave in
  // onDisable.
  static engine::Multicast<void()> event;
  return event;
}

void Abil_UpgradeData_Displayer::onEnable() {
  if (!_registered) {
    Core::registerForUpdate(updateDelegate());
    _registered = true;
  }
  // Removing before adding keeps one subscription per row, so a purchase refills the row once.
  onSome_Displayer_upgraded().remove(fillDelegate());
  onSome_Displayer_upgraded().add(fillDelegate());
}

void Abil_UpgradeData_Displayer::onDisable() {
  if (_registered) {
    Core::unregisterForUpdate(updateDelegate());
    _registered = false;
  }
  onSome_Displayer_upgraded().remove(fillDelegate());
}

void Abil_UpgradeData_Displayer::ShowUpgrade_orHide(const AbilityInfo* abilInfo, Character* owner) {
  const AbilityClass cls = abilInfo ? abilInfo->abilType() : nullptr;
  PlayerAbils_Info* record = abilsRecord();
  std::vector<PlayerAbilUpgrades::Stage> stages;
  if (record && cls) stages = record->_abilUpgrades.get_Upgrades_ofAbil(cls->name);
  // Without a record or an ability type the list is empty, so the row goes off. With three stages,
  // rows 0 to 2 stay on and a row with index 3 goes off.
  if (_thisUpgrade_ix < 0 || _thisUpgrade_ix >= static_cast<int32_t>(stages.size())) {
    gameObject().setActive(false);
    return;
  }
  gameObject().setActive(true);
  _abilInfo_cached = abilInfo;
  _upgradeData_cached = stages[static_cast<size_t>(_thisUpgrade_ix)];
  _owner_cached = engine::Handle<Character>(owner);
  fill_info();
}

int32_t Abil_UpgradeData_Displayer::tokensNeeded() const {
  return _upgradeData_cached ? _upgradeData_cached->numCardsNeeded : 0;
}

bool Abil_UpgradeData_Displayer::buttonShown() const { return shown(_upgradeButton.get()); }
bool Abil_UpgradeData_Displayer::cardCountShown() const { return shown(_numCards_txt.get()); }

// Takes a snapshot of the player's numbers for OnUpdate, which then needs no inventory lookups per
// frame. It runs when the window shows an ability and again after a purchase in some row.
void Abil_UpgradeData_Displayer::fill_info() {
  if (!_abilInfo_cached || !_upgradeData_cached) return;
  const std::string& name = _abilInfo_cached->inGameName;
  PlayerAbils_Info* record = abilsRecord();
  CraftItems_ofPlayer* items = craftItems();
  setText(_description_txt.get(), AbilityInfo::ParseDescription_forParams(
                                        *_abilInfo_cached, _upgradeData_cached->description(), _owner_cached.get(), true));
  const AbilProgress_Data* progress = record ? record->abilName_to_abilProgressData(name) : nullptr;
  // No progress entry counts as nothing bought: -1 makes stage 0 the next one, since the next
  // stage is _maxBought + 1.
  _maxBought = progress ? progress->_maxUnockedUpgrade_ix : -1;
  _unlocked = record && record->isUnlocked(name);
  _owned = items ? items->playerAbil_numItemTokens(name) : 0;
  _sceneDifficulty = SceneDifficulty::thisSceneDifficulty_0based();
  setText(_numCards_txt.get(), std::to_string(_owned) + "/" + std::to_string(tokensNeeded()));
  _filled = true;
}

void Abil_UpgradeData_Displayer::setHeader(int kind, int32_t level) {
  // OnUpdate calls this per frame; the strings are built just when the wording or level changes.
  // Levels count from 0 and are shown from 1, so level 2 gives "Scene Level 3", or "For Scene
  // Level 3+" for kind 1.
  if (kind == _headerKind && level == _headerLevel) return;
  _headerKind = kind;
  _headerLevel = level;
  const std::string n = std::to_string(level + 1);
  setText(_sceneLvl_headerTxt.get(), kind == 1 ? "For Scene Level " + n + "+" : "Scene Level " + n);
}

void Abil_UpgradeData_Displayer::OnUpdate() {
  if (!_filled || !_abilInfo_cached || !_upgradeData_cached) return;
  const bool bought = _maxBought >= _thisUpgrade_ix;
  if (bought) {
    setAlpha(_fadeGrp.get(), 1);
    setShown(_numCards_txt.get(), false);
    // A bought stage offers no purchase: a button left from an earlier fill (another ability in
    // this row) would buy the next stage from the wrong row.
    setShown(_upgradeButton.get(), false);
    setShown(_sceneLvl_headerTxt.get(), true);
  } else {
    setAlpha(_fadeGrp.get(), kDimmed);
    ShowUpgradeButton_orHide();
  }
  const int32_t level = _upgradeData_cached->sceneLevel();
  if (engine::ui::Text* h = _sceneLvl_headerTxt.get()) {
    const glm::vec4 c = SceneDifficulty::_sceneDifficultyColors[static_cast<size_t>(std::clamp(level, 0, 4))];
    h->color = engine::Color{c.r, c.g, c.b, c.a};
  }
  // This comes last to override the full alpha of a bought stage: at scene difficulty 1 a bought
  // row 2 is dimmed and gets the "For Scene Level" wording.
  if (_sceneDifficulty < _thisUpgrade_ix) {
    setAlpha(_fadeGrp.get(), kDimmed);
    setHeader(bought ? 1 : 0, level);
  } else {
    setHeader(0, level);
  }
}

void Abil_UpgradeData_Displayer::ShowUpgradeButton_orHide() {
  const bool next = _thisUpgrade_ix == _maxBought + 1;
  setShown(_numCards_txt.get(), next && _unlocked);
  // With _maxBought at 0 and a cost of five, row 1 shows the button at five cards; at four it
  // keeps the header instead. Header and button take turns because the page builder puts them in
  // the same place in the row.
  const bool button = next && _owned >= tokensNeeded();
  setShown(_upgradeButton.get(), button);
  setShown(_sceneLvl_headerTxt.get(), !button);
  if (button && !_buttonConnected)
    if (engine::ui::Button* b = _upgradeButton.get()) {
      // Connected once, the first time the button is offered. A handler left in twice would run a
      // purchase twice for one press.
      b->onClick.remove(engine::Delegate<void()>(this, &Abil_UpgradeData_Displayer::OnUpgradeButton_Pressed));
      b->onClick.add(engine::Delegate<void()>(this, &Abil_UpgradeData_Displayer::OnUpgradeButton_Pressed));
      _buttonConnected = true;
    }
}

// Checks the purchase again before changing anything, because the button was shown from the
// numbers of the last fill. The order matters: find the token item, take the cards, raise the
// stage, then tell the rows.
void Abil_UpgradeData_Displayer::OnUpgradeButton_Pressed() {
  if (!_abilInfo_cached || !_upgradeData_cached) return;
  const std::string name = _abilInfo_cached->inGameName;
  PlayerAbils_Info* record = abilsRecord();
  CraftItems_ofPlayer* items = craftItems();
  if (!record || !items) return;
  const int32_t needed = tokensNeeded();
  if (items->playerAbil_numItemTokens(name) < needed) return;  // the cards ran out since the button showed
  if (_thisUpgrade_ix != _maxBought + 1) return;                // only the next stage is for sale
  const AbilityManager* catalogue = AbilityManager::instance();
  // Cards are counted by ability name but taken by item id, so the name is turned into an enum
  // value and that into an id. If either step finds nothing, the purchase ends before cards are
  // taken.
  const std::optional<int64_t> lie = catalogue ? catalogue->playerAbil_inGameName_toLIE(name) : std::nullopt;
  const auto& ids = Crafting::LootInfo::_lootItemEnum_toID();
  const uint32_t* id = lie ? ids.find(static_cast<LIE>(*lie)) : nullptr;
  if (!id) {
    engine::log::error("Ability card window: \"" + name + "\" has no token item; the stage is not bought");
    return;
  }
  items->SubtractItem_fromSlotsAndTable(static_cast<int32_t>(*id), needed);
  record->Increase_abilUpgrade_MaxIx(name);
  setShown(_sceneLvl_headerTxt.get(), true);
  setAlpha(_fadeGrp.get(), 1);
  setShown(_upgradeButton.get(), false);
  setShown(_numCards_txt.get(), false);
  ++_sounds;
  if (engine::audio::AudioSource* src = _audioSrc.get())
    if (!_abilUpgradedSound.empty()) src->playOneShot(engine::audio::AudioClips::load(_abilUpgradedSound.name));
  // Raised after both records have changed, so the rows that refill, this one included, read the
  // new card count and stage. The next row can then offer its button if enough cards are left.
  onSome_Displayer_upgraded()();
}

void Abil_UpgradeData_Displayer::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_sceneLvl_headerTxt", _sceneLvl_headerTxt);
  engine::field(v, "_numCards_txt", _numCards_txt);
  engine::field(v, "_description_txt", _description_txt);
  engine::field(v, "_fadeGrp", _fadeGrp);
  engine::field(v, "_upgradeButton", _upgradeButton);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_abilUpgradedSound", _abilUpgradedSound);
  engine::field(v, "_thisUpgrade_ix", _thisUpgrade_ix);
}

// ---- AbilityCard_infoPanel ------------------------------------------------------------------------

std::string AbilityCard_infoPanel::gistName(int32_t gist) {
  // These values are bits. Single kinds and the full set have fixed names; other mixes are joined
  // below, so 3 gives "Physical, Magical" and 6 gives "Magical, Grim".
  switch (gist) {
    case 1: return "Physical";
    case 2: return "Magical";
    case 4: return "Grim";
    case 7: return "All";
    default: break;
  }
  std::string out;
  const std::pair<int32_t, const char*> kinds[] = {{1, "Physical"}, {2, "Magical"}, {4, "Grim"}};
  for (const auto& [bit, n] : kinds)
    if (gist & bit) out += (out.empty() ? "" : ", ") + std::string(n);
  // With none of the three bits set the number itself is shown: 0 gives "0" and 8 gives "8".
  return out.empty() ? std::to_string(gist) : out;
}

std::string AbilityCard_infoPanel::cooldownLine(float cooldown) {
  // Room for any finite float: the largest has 39 digits before the point, and sign, point,
  // decimal and terminator still fit.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(cooldown));
  return std::string("Cooldown: ") + buf;
}

std::string AbilityCard_infoPanel::interruptLine(float penalty) {
  return penalty > 0 ? "interrupts the enemy" : "no interrupt";
}

std::string AbilityCard_infoPanel::rangeLine(float minRange, float maxRange) {
  auto whole = [](float f) {
    // Rounds half to even, as the format "0" does.
    return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(f))));
  };
  std::string out;
  // A minimum of 0 is left out: 0 and 12 give "12 meters", while 2.5 and 12 give "2 to 12 meters".
  if (minRange != 0) out = whole(minRange) + " to ";
  return out + whole(maxRange) + " meters";
}

float AbilityCard_infoPanel::alpha() const {
  const engine::ui::CanvasGroup* g = _fadeGroup.get();
  return g ? g->alpha : 1.0f;
}

void AbilityCard_infoPanel::Start_FirstUpdate() {
  if (Game_PageScroller* s = Game_PageScroller::instance()) {
    auto d = engine::Delegate<void(engine::ui::RectTransform*, engine::ui::RectTransform*)>(
        this, &AbilityCard_infoPanel::onPageChanged);
    s->_onNew_currPageAccquired.remove(d);
    s->_onNew_currPageAccquired.add(d);
    _scrollerSubscribed = engine::Handle<engine::Component>(s);
  }
  if (engine::ui::Button* b = _closeWindow_button.get())
    b->onClick.add(engine::Delegate<void()>::lambda(this, [this] { Hide(kFade); }));
  if (Abil_UpgradeData_Displayer* first = _upgradePanel_etalon.get()) {
    _upgradePanels.clear();
    _upgradePanels.reserve(kRows);
    first->_thisUpgrade_ix = 0;
    _upgradePanels.emplace_back(first);
    engine::GameObject* parent = first->transform().parent() ? &first->transform().parent()->gameObject() : nullptr;
    engine::content::LiveCopies rows;  // the first row stays as it is while the others are made
    for (int i = 1; i < kRows; ++i) {
      engine::GameObject* go = rows.copy(world(), &first->gameObject(), parent);
      if (!go) break;
      keepSpritesSetInCode(first->gameObject(), *go);
      go->transform().setLocalPosition({0, 0, 0});
      Abil_UpgradeData_Displayer* row = go->getComponent<Abil_UpgradeData_Displayer>();
      if (!row) break;
      // The index picks the stage the row shows and sells, so no two rows may share one.
      row->_thisUpgrade_ix = i;
      _upgradePanels.emplace_back(row);
    }
    relayoutRows(parent);
  }
  gameObject().setActive(true);
  if (!gameObject().activeInHierarchy()) {
    // Its page is off: there is no layout to wait for, the window just starts hidden.
    if (engine::ui::CanvasGroup* g = _fadeGroup.get()) g->alpha = 0;
    if (!_isShowing) gameObject().setActive(false);
    return;
  }
  startSequence(layout(engine::Handle<AbilityCard_infoPanel>(this)));
}

// Keeps the window active but invisible for six frames so that its layout can settle, then
// switches it off. If DisplayInfo opened it meanwhile, _isShowing is set and it stays on.
engine::Sequence AbilityCard_infoPanel::layout(engine::Handle<AbilityCard_infoPanel> self) {
  if (AbilityCard_infoPanel* p = self.get()) setAlpha(p->_fadeGroup.get(), 0);
  co_await engine::WaitFrames{6};
  if (AbilityCard_infoPanel* p = self.get())
    if (!p->_isShowing) p->gameObject().setActive(false);
}

void AbilityCard_infoPanel::OnDestroy_callback() {
  if (Game_PageScroller* s = static_cast<Game_PageScroller*>(_scrollerSubscribed.get()))
    s->_onNew_currPageAccquired.remove(engine::Delegate<void(engine::ui::RectTransform*, engine::ui::RectTransform*)>(
        this, &AbilityCard_infoPanel::onPageChanged));
}

void AbilityCard_infoPanel::onPageChanged(engine::ui::RectTransform*, engine::ui::RectTransform*) { Hide(kFade); }

void AbilityCard_infoPanel::DisplayInfo(const AbilityInfo* info, Character* owner, float fadeDuration) {
  if (!info) {
    engine::log::error("Ability card window: no ability to show");
    return;
  }
  if (!_isShowing) Show(fadeDuration);
  // Set before fillRecipe, which reads it without a null check.
  _ability_info = info;
  PlayerAbils_Info* record = abilsRecord();
  const bool isUnlocked = record && record->isUnlocked(info->inGameName);
  // An ability not yet unlocked gets a nearly grey picture and a hidden name; its texts, recipe
  // and rows are filled all the same.
  setGreyAtOnce(_iconGrayscaleFader.get(), isUnlocked ? 0.0f : 0.9f);
  setText(_name_txt.get(), isUnlocked ? info->inGameName : "Not discovered");
  setText(_description_txt.get(), AbilityInfo::ParseDescription_forParams(*info, info->description, owner, false));
  if (CopyLayoutElem_dimensions* c = _description_cpyLayoutDims.get()) c->ManuallyUpdate();
  showCardFace(_imageThumbnail.get(), info->thumbnail);
  setText(_gist_text.get(), gistName(static_cast<int32_t>(info->gist)));
  setText(_cooldown_txt.get(), cooldownLine(info->cooldown));
  setText(_interrupt_txt.get(), interruptLine(info->_interruptTimePenalty));
  setText(_range_txt.get(), rangeLine(info->min_max_rangeDistance.x, info->min_max_rangeDistance.y));
  fillRecipe();
  for (const auto& h : _upgradePanels)
    if (Abil_UpgradeData_Displayer* row = h.get()) row->ShowUpgrade_orHide(info, owner);
}

void AbilityCard_infoPanel::fillRecipe() {
  std::vector<Crafting::CRI> reagents;
  const AbilityManager* catalogue = AbilityManager::instance();
  if (const std::optional<int64_t> lie = catalogue ? catalogue->playerAbil_inGameName_toLIE(_ability_info->inGameName)
                                                   : std::nullopt)
    reagents = Crafting::CCC::getCombination_byResult_SLOW_PERFORMANCE(static_cast<LIE>(*lie));
  // Goes through the gem images, not the reagents: with two reagents and four gems, gems 0 and 1
  // are filled and 2 and 3 turn transparent. Reagents beyond the last gem are not shown.
  for (size_t i = 0; i < _recipieColorGems_image.size(); ++i) {
    engine::ui::Image* gem = _recipieColorGems_image[i].get();
    engine::ui::Text* num = i < _recipieNumColors_text.size() ? _recipieNumColors_text[i].get() : nullptr;
    if (i < reagents.size()) {
      const int32_t grp = static_cast<int32_t>(reagents[i]._grp);
      if (gem) Crafting::LootInfo::SetGemColor_via_itemGrp(*gem, grp);
      if (num) {
        Crafting::LootInfo::setTextColor_via_itemGrp(*num, grp);
        num->color.a = 1;
        setText(num, std::to_string(reagents[i]._quantity));
      }
    } else {
      if (gem) gem->color = engine::Color{1, 1, 1, 0};
      if (num) num->color.a = 0;
    }
  }
}

void AbilityCard_infoPanel::Show(float fadeDuration) {
  _isShowing = true;
  gameObject().setActive(true);
  // Two fades running together would both write the alpha, so the old one is stopped first.
  stopSequence(_fadeCrtn);
  _fadeCrtn = startSequence(fade(engine::Handle<AbilityCard_infoPanel>(this), 1, fadeDuration));
}

void AbilityCard_infoPanel::Hide(float fadeDuration) {
  if (!_isShowing) return;
  _isShowing = false;
  stopSequence(_fadeCrtn);
  _fadeCrtn = {};
  // With the page off there is no fade to see, so the window goes straight to its end state.
  if (!gameObject().activeInHierarchy()) {
    setAlpha(_fadeGroup.get(), 0);
    gameObject().setActive(false);
    return;
  }
  _fadeCrtn = startSequence(fade(engine::Handle<AbilityCard_infoPanel>(this), 0, fadeDuration));
}

// Works through a handle because the window may be destroyed between frames; it is read again
// after each wait. Unscaled time keeps the fade moving when game time is slowed or stopped.
engine::Sequence AbilityCard_infoPanel::fade(engine::Handle<AbilityCard_infoPanel> self, float target, float duration) {
  AbilityCard_infoPanel* p = self.get();
  if (!p) co_return;
  // Starting from the present alpha avoids a jump when a fade is turned round: from 0.4 to 1, half
  // the duration gives 0.4 + 0.6 * 0.5 = 0.7.
  const float from = p->alpha();
  const double start = p->world().clock().unscaledTime;
  if (target > 0) p->gameObject().setActive(true);
  for (;;) {
    p = self.get();
    if (!p) co_return;
    // A duration of zero or less gives 1 at once, which also avoids the division.
    const float k = duration > 0 ? std::clamp(static_cast<float>((p->world().clock().unscaledTime - start) / duration), 0.0f, 1.0f) : 1.0f;
    setAlpha(p->_fadeGroup.get(), from + (target - from) * k);
    if (k >= 1) break;
    co_await engine::NextFrame{};
  }
  p->_fadeCrtn = {};
  if (target <= 0) p->gameObject().setActive(false);
}

// The made rows are not described, since Start_FirstUpdate builds that list from
// _upgradePanel_etalon.
void AbilityCard_infoPanel::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_fadeGroup", _fadeGroup);
  engine::field(v, "_name_txt", _name_txt);
  engine::field(v, "_description_txt", _description_txt);
  engine::field(v, "_gist_text", _gist_text);
  engine::field(v, "_cooldown_txt", _cooldown_txt);
  engine::field(v, "_interrupt_txt", _interrupt_txt);
  engine::field(v, "_range_txt", _range_txt);
  engine::field(v, "_description_cpyLayoutDims", _description_cpyLayoutDims);
  engine::field(v, "_imageThumbnail", _imageThumbnail);
  engine::field(v, "_iconGrayscaleFader", _iconGrayscaleFader);
  engine::field(v, "_closeWindow_button", _closeWindow_button);
  engine::field(v, "_upgradePanel_etalon", _upgradePanel_etalon);
  engine::field(v, "_recipieColorGems_image", _recipieColorGems_image);
  engine::field(v, "_recipieNumColors_text", _recipieNumColors_text);
}

}  // namespace hw
