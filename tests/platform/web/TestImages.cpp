/*
 * Produces image bytes in memory in two ways. Ordinary PNGs and JPEGs come from stb_image_write,
 * whose output callback appends each piece to a std::string. Other layouts are built by hand: raw
 * scanlines, each led by a filter byte, go through zlibCompress into PngParts, and assemblePng
 * frames that stream with lengths and checksums. The parts are not checked against each other, so
 * a test can pair a false header or a broken stream with correct framing.
 */
#include "TestImages.h"

#include <stb_image_write.h>

#include <cstdlib>

// libstb exports stb_image_write's deflate encoder without declaring it in the header.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace webtest {

namespace {

void appendToString(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Bitwise CRC-32 in the reflected form PNG uses. 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// PNG integers put the most significant byte first: 5000 (0x1388) is appended as 00 00 13 88.
void putBe32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void chunk(std::string& png, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum below covers the type as well.
    putBe32(png, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    png += typed;
    putBe32(png, crc32(typed));
}

}  // namespace

std::vector<std::uint8_t> pattern(int w, int h, int channels) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                px[(static_cast<std::size_t>(y) * w + x) * channels + c] =
                    static_cast<std::uint8_t>(x * 37 + y * 91 + c * 53 + 11);
    return px;
}

std::string encodePng(int w, int h, int channels, const std::vector<std::uint8_t>& pixels) {
    std::string out;
    stbi_write_png_to_func(&appendToString, &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

std::string encodeJpeg(int w, int h, const std::vector<std::uint8_t>& rgb, int quality) {
    std::string out;
    stbi_write_jpg_to_func(&appendToString, &out, w, h, 3, rgb.data(), quality);
    return out;
}

std::string zlibCompress(const std::string& raw) {
    int len = 0;
    unsigned char* z = stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(raw.data())),
                                          static_cast<int>(raw.size()), &len, 8);
    std::string out(reinterpret_cast<char*>(z), static_cast<std::size_t>(len));
    // stb allocates the result with malloc, so it is copied into the string and freed here.
    std::free(z);
    return out;
}

std::string assemblePng(const PngParts& p) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    putBe32(ihdr, p.width);
    putBe32(ihdr, p.height);
    ihdr += static_cast<char>(p.bitDepth);
    ihdr += static_cast<char>(p.colourType);
    ihdr += '\0';  // deflate
    ihdr += '\0';  // adaptive filtering
    ihdr += static_cast<char>(p.interlace);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", p.zlibData);
    chunk(png, "IEND", "");
    return png;
}

std::string encodeInterlacedPng(int w, int h, const std::vector<std::uint8_t>& rgba) {
    static constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::string raw;
    // For a 3x2 image, passes 0, 3 and 5 each give row 0 one pixel (x = 0, 2, 1) and pass 6 gives
    // all of row 1: 4 filter bytes plus 6 pixels of 4 bytes, 28 in all.
    for (int p = 0; p < 7; ++p) {
        for (int y = y0[p]; y < h; y += dy[p]) {
            if (x0[p] >= w) break;  // an empty pass has no rows at all
            raw += '\0';            // filter type None
            for (int x = x0[p]; x < w; x += dx[p])
                raw.append(reinterpret_cast<const char*>(&rgba[(static_cast<std::size_t>(y) * w + x) * 4]),
                           4);
        }
    }
    PngParts parts;
    parts.width = static_cast<std::uint32_t>(w);
    parts.height = static_cast<std::uint32_t>(h);
    parts.interlace = 1;
    parts.zlibData = zlibCompress(raw);
    return assemblePng(parts);
}

}  // namespace webtest
