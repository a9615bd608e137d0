/*
 * Draws the crafting page and turns touches into calls on the table. The rules live in _table, the
 * craft with its timed show in _combiner and the press state in _button; this class keeps a view
 * for each token and brings the views into line with the rules every frame. Lifts and drags change
 * the table first, and Update_callback then syncs rows, scroll, views and side panels in a fixed
 * order. Views find their tokens by id, so one whose id is gone is removed, or pulled into the
 * craft that used it up. Free tokens are placed in pixels from the lower left corner of _layer.
 */
#include "game/screens/crafting/CraftingPage_UI.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/player/PlayerCharacter.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/progression/LootItem_Resources.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/scenes/flow/UiBuild.h"

namespace hw {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;
using Crafting::CraftTokenAmount;

const Color kGold(1, 0.86f, 0.42f, 1), kWhite(1, 1, 1, 1), kDim(0.85f, 0.85f, 0.9f, 1);

// Null for an id without a table row; callers then keep a plain look or a fallback text.
const Crafting::LootItemInfo* infoOf(uint32_t item) {
  const auto& table = Crafting::LootInfo::_id_to_lootItemInfo();
  return table.contains(item) ? &table.at(item) : nullptr;
}

// A positive inset shrinks the rectangle on all four sides: with 10, a parent of 200 by 100 leaves
// 180 by 80.
void stretchOver(RectTransform& rt, float inset = 0) {
  rt.setAnchors({0, 0}, {1, 1});
  rt.setOffsetMin({inset, inset});
  rt.setOffsetMax({-inset, -inset});
}

engine::ui::Text* label(engine::World& w, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                        glm::vec2 size, int fontSize, Color c, std::string_view s = {}) {
  return ui_build::text(w, name, parent, anchor, pos, size, fontSize, c, s);
}

// Compares position by position, so the same tokens in another order count as different. For
// updateResults that costs one more summing of the totals, not a wrong result.
bool sameAmounts(std::span<const CraftTokenAmount> a, std::span<const CraftTokenAmount> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].item_id != b[i].item_id || a[i].quantity != b[i].quantity) return false;
  return true;
}

void setTextIfChanged(engine::ui::Text* t, std::string_view s) {
  if (t && t->text() != s) t->setText(s);
}

}  // namespace

// Set-up ---------------------------------------------------------------------------------------------

void CraftingPage_UI::Awake_callback() {
  // _claimed notes whether this object became the single instance. The restart callback, the build
  // and the clean-up depend on it, so a second page object stays inert and does not clear the
  // first one's instance.
  _claimed = Extensions::TrySet_SingletonInstance(this, _instance);
  if (_claimed) Core::register_OnSceneRestart(Callback0(this, &CraftingPage_UI::OnSceneRestart));
}

void CraftingPage_UI::OnSceneRestart() {
  _button.OnSceneRestart();
  if (_table) _table->onNewItemsMade_DuringCraft.clear();
}

// The table's callbacks capture this page by raw pointer, so they are cleared before the members
// go away.
void CraftingPage_UI::OnDestroy_callback() {
  if (_claimed) Core::unregister_OnSceneRestart(Callback0(this, &CraftingPage_UI::OnSceneRestart));
  if (_claimed && _instance.get() == this) _instance = {};
  if (_table) {
    _table->onAnyTokenHighlighted = nullptr;
    _table->onRecordReplaced = nullptr;
  }
}

void CraftingPage_UI::Start_FirstUpdate() {
  if (readyToBuild()) build();
}

// The page needs a fully initialised knight and the local inventory, and both can appear after
// this component has started. Start_FirstUpdate therefore tries once and Update_callback keeps
// trying until a table exists.
bool CraftingPage_UI::readyToBuild() const {
  if (!_claimed) return false;
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  PlayerCharacter* knight = rig ? rig->knight() : nullptr;
  return knight && knight->initCompleted() && Inventory::getInventory_ofLocalPlayer() != nullptr;
}

float CraftingPage_UI::now() const { return static_cast<float>(world().clock().unscaledTime); }

// The order matters: the combiner keeps a raw pointer to the table, the button's starters use
// both, and the combiner's points are measured by buildLayout. The table is filled last, when its
// callbacks and the layout are ready to receive tokens.
void CraftingPage_UI::build() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  if (!inv) return;
  _table = std::make_unique<CraftingTable_UI>(inv->craftItemsRef());
  CraftRecords records{inv->craftItemsRef(), inv->abilitiesRef(), AbilityManager::instance(), nullptr};
  _combiner = std::make_unique<CraftTable_TokenCombiner>(records, _table.get());
  // Reset before the starters are installed, because the assignment replaces those functions too.
  _button = CraftButton{};
  _button.isCombining = [this] { return _combiner && _combiner->_isCombining(); };
  _button.try_combine_craft = [this](std::function<void()> done) {
    return _table->try_combine_craft(*_combiner, now(), std::move(done));
  };
  _button.repeat_recentCraft = [this](std::function<void()> done) {
    const bool ok = _table->repeat_recentCraft(*_combiner, now(), std::move(done));
    // The shortage list belongs to the table, so the window is opened only after a refused repeat
    // that left one. Other refusals, such as a craft already running, stay quiet.
    if (!ok && _table->missingReagentsShown()) showMissing(*_table->missingReagentsShown());
    return ok;
  };
  _table->onAnyTokenHighlighted = [this](bool instant) { _button.OnAnyTokenHighlighted(instant); };
  _table->onRecordReplaced = [this] { onRecordReplaced(); };
  if (!_layoutBuilt) {
    buildLayout();
    _layoutBuilt = true;
  }
  _combiner->_departureCoord = _buttonRest;
  _combiner->destinationCoords_tripple.assign(_madeTokenPoints.begin(), _madeTokenPoints.end());
  // Two made tokens use the outer points and leave the middle one free.
  _combiner->destinationCoords_double = {_madeTokenPoints[0], _madeTokenPoints[2]};
  _combiner->destinationCoords_quadro.assign(_madeTokenPoints.begin(), _madeTokenPoints.end());
  // Matches the width given to the holder in buildLayout; the shake's reach scales with it.
  _combiner->_buttonHolderWidth = 240;
  _table->Rebuild_accordingToInventory();
  // Room is set aside for the usual number of views. More still fit, but growth moves the
  // elements, so pointers into _views must not be kept across an insertion.
  _views.reserve(32);
  _lastTable.reserve(16);
  _tableNow.reserve(16);
  syncRows();
  syncViews();
}

// Ids held here name tokens of the old record, so everything that remembers one is reset: views,
// press, made token, info section and result. A field added to this class that stores a token id
// or data taken from a token belongs in this list as well.
void CraftingPage_UI::onRecordReplaced() {
  // The tokens are gone with the record they came from; the rows' objects stay (their number
  // follows the new rows).
  for (TokenView& v : _views)
    if (GameObject* go = v.go.get()) world().destroy(go);
  _views.clear();
  hideMissing();
  _press = Press{};
  _scrollTouch = kNoTouch;
  _scrollOffset = 0;
  if (RectTransform* c = _rowsContainer.get()) c->setAnchoredPosition({0, 0});
  _lastTable.clear();
  _recentReagents.clear();
  _combin = nullptr;
  _resultTarget = 0;
  _resultFadeInAfterOut = false;
  if (engine::ui::CanvasGroup* g = _resultGroup.get()) g->alpha = 0;
  _entryResult.reset();
  _entryHighlighted = false;
  _resultPress = kNoTouch;
  _infoPhase = InfoPhase::Hidden;
  _infoToken = kNoToken;
  if (engine::ui::CanvasGroup* g = _infoGroup.get()) g->alpha = 0;
  _madeToken = kNoToken;
  _showWasRunning = false;
  // The show is stopped without its completion callback, and the button reset below brings back
  // the plain craft label that the callback would otherwise have settled.
  if (_combiner) _combiner->stopShow();
  _button.OnSceneRestart();
}

