#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace cc {
namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = 6.28318530718f;

// The recipes use their own seeded generator so that making a clip never disturbs the game's one.
class Noise {
 public:
  explicit Noise(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  /// Uniform in [-1, 1).
  float Next() {
    mState ^= mState >> 12;
    mState ^= mState << 25;
    mState ^= mState >> 27;
    const uint64_t r = mState * 2685821657736338717ull;
    return float(double(r >> 40) / double(1u << 24)) * 2.0f - 1.0f;
  }
  /// Uniform in [0, 1).
  float Unit() { return Next() * 0.5f + 0.5f; }

 private:
  uint64_t mState;
};

// One-pole low-pass filter; the cutoff may change per sample.
class LowPass {
 public:
  explicit LowPass(float cutoffHz = 1000.0f) { SetCutoff(cutoffHz); }
  void SetCutoff(float hz) { mA = 1.0f - std::exp(-kTwoPi * hz / float(kRate)); }
  float operator()(float x) {
    mY += mA * (x - mY);
    return mY;
  }

 private:
  float mA = 0.0f;
  float mY = 0.0f;
};

// Two one-pole stages: a gentler, darker roll-off for rumbles and wind.
class LowPass2 {
 public:
  explicit LowPass2(float cutoffHz) : mA(cutoffHz), mB(cutoffHz) {}
  float operator()(float x) { return mB(mA(x)); }

 private:
  LowPass mA, mB;
};

// A sine oscillator whose frequency may change per sample.
class Osc {
 public:
  float operator()(float hz) {
    const float v = std::sin(mPhase);
    mPhase += kTwoPi * hz / float(kRate);
    if (mPhase > kTwoPi) mPhase -= kTwoPi;
    return v;
  }

 private:
  float mPhase = 0.0f;
};

int SampleCount(float seconds) { return int(std::lround(seconds * float(kRate))); }
float TimeOf(int i) { return float(i) / float(kRate); }
float Decay(float t, float tau) { return t < 0.0f ? 0.0f : std::exp(-t / tau); }
// Smooth attack of `attack` seconds, then exponential decay with time constant `tau`.
float Hit(float t, float attack, float tau) {
  if (t < 0.0f) return 0.0f;
  const float a = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
  return a * std::exp(-t / tau);
}

void Normalize(std::vector<float>& s, float peak) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m <= 1e-9f) return;
  const float k = peak / m;
  for (float& v : s) v *= k;
}

// A one-shot: a 1 ms fade-in and a 10 ms fade-out so it never clicks, then scaled to `peak`.
std::vector<float> FinishOneShot(std::vector<float> s, float peak) {
  const int in = std::min<int>(SampleCount(0.001f), int(s.size()));
  for (int i = 0; i < in; ++i) s[i] *= float(i) / float(in);
  const int out = std::min<int>(SampleCount(0.010f), int(s.size()));
  for (int i = 0; i < out; ++i) s[s.size() - 1 - i] *= float(i) / float(out);
  Normalize(s, peak);
  return s;
}

// A loop: `s` holds the loop plus `fade` extra samples that continue it; the extra tail is
// cross-faded into the head so the last sample runs straight into the first.
std::vector<float> FoldLoop(std::vector<float> s, int fade) {
  const int n = int(s.size()) - fade;
  for (int i = 0; i < fade; ++i) {
    const float w = float(i) / float(fade);
    s[i] = s[i] * w + s[n + i] * (1.0f - w);
  }
  s.resize(n);
  return s;
}

// Adds an event that starts at `start` seconds into a loop of s.size() samples, wrapping around.
void AddCircular(std::vector<float>& s, float start, float seconds, const std::function<float(float)>& event) {
  const int n = int(s.size());
  const int first = SampleCount(start);
  const int len = SampleCount(seconds);
  for (int j = 0; j < len; ++j) s[(first + j) % n] += event(TimeOf(j));
}

// ---- recipes ----

