/*
 * Runs the choice of the next scene as a chain of sequences over three cards. The dealer plays the
 * deal clip, fills and flips the cards, and gives each a callback that only sets a flag in
 * `_clicked`; the sequence polls those flags, so a tap never runs the selection itself. After a
 * choice a second sequence waits, moves the card to the centre and reports the scene name.
 * `RecordTransforms_and_HideElements` stores the layout that `RevertDealer_toOriginalState` brings
 * back. Card handles are tested before use, so an unset card is skipped.
 */
#include "game/scenes/flow/NextScene_Cards.h"

#include <algorithm>

#include "engine/content/scene_manager.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/SceneLoading_Resources.h"

namespace hw {

using end_panels::clipLength;
using end_panels::clipToFirstFrame;
using end_panels::playClip;

// NextScene_Card ---------------------------------------------------------------------------------

void NextScene_Card::Init(const std::string& scene_inGameName) {
  _sceneName = scene_inGameName;
  if (engine::ui::Text* t = _cardName_text.get()) t->setText(scene_inGameName);
  // The difficulty is 0-based for the colour table but shown from 1: a result of 0 reads "1" and
  // takes the first colour. An index outside the table still has its number written, while the
  // text keeps the colour it had.
  const int32_t d = SceneDifficulty::scene_classicDifficul_0based(scene_inGameName);
  if (engine::ui::Text* t = _cardDifficulty_text.get()) {
    t->setText(std::to_string(d + 1));
    if (d >= 0 && static_cast<size_t>(d) < SceneDifficulty::_sceneDifficultyColors.size()) {
      const glm::vec4 c = SceneDifficulty::_sceneDifficultyColors[static_cast<size_t>(d)];
      t->color = engine::Color(c.r, c.g, c.b, c.a);
    } else {
      engine::log::warning("NextScene_Card: \"" + scene_inGameName + "\" has no difficulty colour for " +
                           std::to_string(d) + "; the colour stays");
    }
  }
  if (engine::ui::Image* img = _img.get())
    if (SceneLoading::SceneLoading_Resources* pictures = SceneLoading::SceneLoading_Resources::instance())
      if (auto sprite = pictures->get_sceneCardSprite(scene_inGameName)) img->setSprite(sprite);
}

// Arms the card for one tap. The newest callback replaces an earlier one even when the card is
// already listening.
void NextScene_Card::Anim_flipCard(engine::SmallFunction<void()> onCardClicked) {
  _onCardClicked = std::move(onCardClicked);
  if (engine::ui::Button* b = _cardButton.get()) {
    b->interactable = true;
    // `_listening` mirrors whether the listener is on the button, so flipping an armed card again
    // does not add it twice and make one tap count as two.
    if (!_listening) b->onClick.add({this, &NextScene_Card::OnCardClicked});
  }
  _listening = true;
  playClip(_anim.get(), _flipCard_CLIP);
}

void NextScene_Card::OnCardClicked() {
  if (!_listening) return;
  // A tap can arrive during the flip. The running clip is brought to its end first, so the click
  // clip does not start from a half-turned card.
  if (AnimateEvenWhenPaused* anim = _anim.get(); anim && anim->isPlaying()) anim->ToLastFrame_thenComplete(false);
  playClip(_anim.get(), _cardClicked_CLIP);
  // The button is switched off before the callback runs, so a second tap cannot report the same
  // card again.
  disableButton();
  if (_onCardClicked) _onCardClicked();
}

// May be called in any state: the listener is removed only if it was added, and the button ends up
// not interactable either way. Recording, reverting and destruction all rely on this.
void NextScene_Card::disableButton() {
  if (engine::ui::Button* b = _cardButton.get()) {
    if (_listening) b->onClick.remove({this, &NextScene_Card::OnCardClicked});
    b->interactable = false;
  }
  _listening = false;
}

void NextScene_Card::Hide_as_nonSelected() { playClip(_anim.get(), _card_hideAsNotSelected_CLIP); }

void NextScene_Card::recordAndHide() {
  disableButton();
  if (RevertTransform* r = _revertTransf_B.get()) r->Record();
}

void NextScene_Card::revert() {
  disableButton();
  if (RevertTransform* r = _revertTransf_B.get()) r->Revert();
}

void NextScene_Card::onDestroyed() { disableButton(); }

void NextScene_Card::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_revertTransf_B", _revertTransf_B);
  engine::field(v, "_anim", _anim);
  engine::field(v, "_cardName_text", _cardName_text);
  engine::field(v, "_cardDifficulty_text", _cardDifficulty_text);
  engine::field(v, "_img", _img);
  engine::field(v, "_cardButton", _cardButton);
}

