#include "game/screens/cards/AbilitiesPage_Builder.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"
#include "game/scenes/flow/UiBuild.h"
#include "game/screens/cards/AbilCardToken_Manager.h"
#include "game/screens/cards/AbilityCard_infoPanel.h"
#include "game/screens/cards/AbilsAndPerks_Ribbon.h"
#include "game/screens/cards/PerkCardToken_Manager.h"
#include "game/screens/cards/PerkCard_infoPanel.h"

namespace hw {

using engine::Color;
using engine::GameObject;
using engine::World;
using engine::ui::RectTransform;
namespace ub = ui_build;

namespace {

constexpr glm::vec2 kSlot{86, 106};  // one card slot
constexpr float kSlotGap = 14;
constexpr float kRowGap = 16;
constexpr int kRecipeGems = 4;         // the ability window's recipe: up to four gems with their counts
constexpr int kEquippedPerkSlots = 2;  // the perk page's equipped slots
const Color kInk{0.93f, 0.90f, 0.82f, 1};
const Color kDimInk{0.70f, 0.68f, 0.62f, 1};
const Color kSlotColor{0.32f, 0.30f, 0.36f, 0.55f};
const Color kPanelColor{0.09f, 0.08f, 0.11f, 0.96f};
const Color kPanelFace{0.023f, 0.013f, 0.011f, 1};  // the panel sprite's face under kPanelColor, opaque
const Color kButtonColor{0.33f, 0.25f, 0.16f, 1};
const Color kUseColor{0.20f, 0.42f, 0.22f, 1};

template <class T>
engine::Handle<T> H(T* t) {
  return engine::Handle<T>(t);
}

engine::ui::Image* sprite(GameObject& go, const char* name, Color c, bool catchesPointers) {
  engine::ui::Image* img = ub::image(go, c, catchesPointers);
  img->setSprite(engine::ui::loadSprite(name));
  return img;
}

/// A button with a centred label: a plain coloured face, or the dark rimmed plate (`plate`).
engine::ui::Button* button(World& w, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                           glm::vec2 size, const std::string& label, Color c, int fontSize = 20, bool plate = false) {
  RectTransform* rt = ub::rect(w, name, parent, anchor, pos, size);
  if (plate)
    sprite(rt->gameObject(), "hud_plate", c, true);
  else
    ub::image(rt->gameObject(), c, true);
  auto* b = rt->gameObject().addComponent<engine::ui::Button>();
  ub::text(w, "Label", &rt->gameObject(), {0.5f, 0.5f}, {0, 0}, size, fontSize, kInk, label);
  return b;
}

/// A slot rectangle of the card size with its dim frame.
AltCurrToken_Slot_UI* slot(World& w, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                           bool equipped, int ix, bool catchesPointers) {
  RectTransform* rt = ub::rect(w, name, parent, anchor, pos, kSlot);
  sprite(rt->gameObject(), "hud_card", kSlotColor, catchesPointers);
  auto* s = rt->gameObject().addComponent<AltCurrToken_Slot_UI>();
  s->_isForEquipped = equipped;
  s->_slotIx = ix;
  return s;
}

/// The card token template: frame, icon with its grey fader, highlight, info and use buttons.
template <class Token>
Token* tokenTemplate(World& w, GameObject* parent, const char* selectedClip, const char* deselectedClip) {
  RectTransform* rt = ub::rect(w, "Card Token", parent, {0.5f, 0.5f}, {0, 0}, kSlot);
  GameObject& go = rt->gameObject();
  sprite(go, "hud_card", Color{1, 1, 1, 1}, true);
  RectTransform* hl = ub::stretch(w, "Highlight", &go);
  hl->setOffsetMin({-6, -6});
  hl->setOffsetMax({6, 6});
  sprite(hl->gameObject(), "hud_ring", Color{1, 0.82f, 0.35f, 1}, false);
  hl->gameObject().addComponent<engine::ui::CanvasGroup>()->alpha = 0;
  RectTransform* iconRt = ub::stretch(w, "Icon", &go);
  iconRt->setOffsetMin({9, 9});
  iconRt->setOffsetMax({-9, -9});
  auto* icon = ub::image(iconRt->gameObject(), Color{1, 1, 1, 1}, false);
  icon->preserveAspect = true;
  auto* fader = iconRt->gameObject().addComponent<GrayscaleUI_fader>();
  fader->_image = H(icon);
  auto* info = button(w, "Info Button", &go, {1, 1}, {-6, -6}, {40, 40}, "i", kButtonColor, 22);
  auto* use = button(w, "Use Button", &go, {0.5f, 0}, {0, 4}, {78, 34}, "Use", kUseColor, 18);
  auto* t = go.addComponent<Token>();
  t->_myRectTransf = H(rt);
  t->_icon = H(icon);
  t->_iconGrayscaleFader = H(fader);
  t->_info_button = H(info);
  t->_use_button = H(use);
  t->_anim = H(go.addComponent<AnimateEvenWhenPaused>());
  t->_gotSelected_CLIP.name = selectedClip;
  t->_gotDeselected_CLIP.name = deselectedClip;
  go.setActive(false);
  return t;
}

/// A row of four alternative slots, the slots off until a token fills them.
GameObject* rowTemplate(World& w, GameObject* parent, bool perkSensors) {
  const float width = 4 * kSlot.x + 3 * kSlotGap;
  RectTransform* rt = ub::rect(w, "Card Row", parent, {0.5f, 1}, {0, 0}, {width, kSlot.y});
  for (int i = 0; i < 4; ++i) {
    const float x = -width / 2 + kSlot.x / 2 + static_cast<float>(i) * (kSlot.x + kSlotGap);
    AltCurrToken_Slot_UI* s = slot(w, ("Slot " + std::to_string(i)).c_str(), &rt->gameObject(), {0.5f, 0.5f}, {x, 0},
                                   false, 0, perkSensors);
    if (perkSensors) s->gameObject().addComponent<PerkTokenSlot_TouchSensor>()->_mySlot = H(s);
    s->gameObject().setActive(false);
  }
  rt->gameObject().setActive(false);
  return &rt->gameObject();
}

/// The container of the alternative rows: rows stacked from the top.
RectTransform* rowsContainer(World& w, GameObject* parent, float top) {
  RectTransform* rt = ub::stretch(w, "Alternative Rows", parent);
  rt->setOffsetMax({0, -top});
  rt->setOffsetMin({0, 20});
  auto* v = rt->gameObject().addComponent<engine::ui::VerticalLayoutGroup>();
  v->spacing = kRowGap;
  v->childAlignment = engine::ui::TextAnchor::UpperCenter;
  v->childControlWidth = v->childControlHeight = false;
  v->childForceExpandWidth = v->childForceExpandHeight = false;
  return rt;
}

/// A section heading, centred on the page like the cards under it.
engine::ui::Text* line(World& w, const char* name, GameObject* parent, float y, float h, int fontSize, Color c) {
  engine::ui::Text* t = ub::text(w, name, parent, {0.5f, 1}, {0, y}, {800, h}, fontSize, c);
  t->alignment = engine::ui::TextAnchor::MiddleCenter;
  return t;
}

/// The window's frame: a panel centred across its sub-page and a little low, so that the top heading
/// stays whole above it; with its fade group and close button.
RectTransform* windowFrame(World& w, const char* name, GameObject* parent, glm::vec2 size,
                           engine::ui::CanvasGroup*& group, engine::ui::Button*& close) {
  RectTransform* rt = ub::rect(w, name, parent, {0.5f, 0.5f}, {0, -22}, size);
  sprite(rt->gameObject(), "hud_panel", kPanelColor, true);
  // The panel's face lets a little through; over the cards it must not, so an opaque backing of the
  // face's colour sits inside the rim (the first child, under everything else in the window).
  RectTransform* backing = ub::stretch(w, "Backing", &rt->gameObject());
  backing->setOffsetMin({6, 6});
  backing->setOffsetMax({-6, -6});
  ub::image(backing->gameObject(), kPanelFace, false);
  group = rt->gameObject().addComponent<engine::ui::CanvasGroup>();
  close = button(w, "Close Button", &rt->gameObject(), {1, 1}, {-26, -26}, {40, 40}, "X", kButtonColor, 20);
  return rt;
}

/// A card window (frame, fade group, close button) carrying its panel, with the card's thumbnail
/// (and its grey fader) at `thumbPos` from the top left corner.
template <class Panel>
Panel* cardWindow(World& w, const char* name, GameObject* parent, glm::vec2 size, glm::vec2 thumbPos,
                  glm::vec2 thumbSize) {
  engine::ui::CanvasGroup* group = nullptr;
  engine::ui::Button* close = nullptr;
  RectTransform* rt = windowFrame(w, name, parent, size, group, close);
  auto* p = rt->gameObject().addComponent<Panel>();
  p->_fadeGroup = H(group);
  p->_closeWindow_button = H(close);
  RectTransform* thumb = ub::rect(w, "Thumbnail", &rt->gameObject(), {0, 1}, thumbPos, thumbSize);
  auto* img = ub::image(thumb->gameObject(), Color{1, 1, 1, 1}, false);
  img->preserveAspect = true;
  auto* fader = thumb->gameObject().addComponent<GrayscaleUI_fader>();
  fader->_image = H(img);
  p->_imageThumbnail = H(img);
  p->_iconGrayscaleFader = H(fader);
  return p;
}

AbilityCard_infoPanel* abilityWindow(World& w, GameObject* parent, AbilitiesPage_Builder::ListRoom* room) {
  auto* p = cardWindow<AbilityCard_infoPanel>(w, "Ability Card Window", parent, {440, 584}, {62, -62}, {88, 88});
  if (room) {
    p->_recipieColorGems_image = std::move(room->recipeGems);
    p->_recipieNumColors_text = std::move(room->recipeCounts);
  }
  GameObject* go = &p->gameObject();
  auto left = [&](const char* name, glm::vec2 pos, glm::vec2 size, int fs, Color c) {
    engine::ui::Text* t = ub::text(w, name, go, {0, 1}, pos, size, fs, c);
    t->alignment = engine::ui::TextAnchor::MiddleLeft;
    return t;
  };
  p->_name_txt = H(left("Name", {250, -40}, {220, 34}, 24, kInk));
  p->_gist_text = H(left("Gist", {250, -70}, {220, 22}, 16, kDimInk));
  p->_cooldown_txt = H(left("Cooldown", {250, -92}, {220, 22}, 16, kDimInk));
  p->_interrupt_txt = H(left("Interrupt", {135, -124}, {230, 22}, 16, kDimInk));
  p->_range_txt = H(left("Range", {330, -124}, {150, 22}, 16, kDimInk));
  engine::ui::Text* desc = left("Description", {220, -190}, {400, 100}, 16, kInk);
  desc->alignment = engine::ui::TextAnchor::UpperLeft;
  p->_description_txt = H(desc);
  // The recipe: up to four gems with their quantities.
  left("Recipe Label", {80, -258}, {120, 24}, 16, kDimInk)->setText("Recipe:");
  for (int i = 0; i < kRecipeGems; ++i) {
    const float x = 170 + static_cast<float>(i) * 64;
    RectTransform* gem = ub::rect(w, "Recipe Gem", go, {0, 1}, {x, -258}, {26, 26});
    auto* gi = sprite(gem->gameObject(), "hud_badge", Color{1, 1, 1, 0}, false);
    p->_recipieColorGems_image.emplace_back(gi);
    engine::ui::Text* n = left("Recipe Count", {x + 34, -258}, {34, 24}, 18, Color{1, 1, 1, 0});
    p->_recipieNumColors_text.emplace_back(n);
  }
  // The upgrade rows: the first is made here, the window copies it for the other four stages.
  RectTransform* rows = ub::rect(w, "Upgrade Rows", go, {0.5f, 1}, {0, -428}, {410, 276});
  auto* v = rows->gameObject().addComponent<engine::ui::VerticalLayoutGroup>();
  v->spacing = 4;
  v->childAlignment = engine::ui::TextAnchor::UpperCenter;
  v->childControlWidth = v->childControlHeight = false;
  v->childForceExpandWidth = v->childForceExpandHeight = false;
  RectTransform* row = ub::rect(w, "Upgrade Row", &rows->gameObject(), {0.5f, 1}, {0, 0}, {410, 52});
  GameObject* r = &row->gameObject();
  sprite(*r, "hud_row", Color{0.2f, 0.19f, 0.23f, 0.9f}, false);
  auto* d = r->addComponent<Abil_UpgradeData_Displayer>();
  d->_fadeGrp = H(r->addComponent<engine::ui::CanvasGroup>());
  engine::ui::Text* header = ub::text(w, "Scene Level", r, {0, 1}, {70, -13}, {130, 22}, 15, kInk);
  d->_sceneLvl_headerTxt = H(header);
  d->_upgradeButton = H(button(w, "Upgrade Button", r, {0, 1}, {70, -16}, {124, 28}, "Upgrade", kUseColor, 16));
  d->_upgradeButton->gameObject().setActive(false);
  engine::ui::Text* cards = ub::text(w, "Cards", r, {0, 0}, {70, 12}, {130, 22}, 15, kDimInk);
  d->_numCards_txt = H(cards);
  engine::ui::Text* sd = ub::text(w, "Stage Description", r, {1, 0.5f}, {-132, 0}, {256, 50}, 14, kInk);
  sd->alignment = engine::ui::TextAnchor::MiddleLeft;
  d->_description_txt = H(sd);
  d->_audioSrc = H(r->addComponent<engine::audio::AudioSource>());
  d->_abilUpgradedSound.name = "ability_upgraded";
  p->_upgradePanel_etalon = H(d);
  return p;
}

PerkCard_infoPanel* perkWindow(World& w, GameObject* parent) {
  auto* p = cardWindow<PerkCard_infoPanel>(w, "Perk Card Window", parent, {440, 360}, {72, -72}, {104, 104});
  GameObject* go = &p->gameObject();
  engine::ui::Text* name = ub::text(w, "Name", go, {0, 1}, {260, -60}, {220, 40}, 24, kInk);
  name->alignment = engine::ui::TextAnchor::MiddleLeft;
  p->_name_txt = H(name);
  engine::ui::Text* desc = ub::text(w, "Description", go, {0.5f, 1}, {0, -230}, {390, 150}, 17, kInk);
  desc->alignment = engine::ui::TextAnchor::UpperLeft;
  p->_description_txt = H(desc);
  return p;
}

}  // namespace

void AbilitiesPage_Builder::ListRoom::make() {
  recipeGems.reserve(kRecipeGems);
  recipeCounts.reserve(kRecipeGems);
  perkSlots.reserve(kEquippedPerkSlots);
  perkCloseButtons.reserve(kEquippedPerkSlots);
}

AbilitiesPageParts AbilitiesPage_Builder::build(World& w, GameObject* page, ListRoom* room) {
  AbilitiesPageParts parts;
  if (!page) {
    engine::log::error("Abilities page: no page to build into");
    return parts;
  }
  RectTransform* rootRt = ub::stretch(w, "Card Pages", page);
  GameObject* root = &rootRt->gameObject();
  parts.root = root;

  // The two sub-pages under the ribbon; the perk page starts off.
  RectTransform* abilsRt = ub::stretch(w, "Ability Cards", root);
  abilsRt->setOffsetMax({0, -84});
  abilsRt->gameObject().addComponent<engine::ui::CanvasGroup>();
  // Built on, switched off at the end (a rectangle placed while its object is off would lose its place).
  RectTransform* perksRt = ub::stretch(w, "Perk Cards", root);
  perksRt->setOffsetMax({0, -84});
  perksRt->gameObject().addComponent<engine::ui::CanvasGroup>();
  GameObject* abils = &abilsRt->gameObject();
  GameObject* perks = &perksRt->gameObject();

  // The cards are centred on the whole page; the card windows open over them, centred too. (A card area
  // kept left of the windows put the cards off the page's middle and pushed the equipped row past the
  // left edge on a narrow screen.)
  RectTransform* abilArea = ub::stretch(w, "Card Area", abils);
  RectTransform* perkArea = ub::stretch(w, "Card Area", perks);

  RectTransform* templRt = ub::stretch(w, "Templates", root);
  GameObject* tmpl = &templRt->gameObject();

  // Ability card page.
  auto* abilPage = root->addComponent<AbilCardToken_Manager>();
  parts.abilPage = abilPage;
  line(w, "Equipped Title", &abilArea->gameObject(), -24, 30, 22, kInk)->setText("Equipped (front and back of each button)");
  const float eqWidth = 8 * kSlot.x + 7 * 8.0f + 3 * 10.0f;
  RectTransform* eqRow = ub::rect(w, "Equipped Row", &abilArea->gameObject(), {0.5f, 1}, {0, -118}, {eqWidth, kSlot.y});
  for (int i = 0; i < 8; ++i) {
    // Pairs of slots (front and back of one action button) sit a little apart from the next pair.
    const float x = -eqWidth / 2 + kSlot.x / 2 + static_cast<float>(i) * (kSlot.x + 8) + static_cast<float>(i / 2) * 10;
    slot(w, ("Equipped Slot " + std::to_string(i)).c_str(), &eqRow->gameObject(), {0.5f, 0.5f}, {x, 0}, true, i, false);
  }
  abilPage->_currAbils_Slots_parent = H(eqRow);
  line(w, "Others Title", &abilArea->gameObject(), -210, 30, 22, kInk)->setText("Other abilities");
  abilPage->_altAbils_SlotsRows_parent = H(rowsContainer(w, &abilArea->gameObject(), 236));
  abilPage->_rowTemplate = H(rowTemplate(w, tmpl, false));
  abilPage->_tokenTemplate =
      H<AltCurrToken_UI>(tokenTemplate<AbilCardToken_UI>(w, tmpl, "card_token_selected", "card_token_deselected"));

  // Perk card page.
  auto* perkPage = root->addComponent<PerkCardToken_Manager>();
  parts.perkPage = perkPage;
  if (room) {
    perkPage->_currTokens_Slots = std::move(room->perkSlots);
    perkPage->_currTokSlot_closeButton = std::move(room->perkCloseButtons);
  }
  line(w, "Equipped Title", &perkArea->gameObject(), -24, 30, 22, kInk)->setText("Equipped perks");
  for (int i = 0; i < kEquippedPerkSlots; ++i) {
    const float x = (i == 0 ? -1.0f : 1.0f) * (kSlot.x / 2 + 40);
    char name[32];  // (on the stack: the name is copied into the object)
    std::snprintf(name, sizeof name, "Equipped Perk Slot %d", i);
    AltCurrToken_Slot_UI* s = slot(w, name, &perkArea->gameObject(), {0.5f, 1}, {x, -118}, true, i, true);
    s->gameObject().addComponent<PerkTokenSlot_TouchSensor>()->_mySlot = H(s);
    perkPage->_currTokens_Slots.emplace_back(s);
    perkPage->_currTokSlot_closeButton.emplace_back(
        button(w, "Close Button", &perkArea->gameObject(), {0.5f, 1}, {x + kSlot.x / 2 + 8, -54}, {34, 34}, "X",
               kButtonColor, 18));
  }
  line(w, "Others Title", &perkArea->gameObject(), -210, 30, 22, kInk)->setText("Other perks");
  perkPage->_altTokens_SlotsRows_parent = H(rowsContainer(w, &perkArea->gameObject(), 236));
  perkPage->_rowTemplate = H(rowTemplate(w, tmpl, true));
  perkPage->_tokenTemplate =
      H<AltCurrToken_UI>(tokenTemplate<PerkCardToken_UI>(w, tmpl, "card_token_selected", "card_token_deselected"));

  // The windows, over their sub-pages.
  parts.abilWindow = abilityWindow(w, abils, room);
  parts.perkWindow = perkWindow(w, perks);
  abilPage->_abil_infoPanel = H(parts.abilWindow);
  perkPage->_perk_infoPanel = H(parts.perkWindow);

  // The ribbon at the top.
  RectTransform* ribbonRt = ub::rect(w, "Ribbon", root, {0.5f, 1}, {0, -44}, {420, 64});
  auto* ribbon = root->addComponent<AbilsAndPerks_Ribbon>();
  parts.ribbon = ribbon;
  ribbon->_abilPage_button =
      H(button(w, "Abilities Button", &ribbonRt->gameObject(), {0.5f, 0.5f}, {-104, 0}, {196, 56}, "Abilities", kButtonColor, 24, true));
  ribbon->_perkPage_button =
      H(button(w, "Perks Button", &ribbonRt->gameObject(), {0.5f, 0.5f}, {104, 0}, {196, 56}, "Perks", kButtonColor, 24, true));
  ribbon->_pages_showerAnim = H(root->addComponent<AnimateEvenWhenPaused>());
  ribbon->_pages_hiderAnim = H(root->addComponent<AnimateEvenWhenPaused>());
  ribbon->_showAbilsPage_CLIP.name = "ability_cards_show";
  ribbon->_hideAbilsPage_CLIP.name = "ability_cards_hide";
  ribbon->_showPerksPage_CLIP.name = "perk_cards_show";
  ribbon->_hidePerksPage_CLIP.name = "perk_cards_hide";
  ribbon->_abilsPage_go = H(abils);
  ribbon->_perksPage_go = H(perks);
  perks->setActive(false);
  return parts;
}

void AbilitiesPage_Builder::Awake_callback() {
  if (!_built) _room.make();
}

void AbilitiesPage_Builder::Start_FirstUpdate() {
  if (_built) return;
  _built = true;
  build(world(), &gameObject(), &_room);
}

}  // namespace hw
