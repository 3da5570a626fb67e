/*
 * Keeps the controller's state in two lists searched from the front: boolean parameters with their
 * values, and the names of the triggers now raised. A boolean holds until it is set again, while a
 * trigger leaves its list when it is consumed or reset. The registered properties go through the
 * same methods as game code.
 */
#include "engine/animation/Animator.h"

#include <algorithm>

#include "engine/core/Registration.h"

namespace cc {

CC_REGISTER_COMPONENT(Animator, cc::Component) {
  t.Field("speed", &Animator::speed);
  // The declared parameter names, as content lists them.
  t.Property<std::vector<std::string>>(
      "parameters", [](const Animator& a) { return a.ParameterNames(); },
      [](Animator& a, const std::vector<std::string>& names) { a.SetParameterNames(names); });
  // The parameters that are true: tools read and set the state through it.
  t.Property<std::vector<std::string>>(
      "trueParameters", [](const Animator& a) { return a.TrueParameters(); },
      [](Animator& a, const std::vector<std::string>& names) {
        // Clearing all parameters first makes the list replace the true set instead of adding to
        // it. A listed name that doesn't exist yet is created.
        for (const std::string& n : a.ParameterNames()) a.SetBool(n, false);
        for (const std::string& n : names) a.SetBool(n, true);
      });
}

namespace {
// Folds only A to Z; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

void Animator::SetBool(std::string_view name, bool value) {
  for (auto& [n, v] : mBools) {
    if (n == name) {
      v = value;
      return;
    }
  }
  mBools.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
  for (const auto& [n, v] : mBools) {
    if (n == name) return v;
  }
  return false;
}

bool Animator::GetBoolIgnoreCase(std::string_view name) const {
  for (const auto& [n, v] : mBools) {
    // Names differing only in case can coexist, so a false "Walk" doesn't end the search: a true
    // "walk" after it still counts.
    if (v && EqualsIgnoreCase(n, name)) return true;
  }
  return false;
}

bool Animator::HasParameter(std::string_view name) const {
  return std::any_of(mBools.begin(), mBools.end(), [&](const auto& p) { return p.first == name; });
}

std::vector<std::string> Animator::ParameterNames() const {
  std::vector<std::string> out;
  for (const auto& p : mBools) out.push_back(p.first);
  return out;
}

void Animator::SetParameterNames(const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, bool>> next;
  for (const std::string& n : names) {
    if (std::any_of(next.begin(), next.end(), [&](const auto& p) { return p.first == n; })) continue;
    // Reads the old list, so kept names keep their values; mBools may be replaced only after the
    // loop. Repeated names are skipped above.
    next.emplace_back(n, GetBool(n));
  }
  mBools = std::move(next);
}

std::vector<std::string> Animator::TrueParameters() const {
  std::vector<std::string> out;
  for (const auto& [n, v] : mBools) {
    if (v) out.push_back(n);
  }
  return out;
}

void Animator::SetTrigger(std::string_view name) {
  // At most one entry per name, so raising twice before a consume still fires once.
  if (!GetTrigger(name)) mTriggers.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) { std::erase(mTriggers, name); }

bool Animator::GetTrigger(std::string_view name) const {
  return std::find(mTriggers.begin(), mTriggers.end(), name) != mTriggers.end();
}

bool Animator::ConsumeTrigger(std::string_view name) {
  if (!GetTrigger(name)) return false;
  ResetTrigger(name);
  return true;
}

}  // namespace cc
