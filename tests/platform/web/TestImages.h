#pragma once
// Image bytes made on the spot for the decoder and client tests.
#include <cstdint>
#include <string>
#include <vector>

namespace webtest {

// A w x h image with `channels` (1 to 4) components, each pixel a distinct, reproducible colour.
std::vector<std::uint8_t> pattern(int w, int h, int channels);

std::string encodePng(int w, int h, int channels,
                      const std::vector<std::uint8_t>& pixels);  // stb_image_write
std::string encodeJpeg(int w, int h, const std::vector<std::uint8_t>& rgb, int quality = 95);

// A PNG assembled chunk by chunk, for layouts stb_image_write never makes.
struct PngParts {
    std::uint32_t width = 1, height = 1;
    int bitDepth = 8;
    int colourType = 6;  // RGBA
    int interlace = 0;
    std::string zlibData;  // the whole IDAT stream
};
std::string assemblePng(const PngParts& parts);
std::string zlibCompress(const std::string& raw);

// Adam7-interlaced RGBA8 PNG of the given pixels.
std::string encodeInterlacedPng(int w, int h, const std::vector<std::uint8_t>& rgba);

}  // namespace webtest
