// Writes the image harness's seed corpus from the shipped texture recipes: each texture scaled to
// a small size and saved as PNG (RGBA, RGB, grey, palette, 16-bit, interlaced) and JPEG (baseline,
// progressive, grey), so that the fuzzer starts from every layout the decoders take.
// Usage: make_image_seeds ASSETS_DIR OUT_DIR
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/assets/AssetLibrary.h"
#include "platform/engine/Log.h"
#include "platform/web/ImageDecode.h"

namespace {

// Pixels are four bytes each in R, G, B, A order, row after row without padding, so rgba must hold
// w * h * 4 bytes. Both writers index it on that assumption and do not check its size.
struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
};

// Converts the RGBA pixels to the layout named by colour and depth, then writes them in one call.
// The sample loop works in whole bytes, so depth has to be 8 or 16. False means that the file
// could not be opened or libpng reported an error.
bool writePng(const std::filesystem::path& path, const Image& im, int colour, int depth, bool interlace) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back here, so this must be set before the first call
    // that writes. The branch releases both structs and the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, im.w, im.h, depth, colour, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        // The products wrap at 256, so entry 40 is (40, 215, 24) because 280 becomes 24. All 256
        // entries are filled, since a palette pixel below is a grey average and may be any byte.
        for (int i = 0; i < 256; ++i)
            palette.push_back(png_color{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
        png_set_PLTE(png, info, palette.data(), 256);
        // Only the first four entries get an alpha; entries past the end of a tRNS list are
        // opaque.
        png_byte alpha[4] = {0, 64, 128, 200};
        png_set_tRNS(png, info, alpha, 4, nullptr);
    }
    png_write_info(png, info);
    const int channels = colour == PNG_COLOR_TYPE_RGBA ? 4 : colour == PNG_COLOR_TYPE_RGB ? 3 : 1;
    const int bytes = depth / 8;
    std::vector<std::uint8_t> data(static_cast<size_t>(im.w) * im.h * channels * bytes);
    for (int i = 0; i < im.w * im.h; ++i)
        for (int c = 0; c < channels; ++c) {
            const std::uint8_t* p = &im.rgba[static_cast<size_t>(i) * 4];
            const std::uint8_t v = channels == 1 ? std::uint8_t((p[0] + p[1] + p[2]) / 3) : p[c];
            // At 16 bits the byte is written twice, so 0x80 becomes 0x8080 and byte order does not
            // matter. For pixel 2, channel 1 of 16-bit RGB the offsets are (2 * 3 + 1) * 2 = 14
            // and 15.
            for (int b = 0; b < bytes; ++b) data[(static_cast<size_t>(i) * channels + c) * bytes + b] = v;
        }
    std::vector<png_bytep> rows(im.h);
    for (int y = 0; y < im.h; ++y) rows[y] = data.data() + static_cast<size_t>(y) * im.w * channels * bytes;
    // Takes the whole image at once because Adam7 goes over the rows several times; libpng runs
    // those passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

bool writeJpeg(const std::filesystem::path& path, const Image& im, bool progressive, bool grey) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(im.w);
    c.image_height = static_cast<JDIMENSION>(im.h);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are derived from in_color_space, so that must be set first, and the quality and
    // progression calls adjust what is set here.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(static_cast<size_t>(im.w) * 3);
    while (c.next_scanline < c.image_height) {
        const std::uint8_t* src = &im.rgba[static_cast<size_t>(c.next_scanline) * im.w * 4];
        for (int x = 0; x < im.w; ++x) {
            if (grey)
                row[x] = std::uint8_t((src[x * 4] + src[x * 4 + 1] + src[x * 4 + 2]) / 3);
            else
                for (int k = 0; k < 3; ++k) row[x * 3 + k] = src[x * 4 + k];
        }
        JSAMPROW r = row.data();
        // This call advances next_scanline, which is what ends the loop. A grey row uses only the
        // first third of the buffer.
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_image_seeds ASSETS_DIR OUT_DIR\n";
        return 2;
    }
    eng::Log::setQuiet(true);
    assets::AssetLibrary library{std::filesystem::path(argv[1])};
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    int written = 0, taken = 0;
    for (const std::string& name : library.textureNames()) {
        if (taken >= 6) break;  // a few looks are enough; the layouts matter more
        std::string err;
        auto t = library.texture(name, err);
        if (!t || t->width <= 0) continue;
        // Counted after the checks, so a texture that fails to load does not use up one of the six
        // places.
        ++taken;
        web::ImageResult r;
        r.kind = web::ResultKind::Success;
        r.width = t->width;
        r.height = t->height;
        r.pixels = t->rgba;
        // The box grows with each texture, from 32x20 for the first to 72x40 for the sixth, which
        // varies the row lengths. The size is read back from r afterwards.
        web::fitImage(r, 24 + 8 * taken, 16 + 4 * taken);
        const Image im{r.width, r.height, r.pixels};
        const std::string base = (out / ("seed-" + std::to_string(taken))).string();
        written += writePng(base + "-rgba.png", im, PNG_COLOR_TYPE_RGBA, 8, false);
        written += writePng(base + "-rgb16.png", im, PNG_COLOR_TYPE_RGB, 16, false);
        written += writePng(base + "-grey-adam7.png", im, PNG_COLOR_TYPE_GRAY, 8, true);
        // Even-numbered textures get the interlaced palette and the progressive grey JPEG, odd
        // ones the plain forms, so both need at least two textures.
        written += writePng(base + "-palette.png", im, PNG_COLOR_TYPE_PALETTE, 8, taken % 2 == 0);
        written += writeJpeg(base + "-baseline.jpg", im, false, false);
        written += writeJpeg(base + "-progressive.jpg", im, true, false);
        written += writeJpeg(base + "-grey.jpg", im, taken % 2 == 0, true);
    }
    std::cout << "wrote " << written << " image seeds to " << out.string() << "\n";
    return written > 0 ? 0 : 1;
}