// Objects created later are drawn over earlier ones under the same parent, so the creation order
// here is also the drawing order. The page's plain parts come first, then the missing-reagents
// window and finally the layer for lifted tokens.
void CraftingPage_UI::buildLayout() {
  engine::World& w = world();
  GameObject* r = root();
  // An image with zero alpha still takes raycasts, so presses on the page's bare areas reach its
  // handlers.
  if (!gameObject().getComponent<engine::ui::Image>()) ui_build::image(*r, Color(1, 1, 1, 0), true);
  _audio = r->getComponent<engine::audio::AudioSource>();
  if (!_audio) _audio = r->addComponent<engine::audio::AudioSource>();

  // The rows' panel down the left side.
  RectTransform* panel = ui_build::stretch(w, "Token Rows", r);
  panel->setAnchors({0, 0}, {0, 1});
  panel->setOffsetMin({kPanelMargin, kPanelMargin});
  // The panel is two slots wide plus three gaps: one at each edge and one between the slots.
  panel->setOffsetMax({kPanelMargin + 2 * kSlot + 3 * kGap, -kPanelTop});
  ui_build::image(panel->gameObject(), Color(0.11f, 0.12f, 0.15f, 0.92f), true);
  // Clips rows that are scrolled beyond the panel's edges.
  panel->gameObject().addComponent<engine::ui::RectMask2D>();
  _rowsPanel = panel;
  RectTransform* rows = ui_build::stretch(w, "Rows", &panel->gameObject());
  _rowsContainer = rows;
  label(w, "Rows Label", r, {0, 1}, {kPanelMargin + kSlot + 1.5f * kGap, -kPanelTop + 28}, {2 * kSlot + 3 * kGap, 40},
        24, kDim, "Your items");

  // The table area, the tip line in it.
  const float left = kPanelMargin + 2 * kSlot + 3 * kGap + 40;
  RectTransform* table = ui_build::stretch(w, "Table", r);
  table->setOffsetMin({left, 140});
  table->setOffsetMax({-330, -kPanelTop});
  ui_build::image(table->gameObject(), Color(0.22f, 0.15f, 0.09f, 0.96f), true);
  RectTransform* felt = ui_build::stretch(w, "Felt", &table->gameObject());
  stretchOver(*felt, 10);
  ui_build::image(felt->gameObject(), Color(0.13f, 0.22f, 0.16f, 1), false);
  _tableArea = table;
  _tipText = label(w, "Tip", &table->gameObject(), {0.5f, 0.5f}, {0, 0}, {520, 160}, 30, Color(1, 1, 1, kTipAlpha),
                   CraftingTable_UI::kTipText);
  _tipText->verticalOverflow = engine::ui::VerticalWrap::Overflow;
  // Equal start and end values mean the tip begins at rest, without a fade.
  _tipFrom = _tipTo = kTipAlpha;

  // The craft button under the table, the gold above the table's right end.
  RectTransform* holder = ui_build::rect(w, "Craft Button", r, {0, 0}, {0, 0}, {240, 84});
  _buttonHolder = holder;
  ui_build::image(holder->gameObject(), Color(0.62f, 0.42f, 0.12f, 1), true);
  RectTransform* face = ui_build::stretch(w, "Face", &holder->gameObject());
  stretchOver(*face, 5);
  ui_build::image(face->gameObject(), Color(0.85f, 0.6f, 0.2f, 1), false);
  _buttonLabel = label(w, "Label", &holder->gameObject(), {0.5f, 0.5f}, {0, 0}, {230, 70}, 36, Color(0.2f, 0.1f, 0.02f, 1),
                       _button.label());
  auto* buttonUi = holder->gameObject().addComponent<CraftButton_UI>();
  buttonUi->_page = engine::Handle<CraftingPage_UI>(this);
  _goldText = label(w, "Gold", r, {1, 1}, {-170, -48}, {300, 50}, 32, kGold);
  _goldText->alignment = engine::ui::TextAnchor::MiddleRight;

  // The results display and the info section down the right side.
  RectTransform* results = ui_build::rect(w, "Results", r, {1, 1}, {-165, -kPanelTop - 130}, {270, 260});
  ui_build::image(results->gameObject(), Color(0.11f, 0.12f, 0.15f, 0.92f), false);
  label(w, "Results Label", &results->gameObject(), {0.5f, 1}, {0, -26}, {260, 40}, 24, kDim, "The table makes");
  RectTransform* entry = ui_build::rect(w, "Result Entry", &results->gameObject(), {0.5f, 0.5f}, {0, -14}, {130, 130});
  _resultEntry = entry;
  _resultGroup = entry->gameObject().addComponent<engine::ui::CanvasGroup>();
  _resultGroup->alpha = 0;
  ui_build::image(entry->gameObject(), Color(0.75f, 0.62f, 0.3f, 1), true)->setSprite(engine::ui::loadSprite("hud_frame"));
  RectTransform* thumb = ui_build::stretch(w, "Thumbnail", &entry->gameObject());
  stretchOver(*thumb, 14);
  _resultThumb = ui_build::image(thumb->gameObject(), kWhite, false);
  _resultQty = label(w, "Quantity", &entry->gameObject(), {1, 0}, {-18, 16}, {60, 34}, 26, kWhite);

  RectTransform* info = ui_build::rect(w, "Token Info", r, {1, 0}, {-165, 230}, {270, 230});
  ui_build::image(info->gameObject(), Color(0.11f, 0.12f, 0.15f, 0.92f), false);
  _infoGroup = info->gameObject().addComponent<engine::ui::CanvasGroup>();
  _infoGroup->alpha = 0;
  _infoName = label(w, "Name", &info->gameObject(), {0.5f, 1}, {0, -30}, {250, 44}, 26, kWhite);
  _infoDescription = label(w, "Description", &info->gameObject(), {0.5f, 0.5f}, {0, -4}, {246, 110}, 19, kDim);
  _infoDescription->horizontalOverflow = engine::ui::HorizontalWrap::Wrap;
  _infoQuantity = label(w, "Quantity", &info->gameObject(), {0.5f, 0}, {0, 26}, {250, 34}, 22, kGold);

  buildMissingWindow(r);

  // The layer over everything for lifted tokens (one unit per pixel from the page's lower left).
  _layer = ui_build::stretch(w, "Dragged Tokens", r);

  // Points that depend on the screen: the button under the table's middle, the lost-token points
  // and the made token's points on the table.
  const engine::ui::Rect tr = screenRect(_tableArea);
  // Screen positions become layer positions by subtracting the layer's lower left corner. This is
  // measured once, after the table and the layer exist.
  const glm::vec2 o = layerOrigin();
  const glm::vec2 tc = tr.center() - o;
  // Centred below the table, halfway between the layer's bottom and the table's lower edge: an
  // edge at 140 puts the button at 70.
  _buttonRest = {tc.x, (tr.y - o.y) * 0.5f};
  holder->setAnchoredPosition(_buttonRest);
  // Three points in the table's lower half, where tokens dropped elsewhere come to rest.
  _lostPoints = {{tc.x - tr.width * 0.3f, tc.y - tr.height * 0.25f},
                 {tc.x, tc.y - tr.height * 0.3f},
                 {tc.x + tr.width * 0.3f, tc.y - tr.height * 0.25f}};
  // The made token's points share one height in the table's upper part, clear of the lost-token
  // points below the centre.
  _madeTokenPoints = {{tc.x - kSlot * 1.4f, tc.y + tr.height * 0.22f},
                      {tc.x, tc.y + tr.height * 0.22f},
                      {tc.x + kSlot * 1.4f, tc.y + tr.height * 0.22f}};
}

