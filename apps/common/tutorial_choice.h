// Whether a run of the apps gets the first-run tutorial. A run without a player (the bot, the
// headless runner) is not a player's first start: it marks the tutorial as completed in the data
// folder's preferences, as a player's first run leaves them when it ends (the completion, and the
// news panel's edition recorded as seen by a new player), so a fresh folder's start-up road goes
// straight into a normal run. A run asked to play the tutorial leaves the preferences as they are;
// in the tutorial scene it also sets the tutorial waiting, as the settings' replay button does.
#pragma once

#include <string>

namespace hw::app {

/// Call after the preference store is installed and before the first scene loads.
void chooseTutorial(bool playTutorial, const std::string& firstScene);

}  // namespace hw::app
