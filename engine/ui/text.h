// Text: a UI graphic that lays out a string in its rectangle with a TrueType font.
//
// Fonts are read with stb_truetype and baked once per font into a glyph atlas (ASCII and
// Latin-1) at a fixed pixel height; other sizes scale those glyphs. The font cache belongs to the
// world's UiSystem; without one, or without a readable font file, texts are measured with a
// fixed advance of 0.5 x size per character and draw nothing (one log line per missing font).
// The default font is DejaVu Sans from the set-up script's fonts-dejavu-core package.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object_memory_allocator.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine::ui {

/// The number in the format "0", "0.0", "0.00" (as many decimals as zeros after the point),
/// rounded half away from zero.
std::string formatNumber(double value, const std::string& format);

struct GlyphInfo {
  glm::vec4 uv{0};      ///< u, v, width, height in the atlas
  glm::vec2 size{0};    ///< quad size at the bake height
  glm::vec2 offset{0};  ///< bottom-left of the quad from the pen on the baseline, y up
  float advance = 0;
};

class Font {
 public:
  /// Reads and bakes a TrueType file; null (with `error`) when it cannot.
  static std::shared_ptr<Font> load(const std::string& path, std::string* error = nullptr);
  const std::string& name() const { return name_; }
  /// Glyph of a code point at the bake height (null when the atlas lacks it).
  const GlyphInfo* glyph(uint32_t codepoint) const;
  float bakeHeight() const { return bakeHeight_; }
  float ascent() const { return ascent_; }    ///< at the bake height
  float descent() const { return descent_; }  ///< negative
  float lineGap() const { return lineGap_; }
  std::shared_ptr<Texture> atlas() const { return atlas_; }

 private:
  std::string name_;
  float bakeHeight_ = 48;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::map<uint32_t, GlyphInfo> glyphs_;
  std::shared_ptr<Texture> atlas_;
};

class FontCache {
 public:
  /// The font of that name ("" or "Default" is DejaVu Sans), or null after one log line.
  std::shared_ptr<Font> get(const std::string& name);
  static std::string defaultFontPath();

 private:
  std::map<std::string, std::shared_ptr<Font>> fonts_;
};

enum class HorizontalWrap { Wrap = 0, Overflow = 1 };
enum class VerticalWrap { Truncate = 0, Overflow = 1 };

/// One laid-out glyph quad in the rectangle's local frame.
struct TextGlyphQuad {
  glm::vec2 min{0}, max{0};
  glm::vec4 uv{0};
};

class Text : public Graphic, public LayoutElementSource {
 public:
  std::string fontName;  ///< "" for the default font
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
  VerticalWrap verticalOverflow = VerticalWrap::Truncate;
  float lineSpacing = 1;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  /// The text, kept in the object memory: a view valid until the next setText or the text's end
  /// (build a std::string of it to keep it longer).
  std::string_view text() const { return text_; }
  /// Copies the text into this one's own storage (kept: a text of the same length or shorter
  /// takes no new storage; a longer one takes a block of the object memory, not the heap).
  void setText(std::string_view t);
  /// Number of characters (code points).
  int length() const;

  /// The size used at the last layout (differs from fontSize under best fit).
  int cachedFontSize() const { return usedSize_; }
  /// Lays the text out for the current rectangle (done by populateMesh).
  std::vector<TextGlyphQuad> layoutGlyphs(int* usedSize = nullptr) const;

  void populateMesh(UiMesh& mesh) override;
  std::shared_ptr<Texture> mainTexture() const override;
  float preferredWidth() const override;
  float preferredHeight() const override;
  float minWidth() const override { return 0; }
  float minHeight() const override { return 0; }
  int layoutPriority() const override { return 0; }
  void describeFields(FieldVisitor& v) override;

 private:
  struct Line {
    std::vector<uint32_t> cps;
    float width = 0;
  };
  std::shared_ptr<Font> font() const;
  float advanceOf(uint32_t cp, float scale, const Font* f, float size) const;
  std::vector<Line> breakLines(float size, float maxWidth, bool wrap) const;
  float lineHeight(float size) const;

  // What the glyph layout was made from, and the layout: populateMesh lays the text out again
  // only when one of them changed (a steady frame redraws without allocating).
  struct LayoutInputs {
    ObjectMemoryString text;
    std::string fontName;
    const Font* font = nullptr;
    float x = 0, y = 0, width = 0, height = 0;
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
    VerticalWrap verticalOverflow = VerticalWrap::Truncate;
    float lineSpacing = 0;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 0, resizeTextMaxSize = 0;
    bool valid = false;
  };
  bool layoutInputsMatch() const;
  void rememberLayoutInputs();

  ObjectMemoryString text_;
  mutable int usedSize_ = 14;
  LayoutInputs laidOut_;
  std::vector<TextGlyphQuad> glyphs_;
};

std::vector<uint32_t> decodeUtf8(std::string_view s);

}  // namespace engine::ui