void CraftingPage_UI::buildMissingWindow(GameObject* r) {
  engine::World& w = world();
  RectTransform* win = ui_build::rect(w, "Missing Reagents", r, {0.5f, 0.5f}, {0, 20}, {560, 340});
  ui_build::image(win->gameObject(), Color(0.08f, 0.06f, 0.06f, 0.96f), true);
  label(w, "Title", &win->gameObject(), {0.5f, 1}, {0, -34}, {540, 44}, 28, Color(1, 0.55f, 0.45f, 1),
        "Not enough for a repeat:");
  RectTransform* rows = ui_build::rect(w, "Rows", &win->gameObject(), {0.5f, 1}, {0, -180}, {520, 240});
  label(w, "Hint", &win->gameObject(), {0.5f, 0}, {0, 22}, {540, 30}, 20, kDim, "Touch anywhere else to close");
  _missingWindow = win;
  _missingRowsParent = rows;
  // Starts inactive, because missingWindowShown reads the object's active state rather than a
  // flag.
  win->gameObject().setActive(false);
}

// Geometry -------------------------------------------------------------------------------------------

engine::ui::Rect CraftingPage_UI::screenRect(const engine::Handle<RectTransform>& rt) const {
  const RectTransform* r = rt.get();
  return r ? engine::ui::screenRectOf(*r, nullptr) : engine::ui::Rect{};
}

glm::vec2 CraftingPage_UI::layerOrigin() const {
  // Until the layer exists, the page's own rectangle stands in for it.
  const engine::ui::Rect r = screenRect(_layer.get() ? _layer : engine::Handle<RectTransform>(gameObject().getComponent<RectTransform>()));
  return r.min();
}

bool CraftingPage_UI::isInsideTable(glm::vec2 screen) const { return screenRect(_tableArea).contains(screen); }
glm::vec2 CraftingPage_UI::tableCentre() const { return screenRect(_tableArea).center(); }
glm::vec2 CraftingPage_UI::craftButtonCentre() const { return screenRect(_buttonHolder).center(); }

// On failure `out` keeps its old value, so callers that ignore the result must initialise it.
bool CraftingPage_UI::tokenCentre(TokenId id, glm::vec2& out) const {
  const TokenView* v = viewOf(id);
  if (!v || !v->rt.get()) return false;
  out = screenRect(v->rt).center();
  return true;
}

TokenId CraftingPage_UI::slottedTokenOf(uint32_t item) const {
  if (!_table) return kNoToken;
  // Searches row by row, left slot before right, and returns the first match when several stacks
  // hold the same item.
  for (size_t r = 0; r < _table->numRows(); ++r)
    for (int c = 0; c < 2; ++c) {
      const TokenId id = _table->slotToken({static_cast<int32_t>(r), c});
      if (const CraftLootToken* t = _table->token(id); t && t->_item_id == item) return id;
    }
  return kNoToken;
}

std::string CraftingPage_UI::tipTextShown() const {
  return std::string(_tipText ? _tipText->text() : std::string_view());
}
float CraftingPage_UI::tipAlpha() const { return _tipText ? _tipText->color.a : 0; }
std::string CraftingPage_UI::goldTextShown() const {
  return std::string(_goldText ? _goldText->text() : std::string_view());
}
// A result that is still fading counts as not shown; the small margin below 1 absorbs rounding in
// the alpha.
bool CraftingPage_UI::resultShown() const { return _resultGroup && _resultGroup->alpha > 0.99f; }
std::string CraftingPage_UI::resultQuantityText() const {
  return std::string(_resultQty ? _resultQty->text() : std::string_view());
}
glm::vec2 CraftingPage_UI::resultEntryCentre() const { return screenRect(_resultEntry).center(); }
float CraftingPage_UI::resultEntryScale() const {
  return _resultEntry.get() ? _resultEntry->transform().localScale().x : 1.0f;
}
std::string CraftingPage_UI::infoNameShown() const {
  return _infoName.get() && _infoGroup.get() && _infoGroup->alpha > 0.99f ? std::string(_infoName->text())
                                                                          : std::string();
}
std::string CraftingPage_UI::infoQuantityShown() const {
  const engine::ui::Text* q = _infoQuantity.get();
  return q && q->gameObject().activeSelf() && _infoGroup.get() && _infoGroup->alpha > 0.99f ? std::string(q->text())
                                                                                            : std::string();
}
bool CraftingPage_UI::missingWindowShown() const {
  const RectTransform* w = _missingWindow.get();
  return w && w->gameObject().activeSelf();
}

// Token views ----------------------------------------------------------------------------------------

CraftingPage_UI::TokenView* CraftingPage_UI::viewOf(TokenId id) {
  // Views being pulled are skipped, since their token has been used up and they only finish a
  // movement. The pointer returned refers into _views and is valid until a view is added or
  // removed.
  for (TokenView& v : _views)
    if (v.id == id && !v.pulling) return &v;
  return nullptr;
}
const CraftingPage_UI::TokenView* CraftingPage_UI::viewOf(TokenId id) const {
  for (const TokenView& v : _views)
    if (v.id == id && !v.pulling) return &v;
  return nullptr;
}

CraftingPage_UI::TokenView& CraftingPage_UI::makeView(TokenId id, glm::vec2 layerPos) {
  // Builds the object for a token at a layer position and looks up its parts by child name. A part
  // that the template lacks leaves an empty handle, which the later steps check before use.
  TokenView v;
  v.id = id;
  v.pos = layerPos;
  const CraftLootToken* t = _table->token(id);
  const engine::content::Template* tpl = _tokenTemplate.get();
  GameObject* go = tpl ? tpl->instantiate(world(), _layer.get() ? &_layer->gameObject() : root()) : nullptr;
  if (!go) {
    // Without the template the token is still drawn: a plain square with its numbers.
    go = world().createObject("Craft Loot Token", _layer.get() ? &_layer->gameObject() : root());
    go->addComponent<RectTransform>();
    ui_build::image(*go, Color(0.3f, 0.3f, 0.35f, 1), true);
    ui_build::stretch(world(), "Thumbnail", go)->gameObject().addComponent<engine::ui::Image>()->raycastTarget = false;
    label(world(), "Quantity", go, {1, 0}, {-18, 16}, {60, 34}, 26, kWhite);
    label(world(), "Selection", go, {0, 1}, {20, -16}, {60, 30}, 24, kGold);
  }
  if (t)
    if (const Crafting::LootItemInfo* info = infoOf(t->_item_id)) go->setName("craft loot token (" + info->inGameName() + ")");
  v.go = engine::Handle<GameObject>(go);
  v.rt = go->getComponent<RectTransform>();
  if (RectTransform* rt = v.rt.get()) {
    // Anchored at the parent's lower left with a centred pivot, so the anchored position is the
    // token's centre in layer pixels.
    rt->setAnchors({0, 0}, {0, 0});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({kSlot, kSlot});
    rt->setAnchoredPosition(layerPos);
  }
  v.frame = go->getComponent<engine::ui::Image>();
  if (GameObject* c = go->findChild("Thumbnail")) v.thumb = c->getComponent<engine::ui::Image>();
  if (GameObject* c = go->findChild("Quantity")) v.qty = c->getComponent<engine::ui::Text>();
  if (GameObject* c = go->findChild("Selection")) v.sel = c->getComponent<engine::ui::Text>();
  if (t) {
    const LootItem_Resources* res = LootItem_Resources::instance();
    const LootItem_resource* r = res ? res->itemId_toResource(t->_item_id) : nullptr;
    if (engine::ui::Image* img = v.thumb.get(); img && r && !r->_sprite.empty())
      img->setSprite(engine::ui::loadSprite(r->_sprite.name));
    const Crafting::LootItemInfo* info = infoOf(t->_item_id);
    // The ability tokens are recognised by the text "AbilToken" in the item's enum name, and their
    // frame is gold instead of grey.
    const bool abilToken = info && lieName(info->lootItemEnum()).find("AbilToken") != std::string_view::npos;
    if (engine::ui::Image* f = v.frame.get())
      f->color = abilToken ? Color(0.95f, 0.75f, 0.3f, 1) : Color(0.55f, 0.58f, 0.65f, 1);
  }
  // The shown-quantity fields keep their initial values here, so the texts are left for placeView
  // to fill in.
  _views.push_back(v);
  return _views.back();
}

// Erasing moves the later views down by one, so a loop that calls this must look at the same index
// again instead of advancing.
void CraftingPage_UI::destroyView(size_t ix) {
  if (GameObject* go = _views[ix].go.get()) world().destroy(go);
  _views.erase(_views.begin() + static_cast<std::ptrdiff_t>(ix));
}