// NextScene_3_Cards_Dealer -----------------------------------------------------------------------

namespace {
// The scenes found in the content so far (class-wide: the content does not change in a run; a
// scene not found is looked for again at each deal, so its warning is given each time).
std::vector<std::string>& scenesFound() {
  static std::vector<std::string> found;
  return found;
}
bool sceneInContent(const std::string& name) {
  std::vector<std::string>& found = scenesFound();
  if (std::find(found.begin(), found.end(), name) != found.end()) return true;
  if (!engine::content::SceneManager::sceneExists(name)) return false;
  // Only hits are remembered. A name that was not found goes back to `sceneExists` on the next
  // call, so it can still be found later.
  found.push_back(name);
  return true;
}
}  // namespace

void NextScene_3_Cards_Dealer::findScenesAhead() {
  for (const std::string& name : SceneLoading::SwitchingScenes::scene_inGameNames) (void)sceneInContent(name);
}

std::vector<std::string> NextScene_3_Cards_Dealer::dealableScenes(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  dealableScenes(names, out);
  return out;
}

// Compacts the found names to the front of `into`, overwriting what was there. With names A, X, B
// and no scene X, A goes to slot 0, B to slot 1, and the final resize to 2 drops older entries
// behind them.
void NextScene_3_Cards_Dealer::dealableScenes(const std::vector<std::string>& names, std::vector<std::string>& into) {
  size_t kept = 0;
  for (const std::string& n : names) {
    if (!sceneInContent(n)) {
      engine::log::warning("NextScene_3_Cards_Dealer: there is no scene \"" + n + "\" in the content; its card is not dealt");
      continue;
    }
    if (kept < into.size())
      into[kept] = n;  // the entry's storage is reused
    else
      into.push_back(n);
    ++kept;
  }
  into.resize(kept);
}

void NextScene_3_Cards_Dealer::RecordTransforms_and_HideElements() {
  for (size_t i = 0; i < 3; ++i) {
    if (RevertTransform* r = _sceneCard_revertTransf_A[i].get()) r->Record();
    if (NextScene_Card* c = _sceneCards[i].get()) c->recordAndHide();
  }
}

void NextScene_3_Cards_Dealer::RevertDealer_toOriginalState() {
  if (_deal) stopSequence(_deal);
  _deal = {};
  // Stopping `_deal` does not reach the sequence that follows a choice, because its handle is not
  // kept. This call ends that one too, so it cannot raise the callback after the revert.
  stopAllSequences();
  _waitingForChoice = false;
  for (size_t i = 0; i < 3; ++i) {
    if (RevertTransform* r = _sceneCard_revertTransf_A[i].get()) r->Revert();
    if (NextScene_Card* c = _sceneCards[i].get()) c->revert();
    if (engine::ui::CanvasGroup* g = _sceneCard_canvGrp[i].get()) g->alpha = 1;
  }
}

void NextScene_3_Cards_Dealer::dealSceneCards_promptToSelect(const std::vector<std::string>& sceneNames) {
  gameObject().setActive(true);
  if (sceneNames.size() < 3)
    engine::log::warning("NextScene_3_Cards_Dealer: " + std::to_string(sceneNames.size()) +
                         " scenes to deal instead of 3; the other cards stay away");
  // A deal still running is stopped first, or two sequences would drive the same cards and flags.
  if (_deal) stopSequence(_deal);
  _deal = startSequence(Chain_crtn(sceneNames));
}

