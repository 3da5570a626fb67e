#pragma once
// What the audio device would play, captured through OpenAL's wave-file backend: one file per
// process (OpenAL reads its settings once), rewritten by every device opened after Arm().
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cc::test {

class WaveCapture {
 public:
  /// Points OpenAL at a wave file of this process; call before the first device opens.
  static void Arm() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    File() = dir / ("cc-wave-" + std::to_string(getpid()) + ".wav");
    const std::filesystem::path conf = dir / ("cc-wave-" + std::to_string(getpid()) + ".conf");
    std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = "
                        << File().string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
  static std::filesystem::path& File() {
    static std::filesystem::path file;
    return file;
  }
  /// The last capture as mono samples in [-1, 1] (channels averaged); empty when unreadable.
  static std::vector<float> ReadMono(int* sampleRate = nullptr) {
    std::ifstream in(File(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return out;
    int channels = 0, bits = 0, rate = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
      uint32_t size = 0;
      std::memcpy(&size, &bytes[at + 4], 4);
      const char* id = &bytes[at];
      const size_t body = at + 8;
      if (std::memcmp(id, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
        uint16_t c = 0, b = 0;
        uint32_t r = 0;
        std::memcpy(&c, &bytes[body + 2], 2);
        std::memcpy(&r, &bytes[body + 4], 4);
        std::memcpy(&b, &bytes[body + 14], 2);
        channels = c, bits = b, rate = int(r);
      } else if (std::memcmp(id, "data", 4) == 0 && channels > 0 && bits == 16) {
        // A file still being written has no size yet: read what is there.
        const size_t end = size == 0 || body + size > bytes.size() ? bytes.size() : body + size;
        const size_t frame = size_t(channels) * 2;
        for (size_t p = body; p + frame <= end; p += frame) {
          float sum = 0.0f;
          for (int ch = 0; ch < channels; ++ch) {
            int16_t v = 0;
            std::memcpy(&v, &bytes[p + size_t(ch) * 2], 2);
            sum += float(v) / 32768.0f;
          }
          out.push_back(sum / float(channels));
        }
        break;
      }
      at = body + size + (size & 1u);
    }
    if (sampleRate) *sampleRate = rate;
    return out;
  }
  /// Loudness of each whole second from `from` seconds on, dB relative to full scale (RMS).
  static std::vector<double> SecondsDb(const std::vector<float>& s, int rate, double from = 0.0) {
    std::vector<double> out;
    for (size_t start = size_t(from * rate); start + size_t(rate) <= s.size(); start += size_t(rate)) {
      double energy = 0.0;
      for (size_t i = start; i < start + size_t(rate); ++i) energy += double(s[i]) * s[i];
      out.push_back(10.0 * std::log10(energy / rate + 1e-12));
    }
    return out;
  }
  /// The loudest one-second window from `from` seconds on, in steps of a tenth (so an event counts
  /// fully even when a busy machine starts it a little late), dB relative to full scale.
  static double LoudestSecondDb(const std::vector<float>& s, int rate, double from) {
    double best = -120.0;
    const size_t hop = size_t(rate / 10);
    for (size_t start = size_t(from * rate); start + size_t(rate) <= s.size(); start += hop) {
      double energy = 0.0;
      for (size_t i = start; i < start + size_t(rate); ++i) energy += double(s[i]) * s[i];
      best = std::max(best, 10.0 * std::log10(energy / rate + 1e-12));
    }
    return best;
  }
  /// The level of a stretch of seconds as one figure: the mean energy of its seconds, in dB.
  static double MeanDb(const std::vector<double>& seconds) {
    double energy = 0.0;
    for (double db : seconds) energy += std::pow(10.0, db / 10.0);
    return seconds.empty() ? -120.0 : 10.0 * std::log10(energy / double(seconds.size()));
  }
};

}  // namespace cc::test
