/*
 * Turns the backpack list into text for the preferences store and back again. Saving formats the
 * shared list in ObjectsGL, and loading parses the stored text and replaces that list whole.
 * Parsing tolerates damage: bad pieces are dropped and counted, and the good ones survive in
 * order.
 */
#include "BackPackStore.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "Scripts/Catalogue.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

namespace {

// A whole piece of decimal digits that fits an int; nothing else (no sign, no spaces).
bool ReadCount(std::string_view s, int& out) {
  if (s.empty()) return false;
  // The digit check comes first because from_chars alone would accept "-5".
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  // A number too large for int, such as 99999999999, comes back as an error in ec and is refused.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::string BackPackStore::Format(const std::vector<ItemsClass>& backPack) {
  std::string text;
  for (const ItemsClass& item : backPack) {
    text += std::to_string(item.ID);
    text += ':';
    text += std::to_string(item.Cols);
    text += ';';
  }
  return text;
}

std::vector<ItemsClass> BackPackStore::Parse(std::string_view text) {
  std::vector<ItemsClass> entries;
  size_t skipped = 0;
  std::string firstSkipped;
  size_t pieces = 0;
  size_t start = 0;
  // With "3:2;7:0;" the pieces start at 0 and 4; start then reaches 8, the text's size, where the
  // empty last piece ends the loop.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    const bool last = end == text.size();
    // The empty text behind the final ";" (or of an empty backpack) is no entry.
    if (last && piece.empty()) break;
    if (++pieces > kMaxPieces) {
      LogWarning("saved backpack: more than " + std::to_string(kMaxPieces) + " pieces; the last " +
                 std::to_string(text.size() - start) + " characters are not read");
      break;
    }
    start = end + 1;
    const size_t colon = piece.find(':');
    // A fresh entry per piece, so an ID read before a bad count never reaches the list.
    ItemsClass entry;
    if (colon == std::string_view::npos || !ReadCount(piece.substr(0, colon), entry.ID) ||
        !ReadCount(piece.substr(colon + 1), entry.Cols)) {
      if (skipped++ == 0) firstSkipped = std::string(piece.substr(0, 40));
      continue;
    }
    entries.push_back(entry);
  }
  // One line for all the pieces that are not "ID:count", however many there are.
  if (skipped > 0) {
    LogWarning("saved backpack: skipped " + std::to_string(skipped) + " piece(s) not of the form ID:count, the first '" +
               firstSkipped + "'");
  }
  return entries;
}

void BackPackStore::_SaveBackPack() {
  if (!ObjectsGL::_BackPack) return;
  Prefs::Instance().SetString(Catalogue::SaveKeys::BackPack, Format(*ObjectsGL::_BackPack));
}

void BackPackStore::_LoadBackPack() {
  ObjectsGL::_BackPack = Parse(Prefs::Instance().GetString(Catalogue::SaveKeys::BackPack, ""));
}
