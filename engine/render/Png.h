#pragma once
/// PNG files of RGBA8 pixels (libpng), for screenshots and their tests.
#include <cstdint>
#include <string>
#include <vector>

namespace cc {

struct RgbaImage {
  int width = 0;                ///< Pixels.
  int height = 0;               ///< Pixels.
  std::vector<uint8_t> pixels;  ///< Row-major from the top row, 4 bytes per pixel.
};

/// Writes an RGBA8 image; false (with a message on stderr) when the file cannot be written.
bool WritePng(const std::string& path, const RgbaImage& image);
/// Reads any PNG as RGBA8; false (with a message on stderr) when it cannot be read.
bool ReadPng(const std::string& path, RgbaImage& image);

}  // namespace cc
