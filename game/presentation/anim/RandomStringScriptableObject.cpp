/*
 * Keeps the authored strings in _toChooseFrom and draws from a working copy, with used strings
 * kept in _alreadyChosen. Each call wraps those members by reference in a temporary ShuffleBag, so
 * progress through a pass lasts between calls.
 */
#include "game/presentation/anim/RandomStringScriptableObject.h"

#include "game/presentation/anim/ShuffleBag.h"

namespace hw {

void RandomStringScriptableObject::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_toChooseFrom", _toChooseFrom);
  engine::field(v, "_alwaysTryChooseNew", _alwaysTryChooseNew);
}

// Takes its argument by value because onAfterLoad passes _toChooseFrom itself: the list is copied
// before being replaced, and the bag restarts unshuffled.
void RandomStringScriptableObject::setStrings(std::vector<std::string> strings) {
  _toChooseFrom = std::move(strings);
  _toChooseFrom_copy = _toChooseFrom;
  _alreadyChosen.clear();
  _neverShuffledYet = true;
}

std::optional<std::string> RandomStringScriptableObject::GetRandomString() {
  return detail::ShuffleBag<std::string>{_toChooseFrom_copy, _alreadyChosen, _neverShuffledYet}.draw(
      _alwaysTryChooseNew);
}

void RandomStringScriptableObject::reInit_ToSelectInFuture_List() {
  detail::ShuffleBag<std::string>{_toChooseFrom_copy, _alreadyChosen, _neverShuffledYet}.refill();
}

std::optional<std::string> RandomStringScriptableObject::SelectString(int ix, bool removeAfterSelect) {
  return detail::ShuffleBag<std::string>{_toChooseFrom_copy, _alreadyChosen, _neverShuffledYet}.select(
      ix, removeAfterSelect);
}

}  // namespace hw
