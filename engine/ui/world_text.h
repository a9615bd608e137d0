// WorldText: text standing in the 3-D scene, of a given height in world units, facing the screen.
// It is drawn through a screen overlay of its own (a child canvas with one Text) that follows the
// projection of its object's position through the main camera in every late phase, so it keeps
// its size in the world as the camera moves; behind the camera it hides.
//
// Rules: the text and colour are copied to the overlay text only when they change; the follow
// step allocates nothing. Content fields: "text", "color", "height", "fontSize".
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace engine::ui {

class Text;
class RectTransform;

class WorldText : public Component {
 public:
  float height = 1.0f;  ///< world units of one line
  int fontSize = 48;    ///< the overlay text's size at which the glyphs are laid out

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  Color color() const { return color_; }
  void setColor(Color c);
  /// Where the text was drawn in the last late phase (pixels; z = distance), and whether it was.
  glm::vec3 lastScreenPoint() const { return lastScreen_; }
  bool drawnLastFrame() const { return drawn_; }
  /// The overlay text (null before creation).
  Text* overlayText() const;

  void describeFields(FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return kLateUpdateCall; }
  void onCreated() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroyed() override;
  void onLateUpdate() override;

 private:
  void push();
  std::string text_;
  Color color_{1, 1, 1, 1};
  Handle<Text> overlay_;
  Handle<RectTransform> rect_;
  Handle<GameObject> canvasObject_;
  glm::vec3 lastScreen_{0};
  bool drawn_ = false;
};

}  // namespace engine::ui
