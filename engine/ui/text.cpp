/*
 * Turns a string into textured quads in three steps: the bytes are decoded to code points,
 * breakLines splits these into measured lines, and layoutGlyphs places each glyph from metrics
 * baked at one height and scaled to the wanted size. populateMesh keeps the resulting quads with a
 * copy of the inputs they came from, and lays out again only when the two differ. Drawing and the
 * preferred sizes share the same line breaking and font lookup, so measured and drawn text agree.
 * A missing font passes through as null, and the measuring code then uses fixed proportions of the
 * size.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

// Only zeros after the point count, so "0.00" gives 2 decimals and "0" none. Rounding comes before
// printing because printf alone may round an exact tie to even: 0.125 with two decimals becomes
// 12.5, then 13, then "0.13".
std::string formatNumber(double value, const std::string& format) {
  int decimals = 0;
  if (auto dot = format.find('.'); dot != std::string::npos)
    decimals = static_cast<int>(std::count(format.begin() + static_cast<std::ptrdiff_t>(dot), format.end(), '0'));
  double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;  // std::round: half away from zero
  // For example, -0.04 under "0.0" rounds to negative zero, which would print as "-0.0".
  if (rounded == 0) rounded = 0;                       // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  return buf;
}

// The lead byte gives the sequence length and the top bits, and each following byte adds six more.
// The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9. Input is not validated: a stray
// continuation byte comes out as a code point of its own value.
std::vector<uint32_t> decodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    int extra = 0;
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    ++i;
    // The size check ends a sequence cut off by the end of the string without reading past it.
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

// Font ---------------------------------------------------------------------------------------

std::shared_ptr<Font> Font::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return nullptr;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  // The empty check must come first, as the calls after it read the bytes. stb_truetype keeps a
  // pointer into `data` and no copy, so the buffer must outlive every use of `info`.
  if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    if (error) *error = "not a TrueType font: " + path;
    return nullptr;
  }
  auto f = std::make_shared<Font>();
  f->name_ = path;
  // Code points 32 to 255 are baked; glyph() returns null for the rest and Text puts '?' in their
  // place.
  const int W = 1024, H = 1024, first = 32, count = 224;
  std::vector<unsigned char> bitmap(static_cast<size_t>(W * H));
  std::vector<stbtt_bakedchar> chars(count);
  if (stbtt_BakeFontBitmap(data.data(), 0, f->bakeHeight_, bitmap.data(), W, H, first, count, chars.data()) == 0) {
    if (error) *error = "font atlas too small for " + path;
    return nullptr;
  }
  // Converts font units to pixels at the bake height, so that the line metrics share a unit with
  // the baked glyphs.
  float scale = stbtt_ScaleForPixelHeight(&info, f->bakeHeight_);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  f->ascent_ = asc * scale;
  f->descent_ = desc * scale;
  f->lineGap_ = gap * scale;
  for (int i = 0; i < count; ++i) {
    const stbtt_bakedchar& b = chars[static_cast<size_t>(i)];
    GlyphInfo g;
    g.advance = b.xadvance;
    g.size = {float(b.x1 - b.x0), float(b.y1 - b.y0)};
    // stb measures yoff downwards from the baseline to the quad's top, while the UI's y runs up.
    // With yoff -30 and height 40 the bottom lies at -10, ten pixels below the baseline.
    g.offset = {b.xoff, -(b.yoff + g.size.y)};
    // Atlas rows are stored top first; texture v runs from the bottom row up.
    g.uv = {float(b.x0) / W, 1.0f - float(b.y1) / H, g.size.x / W, g.size.y / H};
    f->glyphs_[static_cast<uint32_t>(first + i)] = g;
  }
  auto tex = std::make_shared<Texture>();
  tex->name = "font:" + path;
  tex->repeat = false;
  tex->image.width = W;
  tex->image.height = H;
  tex->image.rgba.resize(static_cast<size_t>(W * H * 4));
  // Coverage goes into alpha over plain white, so the colour of the quad decides the colour of the
  // glyph.
  for (size_t p = 0; p < bitmap.size(); ++p) {
    tex->image.rgba[p * 4 + 0] = 255;
    tex->image.rgba[p * 4 + 1] = 255;
    tex->image.rgba[p * 4 + 2] = 255;
    tex->image.rgba[p * 4 + 3] = bitmap[p];
  }
  f->atlas_ = std::move(tex);
  return f;
}

const GlyphInfo* Font::glyph(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  return it == glyphs_.end() ? nullptr : &it->second;
}

std::string FontCache::defaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::shared_ptr<Font> FontCache::get(const std::string& name) {
  // Both spellings of the default share one entry, so that font is loaded once.
  std::string key = (name.empty() || name == "Default") ? "" : name;
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string path = key.empty() ? defaultFontPath() : key;
  std::string error;
  auto f = Font::load(path, &error);
  if (!f) log::warning("UI font \"" + name + "\" unavailable (" + error + "); texts are measured, not drawn");
  // A failed load is stored as null too; this keeps the warning to one per key and means the file
  // is not tried again by this cache.
  fonts_[key] = f;
  return f;
}

// Text ---------------------------------------------------------------------------------------

void Text::setText(std::string_view t) {
  // Setting an equal text returns before the layout is marked, so callers may set it every frame
  // at little cost.
  if (t == text_) return;
  text_.assign(t);
  if (auto* rt = rectTransform()) markLayoutForRebuild(*rt);
}

int Text::length() const { return static_cast<int>(decodeUtf8(text_).size()); }

std::shared_ptr<Font> Text::font() const {
  if (!alive()) return nullptr;
  UiSystem* ui = world().service<UiSystem>();
  return ui ? ui->fonts().get(fontName) : nullptr;
}

std::shared_ptr<Texture> Text::mainTexture() const {
  auto f = font();
  return f ? f->atlas() : nullptr;
}

// `scale` applies to baked advances only; without a font, `size` alone decides, so size 20 gives
// 10 per character.
float Text::advanceOf(uint32_t cp, float scale, const Font* f, float size) const {
  if (!f) return cp == '\n' ? 0 : size * 0.5f;
  const GlyphInfo* g = f->glyph(cp);
  if (!g) g = f->glyph('?');
  return g ? g->advance * scale : size * 0.5f;
}

float Text::lineHeight(float size) const {
  auto f = font();
  // Descent is negative, so subtracting it adds the part below the baseline.
  float h = f ? (f->ascent() - f->descent() + f->lineGap()) * size / f->bakeHeight() : size * 1.15f;
  return h * lineSpacing;
}

// Greedy wrapping that goes back to the last space. With 5 units per character and a width of 25,
// "ab cdef" overflows at 'e': "ab" stays, the space is dropped, and "cd" moves down to become
// "cdef". There is always at least one line, so an empty text still has a line's height.
std::vector<Text::Line> Text::breakLines(float size, float maxWidth, bool wrap) const {
  auto f = font();
  float scale = f ? size / f->bakeHeight() : 1;
  std::vector<Line> lines(1);
  std::vector<uint32_t> cps = decodeUtf8(text_);
  size_t lastSpace = SIZE_MAX;  // index in the current line
  for (uint32_t cp : cps) {
    if (cp == '\n') {
      lines.emplace_back();
      lastSpace = SIZE_MAX;
      continue;
    }
    Line& l = lines.back();
    float adv = advanceOf(cp, scale, f.get(), size);
    // The small margin absorbs rounding in the summed widths. A line must hold something before it
    // breaks, so a character wider than the rectangle still gets placed. Spaces never cause a
    // break and may hang past the edge.
    if (wrap && l.width + adv > maxWidth + 1e-3f && !l.cps.empty() && cp != ' ') {
      Line next;
      // With no space to go back to, the word is split right before the current character.
      if (lastSpace != SIZE_MAX) {
        next.cps.assign(l.cps.begin() + static_cast<std::ptrdiff_t>(lastSpace) + 1, l.cps.end());
        l.cps.resize(lastSpace);
      }
      auto measure = [&](Line& x) {
        x.width = 0;
        for (uint32_t c : x.cps) x.width += advanceOf(c, scale, f.get(), size);
      };
      measure(l);
      measure(next);
      lines.push_back(std::move(next));
      lastSpace = SIZE_MAX;
    }
    // Fetched again because push_back may have moved the lines, leaving `l` dangling.
    Line& cur = lines.back();
    if (cp == ' ') lastSpace = cur.cps.size();
    cur.cps.push_back(cp);
    cur.width += adv;
  }
  return lines;
}

std::vector<TextGlyphQuad> Text::layoutGlyphs(int* usedSizeOut) const {
  std::vector<TextGlyphQuad> out;
  RectTransform* rt = rectTransform();
  if (!rt) return out;
  Rect r = rt->rect();
  bool wrap = horizontalOverflow == HorizontalWrap::Wrap;
  int size = fontSize;
  std::vector<Line> lines;
  // Best fit ignores fontSize. The width is tested even when wrapping, since a single wide
  // character can still exceed the rectangle.
  if (resizeTextForBestFit) {
    // The largest size from max down to min whose lines fit the rectangle.
    for (size = resizeTextMaxSize; size >= resizeTextMinSize; --size) {
      lines = breakLines(float(size), r.width, wrap);
      float h = lineHeight(float(size)) * lines.size();
      float w = 0;
      for (auto& l : lines) w = std::max(w, l.width);
      if (h <= r.height + 1e-3f && w <= r.width + 1e-3f) break;
    }
    // When no size fits, the loop ends one below the minimum (9 for a minimum of 10), and this
    // brings it back.
    size = std::max(size, resizeTextMinSize);
  }
  lines = breakLines(float(size), r.width, wrap);
  usedSize_ = size;
  if (usedSizeOut) *usedSizeOut = size;
  auto f = font();
  float lh = lineHeight(float(size));
  float total = lh * lines.size();
  int a = static_cast<int>(alignment);
  // The anchor's value is read as a 3 by 3 grid: 5 gives column 2 (right) and row 1 (middle).
  int col = a % 3, row = a / 3;
  // y runs up, so `top` is the upper edge of the whole block. In the middle row, r.y = -50, height
  // 100 and total 40 give 20, and the block spans 20 to -20.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + total) * 0.5f : r.y + total;
  // The used size is already recorded by now, so cachedFontSize() is right even when nothing can
  // be drawn.
  if (!f) return out;
  float scale = float(size) / f->bakeHeight();
  float ascent = f->ascent() * scale;
  for (size_t i = 0; i < lines.size(); ++i) {
    float lineTop = top - lh * i;
    // Drops lines whose bottom falls below the rectangle, but keeps the first one however small
    // the rectangle is.
    if (verticalOverflow == VerticalWrap::Truncate && lineTop - lh < r.y - 1e-3f && i > 0) break;
    const Line& l = lines[i];
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - l.width) * 0.5f : r.x + r.width - l.width;
    // Extra line spacing is split evenly above and below the glyphs: a height of 30 at spacing 1.5
    // has 10 extra, so the baseline drops by 5.
    float baseline = lineTop - ascent - (lh - lh / lineSpacing) * 0.5f;
    for (uint32_t cp : l.cps) {
      const GlyphInfo* g = f->glyph(cp);
      if (!g) g = f->glyph('?');
      if (!g) continue;
      // A glyph without area, such as a space, adds no quad but still moves the pen.
      if (g->size.x > 0 && g->size.y > 0) {
        TextGlyphQuad q;
        q.min = {x + g->offset.x * scale, baseline + g->offset.y * scale};
        q.max = q.min + g->size * scale;
        q.uv = g->uv;
        out.push_back(q);
      }
      x += g->advance * scale;
    }
  }
  return out;
}

// Colour is left out on purpose: populateMesh applies it on every call, so a colour change needs
// no new layout. The font pointer is only compared, never followed.
bool Text::layoutInputsMatch() const {
  const LayoutInputs& k = laidOut_;
  RectTransform* rt = rectTransform();
  if (!k.valid || !rt) return false;
  const Rect r = rt->rect();
  return k.x == r.x && k.y == r.y && k.width == r.width && k.height == r.height && k.fontSize == fontSize &&
         k.alignment == alignment && k.horizontalOverflow == horizontalOverflow &&
         k.verticalOverflow == verticalOverflow && k.lineSpacing == lineSpacing &&
         k.resizeTextForBestFit == resizeTextForBestFit && k.resizeTextMinSize == resizeTextMinSize &&
         k.resizeTextMaxSize == resizeTextMaxSize && k.text == text_ && k.fontName == fontName &&
         k.font == font().get();
}

// Must store every field that layoutInputsMatch compares; a new setting that affects layout
// belongs in both, or stale glyphs stay on screen.
void Text::rememberLayoutInputs() {
  LayoutInputs& k = laidOut_;
  RectTransform* rt = rectTransform();
  k.valid = rt != nullptr;
  if (!rt) return;
  const Rect r = rt->rect();
  k.x = r.x;
  k.y = r.y;
  k.width = r.width;
  k.height = r.height;
  k.text = text_;
  k.fontName = fontName;
  k.font = font().get();
  k.fontSize = fontSize;
  k.alignment = alignment;
  k.horizontalOverflow = horizontalOverflow;
  k.verticalOverflow = verticalOverflow;
  k.lineSpacing = lineSpacing;
  k.resizeTextForBestFit = resizeTextForBestFit;
  k.resizeTextMinSize = resizeTextMinSize;
  k.resizeTextMaxSize = resizeTextMaxSize;
}

void Text::populateMesh(UiMesh& mesh) {
  mesh.clear();
  glm::vec4 c = drawColor();
  if (!layoutInputsMatch()) {
    glyphs_ = layoutGlyphs();
    rememberLayoutInputs();
  }
  for (const TextGlyphQuad& q : glyphs_)
    mesh.addQuad(q.min, q.max, {q.uv.x, q.uv.y}, {q.uv.x + q.uv.z, q.uv.y + q.uv.w}, c);
}

float Text::preferredWidth() const {
  float w = 0;
  // Without wrapping only newlines split the text, and the width limit of 0 is not read.
  for (auto& l : breakLines(float(fontSize), 0, false)) w = std::max(w, l.width);
  return w;
}

float Text::preferredHeight() const {
  RectTransform* rt = rectTransform();
  bool wrap = horizontalOverflow == HorizontalWrap::Wrap;
  // The height depends on the current width when wrapping, so the width has to be settled before
  // this is asked.
  float width = rt ? rt->rect().width : 0;
  return lineHeight(float(fontSize)) * breakLines(float(fontSize), width, wrap).size();
}

void Text::describeFields(FieldVisitor& v) {
  Graphic::describeFields(v);
  // Hands over the string itself, bypassing setText and its rebuild mark; a change made this way
  // is still noticed by populateMesh, which compares the text.
  field(v, "text", text_);
  field(v, "font", fontName);
  field(v, "fontSize", fontSize);
  field(v, "alignment", alignment);
  field(v, "horizontalOverflow", horizontalOverflow);
  field(v, "verticalOverflow", verticalOverflow);
  field(v, "lineSpacing", lineSpacing);
  field(v, "resizeTextForBestFit", resizeTextForBestFit);
  field(v, "resizeTextMinSize", resizeTextMinSize);
  field(v, "resizeTextMaxSize", resizeTextMaxSize);
}

}  // namespace engine::ui
