/*
 * Turns UTF-8 text into positioned glyph quads or, when not drawing, just into a size. Decode
 * strips tags and yields styled characters; these are split into paragraphs, Analyse finds bidi
 * levels, scripts and faces and cuts runs, ShapeLine has HarfBuzz shape them, and BreakLines picks
 * wrap points from the measured advances. Wrapped lines are shaped again on their own, put in
 * visual order and laid along a pen. Alignment comes last because it may need the widest line.
 * Runs, clusters and line ranges use paragraph indices; `source` leads back to the input bytes.
 */
#include "engine/text/TextShaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "engine/text/FontLibrary.h"
#include "engine/text/GlyphAtlas.h"

namespace cc {
namespace {

// One character after tag parsing, with its style.
struct StyledChar {
  uint32_t cp = 0;
  uint32_t source = 0;  // byte offset in the input
  Color color{1.0f};
  float size = 0.0f;    // pixels
  bool bold = false;
};

// ---- UTF-8 -------------------------------------------------------------------------------------

// Decodes one character at `i`, advancing it; malformed sequences give U+FFFD and skip one byte.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  // Reads s[i] unchecked, so the caller must make sure i is inside the text.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = 0;
  uint32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The sequence is cut off by the end of the text.
  if (i + size_t(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest value allowed for each length, which rejects overlong forms. C0 80 decodes to 0,
  // below 0x80, so C0 gives U+FFFD and the stray 80 gives another on the next call.
  static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += size_t(len);
  return cp;
}

// ---- rich-text tags ----------------------------------------------------------------------------

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative values, which bytes above 0x7F can
  // be. The length does not change, so positions in the copy also fit the original.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Unquote(std::string_view v) {
  // Only a matching pair is removed; a lone or mixed quote stays and makes the value fail to
  // parse.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

bool ParseColor(std::string_view value, Color& out) {
  std::string v = Lower(Unquote(value));
  static const std::pair<const char*, Color> kNames[] = {
      {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},  {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},     {"yellow", {1, 0.92f, 0.016f, 1}},
      {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"lime", {0, 1, 0, 1}},
  };
  for (const auto& [name, c] : kNames) {
    if (v == name) {
      out = c;
      return true;
    }
  }
  if (v.empty() || v[0] != '#') return false;
  const std::string hex = v.substr(1);
  // Only RRGGBB and RRGGBBAA are accepted; the three-digit short form is refused.
  if (hex.size() != 6 && hex.size() != 8) return false;
  // strtoul alone would also take signs, spaces and a 0x prefix, so the digits are checked first.
  if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return false;
  }
  const unsigned long bits = std::strtoul(hex.c_str(), nullptr, 16);
  // Six digits get full alpha appended, so both forms unpack alike: #ff8000 becomes 0xFF8000FF,
  // about (1, 0.5, 0, 1).
  const unsigned long rgba = hex.size() == 6 ? (bits << 8) | 0xFF : bits;
  out = Color(float((rgba >> 24) & 0xFF), float((rgba >> 16) & 0xFF), float((rgba >> 8) & 0xFF),
              float(rgba & 0xFF)) / 255.0f;
  return true;
}

// Reads a size in one of three ways. With base 20 and current 30, "150%" gives 30 (percent of the
// base, not of the enclosing size), "+4" gives 34, and "24" or "24px" gives 24. `out` is written
// only on success.
bool ParseSize(std::string_view value, float base, float current, float& out) {
  std::string v = Lower(Unquote(value));
  if (v.empty()) return false;
  bool percent = false;
  if (v.back() == '%') {
    percent = true;
    v.pop_back();
  } else if (v.size() > 2 && v.substr(v.size() - 2) == "px") {
    v.resize(v.size() - 2);
  }
  // The percent test comes first because a bare "%" leaves v empty here; strtof then finds no
  // number and the value is refused.
  const bool relative = !percent && (v[0] == '+' || v[0] == '-');
  char* end = nullptr;
  const float n = std::strtof(v.c_str(), &end);
  // Rejects trailing text as well as "inf" and "nan", which strtof would accept.
  if (end == v.c_str() || *end != '\0' || !std::isfinite(n)) return false;
  float size = percent ? base * n / 100.0f : relative ? current + n : n;
  out = std::clamp(size, 1.0f, 1000.0f);
  return true;
}

// Style in force while decoding. Bold is a nesting count, while colours and sizes are stacks whose
// top applies, so tags of different kinds may overlap without disturbing each other.
struct TagState {
  int bold = 0;
  std::vector<Color> colors;
  std::vector<float> sizes;
};

// Applies the tag between '<' and '>' (exclusive); false when it is no tag we know.
bool ApplyTag(std::string_view tag, TagState& st, float baseSize) {
  const std::string t = Lower(tag);
  if (t == "b") return ++st.bold, true;
  // A closing tag with nothing open is still swallowed, and the count never drops below zero.
  if (t == "/b") return st.bold = std::max(0, st.bold - 1), true;
  // Swallowed so they do not show as text; StyledChar carries no slant.
  if (t == "i" || t == "/i") return true;
  if (t == "/color") {
    if (!st.colors.empty()) st.colors.pop_back();
    return true;
  }
  if (t == "/size") {
    if (!st.sizes.empty()) st.sizes.pop_back();
    return true;
  }
  // The position was found in the lower-cased copy but cuts the original tag below, which works
  // because both have the same length.
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = t.substr(0, eq);
  const std::string_view value = tag.substr(eq + 1);
  if (name == "color") {
    Color c;
    // A bad value makes the whole tag unknown, so the caller keeps it as visible text and the
    // state is untouched.
    if (!ParseColor(value, c)) return false;
    st.colors.push_back(c);
    return true;
  }
  if (name == "size") {
    float s = 0;
    if (!ParseSize(value, baseSize, st.sizes.empty() ? baseSize : st.sizes.back(), s)) return false;
    st.sizes.push_back(s);
    return true;
  }
  return false;
}

// Produces one entry per visible character or line break, each with the style in force at that
// point. Paragraph separators stay in the output for the caller to split on.
std::vector<StyledChar> Decode(std::string_view text, float pixelSize, const ShapeOptions& options) {
  std::vector<StyledChar> out;
  out.reserve(text.size());
  TagState st;
  size_t i = 0;
  while (i < text.size()) {
    if (options.richText && text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      const size_t nextOpen = text.find('<', i + 1);
      // A '<' opens a tag only if '>' follows within 64 bytes with no other '<' between. In "1 <2
      // <b>" the first '<' is therefore plain text and the second starts a tag.
      if (close != std::string_view::npos && close - i <= 64 && (nextOpen == std::string_view::npos || nextOpen > close) &&
          ApplyTag(text.substr(i + 1, close - i - 1), st, pixelSize)) {
        i = close + 1;
        continue;
      }
    }
    StyledChar c;
    // Must be taken before DecodeUtf8 moves i past the character.
    c.source = uint32_t(i);
    c.cp = DecodeUtf8(text, i);
    // Dropping carriage returns makes CR LF count as a single line break.
    if (c.cp == '\r') continue;
    // Done before the control filter, which would otherwise remove the tab and join the words.
    if (c.cp == '\t') c.cp = ' ';
    if (c.cp != '\n' && (c.cp < 0x20 || (c.cp >= 0x7F && c.cp < 0xA0))) continue;  // other controls
    c.color = st.colors.empty() ? options.color : st.colors.back();
    c.size = st.sizes.empty() ? pixelSize : st.sizes.back();
    c.bold = options.bold || st.bold > 0;
    out.push_back(c);
  }
  return out;
}

// ---- character classes -------------------------------------------------------------------------

bool IsBreakSpace(uint32_t cp) { return cp == ' ' || cp == 0x3000 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A && cp != 0x2007); }

// Characters that need no glyph of their own: spaces, controls and invisible formatting marks.
bool NeedsNoGlyph(uint32_t cp) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR: return true;
    // Variation selectors are classed as nonspacing marks, so the categories above do not catch
    // them.
    default: return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);  // variation selectors
  }
}