std::vector<float> Gunshot() {
  Noise n(11);
  LowPass body(1800.0f), tail(600.0f);
  Osc thump;
  std::vector<float> s(SampleCount(0.6f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float w = n.Next();
    const float crack = w * Decay(t, 0.010f);
    const float b = body(w) * Decay(t, 0.07f);
    const float th = thump(50.0f + 110.0f * Decay(t, 0.03f)) * Decay(t, 0.09f);
    const float r = tail(w) * Decay(t, 0.22f);
    s[i] = 0.45f * crack + 1.6f * b + 0.9f * th + 1.2f * r;
  }
  // Slap-back from the street's walls, then a soft saturation: a shot carries over the city's
  // sound as a real one does, without raising the peak.
  const std::vector<float> dry = s;
  for (const auto& [delay, gain] : {std::pair{0.09f, 0.45f}, std::pair{0.21f, 0.3f}}) {
    const size_t d = size_t(SampleCount(delay));
    for (size_t i = d; i < s.size(); ++i) s[i] += gain * dry[i - d];
  }
  Normalize(s, 1.0f);
  for (float& v : s) v = std::tanh(3.0f * v);
  return FinishOneShot(std::move(s), 0.9f);
}

std::vector<float> Footstep(uint64_t seed, float pitch) {
  Noise n(seed);
  LowPass heel(900.0f * pitch), scuff(2600.0f * pitch);
  Osc thud;
  std::vector<float> s(SampleCount(0.22f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float w = n.Next();
    const float h = heel(w) * Hit(t, 0.003f, 0.030f);
    const float d = thud(85.0f * pitch) * Hit(t, 0.002f, 0.040f);
    const float sc = scuff(w) * Hit(t - 0.055f, 0.004f, 0.022f);
    s[i] = 2.2f * h + 0.6f * d + 0.5f * sc;
  }
  return FinishOneShot(std::move(s), 0.7f);
}

std::vector<float> Engine() {
  // 45 Hz firing rumble with whole cycles in one second, plus a low noise bed.
  Noise n(21);
  LowPass bed(300.0f);
  const int len = SampleCount(1.0f);
  const int fade = SampleCount(0.05f);
  float phase[12];
  for (float& p : phase) p = n.Unit() * kTwoPi;
  std::vector<float> s(len + fade);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    float v = 0.0f;
    for (int k = 1; k <= 12; ++k) v += std::sin(kTwoPi * 45.0f * float(k) * t + phase[k - 1]) / float(k);
    v *= 0.8f + 0.2f * std::sin(kTwoPi * 15.0f * t);
    s[i] = v + 2.5f * bed(n.Next());
  }
  s = FoldLoop(std::move(s), fade);
  Normalize(s, 0.8f);
  return s;
}

std::vector<float> Coins() {
  const float starts[] = {0.0f, 0.09f, 0.17f};
  const float freqs[] = {2093.0f, 2637.0f, 3136.0f};
  std::vector<float> s(SampleCount(0.7f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    float v = 0.0f;
    for (int k = 0; k < 3; ++k) {
      const float d = t - starts[k];
      if (d < 0.0f) continue;
      v += std::sin(kTwoPi * freqs[k] * d) * Hit(d, 0.001f, 0.12f);
      v += 0.35f * std::sin(kTwoPi * freqs[k] * 2.76f * d) * Hit(d, 0.001f, 0.04f);
    }
    s[i] = v;
  }
  return FinishOneShot(std::move(s), 0.75f);
}

std::vector<float> Bag() {
  // Rustle: band-limited noise under a few irregular bumps.
  Noise n(31);
  LowPass hi(3200.0f), lo(600.0f);
  float bumpAt[6], bumpTau[6];
  for (int k = 0; k < 6; ++k) {
    bumpAt[k] = 0.02f + 0.05f * float(k) + 0.02f * n.Unit();
    bumpTau[k] = 0.02f + 0.02f * n.Unit();
  }
  std::vector<float> s(SampleCount(0.42f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float w = n.Next();
    const float band = hi(w) - lo(w);
    float env = 0.0f;
    for (int k = 0; k < 6; ++k) env += Hit(t - bumpAt[k], 0.006f, bumpTau[k]) * (1.0f - 0.1f * float(k));
    s[i] = band * env;
  }
  return FinishOneShot(std::move(s), 0.7f);
}

std::vector<float> Eating() {
  // Three crunches: crackling noise grains and a soft chewing thump.
  Noise n(41);
  LowPass crunch(2500.0f);
  Osc chew;
  const float starts[] = {0.0f, 0.3f, 0.6f};
  std::vector<float> s(SampleCount(0.9f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float w = n.Next();
    const float grain = n.Unit() > 0.93f ? n.Next() : 0.0f;
    float env = 0.0f;
    for (float st : starts) env += Hit(t - st, 0.008f, 0.06f);
    s[i] = crunch(w * 0.4f + grain * 2.0f) * env * 2.0f + 0.3f * chew(120.0f) * env;
  }
  return FinishOneShot(std::move(s), 0.75f);
}

std::vector<float> Death() {
  // Two soft saw voices a minor third apart falling an octave, with vibrato.
  Osc a[4], b[4];
  const float len = 1.6f;
  std::vector<float> s(SampleCount(len));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float f = 392.0f * std::pow(2.0f, -t / len) * (1.0f + 0.02f * std::sin(kTwoPi * 5.5f * t));
    float v = 0.0f;
    for (int k = 0; k < 4; ++k) {
      v += a[k](f * float(k + 1)) / float(k + 1);
      v += 0.7f * b[k](f * 0.8409f * float(k + 1)) / float(k + 1);
    }
    const float env = std::min(1.0f, t / 0.02f) * std::min(1.0f, (len - t) / 0.5f);
    s[i] = v * env;
  }
  return FinishOneShot(std::move(s), 0.8f);
}

std::vector<float> Horror() {
  // Eight seconds: a beating low drone, a faint dissonant pad, wind, and sparse bell notes.
  Noise n(51);
  LowPass2 wind(400.0f);
  const float loop = 8.0f;
  const int len = SampleCount(loop);
  const int fade = SampleCount(0.25f);
  std::vector<float> s(len + fade);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float trem = 0.75f + 0.25f * std::sin(kTwoPi * 0.25f * t);
    float drone = std::sin(kTwoPi * 55.0f * t) + std::sin(kTwoPi * 58.25f * t);
    drone += 0.4f * (std::sin(kTwoPi * 110.0f * t) + std::sin(kTwoPi * 116.5f * t));
    const float swell = std::pow(std::sin(kTwoPi * 0.125f * t), 2.0f);
    const float pad = swell * (std::sin(kTwoPi * 880.0f * t) + 0.8f * std::sin(kTwoPi * 932.375f * t));
    const float gust = 0.6f + 0.4f * std::sin(kTwoPi * 0.375f * t);
    s[i] = 0.35f * drone * trem + 0.06f * pad + 1.2f * wind(n.Next()) * gust;
  }
  s = FoldLoop(std::move(s), fade);
  const struct { float at, hz; } bells[] = {{1.0f, 440.0f}, {3.1f, 466.16f}, {5.2f, 659.25f}, {6.4f, 622.25f}};
  for (const auto& bell : bells) {
    AddCircular(s, bell.at, 3.5f, [hz = bell.hz](float t) {
      const float partials[] = {1.0f, 2.0f, 2.76f, 5.4f};
      const float amps[] = {1.0f, 0.5f, 0.35f, 0.15f};
      float v = 0.0f;
      for (int k = 0; k < 4; ++k) v += amps[k] * std::sin(kTwoPi * hz * partials[k] * t) * Decay(t, 0.9f / float(k + 1));
      // Fades fully inside its window so the wrap stays smooth.
      return 0.25f * v * std::min(1.0f, t / 0.004f) * std::min(1.0f, (3.5f - t) / 0.5f);
    });
  }
  Normalize(s, 0.6f);
  return s;
}

std::vector<float> Chase() {
  // Chase music, eight and a half seconds: a sudden stab of a dissonant cluster over a falling boom
  // (so the start is heard over the street), then a racing heartbeat over a beating drone and a
  // rising tremolo, fading out at the end.
  Noise n(57);
  LowPass2 whoosh(900.0f);
  Osc boom;
  const float len = 8.5f;
  const float cluster[] = {277.18f, 293.66f, 311.13f, 415.3f, 440.0f};
  std::vector<float> s(SampleCount(len));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    float stab = 0.0f;
    for (float hz : cluster) {
      for (int k = 1; k <= 4; ++k) stab += std::sin(kTwoPi * hz * float(k) * t * (1.0f + 0.004f * std::sin(kTwoPi * 6.0f * t))) / float(k);
    }
    const float stabEnv = Hit(t, 0.004f, 0.55f);
    const float low = boom(34.0f + 60.0f * Decay(t, 0.25f)) * Hit(t, 0.003f, 0.9f);
    const float air = whoosh(n.Next()) * Hit(t, 0.01f, 0.35f);
    // Heartbeat: lub-dub twice a second from half a second on, louder as it goes.
    const float beatT = std::fmod(std::max(0.0f, t - 0.5f), 0.5f);
    const float beatGain = t < 0.5f ? 0.0f : std::min(1.0f, 0.45f + 0.08f * t);
    const float heart = (Hit(beatT, 0.004f, 0.05f) + 0.7f * Hit(beatT - 0.16f, 0.004f, 0.05f)) * std::sin(kTwoPi * 52.0f * beatT) * beatGain;
    const float drone = (std::sin(kTwoPi * 55.0f * t) + std::sin(kTwoPi * 58.27f * t)) * std::min(1.0f, t / 0.4f);
    const float rise = 220.0f * std::pow(2.0f, t / len);
    const float tremolo = std::sin(kTwoPi * rise * t) * (0.5f + 0.5f * std::sin(kTwoPi * 9.0f * t)) * std::min(1.0f, t / 3.0f);
    const float fade = std::min(1.0f, (len - t) / 1.0f);
    s[i] = (0.22f * stab * stabEnv + 1.1f * low + 2.0f * air + 0.9f * heart + 0.16f * drone + 0.07f * tremolo) * fade;
  }
  return FinishOneShot(std::move(s), 0.95f);
}

std::vector<float> Kick() {
  Noise n(61);
  LowPass click(4000.0f), smack(1200.0f);
  Osc thud;
  std::vector<float> s(SampleCount(0.3f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float w = n.Next();
    const float th = thud(45.0f + 115.0f * Decay(t, 0.04f)) * Decay(t, 0.12f);
    s[i] = th + 0.8f * click(w) * Decay(t, 0.004f) + 1.5f * smack(w) * Decay(t, 0.03f);
  }
  return FinishOneShot(std::move(s), 0.9f);
}

std::vector<float> Ambience() {
  // The base layer of the city, six seconds: traffic rumble and two cars passing. The other layers
  // ("ambienceWind", "ambienceTraffic") have other lengths, so the mix never repeats audibly.
  Noise n(71);
  LowPass2 rumble(150.0f), murmur(600.0f);
  const int len = SampleCount(6.0f);
  const int fade = SampleCount(0.3f);
  std::vector<float> s(len + fade);
  for (size_t i = 0; i < s.size(); ++i) {
    const float w = n.Next();
    s[i] = 3.0f * rumble(w) + 0.8f * murmur(w);
  }
  s = FoldLoop(std::move(s), fade);
  for (float at : {0.5f, 3.2f}) {
    auto pass = std::make_shared<Noise>(uint64_t(at * 1000.0f));
    auto hi = std::make_shared<LowPass>(900.0f);
    auto lo = std::make_shared<LowPass>(200.0f);
    AddCircular(s, at, 3.0f, [pass, hi, lo](float t) {
      const float w = pass->Next();
      const float band = (*hi)(w) - (*lo)(w);
      const float env = std::pow(std::sin(3.14159265f * t / 3.0f), 2.0f);
      return 1.4f * band * env;
    });
  }
  Normalize(s, 0.5f);
  return s;
}

std::vector<float> AmbienceWind() {
  // 9.7 seconds of wind between the buildings: band noise under slow, uneven gusts.
  Noise n(73);
  LowPass2 lo(300.0f), hi(1400.0f);
  const int len = SampleCount(9.7f);
  const int fade = SampleCount(0.4f);
  std::vector<float> s(len + fade);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float w = n.Next();
    const float gust = 0.55f + 0.3f * std::sin(kTwoPi * t / 9.7f) + 0.15f * std::sin(kTwoPi * 3.0f * t / 9.7f + 1.3f);
    s[i] = (hi(w) - lo(w)) * gust;
  }
  s = FoldLoop(std::move(s), fade);
  Normalize(s, 0.45f);
  return s;
}

std::vector<float> AmbienceTraffic() {
  // 13.3 seconds of farther traffic: cars passing at uneven times, each with its own pitch.
  Noise n(79);
  LowPass2 bed(120.0f);
  const int len = SampleCount(13.3f);
  const int fade = SampleCount(0.4f);
  std::vector<float> s(len + fade);
  for (size_t i = 0; i < s.size(); ++i) s[i] = 1.5f * bed(n.Next());
  s = FoldLoop(std::move(s), fade);
  const struct { float at, length, hz; } cars[] = {{0.8f, 3.4f, 70.0f}, {4.1f, 2.6f, 95.0f}, {6.9f, 4.0f, 60.0f}, {10.6f, 2.9f, 82.0f}};
  for (const auto& car : cars) {
    auto noise = std::make_shared<Noise>(uint64_t(car.at * 100.0f));
    auto band = std::make_shared<LowPass>(700.0f);
    auto floor = std::make_shared<LowPass>(180.0f);
    auto engine = std::make_shared<Osc>();
    AddCircular(s, car.at, car.length, [=](float t) {
      const float w = noise->Next();
      const float env = std::pow(std::sin(3.14159265f * t / car.length), 2.0f);
      // A slight pitch fall as the car passes.
      const float hz = car.hz * (1.08f - 0.16f * t / car.length);
      return env * (1.2f * ((*band)(w) - (*floor)(w)) + 0.25f * (*engine)(hz));
    });
  }
  Normalize(s, 0.45f);
  return s;
}

std::vector<float> HornFar() {
  // A far car horn, two notes, softened.
  LowPass soft(1500.0f);
  std::vector<float> s(SampleCount(0.7f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float hz = t < 0.32f ? 370.0f : 440.0f;
    const float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, (0.7f - t) / 0.08f);
    s[i] = soft(env * (std::sin(kTwoPi * hz * t) + 0.5f * std::sin(kTwoPi * 2.0f * hz * t) + 0.25f * std::sin(kTwoPi * 3.0f * hz * t)));
  }
  return FinishOneShot(std::move(s), 0.5f);
}

std::vector<float> SirenFar() {
  // A siren a few blocks away: a rising and falling wail, fading in and out.
  LowPass soft(1200.0f);
  Osc wail;
  const float len = 3.5f;
  std::vector<float> s(SampleCount(len));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float hz = 650.0f + 250.0f * std::sin(kTwoPi * 0.6f * t);
    const float env = std::pow(std::sin(3.14159265f * t / len), 2.0f);
    s[i] = soft(wail(hz)) * env;
  }
  return FinishOneShot(std::move(s), 0.5f);
}

