// The image decoder on its own: formats, size limits and hostile inputs, without any transfer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Await.h"
#include "TestImages.h"
#include "platform/web/ImageDecode.h"

namespace {

using web::ResultKind;
using namespace webtest;

// What the decoder should hand back as RGBA for a source pixel of `channels` components.
std::vector<std::uint8_t> expectRgba(const std::vector<std::uint8_t>& src, int channels) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < src.size(); i += channels) {
        const std::uint8_t* p = &src[i];
        switch (channels) {
            case 1:
                out.insert(out.end(), {p[0], p[0], p[0], 255});
                break;
            case 2:
                out.insert(out.end(), {p[0], p[0], p[0], p[1]});
                break;
            case 3:
                out.insert(out.end(), {p[0], p[1], p[2], 255});
                break;
            default:
                out.insert(out.end(), {p[0], p[1], p[2], p[3]});
                break;
        }
    }
    return out;
}

TEST(ImageDecode, PngOfEveryChannelCountBecomesRgba) {
    for (int channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(channels);
        auto src = pattern(7, 5, channels);
        web::ImageResult r = web::decodeImage(encodePng(7, 5, channels, src), 4096, 4096);
        ASSERT_EQ(r.kind, ResultKind::Success) << r.error;
        EXPECT_EQ(r.width, 7);
        EXPECT_EQ(r.height, 5);
        EXPECT_TRUE(r.error.empty());
        EXPECT_EQ(r.pixels, expectRgba(src, channels));  // also pins the top row first
    }
}

// Interlaced PNGs take another path through the inflate-size guard; a miscount there would refuse
// good images.
TEST(ImageDecode, InterlacedPngDecodes) {
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {8, 8}, {13, 7}, {33, 17}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto src = pattern(w, h, 4);
        web::ImageResult r = web::decodeImage(encodeInterlacedPng(w, h, src), 4096, 4096);
        ASSERT_EQ(r.kind, ResultKind::Success) << r.error;
        EXPECT_EQ(r.pixels, src);
    }
}

TEST(ImageDecode, JpegDecodes) {
    std::vector<std::uint8_t> flat;
    for (int i = 0; i < 16 * 8; ++i) flat.insert(flat.end(), {200, 40, 90});
    web::ImageResult r = web::decodeImage(encodeJpeg(16, 8, flat), 4096, 4096);
    ASSERT_EQ(r.kind, ResultKind::Success) << r.error;
    ASSERT_EQ(r.width, 16);
    ASSERT_EQ(r.height, 8);
    ASSERT_EQ(r.pixels.size(), 16u * 8 * 4);
    for (std::size_t i = 0; i < r.pixels.size(); i += 4) {  // lossy: near the colour, fully opaque
        EXPECT_NEAR(r.pixels[i], 200, 8);
        EXPECT_NEAR(r.pixels[i + 1], 40, 8);
        EXPECT_NEAR(r.pixels[i + 2], 90, 8);
        EXPECT_EQ(r.pixels[i + 3], 255);
    }
}

TEST(ImageDecode, SizeLimitIsInclusive) {
    EXPECT_EQ(web::decodeImage(encodePng(4096, 1, 1, pattern(4096, 1, 1)), 4096, 4096).kind,
              ResultKind::Success);
    EXPECT_EQ(web::decodeImage(encodePng(1, 4096, 1, pattern(1, 4096, 1)), 4096, 4096).kind,
              ResultKind::Success);
    std::string png64 = encodePng(64, 64, 3, pattern(64, 64, 3));
    EXPECT_EQ(web::decodeImage(png64, 64, 64).kind, ResultKind::Success);
    EXPECT_EQ(web::decodeImage(png64, 63, 64).kind, ResultKind::DataProcessingError);
    EXPECT_EQ(web::decodeImage(png64, 64, 63).kind, ResultKind::DataProcessingError);
}

// A valid PNG prefix of 16x16 RGBA scanlines followed by megabytes of zeros in the same stream.
std::string pngBomb() {
    std::string raw;
    for (int y = 0; y < 16; ++y) raw += '\0' + std::string(64, '\x7f');
    raw += std::string(4u << 20, '\0');
    PngParts parts;
    parts.width = 16;
    parts.height = 16;
    parts.zlibData = zlibCompress(raw);
    return assemblePng(parts);
}