// Makes the number of row objects equal to the table's number of rows. It adds and removes at the
// end only, so the remaining rows keep their index and their place.
void CraftingPage_UI::syncRows() {
  const size_t want = _table ? _table->numRows() : 0;
  engine::World& w = world();
  while (_rowViews.size() < want) {
    const size_t r = _rowViews.size();
    RowView rv;
    // Rows hang from the container's top edge.
    RectTransform* row = ui_build::rect(w, "CraftLootToken_Row_UI", &_rowsContainer->gameObject(), {0.5f, 1},
                                        {0, -kGap - kSlot * 0.5f - static_cast<float>(r) * (kSlot + kGap)},
                                        {2 * kSlot + kGap, kSlot});
    rv.go = engine::Handle<GameObject>(&row->gameObject());
    for (int c = 0; c < 2; ++c) {
      RectTransform* slot = ui_build::rect(w, c ? "Slot 1" : "Slot 0", &row->gameObject(), {0.5f, 0.5f},
                                           {(c ? 0.5f : -0.5f) * (kSlot + kGap), 0}, {kSlot, kSlot});
      ui_build::image(slot->gameObject(), Color(0.2f, 0.22f, 0.27f, 1), true);
      rv.slots[c] = slot;
    }
    _rowViews.push_back(rv);
  }
  while (_rowViews.size() > want) {
    // Tokens of the row go back under the layer first (they are placed again below).
    RowView& last = _rowViews.back();
    // Destroying a row would destroy its child objects too, and with them the views of tokens that
    // have already moved to another row.
    for (TokenView& v : _views)
      for (auto& s : last.slots)
        if (v.go.get() && s.get() && v.go->parent() == &s->gameObject()) {
          v.go->setParent(&_layer->gameObject(), true);
        }
    if (GameObject* go = last.go.get()) w.destroy(go);
    _rowViews.pop_back();
  }
}

void CraftingPage_UI::ensureViewsOf(TokenId id) {
  if (id == kNoToken || viewOf(id) || !_table->token(id)) return;
  // A view starts at the combiner's departure point, so a newly made token appears to come out of
  // the craft button. Tokens in slots are moved to their slot by the next placeView.
  makeView(id, _combiner ? _combiner->_departureCoord : glm::vec2(0));
}