// Ideographic characters: a line may break between any two of them.
bool IsIdeographic(uint32_t cp) {
  const FontScript s = FontLibrary::ScriptOf(cp);
  // CJK punctuation and the full-width and half-width forms count too; NoLineStart and NoLineEnd
  // then hold back the breaks that would look wrong.
  return s == FontScript::Han || s == FontScript::Kana || (cp >= 0x3000 && cp <= 0x303F) ||
         (cp >= 0xFF00 && cp <= 0xFFEF);
}

// May not start a line (closing punctuation, small kana, iteration and prolonged-sound marks).
bool NoLineStart(uint32_t cp) {
  static const std::u32string kChars =
      U"!%),.:;?]}¢°’”‰′″℃、。々〉》」』】〕〗〙〛ゝゞァィゥェォッャュョヮヵヶぁぃぅぇぉっゃゅょゎゕゖㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
      U"ー・ヽヾ！％），．：；？］｝｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ゛゜";
  return kChars.find(char32_t(cp)) != std::u32string::npos;
}

// May not end a line (opening brackets).
bool NoLineEnd(uint32_t cp) {
  static const std::u32string kChars = U"([{£¥‘“〈《「『【〔〖〘〚（［｛｢＄￡￥";
  return kChars.find(char32_t(cp)) != std::u32string::npos;
}