// The names are taken by value because the sequence outlives the call that starts it, and the
// caller's list may change or go away during the waits.
engine::Sequence NextScene_3_Cards_Dealer::Chain_crtn(std::vector<std::string> names) {
  _clicked = {};
  _chosen.clear();
  const size_t n = std::min<size_t>(names.size(), 3);
  // The holder and the cards are put on the first frame of their clips before the cards are
  // activated, so no card shows the end pose of an earlier deal.
  clipToFirstFrame(_sceneCardsHolder_anim.get(), _dealSceneCards_CLIP);
  for (size_t i = 0; i < 3; ++i) {
    NextScene_Card* c = _sceneCards[i].get();
    if (!c) continue;
    clipToFirstFrame(c->_anim.get(), c->_flipCard_CLIP);
    c->gameObject().setActive(i < n);  // a card without a scene stays away
  }
  playClip(_sceneCardsHolder_anim.get(), _dealSceneCards_CLIP);
  co_await engine::WaitRealtimeSeconds{clipLength(_dealSceneCards_CLIP)};
  for (size_t i = 0; i < n; ++i)
    if (NextScene_Card* c = _sceneCards[i].get()) c->Init(names[i]);
  // The flags are read only once every card has been flipped (and so can take a tap).
  for (size_t i = 0; i < n; ++i) {
    if (NextScene_Card* c = _sceneCards[i].get()) {
      const engine::Handle<NextScene_3_Cards_Dealer> self(this);
      c->Anim_flipCard([self, i] {
        if (NextScene_3_Cards_Dealer* d = self.get()) d->_clicked[i] = true;
      });
    }
    // The gap lies only between flips: with three cards they start at about 0, 0.1 and 0.2
    // seconds, and polling begins right after the last. A card tapped earlier keeps its flag set
    // until then.
    if (i + 1 < n) co_await engine::WaitRealtimeSeconds{kFlipGap};
  }
  if (n == 0) {
    engine::log::error("NextScene_3_Cards_Dealer: no scene to deal; the panel waits for nothing");
    co_return;
  }
  _waitingForChoice = true;
  while (!_clicked[0] && !_clicked[1] && !_clicked[2]) co_await engine::NextFrame{};
  _waitingForChoice = false;
  // The lowest index wins when several flags are set: false, true, true gives card 1, and card 2
  // is put away with the rest.
  const size_t chosen = _clicked[0] ? 0 : _clicked[1] ? 1 : 2;
  // Cards tapped together with the chosen one stop waiting too: one choice per deal.
  for (size_t i = 0; i < n; ++i)
    if (NextScene_Card* c = _sceneCards[i].get(); c && i != chosen) {
      c->disableButton();
      c->Hide_as_nonSelected();
    }
  CardClicked_info info;
  if (NextScene_Card* c = _sceneCards[chosen].get()) info._sceneName = c->_scene_inGameName();
  info._clipToPlay = _sceneCard_toCenter_CLIP[chosen];
  _chosen = info._sceneName;
  // The handle is dropped before the follow-up starts, since this sequence is about to end and
  // `_deal` should not refer to it any longer.
  _deal = {};
  startSequence(anims_onSelectedCard(std::move(info)));
}

// Lets the time of two clips pass, then starts the move to the centre and raises the callback in
// the same step. The listener is therefore called while the card may still be moving.
engine::Sequence NextScene_3_Cards_Dealer::anims_onSelectedCard(CardClicked_info info) {
  co_await engine::WaitRealtimeSeconds{clipLength(_flipSelectedCard_frontToBack_CLIP)};
  co_await engine::WaitRealtimeSeconds{clipLength(_1st_sceneCard_fallDown_CLIP)};
  playClip(_sceneCardsHolder_anim.get(), info._clipToPlay);
  _on_SceneCard_clicked(info._sceneName);
}

void NextScene_3_Cards_Dealer::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_sceneCardsHolder_anim", _sceneCardsHolder_anim);
  engine::field(v, "_1st_sceneCard", _sceneCards[0]);
  engine::field(v, "_2nd_sceneCard", _sceneCards[1]);
  engine::field(v, "_3rd_sceneCard", _sceneCards[2]);
  engine::field(v, "_1st_SceneCard_revertTransf_A", _sceneCard_revertTransf_A[0]);
  engine::field(v, "_2nd_SceneCard_revertTransf_A", _sceneCard_revertTransf_A[1]);
  engine::field(v, "_3rd_SceneCard_revertTransf_A", _sceneCard_revertTransf_A[2]);
  engine::field(v, "_1st_sceneCard_canvGrp", _sceneCard_canvGrp[0]);
  engine::field(v, "_2nd_sceneCard_canvGrp", _sceneCard_canvGrp[1]);
  engine::field(v, "_3rd_sceneCard_canvGrp", _sceneCard_canvGrp[2]);
}

}  // namespace hw