// Works in three passes: finish or drop old views, create missing ones, then place them. Placing
// comes last because creating a view can move the elements of _views, and a reference taken
// earlier would dangle.
void CraftingPage_UI::syncViews() {
  const float t_now = now();
  // Views whose token is gone: pulled into the combiner when a craft took them, else removed.
  for (size_t i = 0; i < _views.size();) {
    TokenView& v = _views[i];
    if (!v.go.get()) {
      // After an erase the index stays, because the next view has moved into this place.
      _views.erase(_views.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (v.pulling) {
      // Negative while the view still waits for its turn. Pulled at time 5 with a delay of 0.15,
      // it stands still until 5.15 and is destroyed kPullSeconds after that.
      const float el = t_now - v.lerpStart - v.pullDelay;
      if (el >= kPullSeconds) {
        destroyView(i);
        continue;
      }
      if (el > 0) {
        const float f = std::clamp(el / kPullSeconds, 0.0f, 1.0f);
        v.rt->setAnchoredPosition(v.lerpFrom * (1 - f) + v.lerpTo * f);
      }
      ++i;
      continue;
    }
    if (!_table->token(v.id)) {
      destroyView(i);
      continue;
    }
    ++i;
  }
  // A view for every token of the rules.
  for (size_t r = 0; r < _table->numRows(); ++r)
    for (int c = 0; c < 2; ++c) ensureViewsOf(_table->slotToken({static_cast<int32_t>(r), c}));
  for (TokenId id : _table->itemsOnTable()) ensureViewsOf(id);
  // The dragged and highlighted tokens are named separately because either may be in neither a
  // slot nor the table list at this moment.
  ensureViewsOf(_table->currDragged());
  ensureViewsOf(_table->highlighted());
  for (TokenView& v : _views)
    if (!v.pulling)
      if (const CraftLootToken* t = _table->token(v.id)) placeView(v, *t, t_now);
}

// Chooses one owner for the position. A resting slotted token is a child of its slot and scrolls
// with it; otherwise the token lives on the layer and follows, in this order, the finger, its
// slot, the running show or a flight to a lost-token point. With none of these it stays at v.pos.
void CraftingPage_UI::placeView(TokenView& v, const CraftLootToken& t, float t_now) {
  RectTransform* rt = v.rt.get();
  if (!rt) return;
  const bool highlighted = _table->highlighted() == v.id;
  const bool dragged = _table->currDragged() == v.id;
  RectTransform* slot = nullptr;
  // The row is checked against the row objects that exist, since a slot index without an object
  // would read past the end of _rowViews.
  if (t._mySlot.valid() && static_cast<size_t>(t._mySlot.row) < _rowViews.size())
    slot = _rowViews[static_cast<size_t>(t._mySlot.row)].slots[t._mySlot.col].get();
  const glm::vec2 o = layerOrigin();
  if (slot && !highlighted && !dragged) {
    // The token keeps its own size and pivot (a slot's size); only its anchors and place change.
    if (v.go->parent() != &slot->gameObject()) {
      v.go->setParent(&slot->gameObject(), false);
      rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
      rt->setAnchoredPosition({0, 0});
      rt->transform().setLocalScale({1, 1, 1});
      v.go->setAsFirstSibling();
    }
  } else {
    GameObject* layer = &_layer->gameObject();
    if (v.go->parent() != layer) {
      v.go->setParent(layer, true);
      rt->setAnchors({0, 0}, {0, 0});
    }
    // Raised once, when the highlight begins; shownHighlighted is updated further down, so the
    // sibling order is not changed again each frame.
    if (highlighted && !v.shownHighlighted) v.go->setAsLastSibling();
    glm::vec2 at = v.pos;
    if (dragged) {
      if (TouchHelper* th = TouchHelper::instance())
        if (TouchInfoRef touch = th->getCurrent_TouchInfo_forTouch(t._currentTouch)) at = touch->mostRecent_pixelPos - o;
      v.pos = at;
      // Picking a token up cancels a flight that was still under way. If the finger's touch can no
      // longer be found, the token keeps its last position.
      v.lerpStart = -1;
    } else if (slot) {
      at = screenRect(engine::Handle<RectTransform>(slot)).center() - o;  // highlighted in its slot: it follows the slot
    } else if (v.id == _madeToken && _combiner->_isCombining()) {
      // While the craft runs, the combiner decides where the made token is and hides it until the
      // flight begins.
      at = _combiner->madeTokenPosition(0);
      v.pos = at;
      v.go->setActive(_combiner->madeTokenShown());
    } else if (v.lerpStart >= 0) {
      // A straight flight over kLostLerpSeconds. When it arrives, v.pos takes over the end point
      // and a negative lerpStart marks the view as resting.
      const float f = std::clamp((t_now - v.lerpStart) / kLostLerpSeconds, 0.0f, 1.0f);
      at = v.lerpFrom * (1 - f) + v.lerpTo * f;
      if (f >= 1) {
        v.pos = v.lerpTo;
        v.lerpStart = -1;
      }
    }
    rt->setAnchoredPosition(at);
  }
  if (highlighted != v.shownHighlighted) {
    rt->transform().setLocalScale(highlighted ? glm::vec3(1.12f) : glm::vec3(1));
    v.shownHighlighted = highlighted;
  }
  // Both numbers are compared, because a tap can change the selected amount while the stack's
  // quantity stays the same.
  if (t._quantity != v.shownQty || t._toDrag_quantity != v.shownDrag) {
    setTextIfChanged(v.qty.get(), t.mainText());
    setTextIfChanged(v.sel.get(), t.selectionText());
    v.shownQty = t._quantity;
    v.shownDrag = t._toDrag_quantity;
  }
}

// Input ------------------------------------------------------------------------------------------------

bool CraftingPage_UI::live() {
  // Input handlers and the frame step pass through here first, so the table has caught up with a
  // swapped record before any token id is read.
  if (!_table) return false;
  _table->followRecord();
  return true;
}

// Finds what was pressed by climbing from the hit object towards the page's root. A token in a
// slot is a descendant of the rows' panel, so its own object is met before the panel and a press
// on it is not taken for a scroll.
void CraftingPage_UI::onPointerDown(engine::ui::PointerEventData& e) {
  if (!live()) return;
  TouchHelper* th = TouchHelper::instance();
  // kNoTouch marks a free place in _press, _scrollTouch and _resultPress, so a pointer with that
  // id could not be tracked.
  if (!th || th->maxNumTouches_recentInteraction() > 2 || e.pointerId == kNoTouch) return;
  // A press on a token (its object or a child of it).
  // (The press's hit object: the raw press is recorded only after the handlers have run.)
  for (const GameObject* go = e.pointerCurrentRaycast.gameObject.get(); go && go != root(); go = go->parent()) {
    if (_resultEntry.get() && go == &_resultEntry->gameObject()) {
      if (_resultPress == kNoTouch) {
        _resultPress = e.pointerId;
        th->OnTouchUp_ONCE(TouchInfoArg_FuncPtr(this, &CraftingPage_UI::OnTouchUp_ofResultPress), e.pointerId);
      }
      return;
    }
    if (_rowsPanel.get() && go == &_rowsPanel->gameObject()) {
      // The panel's empty space or a slot: the finger scrolls the rows.
      if (_scrollTouch == kNoTouch && _press.touch == kNoTouch) {
        _scrollTouch = e.pointerId;
        _scrollStartY = e.position.y;
        _scrollStartOffset = _scrollOffset;
      }
      return;
    }
    for (const TokenView& v : _views) {
      if (v.pulling || v.go.get() != go) continue;
      const CraftLootToken* t = _table->token(v.id);
      // One token press at a time, and none on a token another finger is holding. The event ends
      // here instead of climbing on to the panel.
      if (!t || t->_currentTouch != kNoTouch || _press.touch != kNoTouch) return;
      _press = Press{v.id, e.pointerId, e.position, kNoToken};
      th->OnTouchUp_ONCE(TouchInfoArg_FuncPtr(this, &CraftingPage_UI::OnTouchUp_ofPress), e.pointerId);
      return;
    }
  }
}

void CraftingPage_UI::OnTouchUp_ofPress(const TouchInfoRef& touch) {
  if (!touch || !live() || touch->touchID != _press.touch) return;
  // The press is copied and cleared before the table is called, so the early returns below cannot
  // leave the page stuck with a finger that has already lifted.
  const Press p = _press;
  _press = Press{};
  const glm::vec2 at = touch->mostRecent_pixelPos;
  if (p.dragged != kNoToken && _table->currDragged() == p.dragged) {
    const DropTarget target = dropTargetAt(at, p.dragged);
    // Read before the drop, because the token may be gone afterwards, for example when its amount
    // joins another stack.
    const uint32_t item = _table->token(p.dragged) ? _table->token(p.dragged)->_item_id : 0;
    _table->drop(target);
    playItemSound(item, false);
    afterDrop(p.dragged, at, target);
    return;
  }
  // The press was spent on scrolling or on a refused take-out, so its lift must not count as a
  // tap.
  if (p.dragged != kNoToken) return;
  const float dpi = world().input().dpi > 0 ? world().input().dpi : kDpiFallback;
  // Turns a fraction of the screen width into inches: 0.05 of a 1600 pixel wide screen at 160 dpi
  // is 80 pixels, or half an inch. The fallback density avoids a division by zero when the device
  // reports none.
  const float inches = touch->totalMovedDist_rel_screenWidth * static_cast<float>(world().screenWidth) / dpi;
  // Read before the tap, which may itself highlight the token. The sound belongs to taps on a
  // token that was already highlighted.
  const bool wasHighlighted = _table->highlighted() == p.token;
  _table->tap(p.token, inches);
  if (wasHighlighted) playRandom(_incrementCount_usualSound);
}

void CraftingPage_UI::OnTouchUp_ofResultPress(const TouchInfoRef& touch) {
  if (!touch || touch->touchID != _resultPress || !live()) return;
  _resultPress = kNoTouch;
  // The finger must also lift over the entry, so sliding off it cancels the press.
  if (!screenRect(_resultEntry).contains(touch->mostRecent_pixelPos)) return;
  // Highlight the entry: the token highlight ends and the info section shows the result.
  if (_entryHighlighted || !_entryResult) return;
  // The token highlight ends first; otherwise updateInfo could replace the result's details with
  // those of the highlighted token.
  _table->stopHighlight();
  _entryHighlighted = true;
  _entryScaleFrom = _resultEntry->transform().localScale().x;
  _entryScaleTo = kEntryScale;
  _entryScaleStart = now();
  _infoToken = kNoToken;
  _infoItem = 0;
  // The details are not written here. They are stored, and updateInfo swaps them in when the old
  // text has faded out.
  _infoResult = _entryResult;
  _infoPhase = InfoPhase::FadingOut;
  _infoPhaseStart = now();
  _infoAlphaFrom = _infoGroup ? _infoGroup->alpha : 0;
}

// The order of the tests is the priority. Tokens overlap slots, slots lie inside the panel, so
// testing a larger area first would hide the smaller ones. The dragged token is skipped because it
// is under the finger itself, and an occupied slot is reached through its token.
DropTarget CraftingPage_UI::dropTargetAt(glm::vec2 screen, TokenId dragged) const {
  // The topmost token under the finger (the lifted ones first), then a slot, the rows' panel, the table.
  for (size_t i = _views.size(); i-- > 0;) {
    const TokenView& v = _views[i];
    if (v.pulling || v.id == dragged || !v.go.get() || !v.go->activeInHierarchy()) continue;
    if (screenRect(v.rt).contains(screen)) return DropTarget::onto(v.id);
  }
  for (size_t r = 0; r < _rowViews.size(); ++r)
    for (int c = 0; c < 2; ++c)
      if (screenRect(_rowViews[r].slots[c]).contains(screen) &&
          _table->slotToken({static_cast<int32_t>(r), c}) == kNoToken)
        return DropTarget::intoSlot({static_cast<int32_t>(r), c});
  const engine::ui::Rect panel = screenRect(_rowsPanel);
  // Screen y grows upwards, so a drop in the panel's upper half asks for the place above the rows
  // and one in the lower half for the place below.
  if (panel.contains(screen))
    return DropTarget::of(screen.y > panel.center().y ? DropTarget::Kind::ScrollerAbove : DropTarget::Kind::ScrollerBelow);
  if (isInsideTable(screen)) return DropTarget::of(DropTarget::Kind::TableArea);
  return DropTarget::of(DropTarget::Kind::Nowhere);
}

void CraftingPage_UI::afterDrop(TokenId id, glm::vec2 screen, const DropTarget& target) {
  const CraftLootToken* t = _table->token(id);
  TokenView* v = viewOf(id);
  // Nothing to place when the token did not survive the drop.
  if (!t || !v) return;
  if (t->_mySlot.valid()) return;  // into a slot: placed there by the next sync
  const glm::vec2 at = screen - layerOrigin();
  v->pos = at;
  // On the table the token rests where the finger left it; any other target that gave it no slot
  // sends it on a flight.
  if (target.kind == DropTarget::Kind::TableArea) return;
  // Lost: to the nearest lost-token point (the earlier one on a tie).
  glm::vec2 best = at;
  float bestD = -1;
  for (glm::vec2 p : _lostPoints) {
    const glm::vec2 d = p - at;
    // Squared distances are enough for a comparison and spare the root: offsets (30, 40) and (50,
    // 10) give 2500 and 2600, so the first point wins.
    const float dd = d.x * d.x + d.y * d.y;
    if (bestD < 0 || dd < bestD) {
      bestD = dd;
      best = p;
    }
  }
  v->lerpFrom = at;
  v->lerpTo = best;
  v->lerpStart = now();
}

void CraftingPage_UI::onButtonDown() {
  if (!live()) return;
  _button.OnPointerDown();
}
void CraftingPage_UI::onButtonExit() {
  if (live()) _button.OnPointerExit();
}
// A finger that slid off has already cleared the pressed state through onButtonExit, so its lift
// starts nothing.
void CraftingPage_UI::onButtonUp() {
  if (!live() || !_button.isPressed()) return;
  // Must come before the craft, which removes the reagent tokens; the pull animation needs the
  // places they had.
  recordTablePositions();
  _button.OnPointerUp();
  startCraftOrRepeat();
}

void CraftingPage_UI::recordTablePositions() {
  for (TokenView& v : _views)
    if (!v.pulling && v.rt.get()) v.lerpFrom = screenRect(v.rt).center() - layerOrigin();
}

// Takes a list of the table's tokens, tries the craft, and compares afterwards. A view whose token
// was listed before and no longer exists was used up by the craft.
void CraftingPage_UI::startCraftOrRepeat() {
  const std::vector<TokenId> before = _table->itemsOnTable();
  // Called directly on release, so the craft is tried in the same frame.
  _button.OnReleaseClipDone();
  if (!_combiner->_isCombining()) return;
  // Started: the reagents that left the table are pulled into the combiner, leftmost first.
  playRandom(_consumeTokens_rndSound);
  const glm::vec2 into = _combiner->_departureCoord;
  // Pointers into _views are safe to hold here because this function neither adds nor removes a
  // view.
  std::vector<TokenView*> pulled;
  for (TokenView& v : _views)
    if (!v.pulling && !_table->token(v.id) && std::find(before.begin(), before.end(), v.id) != before.end())
      pulled.push_back(&v);
  std::sort(pulled.begin(), pulled.end(), [](const TokenView* a, const TokenView* b) { return a->lerpFrom.x < b->lerpFrom.x; });
  float delay = 0;
  for (TokenView* v : pulled) {
    v->pulling = true;
    v->lerpTo = into;
    v->lerpStart = now();
    v->pullDelay = delay;
    // Spreads the starts. With random values of 0.5, three tokens leave at 0, 0.15 and 0.3
    // seconds.
    delay += 0.1f + 0.1f * engine::Random::shared().value();
    if (v->go.get() && v->go->parent() != &_layer->gameObject()) {
      v->go->setParent(&_layer->gameObject(), true);
      v->rt->setAnchors({0, 0}, {0, 0});
      v->rt->setAnchoredPosition(v->lerpFrom);
    }
  }
  // After a repeat other tokens can remain on the table, so the last one in the list is taken as
  // the made one.
  _madeToken = _table->itemsOnTable().empty() ? kNoToken : _table->itemsOnTable().back();
  _showWasRunning = true;
  _produceSoundPlayed = false;
  // The button holder goes over the tokens while it shakes.
  if (_buttonHolder.get()) _buttonHolder->gameObject().setAsLastSibling();
}

// The frame step ------------------------------------------------------------------------------------

void CraftingPage_UI::Update_callback() {
  // The frame step: turn held touches into drags or scrolling, advance the show, let the table
  // finish its changes, then redraw. Until the table exists it only checks whether the page can be
  // built.
  if (!live()) {
    if (readyToBuild()) build();
    return;
  }
  const float t_now = now();
  // A press on the highlighted token that moves beyond the drag threshold takes the selection out.
  if (_press.touch != kNoTouch && _press.dragged == kNoToken)
    if (TouchHelper* th = TouchHelper::instance())
      if (TouchInfoRef touch = th->getCurrent_TouchInfo_forTouch(_press.touch)) {
        // The limit of 100 is a squared length, so the finger must move 10 pixels: a move of (6,
        // 8) just reaches it.
        const glm::vec2 d = touch->mostRecent_pixelPos - _press.start;
        const CraftLootToken* pressed = _table->token(_press.token);
        if (d.x * d.x + d.y * d.y >= 100.0f && pressed && pressed->_mySlot.valid() &&
            _table->highlighted() != _press.token && _scrollTouch == kNoTouch) {
          // Not selected: the finger scrolls the rows instead of taking anything out.
          _scrollTouch = _press.touch;
          // Scrolling counts from where the press began, so the pixels spent on reaching the limit
          // are not lost.
          _scrollStartY = _press.start.y;
          _scrollStartOffset = _scrollOffset;
          _press.dragged = _press.token;  // the press is spent: its lift is no tap
        } else if (d.x * d.x + d.y * d.y >= 100.0f && th->maxNumTouches_recentInteraction() <= 2 &&
            _table->highlighted() == _press.token) {
          glm::vec2 from(0);
          // Taken before TakeOut, so the view of a split-off part starts at the stack it came
          // from.
          tokenCentre(_press.token, from);
          const TokenId dragged = _table->TakeOut(_press.token, _press.touch);
          if (dragged != kNoToken) {
            _press.dragged = dragged;
            if (!viewOf(dragged)) makeView(dragged, from - layerOrigin());
            if (const CraftLootToken* t = _table->token(dragged)) playItemSound(t->_item_id, true);
          } else {
            _press.dragged = _press.token;  // nothing to take: the press is spent
          }
        }
      }
  // The table has no screen geometry of its own and is told whether the finger is over the table
  // area.
  if (const CraftLootToken* d = _table->token(_table->currDragged()))
    if (TouchHelper* th = TouchHelper::instance())
      if (TouchInfoRef touch = th->getCurrent_TouchInfo_forTouch(d->_currentTouch))
        _table->dragMoved(isInsideTable(touch->mostRecent_pixelPos));

  _combiner->Update(t_now);
  // Runs once, on the first frame after the show has ended. The final point is copied into v->pos,
  // because placeView stops asking the combiner when the craft is over and would otherwise use an
  // old position.
  if (_showWasRunning && !_combiner->_isCombining()) {
    _showWasRunning = false;
    if (TokenView* v = viewOf(_madeToken)) {
      v->pos = _combiner->madeTokenPosition(0);
      if (v->go.get()) v->go->setActive(true);
    }
    _madeToken = kNoToken;
  }
  // madeTokenShown stays true for the whole flight, so the flag limits the sound to once per
  // craft.
  if (_combiner->_isCombining() && _combiner->madeTokenShown() && !_produceSoundPlayed) {
    _produceSoundPlayed = true;
    playRandom(_produceTokens_rndSound);
  }
  // LateUpdate comes first, because the record check relies on its writes. Rows are matched before
  // the views that sit in them, and scrolling is applied before a highlighted token reads its
  // slot's position.
  _table->LateUpdate();
  checkRecordChangedElsewhere();
  syncRows();
  updateScroll();
  syncViews();
  updateResults(t_now);
  updateInfo(t_now);
  updateTip(t_now);
  updateGold();
  updateButton();
  updateMissingWindow();
}

void CraftingPage_UI::updateScroll() {
  TouchHelper* th = TouchHelper::instance();
  TouchInfoRef touch = th && _scrollTouch != kNoTouch ? th->getCurrent_TouchInfo_forTouch(_scrollTouch) : TouchInfoRef();
  // When the finger has lifted, the scroll touch is freed and the offset stays where it was.
  if (!touch) _scrollTouch = kNoTouch;
  float wanted = _scrollOffset;
  if (touch) wanted = _scrollStartOffset + (touch->mostRecent_pixelPos.y - _scrollStartY);
  // Scrolled no further than the last row's bottom reaching the panel's bottom.
  const float rowsHeight = kGap + static_cast<float>(_rowViews.size()) * (kSlot + kGap);
  const float room = std::max(0.0f, rowsHeight - screenRect(_rowsPanel).height);
  wanted = std::clamp(wanted, 0.0f, room);
  if (wanted != _scrollOffset || (_rowsContainer.get() && _rowsContainer->anchoredPosition().y != wanted)) {
    _scrollOffset = wanted;
    if (RectTransform* c = _rowsContainer.get()) c->setAnchoredPosition({0, wanted});
  }
}

// Waits while a token is being dragged or a craft runs, since rebuilding the rows then would pull
// the tokens out from under the finger or the show.
void CraftingPage_UI::checkRecordChangedElsewhere() {
  // The record's slots changed from elsewhere (loot given, a purchase): the rows follow it. Our own
  // moves were written into it by the table's late step just before, so they compare equal.
  if (_table->currDragged() != kNoToken || _combiner->_isCombining()) return;
  const CraftItems_ofPlayer* rec = _table->record();
  if (!rec) return;
  const auto& slots = rec->record()._craftScrollerSlots;
  // A record read from its file may lack the last row's right slot (stacks left on the table come
  // back one slot each): that slot counts as empty.
  const size_t n = 2 * _table->numRows();
  bool same = slots.size() == n || slots.size() + 1 == n;
  for (size_t s = 0; same && s < n; ++s) {
    const CraftItem_inventoryRecord r = s < slots.size() ? slots[s] : CraftItem_inventoryRecord{};
    // The record is a flat list with two entries per row: entry 5 is row 2, column 1.
    const CraftLootToken* t = _table->token(_table->slotToken({static_cast<int32_t>(s / 2), static_cast<int32_t>(s % 2)}));
    const int32_t id = t ? static_cast<int32_t>(t->_item_id) : 0, q = t ? t->_quantity : 0;
    // A slot without a token matches any record entry whose id or quantity is zero or less, so
    // different ways of writing an empty slot do not cause a rebuild.
    same = (r.itemId == id && r.quantity == q) || (r.itemId <= 0 && !t) || (r.quantity <= 0 && !t);
  }
  if (!same) {
    _table->syncRows_fromRecord();
    // The rebuilt rows may hold other tokens, so the id kept in the press can no longer be used.
    _press = Press{};
  }
}

// Works at two levels to avoid needless recipe lookups. Splitting a stack of 4 into 2 and 2
// changes the token list but not the totals, so the recipe and the shown result stay as they are.
void CraftingPage_UI::updateResults(float t_now) {
  // Refreshed when the tokens on the table change; recomputed when the group totals change.
  _tableNow.clear();
  for (TokenId id : _table->itemsOnTable())
    if (const CraftLootToken* t = _table->token(id)) _tableNow.push_back({t->_item_id, t->_quantity});
  if (!sameAmounts(_tableNow, _lastTable)) {
    _lastTable = _tableNow;
    const auto totals = Crafting::CCC::reagent_distinctCRI(_tableNow);
    if (totals != _recentReagents) {
      _recentReagents = totals;
      _combin = Crafting::CCC::tryGetCombination(_tableNow);
      // A change of totals first fades the old result out; the new one is filled in when nothing
      // is visible any more.
      _resultTarget = 0;
      _resultFadeInAfterOut = _combin != nullptr;
    }
  }
  engine::ui::CanvasGroup* g = _resultGroup.get();
  if (g) {
    // The fade moves by a fixed rate and is clamped at its target: a rate of 5 per second and a
    // frame of 0.02 seconds change the alpha by 0.1.
    const float step = kFadePerSecond * world().clock().unscaledDeltaTime;
    if (g->alpha > _resultTarget) g->alpha = std::max(_resultTarget, g->alpha - step);
    else if (g->alpha < _resultTarget) g->alpha = std::min(_resultTarget, g->alpha + step);
    // The picture and the quantity are swapped at zero alpha, so the player does not see the
    // change. Without a recipe the target stays 0 and the entry remains hidden.
    if (g->alpha <= 0 && _resultFadeInAfterOut) {
      _resultFadeInAfterOut = false;
      if (_combin && _combin->result()) {
        _entryResult = *_combin->result();
        const auto& ids = Crafting::LootInfo::_lootItemEnum_toID();
        const uint32_t item = ids.contains(_entryResult->_lootItemEnum) ? ids.at(_entryResult->_lootItemEnum) : 0;
        setTextIfChanged(_resultQty.get(), std::to_string(_entryResult->_quantity));
        const LootItem_Resources* res = LootItem_Resources::instance();
        const LootItem_resource* r = res ? res->itemId_toResource(item) : nullptr;
        if (engine::ui::Image* img = _resultThumb.get(); img && r && !r->_sprite.empty())
          img->setSprite(engine::ui::loadSprite(r->_sprite.name));
        _resultTarget = 1;
      }
    }
  }
  // A negative start time means no scaling is under way.
  if (_entryScaleStart >= 0 && _resultEntry.get()) {
    const float f = std::clamp((t_now - _entryScaleStart) / kEntryScaleSeconds, 0.0f, 1.0f);
    _resultEntry->transform().setLocalScale(glm::vec3(_entryScaleFrom + (_entryScaleTo - _entryScaleFrom) * f));
    if (f >= 1) _entryScaleStart = -1;
  }
}

// _infoToken remembers which token the section was last started for, so a lasting highlight does
// not restart the fade each frame. It is cleared when nothing is highlighted, so choosing the same
// token again shows it anew.
void CraftingPage_UI::updateInfo(float t_now) {
  // A newly highlighted token shows its item; the result entry loses its highlight.
  const TokenId h = _table->highlighted();
  if (h != kNoToken && h != _infoToken) {
    _infoToken = h;
    if (const CraftLootToken* t = _table->token(h)) {
      _infoItem = t->_item_id;
      _infoResult.reset();
      _infoPhase = InfoPhase::FadingOut;
      _infoPhaseStart = t_now;
      _infoAlphaFrom = _infoGroup ? _infoGroup->alpha : 0;
    }
    if (_entryHighlighted) {
      _entryHighlighted = false;
      // Shrinks from the scale it has now, so an entry that was still growing does not jump.
      _entryScaleFrom = _resultEntry.get() ? _resultEntry->transform().localScale().x : 1;
      _entryScaleTo = 1;
      _entryScaleStart = t_now;
    }
  } else if (h == kNoToken) {
    _infoToken = kNoToken;
  }
  engine::ui::CanvasGroup* g = _infoGroup.get();
  if (!g) return;
  if (_infoPhase == InfoPhase::FadingOut) {
    // A fade time of zero counts as finished, which also avoids dividing by it. The fade takes its
    // full time even when the section was invisible at the start.
    const float f = kInfoFadeOut > 0 ? std::clamp((t_now - _infoPhaseStart) / kInfoFadeOut, 0.0f, 1.0f) : 1.0f;
    g->alpha = _infoAlphaFrom * (1 - f);
    if (f >= 1) {
      // The swap: name in its group's colour, description, and the quantity for a result.
      uint32_t item = _infoItem;
      if (_infoResult) {
        const auto& ids = Crafting::LootInfo::_lootItemEnum_toID();
        item = ids.contains(_infoResult->_lootItemEnum) ? ids.at(_infoResult->_lootItemEnum) : 0;
      }
      // An item without a table row leaves the previous name and description in place.
      if (const Crafting::LootItemInfo* info = infoOf(item)) {
        setTextIfChanged(_infoName.get(), info->inGameName());
        if (engine::ui::Text* n = _infoName.get()) Crafting::LootInfo::setTextColor_via_itemGrp(*n, static_cast<int32_t>(info->group()));
        setTextIfChanged(_infoDescription.get(), info->description());
      }
      if (engine::ui::Text* q = _infoQuantity.get()) {
        // The quantity line is for results; for a token the object is switched off, because its
        // stack already shows its number.
        q->gameObject().setActive(_infoResult.has_value());
        if (_infoResult) setTextIfChanged(q, "quantity: " + std::to_string(_infoResult->_quantity));
      }
      _infoPhase = InfoPhase::FadingIn;
      _infoPhaseStart = t_now;
    }
  } else if (_infoPhase == InfoPhase::FadingIn) {
    const float f = kInfoFadeIn > 0 ? std::clamp((t_now - _infoPhaseStart) / kInfoFadeIn, 0.0f, 1.0f) : 1.0f;
    g->alpha = f;
    if (f >= 1) _infoPhase = InfoPhase::Shown;
  }
}

void CraftingPage_UI::updateTip(float t_now) {
  const bool want = _table->tipShown();
  if (want != _tipWanted) {
    _tipWanted = want;
    // Starts from the current alpha, so a tip that changes direction halfway does not flash.
    _tipFrom = tipAlpha();
    _tipTo = want ? kTipAlpha : 0;
    _tipStart = t_now;
    // The text changes only when the tip comes in; a tip fading out keeps its words.
    if (want) setTextIfChanged(_tipText.get(), _table->tipText());
  }
  if (_tipStart >= 0 && _tipText.get()) {
    const float f = std::clamp((t_now - _tipStart) / kTipFade, 0.0f, 1.0f);
    _tipText->color.a = _tipFrom + (_tipTo - _tipFrom) * f;
    if (f >= 1) _tipStart = -1;
  }
}

void CraftingPage_UI::updateGold() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  if (!inv || !_goldText.get()) return;
  const int32_t gold = inv->_playerGameplay_info()._goldFromDisk();
  // The string is built only when the amount differs from the one on screen.
  if (gold == _goldShown) return;
  _goldShown = gold;
  _goldText->setText("Gold: " + std::to_string(gold));
}

void CraftingPage_UI::updateButton() {
  if (_buttonLabel.get() && _labelShown != _button.label()) {
    _labelShown = _button.label();
    _buttonLabel->setText(_labelShown);
  }
  if (RectTransform* holder = _buttonHolder.get()) {
    // Set from the resting point plus this frame's offset, so shakes do not add up and the button
    // returns exactly when the offset is zero.
    holder->setAnchoredPosition(_buttonRest + _combiner->buttonShakeOffset());
    const bool pressed = _button.isPressed();
    // The scale is written only when the pressed state changes; a pressed button is drawn at 94
    // percent.
    if (pressed != _buttonPressedVisual) {
      holder->transform().setLocalScale(pressed ? glm::vec3(0.94f) : glm::vec3(1));
      _buttonPressedVisual = pressed;
    }
  }
}

// The missing-reagents window ----------------------------------------------------------------------

void CraftingPage_UI::showMissing(const ReagentMap& missing) {
  // Nothing opens for an empty list. Rows from an earlier shortage are removed first, or the new
  // ones would be drawn on top of them.
  if (missing.empty() || !_missingWindow.get()) return;
  hideMissing();
  engine::World& w = world();
  GameObject* rows = &_missingRowsParent->gameObject();
  // Rows are 56 high and 60 apart, starting at -30, so the 240 high parent holds four: at -30,
  // -90, -150 and -210.
  float y = -30;
  const LootItem_Resources* res = LootItem_Resources::instance();
  for (const auto& [id, n] : missing) {
    RectTransform* row = ui_build::rect(w, "Missing Row", rows, {0.5f, 1}, {0, y}, {500, 56});
    RectTransform* thumb = ui_build::rect(w, "Thumbnail", &row->gameObject(), {0, 0.5f}, {40, 0}, {48, 48});
    engine::ui::Image* img = ui_build::image(thumb->gameObject(), kWhite, false);
    const LootItem_resource* r = res ? res->itemId_toResource(static_cast<uint32_t>(id)) : nullptr;
    if (r && !r->_sprite.empty()) img->setSprite(engine::ui::loadSprite(r->_sprite.name));
    const Crafting::LootItemInfo* info = infoOf(static_cast<uint32_t>(id));
    engine::ui::Text* name = label(w, "Name", &row->gameObject(), {0, 0.5f}, {230, 0}, {300, 44}, 26, kWhite,
                                   info ? info->inGameName() : "item " + std::to_string(id));
    name->alignment = engine::ui::TextAnchor::MiddleLeft;
    if (info) Crafting::LootInfo::setTextColor_via_itemGrp(*name, static_cast<int32_t>(info->group()));
    label(w, "Quantity", &row->gameObject(), {1, 0.5f}, {-50, 0}, {90, 44}, 28, kWhite, std::to_string(n));
    _missingRows.emplace_back(&row->gameObject());
    y -= 60;
  }
  GameObject& win = _missingWindow->gameObject();
  win.setActive(true);
  // Moved above its siblings, the token layer included, each time it opens, because craft and drag
  // steps change the sibling order.
  win.setAsLastSibling();
  if (auto* src = _audio.get())
    if (auto clip = engine::audio::AudioClips::load(_missingShowSound.name)) src->playOneShot(clip);
}

// Can be called with the window closed, as showMissing does before it fills the rows.
void CraftingPage_UI::hideMissing() {
  for (auto& h : _missingRows)
    if (GameObject* go = h.get()) world().destroy(go);
  _missingRows.clear();
  if (RectTransform* w = _missingWindow.get()) w->gameObject().setActive(false);
}

void CraftingPage_UI::updateMissingWindow() {
  if (!missingWindowShown()) return;
  // A finger landing outside the window closes it.
  const engine::ui::Rect r = screenRect(_missingWindow);
  // Reads the raw touches instead of pointer events, so a finger that lands on a token or button
  // closes the window as well, and still does its usual work there. Touches that began earlier are
  // ignored.
  for (const engine::Touch& t : world().input().touches())
    if (t.phase == engine::TouchPhase::Began && !r.contains(t.position)) {
      hideMissing();
      if (auto* src = _audio.get())
        if (auto clip = engine::audio::AudioClips::load(_missingHideSound.name)) src->playOneShot(clip);
      return;
    }
}

// Sounds ---------------------------------------------------------------------------------------------

void CraftingPage_UI::playRandom(const engine::AssetRef<RandomAudioScriptableObj>& set) {
  // An absent audio source, an empty or unresolved set, or a set that yields no clip all end in
  // silence.
  engine::audio::AudioSource* src = _audio.get();
  RandomAudioScriptableObj* s = set.empty() ? nullptr : engine::DataAssets::resolveAs<RandomAudioScriptableObj>(set);
  if (src && s)
    if (auto clip = s->GetRandomClip()) src->playOneShot(clip);
}

void CraftingPage_UI::playItemSound(uint32_t item, bool pick) {
  const LootItem_Resources* res = LootItem_Resources::instance();
  const LootItem_resource* r = res ? res->itemId_toResource(item) : nullptr;
  // The sets come from the item's resource entry, so an item without one, such as the 0 used for a
  // lost token, makes no sound if the lookup gives null.
  if (r) playRandom(pick ? r->_pickSounds : r->_dropSounds);
}

void CraftingPage_UI::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  // These are the page's authored assets. The widgets are left out because buildLayout creates
  // them at run time.
  engine::field(v, "_tokenTemplate", _tokenTemplate);
  engine::field(v, "_incrementCount_usualSound", _incrementCount_usualSound);
  engine::field(v, "_consumeTokens_rndSound", _consumeTokens_rndSound);
  engine::field(v, "_produceTokens_rndSound", _produceTokens_rndSound);
  engine::field(v, "_missingShowSound", _missingShowSound);
  engine::field(v, "_missingHideSound", _missingHideSound);
}

// The craft button's events --------------------------------------------------------------------------

void CraftButton_UI::onPointerDown(engine::ui::PointerEventData&) {
  // The button object only forwards its events. It reaches the page through a handle, so an event
  // after the page is gone does nothing.
  if (CraftingPage_UI* p = _page.get()) p->onButtonDown();
}
void CraftButton_UI::onPointerUp(engine::ui::PointerEventData&) {
  if (CraftingPage_UI* p = _page.get()) p->onButtonUp();
}
void CraftButton_UI::onPointerExit(engine::ui::PointerEventData&) {
  if (CraftingPage_UI* p = _page.get()) p->onButtonExit();
}

// CraftButton_UI is registered with plain Component as its base, while the page uses Monobehoover
// and its start and update callbacks.
void registerCraftPageTypes() {
  auto& r = engine::TypeRegistry::instance();
  r.add<CraftingPage_UI, Monobehoover>("CraftingPage_UI");
  r.add<CraftButton_UI, engine::Component>("CraftButton_UI");
}

}  // namespace hw