TEST(ImageDecode, PngBombIsRefused) {
    std::string bomb = pngBomb();
    ASSERT_LT(bomb.size(), 64u * 1024);  // tiny on the wire

    web::ImageResult r = web::decodeImage(bomb, 4096, 4096);
    EXPECT_EQ(r.kind, ResultKind::DataProcessingError);
    EXPECT_NE(r.error.find("larger than its header"), std::string::npos) << r.error;
    EXPECT_TRUE(r.pixels.empty());
}

TEST(ImageDecode, BadInputIsRefusedWithAReason) {
    std::string png = encodePng(32, 32, 4, pattern(32, 32, 4));
    std::string jpeg = encodeJpeg(32, 32, pattern(32, 32, 3));

    // A real 5000x10 image, and one whose header says 5000x10 over pixel data that would not
    // decode: the second must still be refused for its size, which shows the header is judged
    // before any decoding.
    std::string wide = encodePng(5000, 10, 3, pattern(5000, 10, 3));
    PngParts fakeWide;
    fakeWide.width = 5000;
    fakeWide.height = 10;
    fakeWide.zlibData = "not zlib at all";
    PngParts fakeTall = fakeWide;
    std::swap(fakeTall.width, fakeTall.height);
    PngParts badColour;
    badColour.width = badColour.height = 4;
    badColour.colourType = 5;
    badColour.zlibData = zlibCompress(std::string(4 * 5, '\0'));

    struct Case {
        const char* name;
        std::string bytes;
        const char* errorPart;
    };
    const Case cases[] = {
        {"garbage", "this is certainly not an image, just some text", "not a PNG or JPEG"},
        {"empty", "", "not a PNG or JPEG"},
        {"gif", std::string("GIF89a\x01\0\x01\0\0\0\0;", 14), "not a PNG or JPEG"},
        {"bmp", std::string("BM") + std::string(60, '\0'), "not a PNG or JPEG"},
        {"png signature only", png.substr(0, 8), "unreadable image header"},
        {"truncated png", png.substr(0, png.size() / 2), ""},
        {"jpeg signature then junk", std::string("\xff\xd8\xff", 3) + std::string(200, 'j'), ""},
        {"truncated jpeg", jpeg.substr(0, jpeg.size() / 3), ""},
        {"real 5000x10", wide, "5000x10"},
        {"header 5000x10", assemblePng(fakeWide), "5000x10"},
        {"header 10x5000", assemblePng(fakeTall), "10x5000"},
        {"bad colour type", assemblePng(badColour), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web::ImageResult r = web::decodeImage(c.bytes, 4096, 4096);
        EXPECT_EQ(r.kind, ResultKind::DataProcessingError);
        EXPECT_FALSE(r.error.empty());
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        EXPECT_TRUE(r.pixels.empty());
        EXPECT_EQ(r.width, 0);
    }
}

// Icons are kept at the size they are shown: a large one is scaled down to fit, keeping its
// shape, each new pixel the average of those under it.
TEST(ImageDecode, FitScalesDownKeepingTheShapeAndTheColour) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            const bool left = x < 256;
            px.insert(px.end(), {std::uint8_t(left ? 200 : 10), 60, std::uint8_t(left ? 0 : 250), 255});
        }
    web::ImageResult r = web::decodeImage(encodePng(512, 256, 4, px), 4096, 4096);
    ASSERT_EQ(r.kind, ResultKind::Success) << r.error;
    web::fitImage(r, 128, 128);
    ASSERT_EQ(r.width, 128);
    ASSERT_EQ(r.height, 64);
    ASSERT_EQ(r.pixels.size(), 128u * 64 * 4);
    EXPECT_EQ((std::vector<std::uint8_t>(r.pixels.begin(), r.pixels.begin() + 4)),
              (std::vector<std::uint8_t>{200, 60, 0, 255}));
    const std::uint8_t* right = &r.pixels[(10 * 128 + 127) * 4];
    EXPECT_EQ((std::vector<std::uint8_t>(right, right + 4)), (std::vector<std::uint8_t>{10, 60, 250, 255}));

    // Transparent pixels do not darken their neighbours; a small image stays as it is.
    std::vector<std::uint8_t> half = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
    web::ImageResult t = web::decodeImage(encodePng(2, 2, 4, half), 4096, 4096);
    ASSERT_EQ(t.kind, ResultKind::Success) << t.error;
    web::ImageResult same = t;
    web::fitImage(same, 2, 2);
    EXPECT_EQ(same.pixels, t.pixels);
    web::fitImage(t, 1, 1);
    ASSERT_EQ(t.pixels.size(), 4u);
    EXPECT_EQ(t.pixels, (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

}  // namespace