std::vector<float> Explosion() {
  Noise n(81);
  LowPass blast(5000.0f), crackle(3000.0f);
  Osc sub, drop;
  std::vector<float> s(SampleCount(2.2f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float w = n.Next();
    blast.SetCutoff(200.0f + 5000.0f * Decay(t, 0.15f));
    const float b = blast(w) * Hit(t, 0.005f, 0.6f);
    const float grain = n.Unit() > 0.985f ? n.Next() : 0.0f;
    const float c = crackle(grain) * Decay(t, 0.4f);
    const float low = sub(38.0f) * Hit(t, 0.01f, 0.7f) + drop(30.0f + 50.0f * Decay(t, 0.5f)) * Hit(t, 0.005f, 0.3f);
    s[i] = 2.0f * b + 3.0f * c + 0.8f * low;
  }
  return FinishOneShot(std::move(s), 0.95f);
}

std::vector<float> Click() {
  std::vector<float> s(SampleCount(0.06f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    s[i] = std::sin(kTwoPi * 2200.0f * t) * Decay(t, 0.006f) + 0.5f * std::sin(kTwoPi * 1100.0f * t) * Decay(t, 0.01f);
  }
  return FinishOneShot(std::move(s), 0.5f);
}

std::vector<float> Pickup() {
  // Two quick rising notes with a soft body under them: "got it", shorter and brighter than the bag.
  const float starts[] = {0.0f, 0.07f};
  const float freqs[] = {880.0f, 1320.0f};
  std::vector<float> s(SampleCount(0.25f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    float v = 0.0f;
    for (int k = 0; k < 2; ++k) {
      const float d = t - starts[k];
      if (d < 0.0f) continue;
      // A slight upward glide inside each note makes it read as "up", into the bag.
      const float phase = kTwoPi * freqs[k] * (d + 2.0f * d * d);
      v += (std::sin(phase) + 0.25f * std::sin(2.0f * phase)) * Hit(d, 0.003f, 0.05f);
    }
    s[i] = v;
  }
  return FinishOneShot(std::move(s), 0.6f);
}

std::vector<float> Heartbeat() {
  // One lub-dub: two soft, low thumps.
  std::vector<float> s(SampleCount(0.5f));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(int(i));
    const float lub = std::sin(kTwoPi * 52.0f * t) * Hit(t, 0.006f, 0.05f);
    const float dub = std::sin(kTwoPi * 46.0f * (t - 0.17f)) * Hit(t - 0.17f, 0.006f, 0.06f);
    s[i] = lub + 0.75f * dub;
  }
  return FinishOneShot(std::move(s), 0.9f);
}

struct Recipe {
  const char* name;
  std::vector<float> (*make)();
  bool loopable;
  float seconds;  // length of what `make` returns (checked by the clip tests)
};

const Recipe kRecipes[] = {
    {"gunshot", &Gunshot, false, 0.6f},
    {"footstep1", [] { return Footstep(1, 1.0f); }, false, 0.22f},
    {"footstep2", [] { return Footstep(2, 1.12f); }, false, 0.22f},
    {"engine", &Engine, true, 1.0f},
    {"coins", &Coins, false, 0.7f},
    {"bag", &Bag, false, 0.42f},
    {"eating", &Eating, false, 0.9f},
    {"death", &Death, false, 1.6f},
    {"horror", &Horror, true, 8.0f},
    {"kick", &Kick, false, 0.3f},
    {"chase", &Chase, false, 8.5f},
    {"ambience", &Ambience, true, 6.0f},
    {"ambienceWind", &AmbienceWind, true, 9.7f},
    {"ambienceTraffic", &AmbienceTraffic, true, 13.3f},
    {"hornFar", &HornFar, false, 0.7f},
    {"sirenFar", &SirenFar, false, 3.5f},
    {"explosion", &Explosion, false, 2.2f},
    {"click", &Click, false, 0.06f},
    {"heartbeat", &Heartbeat, false, 0.5f},
    {"pickup", &Pickup, false, 0.25f},
};

const Recipe* FindRecipe(std::string_view name) {
  for (const Recipe& r : kRecipes) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

// Clips by name; unique_ptr keeps addresses stable for the whole process.
std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& Cache() {
  static std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> cache;
  return cache;
}

// Headless runs have no device, so nothing can hear a clip: built-in names get silence of the
// recipe's length (playback still takes as long), kept apart from the real clips.
std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& SilentCache() {
  static std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> cache;
  return cache;
}

}  // namespace

AudioClip AudioClips::Silent(std::string_view name) {
  AudioClip clip;
  clip.name = std::string(name);
  clip.sampleRate = kRate;
  if (const Recipe* r = FindRecipe(name)) {
    clip.samples.assign(size_t(SampleCount(r->seconds)), 0.0f);
    clip.loopable = r->loopable;
  }
  return clip;
}

AudioClip AudioClips::Synthesize(std::string_view name) {
  AudioClip clip;
  clip.name = std::string(name);
  clip.sampleRate = kRate;
  if (const Recipe* r = FindRecipe(name)) {
    clip.samples = r->make();
    clip.loopable = r->loopable;
  }
  return clip;
}

const AudioClip* AudioClips::Get(std::string_view name) {
  if (name.empty()) return nullptr;
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second.get();
  if (!FindRecipe(name)) {
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(name)).second)
      LogWarning("no audio clip named '" + std::string(name) + "'; add a recipe or register it first");
    return nullptr;
  }
  if (AudioSystem::Deaf()) {
    auto& silent = SilentCache();
    if (auto it = silent.find(name); it != silent.end()) return it->second.get();
    auto standIn = std::make_unique<AudioClip>();
    standIn->name = std::string(name);
    standIn->sampleRate = kRate;
    if (const Recipe* r = FindRecipe(name)) {
      standIn->silentFrames = size_t(SampleCount(r->seconds));
      standIn->loopable = r->loopable;
    }
    return silent.emplace(std::string(name), std::move(standIn)).first->second.get();
  }
  auto clip = std::make_unique<AudioClip>(Synthesize(name));
  const AudioClip* raw = clip.get();
  cache.emplace(std::string(name), std::move(clip));
  return raw;
}

