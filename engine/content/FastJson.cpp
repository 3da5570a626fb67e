/*
 * Reads JSON text by recursive descent straight into nlohmann values, with one cursor that moves
 * only forward. ParseJsonQuickly runs a Reader whose Document skips leading space and hands over
 * to Value; Value picks a reader from the first character, and Object and Array call back into
 * Value for their contents. Every step returns false on text it will not take, and that false
 * travels up unchanged until the result is nullopt. No position or reason is kept on the way, and
 * partly built values are dropped.
 */
#include "engine/content/FastJson.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace cc {
namespace {

using Json = nlohmann::json;

// Holds bare pointers into the caller's text, so that text must outlive the Reader. The text need
// not end in a NUL, because reads are checked against mEnd. After a false return the cursor and
// the output are left wherever they were, so a Reader serves for one Document call.
class Reader {
 public:
  Reader(std::string_view text, int maxNesting)
      : mAt(text.data()), mEnd(text.data() + text.size()), mRoom(maxNesting) {}

  bool Document(Json& out) {
    if (!Skip() || !Value(out)) return false;
    // Anything but space and comments after the value refuses the text: "1 2" stops at the 2,
    // short of mEnd.
    return Skip() && mAt == mEnd;
  }

 private:
  // Whitespace and comments; false on a comment that is not closed or a lone '/'.
  bool Skip() {
    for (;;) {
      while (mAt < mEnd && (*mAt == ' ' || *mAt == '\n' || *mAt == '\r' || *mAt == '\t')) ++mAt;
      if (mAt == mEnd || *mAt != '/') return true;
      if (mEnd - mAt < 2) return false;
      if (mAt[1] == '/') {
        mAt += 2;
        while (mAt < mEnd && *mAt != '\n' && *mAt != '\r') ++mAt;
        // A line ended by a lone carriage return is left to the general reading (the nesting
        // check of the content reads such a comment up to the next line feed).
        if (mAt < mEnd && *mAt == '\r' && (mEnd - mAt < 2 || mAt[1] != '\n')) return false;
      } else if (mAt[1] == '*') {
        mAt += 2;
        for (;;) {
          if (mEnd - mAt < 2) return false;
          if (mAt[0] == '*' && mAt[1] == '/') break;
          ++mAt;
        }
        mAt += 2;
      } else {
        return false;
      }
    }
  }

  bool Literal(std::string_view word) {
    if (size_t(mEnd - mAt) < word.size() || std::string_view(mAt, word.size()) != word) return false;
    mAt += word.size();
    return true;
  }

