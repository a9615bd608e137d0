// Registers the card pages' types and installs the records' hooks into the pages.
#pragma once

namespace hw {

void registerCardsTypes();

}  // namespace hw