// ---- runs ----------------------------------------------------------------------------------------

struct Run {
  int start = 0;
  int end = 0;  // exclusive, paragraph indices
  FriBidiLevel level = 0;
  hb_script_t script = HB_SCRIPT_LATIN;
  int face = -1;
  bool syntheticBold = false;
  float size = 0.0f;
};

struct Glyph {
  uint32_t id = 0;
  int cluster = 0;  // paragraph index of the first character of its cluster
  float advance = 0.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;  // pixels, y up (HarfBuzz convention)
};

struct ShapedRun {
  Run run;
  std::vector<Glyph> glyphs;  // visual order (left to right)
};

hb_language_t LanguageFor(hb_script_t script, CjkVariant cjk, const std::string& hint) {
  // An explicit language hint overrides the guess for all scripts, not just the CJK ones.
  if (!hint.empty()) return hb_language_from_string(hint.c_str(), -1);
  switch (script) {
    case HB_SCRIPT_ARABIC: return hb_language_from_string("ar", -1);
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA: return hb_language_from_string("ja", -1);
    case HB_SCRIPT_HANGUL: return hb_language_from_string("ko", -1);
    case HB_SCRIPT_HAN:
      // Han characters share codepoints between languages but differ in shape, so the language
      // follows the chosen regional variant.
      return hb_language_from_string(cjk == CjkVariant::Japanese ? "ja" : cjk == CjkVariant::Korean ? "ko" : "zh-Hant", -1);
    default: return HB_LANGUAGE_INVALID;
  }
}

// Picks one variant for the whole text, so paragraphs do not switch faces. A hint is matched by
// its start ("ja-JP" is Japanese); otherwise any kana decides for Japanese at once, while Hangul
// is only noted because kana may still follow.
CjkVariant ChooseCjk(const std::vector<StyledChar>& chars, const std::string& hint) {
  const std::string h = Lower(hint);
  if (h.rfind("ja", 0) == 0) return CjkVariant::Japanese;
  if (h.rfind("ko", 0) == 0) return CjkVariant::Korean;
  if (h.rfind("zh", 0) == 0) return CjkVariant::Traditional;
  bool hangul = false;
  for (const StyledChar& c : chars) {
    const FontScript s = FontLibrary::ScriptOf(c.cp);
    if (s == FontScript::Kana) return CjkVariant::Japanese;
    if (s == FontScript::Hangul) hangul = true;
  }
  return hangul ? CjkVariant::Korean : CjkVariant::Traditional;
}

// Everything known about one paragraph (text between line feeds).
struct Paragraph {
  // The arrays from here to `levels` run in parallel, one entry per character.
  std::vector<StyledChar> chars;
  std::vector<FriBidiChar> cps;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiLevel> levels;
  FriBidiParType direction = FRIBIDI_PAR_LTR;
  std::vector<Run> runs;
  int missing = 0;
};

