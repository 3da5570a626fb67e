/*
 * Turns a demo script into lines a person can read. RunLine sorts each line into a setting, a text
 * to print or a driver command; texts pass through Expand, which runs the commands in braces and
 * puts Readable's form of each answer in their place. After a step NoteScene compares the scene
 * with the last one told, and Report repeats both status and scene check once the script is over.
 */
#include "engine/driver/DemoScript.h"

#include <cmath>
#include <cstdio>

namespace cc {

namespace {
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(a, b - a + 1);
}

std::string Number(double v) {
  char buf[64];
  // Whole values lose the decimal: 250.0 gives "250", 3.14159 gives "3.1".
  if (std::abs(v - std::round(v)) < 1e-6) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}
}  // namespace

std::string DemoScript::Readable(const nlohmann::json& answer, const std::string& pointer) {
  // An answer without "ok" passes here, whereas RunLine takes a missing "ok" as failure.
  if (!answer.is_object() || !answer.value("ok", true)) return "?";
  nlohmann::json v;
  if (!pointer.empty()) {
    try {
      v = answer.at(nlohmann::json::json_pointer(pointer));
    } catch (...) {
      return "?";
    }
  } else if (answer.contains("value")) {
    v = answer["value"];
  } else if (answer.contains("name")) {
    v = answer["name"];
  } else {
    return "";
  }
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "yes" : "no";
  if (v.is_number()) return Number(v.get<double>());
  if (v.is_array()) {
    std::string out;
    for (const auto& e : v) out += (out.empty() ? "" : ", ") + (e.is_number() ? Number(e.get<double>()) : e.dump());
    return out;
  }
  return v.dump();
}

std::string DemoScript::Expand(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    const size_t close = open == std::string::npos ? open : text.find('}', open);
    // An opening brace without a closing one is copied as plain text with the rest of the line.
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, open - i);
    std::string inner = text.substr(open + 1, close - open - 1);
    std::string pointer;
    // "Money: {cash | /value}" runs "cash", and an answer whose value is 250 yields "Money: 250".
    // The first closing brace ends the command, so a command can't contain one.
    if (const size_t bar = inner.find('|'); bar != std::string::npos) {
      pointer = Trim(inner.substr(bar + 1));
      inner = inner.substr(0, bar);
    }
    out += Readable(mExecute(Trim(inner)), pointer);
    i = close + 1;
  }
  return out;
}

void DemoScript::Print(const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%5.1f s] ", mSeconds());
  mOut << stamp << text << "\n";
  mOut.flush();
}

void DemoScript::NoteScene() {
  const std::string scene = mScene();
  if (scene == mLastScene) return;
  mLastScene = scene;
  const auto named = mScreenNames.find(scene);
  Print("Screen: " + (named == mScreenNames.end() ? scene : named->second + " (" + scene + ")"));
}

void DemoScript::RunLine(const std::string& raw) {
  // Trimmed first, so a bare "say" loses its trailing space, matches no prefix and goes to the
  // driver.
  const std::string line = Trim(raw);
  if (line.empty() || line[0] == '#') return;
  if (line.rfind("screen ", 0) == 0) {
    const std::string rest = Trim(line.substr(7));
    const size_t cut = rest.find(' ');
    if (cut != std::string::npos) mScreenNames[rest.substr(0, cut)] = Trim(rest.substr(cut + 1));
    return;
  }
  if (line.rfind("say ", 0) == 0) {
    Print(Expand(line.substr(4)));
  } else if (line.rfind("status ", 0) == 0) {
    // Kept unexpanded, so every Report runs its commands again and shows current values.
    mStatus = line.substr(7);
    Print(Expand(mStatus));
  } else {
    const nlohmann::json answer = mExecute(line);
    if (!answer.is_object() || !answer.value("ok", false))
      Print("could not do '" + line + "': " + (answer.is_object() ? answer.value("error", std::string("no answer")) : "no answer"));
  }
  NoteScene();
}

void DemoScript::Report() {
  NoteScene();
  if (!mStatus.empty()) Print(Expand(mStatus));
}

}  // namespace cc
