// Registers the shop page's classes and fills the shop side of the scene hooks: a lost run that
// lowered a scene's difficulty and a won scene reach the live Shop_SceneDifficultyManager (none:
// nothing happens).
#pragma once

namespace hw {

void registerShopTypes();

}  // namespace hw