// Fills in the paragraph from its `chars`: levels and direction first, then a script per
// character, then a face per character, and last the runs that ShapeLine works on. Each step reads
// the result of earlier ones, so the order matters.
void Analyse(Paragraph& p, CjkVariant cjk, const ShapeOptions& options) {
  const int n = int(p.chars.size());
  p.cps.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p.cps[size_t(i)] = p.chars[size_t(i)].cp;
  p.types.assign(size_t(n), 0);
  p.levels.assign(size_t(n), 0);
  std::vector<FriBidiBracketType> brackets(static_cast<size_t>(n));
  FriBidiParType dir = options.direction == TextDirection::LeftToRight   ? FRIBIDI_PAR_LTR
                       : options.direction == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                         : FRIBIDI_PAR_ON;
  // An empty paragraph skips FriBidi but keeps a requested direction, so a blank right-to-left
  // line still aligns to the right; automatic direction falls back to left-to-right.
  if (n > 0) {
    fribidi_get_bidi_types(p.cps.data(), n, p.types.data());
    fribidi_get_bracket_types(p.cps.data(), n, p.types.data(), brackets.data());
    // Zero means failure; the paragraph is then treated as plain left-to-right. On success `dir`
    // holds the resolved direction.
    if (fribidi_get_par_embedding_levels_ex(p.types.data(), brackets.data(), n, &dir, p.levels.data()) == 0) {
      std::fill(p.levels.begin(), p.levels.end(), FriBidiLevel(0));
      dir = FRIBIDI_PAR_LTR;
    }
  }
  p.direction = FRIBIDI_IS_RTL(dir) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;

  // Scripts: punctuation, digits, spaces and marks take the script of the text around them.
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(static_cast<size_t>(n));
  std::vector<bool> neutral(static_cast<size_t>(n));
  // The forward pass gives neutral characters the script before them. Those ahead of the first
  // real script stay invalid until the backward pass.
  hb_script_t last = HB_SCRIPT_INVALID;
  for (int i = 0; i < n; ++i) {
    hb_script_t s = hb_unicode_script(uf, p.cps[size_t(i)]);
    neutral[size_t(i)] = s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
    if (neutral[size_t(i)]) {
      s = last;
    } else {
      last = s;
    }
    scripts[size_t(i)] = s;
  }
  // Walking backwards, `next` ends up as the first real script. In "1 가 a" the leading digit and
  // space become Hangul, although Latin was seen first from the end. Text with no real script at
  // all becomes Latin.
  hb_script_t next = HB_SCRIPT_LATIN;
  for (int i = n - 1; i >= 0; --i) {
    if (scripts[size_t(i)] == HB_SCRIPT_INVALID) {
      scripts[size_t(i)] = next;
    } else if (!neutral[size_t(i)]) {
      next = scripts[size_t(i)];
    }
  }

  // Faces: neutral characters stay in the face of the character before them when it can draw them,
  // so spaces and punctuation do not split runs.
  FontLibrary& fonts = FontLibrary::Instance();
  std::vector<FaceChoice> faces(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const StyledChar& c = p.chars[size_t(i)];
    FaceChoice choice;
    // Bold has to match as well, or a regular space after a bold word would inherit the bold face.
    if (neutral[size_t(i)] && i > 0 && faces[size_t(i - 1)].found && p.chars[size_t(i - 1)].bold == c.bold &&
        fonts.HasGlyph(faces[size_t(i - 1)].face, c.cp)) {
      choice = faces[size_t(i - 1)];
    } else {
      choice = fonts.FindFace(c.cp, FontLibrary::ScriptOfHarfBuzz(scripts[size_t(i)]), cjk, c.bold);
    }
    if (!choice.found) {
      // Only characters that would leave a visible hole are counted as missing.
      if (!NeedsNoGlyph(c.cp)) ++p.missing;
      // Spaces with no glyph anywhere still join the run around them.
      if (i > 0 && NeedsNoGlyph(c.cp)) choice = faces[size_t(i - 1)];
    }
    faces[size_t(i)] = choice;
  }

  p.runs.clear();
  // Joins neighbours that can be shaped in one call. The runs cover the paragraph without gaps, in
  // logical order. Colour is not compared, so a colour change inside a word does not break joining
  // or kerning.
  for (int i = 0; i < n; ++i) {
    const FaceChoice& f = faces[size_t(i)];
    const float size = p.chars[size_t(i)].size;
    if (!p.runs.empty()) {
      Run& r = p.runs.back();
      if (r.level == p.levels[size_t(i)] && r.script == scripts[size_t(i)] && r.face == f.face &&
          r.syntheticBold == f.syntheticBold && r.size == size) {
        r.end = i + 1;
        continue;
      }
    }
    p.runs.push_back({i, i + 1, p.levels[size_t(i)], scripts[size_t(i)], f.face, f.syntheticBold, size});
  }
}

