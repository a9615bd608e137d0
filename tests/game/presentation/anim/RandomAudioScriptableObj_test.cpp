// The shuffle bag over 1, 2 and 3 or more clips, and one bag shared by all users.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/random.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"
#include "game/presentation/anim/RandomStringScriptableObject.h"

namespace {

using engine::audio::AudioClip;
using engine::audio::AudioClipPtr;

// Draws from random clip and string sets and checks the shuffle bag behind them. A pass is as many
// draws as the set has entries, and the tests gather one pass in a std::set, so a repeated entry
// shows up as a smaller size. The last draw is carried into the next pass to catch a repeat across
// the border between two passes.
std::vector<AudioClipPtr> clips(int n) {
  std::vector<AudioClipPtr> out;
  for (int i = 0; i < n; ++i)
    out.push_back(std::make_shared<AudioClip>("c" + std::to_string(i), 1, 8000, std::vector<float>(8)));
  return out;
}

TEST(RandomAudioScriptableObj, EveryClipOncePerPassAndNoRepeatAcrossPassesFromThree) {
  for (int n : {1, 2, 3, 5}) {
    // The generator is shared by the process, so a fixed seed for each size makes the draws
    // repeatable.
    engine::Random::shared().seed(uint64_t(n) * 77);
    hw::RandomAudioScriptableObj set;
    set.setClips(clips(n));
    AudioClipPtr previous;
    bool repeatedAcrossPass = false;
    for (int pass = 0; pass < 40; ++pass) {
      std::set<const AudioClip*> seen;
      for (int i = 0; i < n; ++i) {
        AudioClipPtr c = set.GetRandomClip();
        ASSERT_TRUE(c);
        seen.insert(c.get());
        // The first draw of a pass is compared with the last of the one before; on the first pass
        // previous is still null and cannot match a clip.
        if (i == 0 && c == previous) repeatedAcrossPass = true;
        previous = c;
      }
      EXPECT_EQ(int(seen.size()), n) << n << " clips, pass " << pass;
    }
    // One clip has to repeat at each border, and for two the test makes no demand.
    if (n >= 3) {
      EXPECT_FALSE(repeatedAcrossPass) << n;
    }
  }
}

TEST(RandomAudioScriptableObj, TwoUsersShareOneBag) {
  hw::RandomAudioScriptableObj set;
  set.setClips(clips(4));
  // Two draws through each pointer make one pass of four. With a bag for each user the same clip
  // could come up twice.
  hw::RandomAudioScriptableObj* userA = &set;
  hw::RandomAudioScriptableObj* userB = &set;
  std::set<const AudioClip*> seen;
  for (int i = 0; i < 2; ++i) {
    seen.insert(userA->GetRandomClip().get());
    seen.insert(userB->GetRandomClip().get());
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(set.bag().empty());
}

TEST(RandomAudioScriptableObj, EmptySetsGiveNothingAndFreeModeNeverMovesClips) {
  hw::RandomAudioScriptableObj empty;
  EXPECT_EQ(empty.GetRandomClip(), nullptr);
  hw::RandomStringScriptableObject noStrings;
  EXPECT_FALSE(noStrings.GetRandomString());
  hw::RandomAudioScriptableObj free;
  free._alwaysTryPlayNew = false;
  free.setClips(clips(3));
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(free.GetRandomClip());
  // In this mode 20 draws leave the three clips in the bag and list none as played.
  EXPECT_EQ(free.bag().size(), 3u);
  EXPECT_TRUE(free.alreadyPlayed().empty());
}

TEST(RandomStringScriptableObject, StringsFollowTheSameBag) {
  hw::RandomStringScriptableObject set;
  set.setStrings({"a", "b", "c"});
  std::string last;
  for (int pass = 0; pass < 20; ++pass) {
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
      std::string s = *set.GetRandomString();
      if (i == 0) {
        EXPECT_NE(s, last);
      }
      seen.insert(s);
      last = s;
    }
    EXPECT_EQ(seen.size(), 3u);
  }
}

}  // namespace
