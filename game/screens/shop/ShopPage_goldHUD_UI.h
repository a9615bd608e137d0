// The shop page's gold counter: its number rolls to a new value over a duration on unscaled time.
// A roll started while another runs starts from the previous target, not from the number shown.
#pragma once

#include <cstdint>
#include <string>

namespace hw::GameShopPage {

class ShopPage_goldHUD_UI {
 public:
  int32_t currGoldNum() const { return _currGoldNum; }
  void currGoldNum(int32_t v) { _currGoldNum = v; }

  /// Starts rolling the text from `currGoldNum` to `newNum`; `currGoldNum` becomes `newNum` at once.
  /// The first frame of the roll is drawn now. A duration of 0 or less (or not finite) writes the
  /// number at once.
  void Roll_GoldText_To(int32_t newNum, float duration, float unscaledNow);
  /// The roll's step for this frame.
  void Update(float unscaledNow);

  bool isRolling() const { return _rolling; }
  const std::string& text() const { return _goldNumText; }
  /// The number shown for a roll from `from` to `to` at fraction t (clamped to 0..1), truncated
  /// toward zero; the sum is taken in 64 bits so no pair of 32-bit values overflows.
  static int32_t rolledValue(int32_t from, int32_t to, double t);

 private:
  int32_t _currGoldNum = 0;
  std::string _goldNumText = "0";
  bool _rolling = false;
  int32_t _from = 0, _to = 0;
  float _start = 0, _duration = 0;
};

}  // namespace hw::GameShopPage
