#include "game/screens/shop/ShopPage_goldHUD_UI.h"

#include <algorithm>
#include <cmath>

namespace hw::GameShopPage {

int32_t ShopPage_goldHUD_UI::rolledValue(int32_t from, int32_t to, double t) {
  if (!(t > 0)) return from;  // also NaN
  if (t >= 1) return to;
  const double v = static_cast<double>(from) + (static_cast<double>(static_cast<int64_t>(to) - from)) * t;
  const double tr = std::trunc(v);
  // Between from and to, so inside the 32-bit range.
  return static_cast<int32_t>(std::clamp(tr, static_cast<double>(std::min(from, to)), static_cast<double>(std::max(from, to))));
}

void ShopPage_goldHUD_UI::Roll_GoldText_To(int32_t newNum, float duration, float unscaledNow) {
  _rolling = false;
  _from = _currGoldNum;
  _to = newNum;
  _currGoldNum = newNum;
  if (!(duration > 0) || !std::isfinite(duration)) {
    _goldNumText = std::to_string(newNum);
    return;
  }
  _rolling = true;
  _start = unscaledNow;
  _duration = duration;
  Update(unscaledNow);
}

void ShopPage_goldHUD_UI::Update(float now) {
  if (!_rolling) return;
  const double t = std::clamp(static_cast<double>(now - _start) / _duration, 0.0, 1.0);
  if (t >= 1) {
    _goldNumText = std::to_string(_to);
    _rolling = false;
    return;
  }
  _goldNumText = std::to_string(rolledValue(_from, _to, t));
}

}  // namespace hw::GameShopPage
