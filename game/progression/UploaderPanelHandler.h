// UploaderPanelHandler: the base of the online-service panels that show a connection's progress
// on a bar. The bar is a fill rectangle whose anchors are stretched from where the editor put them
// (progress 0) to the whole parent (progress 1).
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class UploaderPanelHandler : public engine::Component {
 public:
  /// Editor data: the bar's fill rectangle (may be absent).
  engine::Handle<engine::ui::RectTransform> _loadbar_fill;
  /// The fill's anchors at creation: minimum x, minimum y, maximum x, maximum y.
  glm::vec4 _loadbarFill_startAnchorMinMax{0.0f};
  bool _connIsUploading = false;

  /// Clamps progress to 0..1 and stretches the fill's anchors by it: per axis, minimum =
  /// (1 - progress) * start minimum and maximum = start maximum + progress * (1 - start maximum).
  void adjustLoadbar(float progress);
  /// Removes every line feed, tab and carriage return from the message.
  static void e_backslashes(std::string& message);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  /// The creation step: remembers the fill's start anchors.
  void onCreated() override;
  /// The destruction step: nothing here.
  void onDestroyed() override {}
};

}  // namespace hw
