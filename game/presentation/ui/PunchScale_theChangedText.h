// PunchScale_theChangedText: punches a text's scale whenever its text changes: outward for an
// increase (or any change that is not between two whole numbers), inward for a decrease.
// It watches the UI text of its own object or, when there is none, the text standing in the scene
// (WorldText) on it, whose object's scale it punches.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/world_text.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

class PunchScale_theChangedText : public CoreStepComponent {
 public:
  float _positive_punchDuration = 0.5f;
  float _positive_punchStr = 0.5f;
  int32_t _positive_punchVibratto = 7;
  float _positive_punchElasticity = 0;
  float _negative_punchDuration = 0.5f;
  float _negative_punchStr = -0.5f;
  int32_t _negative_punchVibratto = 7;
  float _negative_punchElasticity = 0;
  engine::Handle<engine::ui::Text> _textGUI;
  engine::Handle<engine::ui::WorldText> _text3D;
  std::string _old_text;

  void UpdateMe();
  void PunchScale(engine::ui::RectTransform* rectangle, std::string_view oldText, std::string_view newText);
  void punchTransform(engine::Transform* transform, std::string_view oldText, std::string_view newText);
  /// True when the change counts as an increase (the rule PunchScale uses).
  static bool isIncrease(std::string_view oldText, std::string_view newText);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void step() override { UpdateMe(); }
  void onStart() override;
};

}  // namespace hw
