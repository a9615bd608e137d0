// GameplayWarningsText: the HUD's warning line. ShowHide_2sec_text shows a line for about two
// seconds of real time; a new line replaces a showing one at once. The scene's single instance.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class GameplayWarningsText : public Monobehoover {
 public:
  /// The show-and-hide span in real seconds.
  static constexpr float kShowHideSeconds = 2.0f;

  engine::Handle<engine::ui::Text> _text;

  static GameplayWarningsText* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void ShowHide_2sec_text(std::string_view txt);
  bool isShowing() const { return _showing; }
  const std::string& shownText() const { return _shown; }
  /// Lines shown since creation (a replaced line counts too).
  int shownCount() const { return _shownCount; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;

 private:
  engine::Sequence hideAfterAWhile();
  void setVisible(bool on);

  static inline engine::Handle<GameplayWarningsText> _instance;
  engine::SequenceHandle _showHideTxt_crtn;
  bool _showing = false;
  std::string _shown;
  int _shownCount = 0;
};

}  // namespace hw
