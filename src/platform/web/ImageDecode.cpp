#include "platform/web/ImageDecode.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace web {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char kJpegSignature[3] = {0xff, 0xd8, 0xff};

bool startsWith(std::string_view bytes, const unsigned char* sig, std::size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), sig, n) == 0;
}

std::uint32_t be32(std::string_view s, std::size_t at) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

ImageResult failure(std::string error) {
    ImageResult r;
    r.kind = ResultKind::DataProcessingError;
    r.error = std::move(error);
    return r;
}

std::string reason() {
    const char* why = stbi_failure_reason();
    return why ? why : "unknown";
}

// Bytes of filtered scanlines a PNG of this header inflates to (Adam7 passes counted one by one).
std::uint64_t pngRawSize(std::uint64_t w, std::uint64_t h, std::uint64_t bitsPerPixel, bool interlaced) {
    auto rows = [&](std::uint64_t pw, std::uint64_t ph) {
        return pw == 0 || ph == 0 ? 0 : ph * (1 + (pw * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rows(w, h);
    static constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        std::uint64_t pw = w > static_cast<std::uint64_t>(x0[p]) ? (w - x0[p] + dx[p] - 1) / dx[p] : 0;
        std::uint64_t ph = h > static_cast<std::uint64_t>(y0[p]) ? (h - y0[p] + dy[p] - 1) / dy[p] : 0;
        total += rows(pw, ph);
    }
    return total;
}

// stb inflates a PNG's pixel data into a buffer that keeps growing, so a few MiB of zeros could
// make it allocate gigabytes whatever the header says. Inflating once into a buffer of the size the
// header implies bounds that. Returns an error text, or empty when the data fits (or when the
// layout is odd enough that stb's own checks should name the fault).
std::string checkPngInflatedSize(std::string_view png) {
    bool haveHeader = false, noZlibHeader = false;
    std::uint32_t width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    std::string idat;
    std::size_t pos = sizeof kPngSignature;
    while (pos + 12 <= png.size()) {
        std::uint32_t len = be32(png, pos);
        std::string_view type = png.substr(pos + 4, 4);
        if (len > png.size() - pos - 12) return "truncated PNG";
        std::string_view data = png.substr(pos + 8, len);
        if (type == "IHDR" && len >= 13) {
            haveHeader = true;
            width = be32(data, 0);
            height = be32(data, 4);
            depth = static_cast<unsigned char>(data[8]);
            colour = static_cast<unsigned char>(data[9]);
            interlace = static_cast<unsigned char>(data[12]);
        } else if (type == "CgBI") {
            noZlibHeader = true;  // Apple's variant, which stb reads too
        } else if (type == "IDAT") {
            idat.append(data);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + static_cast<std::size_t>(len);
    }
    if (!haveHeader || idat.empty()) return {};
    int channels = 0;
    switch (colour) {
        case 0:
            channels = 1;
            break;  // grey
        case 2:
            channels = 3;
            break;  // RGB
        case 3:
            channels = 1;
            break;  // palette index
        case 4:
            channels = 2;
            break;  // grey + alpha
        case 6:
            channels = 4;
            break;  // RGBA
        default:
            return "unsupported PNG colour type";
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return "unsupported PNG bit depth";
    std::uint64_t expected =
        pngRawSize(width, height, static_cast<std::uint64_t>(channels) * depth, interlace != 0);
    // A little slack for encoders that pad the stream; nothing near a bomb's ratio.
    std::uint64_t limit = expected + 256;
    if (limit > INT_MAX || idat.size() > INT_MAX) return "PNG too large";
    std::vector<char> out(static_cast<std::size_t>(limit));
    int n = noZlibHeader ? stbi_zlib_decode_noheader_buffer(out.data(), static_cast<int>(limit), idat.data(),
                                                            static_cast<int>(idat.size()))
                         : stbi_zlib_decode_buffer(out.data(), static_cast<int>(limit), idat.data(),
                                                   static_cast<int>(idat.size()));
    if (n < 0) return "PNG pixel data is corrupt or larger than its header allows";
    return {};
}

}  // namespace

ImageResult decodeImage(std::string_view bytes, int maxWidth, int maxHeight) {
    bool png = startsWith(bytes, kPngSignature, sizeof kPngSignature);
    bool jpeg = startsWith(bytes, kJpegSignature, sizeof kJpegSignature);
    if (!png && !jpeg) return failure("not a PNG or JPEG image");
    if (bytes.size() > INT_MAX) return failure("image too large");

    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp))
        return failure("unreadable image header: " + reason());
    if (w <= 0 || h <= 0) return failure("image has no pixels");
    if (w > maxWidth || h > maxHeight) {
        return failure("image is " + std::to_string(w) + "x" + std::to_string(h) +
                       " pixels, over the limit of " + std::to_string(maxWidth) + "x" +
                       std::to_string(maxHeight));
    }
    if (png) {
        std::string fault = checkPngInflatedSize(bytes);
        if (!fault.empty()) return failure(std::move(fault));
    }

    int dw = 0, dh = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, len, &dw, &dh, &comp, 4);
    if (!pixels) return failure("image does not decode: " + reason());
    ImageResult r;
    if (dw != w || dh != h) {
        r = failure("image size changed while decoding");
    } else {
        r.kind = ResultKind::Success;
        r.width = w;
        r.height = h;
        r.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    }
    stbi_image_free(pixels);
    return r;
}

}  // namespace web
