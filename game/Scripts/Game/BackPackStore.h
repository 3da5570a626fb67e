#pragma once
// The backpack in the persistent store: key "_BackPack", one "ID:Cols;" piece per entry in list
// order (every piece ends with ";", an empty backpack is the empty text).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/ItemsClass.h"

class BackPackStore {
 public:
  BackPackStore() = delete;

  /// The backpack writer: stores the text of ObjectsGL::_BackPack under "_BackPack". Run after
  /// every change of the backpack; does nothing while the backpack is absent.
  static void _SaveBackPack();
  /// Reads "_BackPack" (empty when missing) and replaces ObjectsGL::_BackPack with a new list of
  /// the entries it holds.
  static void _LoadBackPack();

  /// The text of a backpack: "ID:Cols;" per entry, entries with count 0 included.
  static std::string Format(const std::vector<ItemsClass>& backPack);
  /// The most pieces read from a backpack text; far more than the game has item types.
  static constexpr size_t kMaxPieces = 1000;

  /// The entries of a backpack text, with only ID and Cols set. Each piece must be two decimal
  /// numbers (digits only) separated by ":"; any other piece is skipped and the rest are kept, with
  /// one warning on stderr for all skipped pieces. A last piece without its ";" is kept as well.
  /// Reading stops after kMaxPieces pieces, with one more warning.
  static std::vector<ItemsClass> Parse(std::string_view text);
};
