/*
 * Finds the faces the game wants at start-up, then answers which face can draw a given character.
 * The constructor starts FreeType and, outside the web build, fontconfig, and LoadRoles records a
 * regular and a bold face id per role. FindFace walks the chain built from those roles, then the
 * other known faces, then asks FallbackFor for an installed font. All of these test faces through
 * HasGlyph, which goes through Face and so opens a font file the first time it is probed. Ids are
 * positions in mFaces, which only grows until the destructor.
 */
#include "engine/text/FontLibrary.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cctype>
#ifdef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "engine/core/Log.h"

namespace cc {
namespace {

#ifndef __EMSCRIPTEN__
// The header keeps the configuration as a void pointer, so including it does not need fontconfig;
// this turns it back.
FcConfig* Config(void* p) { return static_cast<FcConfig*>(p); }
#else
// The web build has no fontconfig: its fonts are packaged files (subset to the game's text by
// scripts/web-fonts.sh) at fixed paths, one face per file.
struct PackagedFont {
  const char* family;
  bool bold;
  const char* file;
};
// FindInstalled matches these names against the families in kRoleSpecs, so a row whose family is
// not listed there is not picked.
const PackagedFont kPackagedFonts[] = {
    {"Noto Sans", false, "/fonts/NotoSans-Regular.ttf"},
    {"Noto Sans", true, "/fonts/NotoSans-Bold.ttf"},
    {"Noto Sans Arabic", false, "/fonts/NotoSansArabic-Regular.ttf"},
    {"Noto Sans Arabic", true, "/fonts/NotoSansArabic-Bold.ttf"},
    {"Noto Sans CJK TC", false, "/fonts/NotoSansCJKtc-Regular.otf"},
    {"Noto Sans CJK TC", true, "/fonts/NotoSansCJKtc-Bold.otf"},
    {"Noto Sans CJK JP", false, "/fonts/NotoSansCJKjp-Regular.otf"},
    {"Noto Sans CJK JP", true, "/fonts/NotoSansCJKjp-Bold.otf"},
    {"Noto Sans CJK KR", false, "/fonts/NotoSansCJKkr-Regular.otf"},
    {"Noto Sans CJK KR", true, "/fonts/NotoSansCJKkr-Bold.otf"},
};
#endif

// Compares byte by byte, ignoring case. The casts matter because tolower on a negative char, such
// as a UTF-8 byte where char is signed, is undefined.
bool SameFamily(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Families tried per role, best first.
struct RoleSpec {
  const char* what;
  const char* package;  // the Debian package that ships the first family
  std::vector<const char*> families;
};
// Indexed by FontLibrary::Role, so the rows must stay in the order of that enum, one for each
// value before RoleCount.
const RoleSpec kRoleSpecs[] = {
    {"Latin, Cyrillic and Greek", "fonts-noto-core", {"Noto Sans", "DejaVu Sans"}},
    {"Arabic", "fonts-noto-core", {"Noto Sans Arabic", "Noto Naskh Arabic", "Noto Kufi Arabic"}},
    {"traditional Chinese", "fonts-noto-cjk", {"Noto Sans CJK TC", "Noto Sans CJK HK", "Noto Serif CJK TC"}},
    {"Japanese", "fonts-noto-cjk", {"Noto Sans CJK JP", "Noto Serif CJK JP"}},
    {"Korean", "fonts-noto-cjk", {"Noto Sans CJK KR", "Noto Serif CJK KR"}},
};

}  // namespace

FontLibrary& FontLibrary::Instance() {
  static FontLibrary library;
  return library;
}

FontLibrary::FontLibrary() {
  // Must come before the early returns below: mRoles has no initialiser, and Chain reads it even
  // when FreeType or fontconfig did not start.
  for (auto& r : mRoles) r[0] = r[1] = -1;
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) {
    LogError("text: FreeType failed to start; no text will be drawn");
    return;
  }
  mFreeType = ft;
#ifndef __EMSCRIPTEN__
  mConfig = FcInitLoadConfigAndFonts();
  if (!mConfig) {
    LogError("text: fontconfig failed to start; no text will be drawn");
    return;
  }
#endif
  LoadRoles();
}

FontLibrary::~FontLibrary() {
  // Faces go before the library, because FT_Done_FreeType also frees the faces still open in it
  // and a later FT_Done_Face would free them twice. Faces that were not opened have null handles
  // and are skipped.
  for (auto& f : mFaces) {
    if (f->hbFont) hb_font_destroy(f->hbFont);
    if (f->ftFace) FT_Done_Face(f->ftFace);
  }
  mFaces.clear();
  if (mFreeType) FT_Done_FreeType(mFreeType);
#ifndef __EMSCRIPTEN__
  if (mConfig) {
    FcConfigDestroy(Config(mConfig));
    FcFini();
  }
#endif
}

// Any id is accepted: -1 or one out of range gives null, as does a face whose file fails to open.
// The pointer outlives growth of mFaces, since the vector holds owning pointers and not the faces
// themselves.
const FontFace* FontLibrary::Face(int id) const {
  if (id < 0 || id >= int(mFaces.size())) return nullptr;
  FontFace* f = mFaces[size_t(id)].get();
  return f->ftFace || Open(*f) ? f : nullptr;
}

// Every role's face is found at start, but its file is opened the first time a character asks
// for it: the Arabic and the three CJK faces (FreeType's tables and the pages of two 20 MB
// collections) stay closed while the text needs only the Latin face.
int FontLibrary::LoadFace(const std::string& file, int index, const std::string& family, bool bold) {
  // The same file and index gives the same id, so a font reached through two roles or a fallback
  // is held once. The family and weight of the first call are kept.
  for (size_t i = 0; i < mFaces.size(); ++i) {
    if (mFaces[i]->file == file && mFaces[i]->index == index) return int(i);
  }
  auto face = std::make_unique<FontFace>();
  face->family = family;
  face->file = file;
  face->index = index;
  face->bold = bold;
  mFaces.push_back(std::move(face));
  return int(mFaces.size()) - 1;
}

bool FontLibrary::Open(FontFace& face) const {
  if (face.openFailed || !mFreeType) return false;
  const std::string& file = face.file;
  const int index = face.index;
  // Set ahead of the attempts so that both early returns leave it set: a bad file is then logged
  // once and not tried again for every character.
  face.openFailed = true;  // until it opens below
  FT_Face ftFace = nullptr;
  if (FT_New_Face(mFreeType, file.c_str(), index, &ftFace) != 0) {
    LogWarning("text: cannot load font file " + file);
    return false;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (!blob) {
    FT_Done_Face(ftFace);
    LogWarning("text: cannot read font file " + file);
    return false;
  }
  hb_face_t* hbFace = hb_face_create(blob, unsigned(index));
  // HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the face,
  // so our own references can be dropped here and below. Destroying hbFont later releases all
  // three.
  hb_blob_destroy(blob);
  hb_font_t* hbFont = hb_font_create(hbFace);
  const int upem = std::max(1, int(hb_face_get_upem(hbFace)));
  hb_face_destroy(hbFace);
  // One HarfBuzz unit becomes one design unit, so dividing by unitsPerEm gives em.
  hb_font_set_scale(hbFont, upem, upem);

  face.ftFace = ftFace;
  face.hbFont = hbFont;
  face.unitsPerEm = upem;
  hb_font_extents_t ext{};
  // HarfBuzz gives the descender as a negative number below the baseline, hence the sign change:
  // with 1000 units per em, 1050 and -290 become 1.05 and 0.29. Without a positive ascender the
  // default metrics stay.
  if (hb_font_get_h_extents(hbFont, &ext) && ext.ascender > 0) {
    face.metrics.ascender = float(ext.ascender) / float(upem);
    face.metrics.descender = float(-ext.descender) / float(upem);
    face.metrics.lineGap = std::max(0.0f, float(ext.line_gap) / float(upem));
  }
  face.openFailed = false;
  return true;
}

#ifdef __EMSCRIPTEN__
int FontLibrary::FindInstalled(const std::string& family, bool bold, std::string* gotFamily) {
  for (const PackagedFont& font : kPackagedFonts) {
    // An exact weight is required, as in the fontconfig version, so a missing bold file yields -1
    // and the regular face is emboldened. A row whose file is absent is passed over.
    if (font.bold != bold || !SameFamily(font.family, family) || access(font.file, R_OK) != 0) continue;
    const int id = LoadFace(font.file, 0, family, bold);
    if (id >= 0 && gotFamily) *gotFamily = family;
    return id;
  }
  return -1;
}
#else
int FontLibrary::FindInstalled(const std::string& family, bool bold, std::string* gotFamily) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Substitution has to run before the match: it applies the configuration's rules and fills in
  // the properties the pattern leaves open.
  FcConfigSubstitute(Config(mConfig), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(Config(mConfig), pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return -1;

  int id = -1;
  bool familyOk = false;
  FcChar8* value = nullptr;
  // FcFontMatch returns the closest font even when the family is not installed, so the answer is
  // checked by name. A font can carry several family names, and one equal to the request is
  // enough.
  for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
    if (SameFamily(reinterpret_cast<const char*>(value), family)) familyOk = true;
  }
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  // Demibold and heavier count as bold.
  const bool isBold = weight >= FC_WEIGHT_DEMIBOLD;
  FcChar8* file = nullptr;
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  // A bold request answered with the regular weight is no bold face: the caller emboldens instead.
  if (familyOk && isBold == bold && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    id = LoadFace(reinterpret_cast<const char*>(file), index, family, isBold);
    if (gotFamily) *gotFamily = family;
  }
  // The file string belongs to the match, so this must follow LoadFace, which copies it.
  FcPatternDestroy(match);
  return id;
}
#endif

void FontLibrary::LoadRoles() {
  bool any = false;
  for (int role = 0; role < RoleCount; ++role) {
    const RoleSpec& wanted = kRoleSpecs[role];
    for (int bold = 0; bold < 2; ++bold) {
      // The first family found wins, separately for each weight, so a role's regular and bold may
      // come from different families.
      for (const char* family : wanted.families) {
        const int id = FindInstalled(family, bold != 0, nullptr);
        if (id >= 0) {
          mRoles[role][bold] = id;
          break;
        }
      }
    }
    // Only a role with neither weight is reported. A missing bold alone stays at -1, which is how
    // Chain knows to ask for synthetic bold.
    if (mRoles[role][0] < 0 && mRoles[role][1] < 0) {
      LogWarning(std::string("text: font '") + wanted.families[0] + "' not found (package " + wanted.package + "); " +
                 wanted.what + " text falls back to other installed fonts");
    } else {
      any = true;
    }
    // A missing weight borrows the other one (bold is then emboldened when drawn).
    if (mRoles[role][0] < 0) mRoles[role][0] = mRoles[role][1];
  }
  if (!any) LogError("text: none of the game's fonts was found; text may not display");
}

// Lists face codes to try, best first, without duplicates. Every role is appended after the
// preferred ones, so the script decides the order and not which faces are reachable. For Han text
// in Japanese the order is Japanese, traditional Chinese, Korean, Latin, Arabic, less any missing
// role.
std::vector<int> FontLibrary::Chain(FontScript script, CjkVariant cjk, bool bold) const {
  int cjkFirst = RoleCjkTc;
  if (cjk == CjkVariant::Japanese) cjkFirst = RoleCjkJp;
  if (cjk == CjkVariant::Korean) cjkFirst = RoleCjkKr;
  std::vector<int> roles;
  switch (script) {
    case FontScript::Arabic: roles = {RoleArabic, RoleLatin, cjkFirst}; break;
    case FontScript::Han: roles = {cjkFirst, RoleCjkTc, RoleCjkJp, RoleCjkKr, RoleLatin}; break;
    // Kana starts with the Japanese face whatever the variant, and Hangul likewise with the Korean
    // one.
    case FontScript::Kana: roles = {RoleCjkJp, cjkFirst, RoleCjkTc, RoleCjkKr}; break;
    case FontScript::Hangul: roles = {RoleCjkKr, cjkFirst, RoleCjkJp, RoleCjkTc}; break;
    case FontScript::Latin:
    case FontScript::Other: roles = {RoleLatin, RoleArabic, cjkFirst}; break;
  }
  for (int r : {RoleLatin, RoleArabic, RoleCjkTc, RoleCjkJp, RoleCjkKr}) roles.push_back(r);
  std::vector<int> faces;
  for (int r : roles) {
    // Encoded as face * 2 + synthetic-bold flag.
    int face = mRoles[r][bold ? 1 : 0];
    // A real bold face 3 becomes 6, and regular face 3 standing in for bold becomes 7. Readers
    // take code / 2 as the face and the lowest bit as the flag; -1 drops the role.
    int code = -1;
    if (face >= 0) {
      code = face * 2;
    } else if (bold && mRoles[r][0] >= 0) {
      code = mRoles[r][0] * 2 + 1;
    }
    if (code >= 0 && std::find(faces.begin(), faces.end(), code) == faces.end()) faces.push_back(code);
  }
  return faces;
}

int FontLibrary::PrimaryFace(FontScript script, CjkVariant cjk, bool bold) const {
  const std::vector<int> chain = Chain(script, cjk, bold);
  // The division drops the synthetic-bold flag, so a bold request may return a regular face's id.
  return chain.empty() ? -1 : chain.front() / 2;
}

// Not a cheap lookup the first time, as it may open the font file. A face that cannot be opened
// counts as having no glyph, which lets searches move on to the next one.
bool FontLibrary::HasGlyph(int face, uint32_t codepoint) const {
  const FontFace* f = Face(face);
  if (!f || !f->hbFont) return false;
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(f->hbFont, codepoint, &glyph) && glyph != 0;
}

int FontLibrary::FallbackFor(uint32_t codepoint, bool bold) {
  const auto key = std::make_pair(codepoint, bold);
  // Misses are cached as -1 too, so a character no font has costs one search per weight.
  if (auto it = mFallbackCache.find(key); it != mFallbackCache.end()) return it->second;
  int id = -1;
#ifndef __EMSCRIPTEN__
  if (mConfig) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, codepoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // The pattern holds its own reference to the set.
    FcCharSetDestroy(set);
    FcConfigSubstitute(Config(mConfig), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the whole sorted list instead of trimming fonts that add no new characters.
    FcFontSet* fonts = FcFontSort(Config(mConfig), pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    for (int i = 0; fonts && i < fonts->nfont && id < 0; ++i) {
      FcPattern* font = fonts->fonts[i];
      FcCharSet* cs = nullptr;
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      int index = 0;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !FcCharSetHasChar(cs, codepoint)) {
        continue;
      }
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      FcPatternGetString(font, FC_FAMILY, 0, &family);
      int weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
      id = LoadFace(reinterpret_cast<const char*>(file), index,
                    family ? reinterpret_cast<const char*>(family) : "", weight >= FC_WEIGHT_DEMIBOLD);
      // Fontconfig's word is checked against the font itself, which also rejects a file that will
      // not open. The rejected face keeps its id in mFaces, and the loop tries the next font.
      if (id >= 0 && !HasGlyph(id, codepoint)) id = -1;
    }
    if (fonts) FcFontSetDestroy(fonts);
  }
#endif
  mFallbackCache[key] = id;
  return id;
}

FaceChoice FontLibrary::FindFace(uint32_t codepoint, FontScript script, CjkVariant cjk, bool bold) {
  const std::vector<int> chain = Chain(script, cjk, bold);
  for (int code : chain) {
    if (HasGlyph(code / 2, codepoint)) return {code / 2, (code & 1) != 0, true};
  }
  // In load order, including faces that earlier fallbacks added. This can open faces that were
  // still closed.
  for (int id = 0; id < FaceCount(); ++id) {
    if (HasGlyph(id, codepoint)) return {id, bold && !mFaces[size_t(id)]->bold, true};
  }
  const int id = FallbackFor(codepoint, bold);
  if (id >= 0) return {id, bold && !mFaces[size_t(id)]->bold, true};
  // No face has the character: `found` stays false, but a face is still named, the chain's first
  // or else id 0. It is -1 only when no face is known.
  FaceChoice none;
  if (!chain.empty()) {
    none.face = chain.front() / 2;
    none.syntheticBold = (chain.front() & 1) != 0;
  } else if (FaceCount() > 0) {
    none.face = 0;
  }
  return none;
}

FontMetrics FontLibrary::PrimaryMetrics() const {
  // LoadRoles put the bold face here if the regular one is missing; with neither, the id is -1,
  // Face returns null and the defaults apply.
  const FontFace* f = Face(mRoles[RoleLatin][0]);
  return f ? f->metrics : FontMetrics{};
}

FontScript FontLibrary::ScriptOf(uint32_t codepoint) {
  return ScriptOfHarfBuzz(hb_unicode_script(hb_unicode_funcs_get_default(), codepoint));
}

FontScript FontLibrary::ScriptOfHarfBuzz(uint32_t hbScript) {
  switch (static_cast<hb_script_t>(hbScript)) {
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_GREEK: return FontScript::Latin;
    case HB_SCRIPT_ARABIC: return FontScript::Arabic;
    case HB_SCRIPT_HAN: return FontScript::Han;
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA: return FontScript::Kana;
    case HB_SCRIPT_HANGUL: return FontScript::Hangul;
    // Scripts without a class of their own, such as Thai, land here with digits and punctuation;
    // Chain gives them the same order as Latin.
    default: return FontScript::Other;
  }
}

}  // namespace cc
