/*
 * Writes and reads RGBA8 images through libpng's simplified API, logging a message and returning
 * false on failure.
 */
#include "engine/render/Png.h"

#include <png.h>

#include <cstring>

#include "engine/core/Log.h"

namespace cc {

bool WritePng(const std::string& path, const RgbaImage& image) {
  // The sides are widened to size_t before multiplying, which keeps large images from overflowing
  // int.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < size_t(image.width) * size_t(image.height) * 4) {
    LogError("screenshot: no pixels to write to " + path);
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows, top row first.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    LogError("cannot write PNG " + path + ": " + png.message);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, RgbaImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    LogError("cannot read PNG " + path + ": " + png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image.width = int(png.width);
  image.height = int(png.height);
  // PNG_IMAGE_SIZE depends on png.format, so the format has to be set before this. The caller's
  // image is already changed if decoding then fails.
  image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    LogError("cannot decode PNG " + path + ": " + png.message);
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace cc
