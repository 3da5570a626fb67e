#pragma once
/// The process's fonts: found through fontconfig, loaded with FreeType (for rasterising) and
/// HarfBuzz (for shaping), with a fallback chain per script so any character finds a face.
/// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace cc {

/// Writing systems that pick different faces.
enum class FontScript { Latin, Arabic, Han, Kana, Hangul, Other };

/// Which regional CJK face draws Han characters (traditional Chinese unless the text is Japanese
/// or Korean).
enum class CjkVariant { Traditional, Japanese, Korean };

/// Vertical metrics of a face in em units (multiply by the pixel size).
struct FontMetrics {
  float ascender = 0.8f;   ///< Above the baseline, > 0.
  float descender = 0.2f;  ///< Below the baseline, >= 0 (positive down).
  float lineGap = 0.0f;    ///< Extra space between lines, >= 0.
};

/// One face. Owned by the FontLibrary for the process; its file is opened on first use (Face()).
struct FontFace {
  std::string family;            ///< Family name as fontconfig reports it.
  std::string file;              ///< Font file path.
  int index = 0;                 ///< Face index inside a collection (.ttc).
  bool bold = false;             ///< The face itself is a bold weight.
  FT_FaceRec_* ftFace = nullptr; ///< FreeType face (rasterising).
  hb_font_t* hbFont = nullptr;   ///< HarfBuzz font, scale = units per em.
  int unitsPerEm = 1000;         ///< Design units per em, > 0.
  FontMetrics metrics;           ///< Vertical metrics, em.
  bool openFailed = false;       ///< Its file could not be opened (reported once).
};

/// The face chosen for one character.
struct FaceChoice {
  int face = -1;               ///< Face id, -1 when no face is loaded at all.
  bool syntheticBold = false;  ///< Bold was asked for but the face is regular: embolden when drawing.
  bool found = false;          ///< The face has a glyph for the character.
};

class FontLibrary {
 public:
  /// The process-wide library; fonts are looked up on first use. Missing fonts are reported once
  /// on stderr; the library then works with what it found (possibly nothing).
  static FontLibrary& Instance();

  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;
  ~FontLibrary();

  /// Number of loaded faces; ids are 0..FaceCount()-1 and stay valid for the process.
  int FaceCount() const { return int(mFaces.size()); }
  /// The face with that id, or null.
  const FontFace* Face(int id) const;

  /// The face that draws `codepoint`, written in `script` (the script of the surrounding text for
  /// punctuation, digits and spaces). Tries the script's chain, then every loaded face, then asks
  /// fontconfig for any installed font with the character. `found` is false when none has it.
  FaceChoice FindFace(uint32_t codepoint, FontScript script, CjkVariant cjk, bool bold);

  /// Whether the face maps `codepoint` to a glyph (not .notdef).
  bool HasGlyph(int face, uint32_t codepoint) const;

  /// Metrics of the primary (Latin) face, used for line heights; defaults when it is missing.
  FontMetrics PrimaryMetrics() const;

  /// The primary face for a script (first in its chain), regular or bold; -1 when missing.
  int PrimaryFace(FontScript script, CjkVariant cjk, bool bold) const;

  /// The script class of a codepoint (Other for punctuation, digits, spaces and symbols).
  static FontScript ScriptOf(uint32_t codepoint);

  /// The script class of a HarfBuzz script value (an hb_script_t).
  static FontScript ScriptOfHarfBuzz(uint32_t hbScript);

 private:
  FontLibrary();
  enum Role { RoleLatin, RoleArabic, RoleCjkTc, RoleCjkJp, RoleCjkKr, RoleCount };
  void LoadRoles();
  int LoadFace(const std::string& file, int index, const std::string& family, bool bold);
  bool Open(FontFace& face) const;
  int FindInstalled(const std::string& family, bool bold, std::string* gotFamily);
  int FallbackFor(uint32_t codepoint, bool bold);
  std::vector<int> Chain(FontScript script, CjkVariant cjk, bool bold) const;

  FT_LibraryRec_* mFreeType = nullptr;
  void* mConfig = nullptr;  ///< FcConfig*, the library's own configuration.
  std::vector<std::unique_ptr<FontFace>> mFaces;
  int mRoles[RoleCount][2];  ///< Face per role, [regular, bold]; -1 when missing.
  std::map<std::pair<uint32_t, bool>, int> mFallbackCache;  ///< Codepoint → face (-1 = none).
};

}  // namespace cc