  // Expects the cursor on the value's first character, so callers Skip first; on success it stands
  // just past the value. What follows is the caller's to check: "truex" passes Literal here and is
  // refused at the x.
  bool Value(Json& out) {
    if (mAt == mEnd) return false;
    switch (*mAt) {
      case '{':
      case '[': {
        // Bounds the recursion, and so the stack used. With maxNesting 1, "[1]" is read and
        // "[[1]]" is refused at the second bracket. The room is given back after each container,
        // so siblings do not add up.
        if (mRoom == 0) return false;
        --mRoom;
        const bool ok = *mAt == '{' ? Object(out) : Array(out);
        ++mRoom;
        return ok;
      }
      case '"': {
        std::string s;
        if (!String(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': out = true; return Literal("true");
      case 'f': out = false; return Literal("false");
      case 'n': out = nullptr; return Literal("null");
      default: return Number(out);
    }
  }

  bool Object(Json& out) {
    ++mAt;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    if (!Skip() || mAt == mEnd) return false;
    if (*mAt == '}') {
      ++mAt;
      return true;
    }
    for (;;) {
      std::string key;
      // A key must stand here also after a comma, which is how {"a":1,} is refused.
      if (mAt == mEnd || *mAt != '"' || !String(key) || !Skip() || mAt == mEnd || *mAt != ':') return false;
      ++mAt;
      Json value;
      if (!Skip() || !Value(value) || !Skip() || mAt == mEnd) return false;
      members.insert_or_assign(std::move(key), std::move(value));  // the last of equal keys wins
      if (*mAt == '}') {
        ++mAt;
        return true;
      }
      if (*mAt != ',') return false;
      ++mAt;
      if (!Skip()) return false;
    }
  }

  bool Array(Json& out) {
    ++mAt;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    if (!Skip() || mAt == mEnd) return false;
    if (*mAt == ']') {
      ++mAt;
      return true;
    }
    for (;;) {
      Json value;
      // After a comma a closing bracket reaches Value, falls to Number and fails for want of a
      // digit, so "[1,]" is refused.
      if (!Value(value) || !Skip() || mAt == mEnd) return false;
      items.push_back(std::move(value));
      if (*mAt == ']') {
        ++mAt;
        return true;
      }
      if (*mAt != ',') return false;
      ++mAt;
      if (!Skip()) return false;
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool Number(Json& out) {
    const char* start = mAt;
    const char* p = mAt;
    auto digit = [&](const char* q) { return q < mEnd && *q >= '0' && *q <= '9'; };
    if (p < mEnd && *p == '-') ++p;
    if (!digit(p)) return false;
    // A leading zero ends the integer part. In "01" the number read is 0, and the 1 left behind is
    // refused by whichever caller looks at the next character.
    if (*p == '0') {
      ++p;
    } else {
      while (digit(p)) ++p;
    }
    bool integral = true;
    if (p < mEnd && *p == '.') {
      integral = false;
      ++p;
      if (!digit(p)) return false;
      while (digit(p)) ++p;
    }
    if (p < mEnd && (*p == 'e' || *p == 'E')) {
      integral = false;
      ++p;
      if (p < mEnd && (*p == '+' || *p == '-')) ++p;
      if (!digit(p)) return false;
      while (digit(p)) ++p;
    }
    // The grammar is checked by hand first; the conversions below must then consume exactly start
    // to p.
    mAt = p;
    if (integral) {
      if (*start == '-') {
        int64_t value = 0;
        const auto r = std::from_chars(start, p, value);
        if (r.ec == std::errc() && r.ptr == p) {
          out = value;
          return true;
        }
      } else {
        uint64_t value = 0;
        // 18446744073709551615 still fits here; one more overflows, from_chars reports an error
        // and the digits are read again as a double. Negative numbers do the same below
        // -9223372036854775808.
        const auto r = std::from_chars(start, p, value);
        if (r.ec == std::errc() && r.ptr == p) {
          out = value;
          return true;
        }
      }
      // Too large for an integer: a float, as the general parser makes it.
    }
    double value = 0;
    const auto r = std::from_chars(start, p, value);
    if (r.ptr != p || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) return false;
    if (r.ec == std::errc::result_out_of_range) return false;  // let the general parser decide
    out = value;
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads exactly four hex digits and moves past them only when all four are valid.
  bool Code(uint32_t& code) {
    if (mEnd - mAt < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(mAt[i]);
      if (h < 0) return false;
      code = code * 16 + uint32_t(h);
    }
    mAt += 4;
    return true;
  }

  // Encodes a code point as UTF-8, six bits to each trailing byte: 0x20AC gives E2 82 AC.
  // Surrogates must be paired or refused before this, as they are not checked here.
  static void Append(std::string& s, uint32_t code) {
    if (code < 0x80) {
      s += char(code);
    } else if (code < 0x800) {
      s += char(0xc0 | (code >> 6));
      s += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      s += char(0xe0 | (code >> 12));
      s += char(0x80 | ((code >> 6) & 0x3f));
      s += char(0x80 | (code & 0x3f));
    } else {
      s += char(0xf0 | (code >> 18));
      s += char(0x80 | ((code >> 12) & 0x3f));
      s += char(0x80 | ((code >> 6) & 0x3f));
      s += char(0x80 | (code & 0x3f));
    }
  }

  // The bytes of one well-formed UTF-8 sequence starting at mAt (a byte of 0x80 or more), copied.
  bool Utf8(std::string& s) {
    const auto b = [&](ptrdiff_t i) { return static_cast<unsigned char>(mAt[i]); };
    const unsigned char lead = b(0);
    int length = 0;
    // Narrowing the second byte is enough to refuse overlong forms (after E0 and F0), encoded
    // surrogates (after ED) and code points above 10FFFF (after F4).
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      return false;
    }
    // The length test must come first: it keeps b(1) and the loop below inside the text.
    if (mEnd - mAt < length || b(1) < low || b(1) > high) return false;
    for (int i = 2; i < length; ++i) {
      if (b(i) < 0x80 || b(i) > 0xbf) return false;
    }
    s.append(mAt, size_t(length));
    mAt += length;
    return true;
  }

  // Starts on the opening quote and ends past the closing one. Plain ASCII is appended a whole run
  // at a time; the loop stops only for a quote, an escape, a control character (refused raw) or a
  // byte of 0x80 or more.
  bool String(std::string& s) {
    ++mAt;
    for (;;) {
      const char* run = mAt;
      while (mAt < mEnd && *mAt != '"' && *mAt != '\\' && static_cast<unsigned char>(*mAt) >= 0x20 &&
             static_cast<unsigned char>(*mAt) < 0x80) {
        ++mAt;
      }
      s.append(run, size_t(mAt - run));
      if (mAt == mEnd) return false;
      const auto c = static_cast<unsigned char>(*mAt);
      if (c == '"') {
        ++mAt;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!Utf8(s)) return false;
        continue;
      }
      // An escape.
      if (mEnd - mAt < 2) return false;
      const char e = mAt[1];
      mAt += 2;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          uint32_t code = 0;
          if (!Code(code)) return false;
          if (code >= 0xdc00 && code <= 0xdfff) return false;  // a low surrogate alone
          if (code >= 0xd800 && code <= 0xdbff) {
            uint32_t second = 0;
            if (mEnd - mAt < 2 || mAt[0] != '\\' || mAt[1] != 'u') return false;
            mAt += 2;
            if (!Code(second) || second < 0xdc00 || second > 0xdfff) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xd800) << 10) + (second - 0xdc00);
          }
          Append(s, code);
          break;
        }
        default: return false;
      }
    }
  }

  const char* mAt;
  const char* mEnd;
  int mRoom;  // how many more arrays and objects may open inside the current one
};

}  // namespace

std::optional<nlohmann::json> ParseJsonQuickly(std::string_view text, int maxNesting) {
  Json out;
  if (!Reader(text, maxNesting).Document(out)) return std::nullopt;
  return out;
}

}  // namespace cc