bool AudioClips::Exists(std::string_view name) {
  return !name.empty() && (FindRecipe(name) || Cache().find(name) != Cache().end());
}

const AudioClip* AudioClips::Register(std::string name, std::vector<float> samples, bool loopable, int sampleRate) {
  auto& slot = Cache()[name];
  if (!slot) slot = std::make_unique<AudioClip>();
  slot->name = std::move(name);
  slot->samples = std::move(samples);
  slot->loopable = loopable;
  slot->sampleRate = sampleRate > 0 ? sampleRate : kRate;
  ++slot->revision;
  return slot.get();
}

const std::vector<std::string>& AudioClips::BuiltInNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Recipe& r : kRecipes) v.emplace_back(r.name);
    return v;
  }();
  return names;
}

ValueType ValueTraits<const AudioClip*>::Make() {
  ValueType v{.kind = ValueType::Kind::Custom};
  v.toJson = [](const void* p) {
    const AudioClip* clip = *static_cast<const AudioClip* const*>(p);
    return clip ? Json(clip->name) : Json(nullptr);
  };
  v.fromJson = [](const Json& j, void* p, ReadContext& ctx) {
    const AudioClip*& clip = *static_cast<const AudioClip**>(p);
    if (j.is_null()) { clip = nullptr; return true; }
    if (!j.is_string()) { ctx.Error("expected a clip name, got " + j.dump()); return false; }
    const std::string name = j.get<std::string>();
    if (name.empty()) { clip = nullptr; return true; }
    if (!AudioClips::Exists(name)) { ctx.Error("no audio clip named '" + name + "'"); return false; }
    clip = AudioClips::Get(name);
    return true;
  };
  return v;
}

}  // namespace cc
