// ParamsSetter_ResponseUI: writes fields of another component from authored text specs
// ("name<type>value") a number of frames after creation (during creation when 0).
// Only fields the component's type describes (its editor-set fields) are writable. A spec with
// fewer than three parts, an unknown field, a field of another kind or a value that does not
// convert is logged and ends the list; a type outside bool, int, float, string, vector2 and
// vector3 leaves the field unchanged and the next spec is applied.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace hw {

class ParamsSetter_ResponseUI : public engine::Component {
 public:
  engine::Handle<engine::Component> _toTweak;
  int32_t skipNumFramesBeforeAdjust = 0;
  std::vector<std::string> _paramName_type_value;

  /// Applies one spec; false when it failed (logged) and the list must stop.
  bool tweakParam(const std::string& paramSettings);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;

 private:
  static engine::Sequence adjust(engine::Handle<ParamsSetter_ResponseUI> self, int frames);
  void applyAll();
};

}  // namespace hw
