/*
 * Loading turns the authored clip names into clips and hands them to setClips, which resets the
 * whole bag state. Draws then work on _toPlay_copy and _alreadyPlayed through a short-lived
 * ShuffleBag, while _toPlay keeps the full set for getClip and Count.
 */
#include "game/presentation/anim/RandomAudioScriptableObj.h"

#include "game/presentation/anim/ShuffleBag.h"

namespace hw {

void RandomAudioScriptableObj::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_toPlay", _toPlayNames);
  engine::field(v, "_alwaysTryPlayNew", _alwaysTryPlayNew);
}

void RandomAudioScriptableObj::onAfterLoad() {
  std::vector<AudioClipPtr> clips;
  // A name that yields no clip is skipped, so Count() can be smaller than the authored list and
  // later clips move down an index.
  for (const auto& ref : _toPlayNames)
    if (AudioClipPtr c = engine::audio::AudioClips::load(ref.name)) clips.push_back(std::move(c));
  setClips(std::move(clips));
}

void RandomAudioScriptableObj::setClips(std::vector<AudioClipPtr> clips) {
  _toPlay = std::move(clips);
  _toPlay_copy = _toPlay;
  _alreadyPlayed.clear();
  _alreadyPlayed.reserve(_toPlay.size());  // a whole pass of draws fits without growing during play
  // Makes the next draw shuffle the bag, which is still in authored order here.
  _neverShuffledYet = true;
}

RandomAudioScriptableObj::AudioClipPtr RandomAudioScriptableObj::getClip(int ix) const {
  // The sign is tested before the cast, because -1 as size_t would be huge; with 3 clips, -1 and 3
  // both give null.
  return ix >= 0 && size_t(ix) < _toPlay.size() ? _toPlay[size_t(ix)] : nullptr;
}

RandomAudioScriptableObj::AudioClipPtr RandomAudioScriptableObj::GetRandomClip() {
  // The bag holds references to these members, so the draw's changes stay in the asset.
  detail::ShuffleBag<AudioClipPtr> bag{_toPlay_copy, _alreadyPlayed, _neverShuffledYet};
  return bag.draw(_alwaysTryPlayNew).value_or(nullptr);
}

void RandomAudioScriptableObj::reInit_ToPlayInFuture_List() {
  detail::ShuffleBag<AudioClipPtr>{_toPlay_copy, _alreadyPlayed, _neverShuffledYet}.refill();
}

RandomAudioScriptableObj::AudioClipPtr RandomAudioScriptableObj::SelectClip(int ix, bool removeAfterSelect) {
  return detail::ShuffleBag<AudioClipPtr>{_toPlay_copy, _alreadyPlayed, _neverShuffledYet}
      .select(ix, removeAfterSelect)
      .value_or(nullptr);
}

}  // namespace hw
