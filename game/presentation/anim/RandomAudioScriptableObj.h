// RandomAudioScriptableObj: a data asset holding a set of clips handed out as a shuffle bag (or,
// with _alwaysTryPlayNew clear, freely at random). The bag lives in the asset, so every user of
// the same asset draws from one bag. Clips are compared by identity.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/data_asset.h"
#include "engine/core/fields.h"

namespace hw {

class RandomAudioScriptableObj : public engine::DataAsset {
 public:
  using AudioClipPtr = engine::audio::AudioClipPtr;

  /// The next clip, or null when the asset holds no clip.
  AudioClipPtr GetRandomClip();
  AudioClipPtr getClip(int ix) const;
  int Count() const { return int(_toPlay.size()); }
  /// Replaces the authored set and refills the bag (what loading does; tests use it directly).
  void setClips(std::vector<AudioClipPtr> clips);

  void describeFields(engine::FieldVisitor& v) override;
  void onAfterLoad() override;

  const std::vector<AudioClipPtr>& bag() const { return _toPlay_copy; }
  const std::vector<AudioClipPtr>& alreadyPlayed() const { return _alreadyPlayed; }

  std::vector<engine::AssetRef<engine::audio::AudioClip>> _toPlayNames;
  bool _alwaysTryPlayNew = true;

 private:
  void reInit_ToPlayInFuture_List();
  AudioClipPtr SelectClip(int ix, bool removeAfterSelect);

  std::vector<AudioClipPtr> _toPlay;
  std::vector<AudioClipPtr> _toPlay_copy;
  std::vector<AudioClipPtr> _alreadyPlayed;
  bool _neverShuffledYet = true;
};

}  // namespace hw
