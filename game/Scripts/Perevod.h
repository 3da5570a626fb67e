#pragma once
// The localised text table: 21 texts addressed by index, filled when a Perevod component starts
// (English first, then the system language's own texts when it has them). The table is one for
// the whole process and is never cleared; every start appends another 101 placeholders. It starts
// before every other component of its scene, so every reader finds the table filled.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

class Perevod : public cc::Component {
 public:
  static constexpr int kTextCount = 21;       // texts with content, entries 0 to 20
  static constexpr int kEntriesPerStart = 101;  // placeholders appended by each start
  static constexpr std::string_view kPlaceholder = "----";
  using Texts = std::array<std::string_view, kTextCount>;

  inline static std::vector<std::string> _T;  // the table; entry N is localised text N
  std::string SelectLanguage;                 // language chosen by this component's start
  /// Set on the copies in scenes that may come first without the start-up scene (--scene): such
  /// a start fills the table only while it is still empty, so it is filled once whatever scene
  /// the process opens first.
  bool _FirstOnly = false;

  void Start() override;

  /// The language name used for a system language name: the three Chinese names become
  /// "Chinese"; every other name is kept as it is.
  static std::string ChooseLanguage(std::string_view systemLanguage);
  /// The 21 texts of a language name ("English" and the ten others, case-sensitive); null for a
  /// name without texts of its own.
  static const Texts* TextsOf(std::string_view language);
  /// Every language name that has texts, "English" first.
  static const std::vector<std::string_view>& Languages();
};
