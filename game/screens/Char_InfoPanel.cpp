/*
 * Fills and animates a panel that describes one character. GetAndDisplayInfo_forCharacter rewrites
 * the texts and portrait, rebuilds one page per ability and restarts the page scroller; the
 * scroller's page-change event leads through OnHaveNewPage_Abil to ShowData, which writes the
 * ability texts. Those later calls read the page list and character handle left by the last
 * filling, so both are stored before the restart. Open and Close do no filling: they switch the
 * base class's open state and play a clip.
 */
#include "game/screens/Char_InfoPanel.h"

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/number_format.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/combat/abilities/I_AbilityBrain.h"

namespace hw {

namespace {

using engine::formatFixed_halfToEven;

// An unset or expired handle is skipped, so a layout may leave out any of these texts.
void setText(const engine::Handle<engine::ui::Text>& h, const std::string& s) {
  if (engine::ui::Text* t = h.get()) t->setText(s);
}

}  // namespace

void Char_InfoPanel::onCreated() {
  if (auto* rt = gameObject().getComponent<engine::ui::RectTransform>()) {
    // Drops whatever corner offsets the object was set up with.
    rt->setOffsetMin({0, 0});
    rt->setOffsetMax({0, 0});
  }
  for (size_t i = 0; i < _colorMarkButtons.size(); ++i) {
    if (engine::ui::Button* b = _colorMarkButtons[i].get()) {
      // The index is captured by value, so each button reports its own position instead of the
      // loop's changing counter.
      const int ix = static_cast<int>(i);
      b->onClick.add(engine::Delegate<void()>::lambda(this, [this, ix] { colorButtonPressed(ix); }));
    }
  }
  if (engine::ui::Button* b = _closeEntirePanel_Button.get())
    b->onClick.add(engine::Delegate<void()>(this, &Char_InfoPanel::OnCloseButton));
}

void Char_InfoPanel::onDestroyed() {
  // Removes the listener only if a filling added it. The delegate is built from the same object
  // and method as the one added, so the two correspond.
  if (PageScroller* s = _abils_page_scroller.get(); s && _listeningToPages)
    s->_onNew_currPageAccquired.remove(engine::Delegate<void(engine::ui::RectTransform*, engine::ui::RectTransform*)>(
        this, &Char_InfoPanel::OnHaveNewPage_Abil));
}

void Char_InfoPanel::colorButtonPressed(int i) { engine::log::info("color button pressed" + std::to_string(i)); }

Character* Char_InfoPanel::currShown_Character() const { return _character.get(); }

// Plays a clip on the panel's animator. An empty clip name, a failed load or a missing animator
// all take the immediate path, so hiding works without any animation set up.
void Char_InfoPanel::playClip(const engine::AssetRef<engine::animation::AnimationClip>& clip, bool deactivateWhenDone) {
  AnimateEvenWhenPaused* anim = _entirePanel_anim.get();
  engine::animation::AnimationClipPtr c = clip.empty() ? nullptr : engine::animation::AnimationClips::load(clip.name);
  if (!anim || !c) {
    // Without an animator or a clip the panel shows or hides at once.
    if (deactivateWhenDone) gameObject().setActive(false);
    return;
  }
  anim->setClip(std::move(c));
  // The completion callback runs later, when the animator may be gone, so it holds a checked
  // handle and not the raw pointer.
  engine::Handle<AnimateEvenWhenPaused> h(anim);
  anim->Play(
      [h, deactivateWhenDone] {
        if (!deactivateWhenDone) return;
        if (AnimateEvenWhenPaused* a = h.get()) a->gameObject().setActive(false);
      },
      true);
}

// The base call comes first because it activates the object and closes the other panels. _OnOpened
// is raised once the clip has been started, not when it has finished.
void Char_InfoPanel::Open() {
  InfoPanel::Open();
  playClip(_show_entirePanel_CLIP, false);
  _OnOpened();
}

void Char_InfoPanel::Close() {
  // Opening any panel calls Close on every other listed one, open or not. This check keeps an
  // already closed panel from raising _OnWillClose and playing its hide clip again.
  if (!_isOpen) return;
  // Raised before the base call, so listeners still see isShowing() as true.
  _OnWillClose();
  InfoPanel::Close();
  playClip(_hide_entirePanel_CLIP, true);
}

Char_InfoPanel::StatLines Char_InfoPanel::statLines_for(const Character& character) {
  const CharacterStats& s = character.character_stats();
  auto usable = [&s](StatName n) { return s.stat_toUsableValue(n, s.getCurrent_stat(n)); };
  auto maxUsable = [&s](StatName n) { return s.stat_toUsableValue(n, s.get_statMaximum(n)); };
  StatLines l;
  // Halves go to the even neighbour: a usable health of 350.5 prints as 350, and 351.5 as 352.
  l.health = formatFixed_halfToEven(usable(StatName::health), 0) + " / " +
             formatFixed_halfToEven(maxUsable(StatName::health), 0);
  // Usable armour is a fraction, hence the factor 100: raw 45 with usable 0.125 gives "45
  // (12.5%)".
  l.armor = formatFixed_halfToEven(s.getCurrent_stat(StatName::armor), 0) + " (" +
            formatFixed_halfToEven(usable(StatName::armor) * 100.0, 1) + "%)";
  l.speed = "x" + formatFixed_halfToEven(usable(StatName::movement_speed), 2);
  l.haste = formatFixed_halfToEven(s.getCurrent_stat(StatName::haste), 0) + " (x" +
            formatFixed_halfToEven(usable(StatName::haste), 2) + ")";
  return l;
}

void Char_InfoPanel::GetAndDisplayInfo_forCharacter(Character& character) {
  // Blanked first because the ability texts are written again only when a page comes into view; a
  // character without abilities keeps them empty.
  setText(_abilityDescriptionText, "");
  setText(_abilityNameText, "");
  setText(_Character_NameText, "");

  PageScroller* scroller = _abils_page_scroller.get();
  engine::ui::RectTransform* content = scroller ? scroller->_contentObject.get() : nullptr;
  // Emptied even when there is no scroller content, so pages() does not keep the previous
  // character's entries.
  _abilType_toPageScroller_PageData.clear();
  if (content) {
    // Out of the content first, then destroyed: the new pages below are the content's only children.
    const auto kids = content->gameObject().children();
    // Detaching a child changes the parent's child list, so the loop walks its own copy.
    std::vector<engine::GameObject*> old(kids.begin(), kids.end());
    for (engine::GameObject* child : old) {
      child->setParent(nullptr, false);
      world().destroy(child);
    }
  }

  // Must be set before the scroller restarts, since ShowData expands the description for this
  // character.
  _character = engine::Handle<Character>(&character);
  setText(_Character_lvlText, std::to_string(character.Level_1based()));
  setText(_Character_NameText, character.inGame_name());
  if (engine::ui::Image* img = _portrait_img.get()) {
    const bool has = !character.portrait().empty();
    img->setSprite(has ? engine::ui::loadSprite(character.portrait().name) : nullptr);
    img->setEnabled(has);  // an image without a sprite would draw a flat square
  }

  const StatLines lines = statLines_for(character);
  setText(_healthStatText, lines.health);
  setText(_armorStatText, lines.armor);
  setText(_speedStatText, lines.speed);
  setText(_hasteStatText, lines.haste);

  // Null infos are dropped here, which lets the later steps dereference abilInfo unchecked. The
  // list keeps plain pointers, so the infos must outlive it.
  if (I_AbilityBrain* brain = character.abilityBrain_interface())
    for (const AbilityInfo* info : brain->abil_infos_copy())
      if (info) _abilType_toPageScroller_PageData.push_back({info, {}});

  engine::GameObject* tmpl = _abilityPage_template.get();
  if (content && tmpl) {
    for (PageScroller_PageData& page : _abilType_toPageScroller_PageData) {
      engine::GameObject* go = engine::content::instantiateCopy(world(), tmpl, &content->gameObject());
      // A failed copy leaves its entry with an empty handle, which the thumbnail loop and the page
      // lookup pass over.
      if (!go) continue;
      // Activated explicitly, so the template itself can stay inactive.
      go->setActive(true);
      page.page_GO_instance = engine::Handle<engine::GameObject>(go);
    }
    for (PageScroller_PageData& page : _abilType_toPageScroller_PageData) {
      engine::GameObject* go = page.page_GO_instance.get();
      if (!go || go->children().empty()) continue;
      if (auto* img = go->children().front()->getComponent<engine::ui::Image>()) {
        const bool has = !page.abilInfo->thumbnail.empty();
        img->setSprite(has ? engine::ui::loadSprite(page.abilInfo->thumbnail.name) : nullptr);
        img->setEnabled(has);  // no thumbnail: nothing drawn rather than a flat square
      }
    }
  } else if (!_abilType_toPageScroller_PageData.empty()) {
    engine::log::warning("Char_InfoPanel on " + std::string(gameObject().name()) +
                         ": no page scroller content or page template");
  }

  if (_abilType_toPageScroller_PageData.empty() || !scroller) return;
  engine::GameObject* first = _abilType_toPageScroller_PageData.front().page_GO_instance.get();
  engine::ui::RectTransform* firstRect = first ? first->getComponent<engine::ui::RectTransform>() : nullptr;
  if (!firstRect) return;
  // Subscribes at the first filling that yields a usable first page. The flag keeps later fillings
  // from adding a second listener, which would write the texts twice per page change.
  if (!_listeningToPages) {
    scroller->_onNew_currPageAccquired.add(
        engine::Delegate<void(engine::ui::RectTransform*, engine::ui::RectTransform*)>(
            this, &Char_InfoPanel::OnHaveNewPage_Abil));
    _listeningToPages = true;
  }
  // Restarted after subscribing, so a page change raised during the restart also reaches
  // OnHaveNewPage_Abil.
  scroller->instant_ReStart(firstRect, firstRect);
}

// Finds the ability by comparing page objects, not positions. A page that is not in the current
// list, such as one from an earlier filling, changes nothing.
void Char_InfoPanel::OnHaveNewPage_Abil(engine::ui::RectTransform* /*prevCurrPage*/,
                                        engine::ui::RectTransform* newCurrPage) {
  if (!newCurrPage) return;
  for (const PageScroller_PageData& page : _abilType_toPageScroller_PageData) {
    if (page.page_GO_instance.get() == &newCurrPage->gameObject()) {
      ShowData(*page.abilInfo);
      return;
    }
  }
}

// The character is looked up through its handle on each call, so one destroyed since the filling
// is passed on as null.
void Char_InfoPanel::ShowData(const AbilityInfo& info) {
  setText(_abilityNameText, info.inGameName);
  setText(_abilityDescriptionText,
          AbilityInfo::ParseDescription_forParams(info, info.description, _character.get(), true));
}

// The open and close callbacks, page list, shown character and listening flag are not described
// here.
void Char_InfoPanel::describeFields(engine::FieldVisitor& v) {
  InfoPanel::describeFields(v);
  engine::field(v, "_Character_lvlText", _Character_lvlText);
  engine::field(v, "_Character_NameText", _Character_NameText);
  engine::field(v, "_portrait_img", _portrait_img);
  engine::field(v, "_abilityNameText", _abilityNameText);
  engine::field(v, "_abilityDescriptionText", _abilityDescriptionText);
  engine::field(v, "_healthStatText", _healthStatText);
  engine::field(v, "_armorStatText", _armorStatText);
  engine::field(v, "_speedStatText", _speedStatText);
  engine::field(v, "_hasteStatText", _hasteStatText);
  engine::field(v, "_abils_page_scroller", _abils_page_scroller);
  engine::field(v, "_abilityPage_template", _abilityPage_template);
  engine::field(v, "_closeEntirePanel_Button", _closeEntirePanel_Button);
  engine::field(v, "_colorMarkButtons", _colorMarkButtons);
  engine::field(v, "_entirePanel_anim", _entirePanel_anim);
  engine::field(v, "_show_entirePanel_CLIP", _show_entirePanel_CLIP);
  engine::field(v, "_hide_entirePanel_CLIP", _hide_entirePanel_CLIP);
}

}  // namespace hw