// Shapes the runs' parts that fall in [lineStart, lineEnd), with the line as context.
std::vector<ShapedRun> ShapeLine(const Paragraph& p, int lineStart, int lineEnd, CjkVariant cjk,
                                 const ShapeOptions& options, hb_buffer_t* buf) {
  std::vector<ShapedRun> out;
  FontLibrary& fonts = FontLibrary::Instance();
  for (const Run& full : p.runs) {
    Run r = full;
    // Works on a clipped copy; the paragraph's runs stay whole for its other lines.
    r.start = std::max(r.start, lineStart);
    r.end = std::min(r.end, lineEnd);
    if (r.start >= r.end) continue;
    ShapedRun sr;
    sr.run = r;
    const FontFace* face = fonts.Face(r.face);
    // Without a face the run is kept with no glyphs: it takes no width and draws nothing.
    if (!face) {
      out.push_back(std::move(sr));
      continue;
    }
    hb_buffer_clear_contents(buf);
    // HarfBuzz sees the whole line but shapes only this part, so Arabic letters join properly
    // across run borders. The context ends with the line, so a letter at a wrap does not join to
    // the next line.
    hb_buffer_add_codepoints(buf, p.cps.data() + lineStart, lineEnd - lineStart, unsigned(r.start - lineStart),
                             r.end - r.start);
    // Odd levels are right-to-left. HarfBuzz returns glyphs left to right in either case, which is
    // why the pen can simply walk them.
    hb_buffer_set_direction(buf, (r.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, r.script);
    hb_buffer_set_language(buf, LanguageFor(r.script, cjk, options.language));
    hb_shape(face->hbFont, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    // The font is scaled to design units: an advance of 600 at 1000 units per em and size 20 is 12
    // pixels.
    const float scale = r.size / float(face->unitsPerEm);
    sr.glyphs.reserve(count);
    for (unsigned g = 0; g < count; ++g) {
      // Clusters count from the start of the line passed in, so lineStart turns them back into
      // paragraph indices.
      sr.glyphs.push_back({info[g].codepoint, int(info[g].cluster) + lineStart, float(pos[g].x_advance) * scale,
                           float(pos[g].x_offset) * scale, float(pos[g].y_offset) * scale});
    }
    out.push_back(std::move(sr));
  }
  return out;
}

// Greedy line breaking on logical characters; returns [start, end) ranges (spaces at a wrap are dropped).
std::vector<std::pair<int, int>> BreakLines(const Paragraph& p, const std::vector<ShapedRun>& shaped, float maxWidth) {
  const int n = int(p.cps.size());
  std::vector<float> advance(size_t(n), 0.0f);
  std::vector<bool> clusterStart(size_t(n), false);
  for (const ShapedRun& sr : shaped) {
    for (const Glyph& g : sr.glyphs) {
      // Widths are gathered on the first character of each cluster, which turns visual glyph order
      // back into logical order. Other characters of a ligature stay at zero.
      advance[size_t(g.cluster)] += g.advance;
      clusterStart[size_t(g.cluster)] = true;
    }
  }
  if (n > 0) clusterStart[0] = true;
  std::vector<float> prefix(size_t(n) + 1, 0.0f);
  // Running sums give the width of [a, b) as prefix[b] - prefix[a] without adding it up again.
  for (int i = 0; i < n; ++i) prefix[size_t(i) + 1] = prefix[size_t(i)] + advance[size_t(i)];
  auto clusterEnd = [&](int i) {
    int e = i + 1;
    while (e < n && !clusterStart[size_t(e)]) ++e;
    return e;
  };
  auto trim = [&](int s, int e) {
    while (e > s && IsBreakSpace(p.cps[size_t(e - 1)])) --e;
    return e;
  };
  auto breakBefore = [&](int i) {
    const uint32_t prev = p.cps[size_t(i - 1)];
    const uint32_t cur = p.cps[size_t(i)];
    // No break falls inside a cluster or before a space. A row of spaces thus stays at the end of
    // the line, where trim removes it.
    if (!clusterStart[size_t(i)] || IsBreakSpace(cur)) return false;
    if (IsBreakSpace(prev)) return true;
    if ((IsIdeographic(prev) || IsIdeographic(cur)) && !NoLineStart(cur) && !NoLineEnd(prev)) return true;
    return false;
  };

  std::vector<std::pair<int, int>> lines;
  int start = 0;
  int lastBreak = -1;
  if (maxWidth > 0.0f) {
    for (int i = 0; i < n; ++i) {
      if (i > start && breakBefore(i)) lastBreak = i;
      // Spaces are not tested for overflow, so trailing ones may hang past the edge without
      // forcing a wrap.
      if (!clusterStart[size_t(i)] || IsBreakSpace(p.cps[size_t(i)])) continue;
      const int end = clusterEnd(i);
      // Requiring i > start puts at least one cluster on a line, even when it alone is wider than
      // maxWidth.
      if (i > start && prefix[size_t(end)] - prefix[size_t(start)] > maxWidth) {
        // With 10 pixels per character and maxWidth 50, "abc defgh" overflows at 'e' (60). The
        // last break is index 4, so the line is [0, 3) after trimming and the next starts at 'd'.
        // Without a break the cut is at i itself.
        const int brk = lastBreak > start ? lastBreak : i;
        lines.emplace_back(start, trim(start, brk));
        start = brk;
        lastBreak = -1;
        // A word longer than the line is cut between characters.
        if (i > start && prefix[size_t(end)] - prefix[size_t(start)] > maxWidth) {
          lines.emplace_back(start, i);
          start = i;
        }
      }
    }
  }
  // Also reached for an empty paragraph, giving the range (0, 0), so blank lines keep their
  // height.
  lines.emplace_back(start, n);  // a paragraph keeps its own trailing spaces
  return lines;
}

}  // namespace

TextShaper::TextShaper(GlyphAtlas* atlas) : mAtlas(atlas) {}

ShapedText TextShaper::Shape(std::string_view text, float pixelSize, const ShapeOptions& options) {
  return Run(text, pixelSize, options, true);
}

ShapedText TextShaper::Layout(std::string_view text, float pixelSize, const ShapeOptions& options) {
  return Run(text, pixelSize, options, false);
}

// Shared body of Shape and Layout. Without `draw` no atlas is used and no glyphs are returned, but
// line breaks, widths and heights come from the same steps, so both agree on the size. Empty text
// returns a default result with no lines.
ShapedText TextShaper::Run(std::string_view text, float pixelSize, const ShapeOptions& options, bool draw) {
  ShapedText result;
  if (text.empty()) return result;
  pixelSize = std::max(pixelSize, 0.5f);
  GlyphAtlas* atlas = draw ? (mAtlas ? mAtlas : &GlyphAtlas::Instance()) : nullptr;
  FontLibrary& fonts = FontLibrary::Instance();
  // Line heights use the primary face even where fallback faces draw, so mixed scripts do not make
  // lines jump.
  const FontMetrics metrics = fonts.PrimaryMetrics();
  const float lineSpacing = options.lineSpacing > 0.0f ? options.lineSpacing : 1.0f;

  const std::vector<StyledChar> chars = Decode(text, pixelSize, options);
  const CjkVariant cjk = ChooseCjk(chars, options.language);

  // Paragraphs at line feeds.
  std::vector<Paragraph> paragraphs(1);
  for (const StyledChar& c : chars) {
    // The separator itself is not stored, so a text of just one line feed makes two empty
    // paragraphs and two lines.
    if (c.cp == '\n' || c.cp == 0x2029) {
      paragraphs.emplace_back();
    } else {
      paragraphs.back().chars.push_back(c);
    }
  }

  struct LineOut {
    // Marks where the line's glyphs begin in the result, so alignment can shift them later.
    size_t firstGlyph = 0;
    float width = 0.0f;
    HorizontalAlign align = HorizontalAlign::Left;
  };
  std::vector<LineOut> lines;
  hb_buffer_t* buf = hb_buffer_create();
  float top = 0.0f;
  float widest = 0.0f;

  for (size_t pi = 0; pi < paragraphs.size(); ++pi) {
    Paragraph& p = paragraphs[pi];
    Analyse(p, cjk, options);
    result.missingGlyphs += p.missing;
    const bool rtl = p.direction == FRIBIDI_PAR_RTL;
    if (pi == 0) result.rightToLeft = rtl;
    const int n = int(p.cps.size());

    // Shaped unbroken first, because the wrap points depend on shaped widths.
    std::vector<ShapedRun> whole = ShapeLine(p, 0, n, cjk, options, buf);
    const std::vector<std::pair<int, int>> ranges = BreakLines(p, whole, options.maxWidth);

    for (const auto& [ls, le] : ranges) {
      // The first shaping is reused only when the line is the entire paragraph. A wrapped line is
      // shaped anew, since letter forms and kerning can change at its edges.
      std::vector<ShapedRun> runs =
          (ls == 0 && le == n) ? std::move(whole) : ShapeLine(p, ls, le, cjk, options, buf);

      // Visual order of the runs from FriBidi's reordering of the line.
      if (le > ls) {
        // A copy, because FriBidi may change the levels while reordering and later lines need the
        // originals.
        std::vector<FriBidiLevel> levels = p.levels;
        std::vector<FriBidiStrIndex> map(static_cast<size_t>(n));
        std::iota(map.begin(), map.end(), 0);
        if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, p.types.data(), le - ls, ls, p.direction, levels.data(),
                                 nullptr, map.data()) == 0) {
          std::iota(map.begin(), map.end(), 0);  // keep logical order
        }
        std::vector<int> visual(size_t(n), 0);
        // Inverts the map from visual to logical. Three right-to-left characters give the map 2,
        // 1, 0, so character 2 gets visual place 0.
        for (int v = ls; v < le; ++v) visual[size_t(map[size_t(v)])] = v;
        auto key = [&](const ShapedRun& r) {
          int k = n;
          for (int i = r.run.start; i < r.run.end; ++i) k = std::min(k, visual[size_t(i)]);
          return k;
        };
        // Runs are ordered by their leftmost character. Glyphs within a run are already in visual
        // order and must not be turned again.
        std::stable_sort(runs.begin(), runs.end(),
                         [&](const ShapedRun& a, const ShapedRun& b) { return key(a) < key(b); });
      }

      float lineSize = 0.0f;
      for (int i = ls; i < le; ++i) lineSize = std::max(lineSize, p.chars[size_t(i)].size);
      // An empty range has no characters to measure: a line trimmed of all its spaces takes the
      // size at its start, an empty paragraph the base size.
      if (lineSize <= 0.0f) lineSize = ls < n ? p.chars[size_t(ls)].size : pixelSize;
      if (lineSize <= 0.0f) lineSize = pixelSize;
      // Characters of all sizes share this baseline. With ascender 0.8, descender 0.2, no gap and
      // size 20, the first baseline is 16 and the next line starts at 20.
      const float baseline = top + metrics.ascender * lineSize;
      if (lines.empty()) result.firstBaseline = baseline;

      LineOut line;
      line.firstGlyph = result.glyphs.size();
      line.align = options.align;
      // Start is resolved per paragraph, so one text can hold lines aligned to either side.
      if (line.align == HorizontalAlign::Start) line.align = rtl ? HorizontalAlign::Right : HorizontalAlign::Left;
      float pen = 0.0f;
      for (const ShapedRun& sr : runs) {
        for (const Glyph& g : sr.glyphs) {
          if (atlas && sr.run.face >= 0) {
            const AtlasGlyph& ag = atlas->Get(sr.run.face, g.id, sr.run.size, sr.run.syntheticBold);
            if (ag.image != 0) {
              const StyledChar& c = p.chars[size_t(g.cluster)];
              // Shrinks or enlarges the bucketed bitmap to the wanted size: text of size 30 is
              // rastered at 32, so k is 0.9375.
              const float k = sr.run.size / ag.rasterSize;
              PlacedGlyph pg;
              pg.image = ag.image;
              pg.uvMin = ag.uvMin;
              pg.uvMax = ag.uvMax;
              // HarfBuzz offsets point up and are subtracted; the atlas bearing already points
              // down and is added.
              pg.quadMin = Vec2(pen + g.offsetX, baseline - g.offsetY) + ag.bearing * k;
              pg.quadMax = pg.quadMin + ag.size * k;
              pg.color = c.color;
              pg.face = sr.run.face;
              pg.glyphId = g.id;
              pg.source = c.source;
              pg.line = int(lines.size());
              result.glyphs.push_back(pg);
            }
          }
          // Advances even when nothing was placed, so spaces and measuring without an atlas still
          // take up width.
          pen += g.advance;
        }
      }
      line.width = pen;
      widest = std::max(widest, pen);
      lines.push_back(line);
      // Line spacing stretches only the step to the next line, not the baseline within this one.
      top += (metrics.ascender + metrics.descender + metrics.lineGap) * lineSize * lineSpacing;
    }
  }
  hb_buffer_destroy(buf);

  // In a box of 200, a line of 120 shifts by 40 when centred and by 80 when right-aligned. A line
  // wider than the box gets a negative shift and sticks out to the left.
  const float box = options.alignWidth > 0.0f ? options.alignWidth : widest;
  for (size_t li = 0; li < lines.size(); ++li) {
    const LineOut& line = lines[li];
    float shift = 0.0f;
    if (line.align == HorizontalAlign::Center) shift = (box - line.width) * 0.5f;
    if (line.align == HorizontalAlign::Right) shift = box - line.width;
    if (shift == 0.0f) continue;
    // Glyphs were appended line by line, so a line ends where the next one begins.
    const size_t end = li + 1 < lines.size() ? lines[li + 1].firstGlyph : result.glyphs.size();
    for (size_t g = line.firstGlyph; g < end; ++g) {
      result.glyphs[g].quadMin.x += shift;
      result.glyphs[g].quadMax.x += shift;
    }
  }
  result.lineCount = int(lines.size());
  // The width is the widest line, not the alignment box; the height includes the gap and spacing
  // after the last line.
  result.size = Vec2(widest, top);
  return result;
}

Vec2 MeasureText(std::string_view text, float pixelSize, bool bold) {
  ShapeOptions options;
  options.bold = bold;
  // Uses Layout, so measuring does not render glyphs into an atlas.
  return TextShaper().Layout(text, pixelSize, options).size;
}

std::string StripRichTextTags(std::string_view text) {
  ShapeOptions options;
  options.richText = true;
  std::string out;
  // The size is only a base for size tags and does not affect the result. Decode's other changes
  // apply too: tabs become spaces, carriage returns and most controls vanish, and unknown tags
  // stay.
  for (const StyledChar& c : Decode(text, 16.0f, options)) {
    // Re-encode: the character came from the input unchanged unless it was malformed.
    uint32_t cp = c.cp;
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      // Two bytes carry 5 + 6 bits: 0xE9 becomes C3 A9. The longer forms add further groups of
      // six.
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace cc
