#include "platform/web/ImageDecode.h"

// Decoding runs on libpng and libjpeg-turbo, the maintained and security-patched libraries of the
// distribution. Both report faults by longjmp: each run*() function below is the only frame between
// its setjmp and the library, touches its state only through the job it is given (so nothing it
// changed lives in a register the jump would lose), and never has a C++ object of its own to
// unwind.
#include <png.h>
#include <zlib.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace web {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char kJpegSignature[3] = {0xff, 0xd8, 0xff};

// A progressive JPEG may hold any number of scans, each a full pass over the coefficients: a small
// file of thousands of scans takes minutes. Encoders write about ten.
constexpr int kMaxJpegScans = 256;
// Working memory libjpeg may take beyond the decoded pixels (coefficient buffers of progressive
// images: about 2 bytes per sample of a 4096x4096 image).
constexpr long kJpegMemoryLimit = 160L << 20;
// Largest ancillary chunk libpng keeps (text, ICC profiles); icons need none of them.
constexpr png_alloc_size_t kPngChunkLimit = 1u << 20;
constexpr png_uint_32 kPngChunkCount = 256;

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

std::string overLimit(std::uint64_t w, std::uint64_t h, int maxWidth, int maxHeight) {
    return "image is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, over the limit of " +
           std::to_string(maxWidth) + "x" + std::to_string(maxHeight);
}

// ---- PNG ------------------------------------------------------------------------------------

struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
};

// The IHDR chunk, which the format puts first. Empty when it reads, else the reason.
std::string readPngHeader(std::string_view png, PngHeader& h) {
    if (png.size() < 8 + 8 + 13 || png.substr(12, 4) != "IHDR" || be32(png, 8) != 13)
        return "unreadable image header: no PNG header chunk";
    h.width = be32(png, 16);
    h.height = be32(png, 20);
    h.depth = static_cast<unsigned char>(png[24]);
    h.colour = static_cast<unsigned char>(png[25]);
    h.interlace = static_cast<unsigned char>(png[28]);
    return {};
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

// A PNG whose pixel data inflates past what its header implies carries more than the image (a few
// MiB of zeros inflate to gigabytes of work). The data is inflated once through a small buffer,
// counting, and refused as soon as it passes the header's size. Returns an error text, or empty.
std::string checkPngInflatedSize(std::string_view png, const PngHeader& h) {
    int channels = 0;
    switch (h.colour) {
        case 0: channels = 1; break;  // grey
        case 2: channels = 3; break;  // RGB
        case 3: channels = 1; break;  // palette index
        case 4: channels = 2; break;  // grey + alpha
        case 6: channels = 4; break;  // RGBA
        default: return "unsupported PNG colour type";
    }
    if (h.depth != 1 && h.depth != 2 && h.depth != 4 && h.depth != 8 && h.depth != 16)
        return "unsupported PNG bit depth";
    const std::uint64_t limit =
        pngRawSize(h.width, h.height, static_cast<std::uint64_t>(channels) * h.depth, h.interlace != 0) + 256;

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "out of memory";
    unsigned char scratch[16384];
    std::uint64_t produced = 0;
    std::string fault;
    bool ended = false;
    std::size_t pos = sizeof kPngSignature;
    while (!ended && fault.empty() && pos + 12 <= png.size()) {
        const std::uint32_t len = be32(png, pos);
        const std::string_view type = png.substr(pos + 4, 4);
        if (len > png.size() - pos - 12) break;  // truncated: libpng names it
        if (type == "IEND") break;
        if (type == "IDAT") {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.data() + pos + 8));
            z.avail_in = len;
            while (z.avail_in > 0 && !ended) {
                z.next_out = scratch;
                z.avail_out = sizeof scratch;
                const int rc = inflate(&z, Z_NO_FLUSH);
                produced += sizeof scratch - z.avail_out;
                if (produced > limit) {
                    fault = "PNG pixel data is corrupt or larger than its header allows";
                    break;
                }
                if (rc == Z_STREAM_END) ended = true;
                else if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // corrupt: libpng names it
                else if (rc == Z_BUF_ERROR && z.avail_out != 0) break;
            }
        }
        pos += 12 + static_cast<std::size_t>(len);
    }
    inflateEnd(&z);
    return fault;
}

struct PngSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source{};
    int maxWidth = 0, maxHeight = 0;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    char message[256] = {};
};

void pngFail(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message ? message : "unknown fault");
    png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}  // decoding goes on; nothing to tell

void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos) png_error(png, "the file ends early");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

// True with job.pixels filled; false with job.message set.
bool runPng(PngJob& job) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_read_fn(job.png, &job.source, pngRead);
    png_set_user_limits(job.png, static_cast<png_uint_32>(job.maxWidth), static_cast<png_uint_32>(job.maxHeight));
    png_set_chunk_malloc_max(job.png, kPngChunkLimit);
    png_set_chunk_cache_max(job.png, kPngChunkCount);
    png_read_info(job.png, job.info);
    job.width = png_get_image_width(job.png, job.info);
    job.height = png_get_image_height(job.png, job.info);
    // Whatever the layout: 8-bit RGBA, top row first.
    png_set_expand(job.png);
    png_set_strip_16(job.png);
    png_set_gray_to_rgb(job.png);
    png_set_add_alpha(job.png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    if (png_get_rowbytes(job.png, job.info) != static_cast<png_size_t>(job.width) * 4)
        png_error(job.png, "unexpected row layout");
    job.pixels.resize(static_cast<std::size_t>(job.width) * job.height * 4);
    job.rows.resize(job.height);
    for (std::uint32_t y = 0; y < job.height; ++y) job.rows[y] = job.pixels.data() + std::size_t(y) * job.width * 4;
    png_read_image(job.png, job.rows.data());
    return true;
}

ImageResult decodePng(std::string_view bytes, int maxWidth, int maxHeight) {
    PngHeader h;
    if (std::string e = readPngHeader(bytes, h); !e.empty()) return failure(std::move(e));
    if (h.width == 0 || h.height == 0) return failure("image has no pixels");
    if (h.width > static_cast<std::uint32_t>(maxWidth) || h.height > static_cast<std::uint32_t>(maxHeight))
        return failure(overLimit(h.width, h.height, maxWidth, maxHeight));
    if (std::string fault = checkPngInflatedSize(bytes, h); !fault.empty()) return failure(std::move(fault));

    PngJob job;
    job.source = PngSource{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    job.maxWidth = maxWidth;
    job.maxHeight = maxHeight;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngFail, pngWarn);
    if (job.png) job.info = png_create_info_struct(job.png);
    if (!job.png || !job.info) {
        png_destroy_read_struct(&job.png, &job.info, nullptr);
        return failure("out of memory");
    }
    bool ok = false;
    try {
        ok = runPng(job);
    } catch (const std::bad_alloc&) {
        std::snprintf(job.message, sizeof job.message, "out of memory");
    }
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (!ok) return failure(std::string("image does not decode: ") + job.message);
    if (job.width != h.width || job.height != h.height) return failure("image size changed while decoding");
    ImageResult r;
    r.kind = ResultKind::Success;
    r.width = static_cast<int>(job.width);
    r.height = static_cast<int>(job.height);
    r.pixels = std::move(job.pixels);
    return r;
}

// ---- JPEG -----------------------------------------------------------------------------------

struct JpegJob {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    bool created = false;
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    int maxWidth = 0, maxHeight = 0;
    int width = 0, height = 0;
    bool tooLarge = false;
    std::vector<std::uint8_t> pixels;
    char message[JMSG_LENGTH_MAX + 32] = {};
};

JpegJob* jobOf(j_common_ptr c) {
    return static_cast<JpegJob*>(c->client_data);
}

void jpegFail(j_common_ptr c) {
    JpegJob* job = jobOf(c);
    char text[JMSG_LENGTH_MAX] = {};
    (*c->err->format_message)(c, text);
    std::snprintf(job->message, sizeof job->message, "%s", text);
    std::longjmp(job->jump, 1);
}

void jpegQuiet(j_common_ptr) {}  // the library's own printing; nothing goes to stderr

// Warnings leave the image usable (extra bytes before a marker are common on the web), except
// for data that ends early, which the library would paint grey.
void jpegWarning(j_common_ptr c, int level) {
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) {
        JpegJob* job = jobOf(c);
        std::snprintf(job->message, sizeof job->message, "the data ends early");
        std::longjmp(job->jump, 1);
    }
}

void jpegProgress(j_common_ptr c) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > kMaxJpegScans) {
        JpegJob* job = jobOf(c);
        std::snprintf(job->message, sizeof job->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(job->jump, 1);
    }
}

bool runJpeg(JpegJob& job) {
    if (setjmp(job.jump)) return false;
    jpeg_create_decompress(&job.cinfo);
    job.created = true;
    job.cinfo.client_data = &job;
    job.cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
    job.progress.progress_monitor = jpegProgress;
    job.cinfo.progress = &job.progress;
    jpeg_mem_src(&job.cinfo, job.data, job.size);
    jpeg_read_header(&job.cinfo, TRUE);
    // The header's size is judged before a single coefficient is decoded.
    if (job.cinfo.image_width == 0 || job.cinfo.image_height == 0 ||
        job.cinfo.image_width > static_cast<JDIMENSION>(job.maxWidth) ||
        job.cinfo.image_height > static_cast<JDIMENSION>(job.maxHeight)) {
        job.width = static_cast<int>(job.cinfo.image_width);
        job.height = static_cast<int>(job.cinfo.image_height);
        job.tooLarge = true;
        return false;
    }
    job.cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&job.cinfo);
    if (job.cinfo.output_components != 4 || job.cinfo.output_width != job.cinfo.image_width ||
        job.cinfo.output_height != job.cinfo.image_height) {
        std::snprintf(job.message, sizeof job.message, "unexpected output layout");
        return false;
    }
    job.width = static_cast<int>(job.cinfo.output_width);
    job.height = static_cast<int>(job.cinfo.output_height);
    job.pixels.resize(static_cast<std::size_t>(job.width) * job.height * 4);
    while (job.cinfo.output_scanline < job.cinfo.output_height) {
        JSAMPROW row = job.pixels.data() + static_cast<std::size_t>(job.cinfo.output_scanline) * job.width * 4;
        if (jpeg_read_scanlines(&job.cinfo, &row, 1) != 1) {
            std::snprintf(job.message, sizeof job.message, "the data ends early");
            return false;
        }
    }
    return true;
}

ImageResult decodeJpeg(std::string_view bytes, int maxWidth, int maxHeight) {
    JpegJob job;
    job.data = reinterpret_cast<const unsigned char*>(bytes.data());
    job.size = static_cast<unsigned long>(bytes.size());
    job.maxWidth = maxWidth;
    job.maxHeight = maxHeight;
    job.cinfo.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = jpegFail;
    job.errors.output_message = jpegQuiet;
    job.errors.emit_message = jpegWarning;
    job.cinfo.client_data = &job;
    bool ok = false;
    try {
        ok = runJpeg(job);
    } catch (const std::bad_alloc&) {
        std::snprintf(job.message, sizeof job.message, "out of memory");
    }
    if (job.created) jpeg_destroy_decompress(&job.cinfo);
    if (job.tooLarge) {
        if (job.width == 0 || job.height == 0) return failure("image has no pixels");
        return failure(overLimit(static_cast<std::uint64_t>(job.width), static_cast<std::uint64_t>(job.height),
                                 maxWidth, maxHeight));
    }
    if (!ok) return failure(std::string("image does not decode: ") + job.message);
    ImageResult r;
    r.kind = ResultKind::Success;
    r.width = job.width;
    r.height = job.height;
    r.pixels = std::move(job.pixels);
    return r;
}

}  // namespace

ImageResult decodeImage(std::string_view bytes, int maxWidth, int maxHeight) {
    const bool png = startsWith(bytes, kPngSignature, sizeof kPngSignature);
    const bool jpeg = startsWith(bytes, kJpegSignature, sizeof kJpegSignature);
    if (!png && !jpeg) return failure("not a PNG or JPEG image");
    if (bytes.size() > INT_MAX) return failure("image too large");
    if (maxWidth <= 0 || maxHeight <= 0) return failure("no image size is allowed");
    return png ? decodePng(bytes, maxWidth, maxHeight) : decodeJpeg(bytes, maxWidth, maxHeight);
}

void fitImage(ImageResult& image, int maxWidth, int maxHeight) {
    if (!image.ok() || maxWidth <= 0 || maxHeight <= 0) return;
    if (image.width <= maxWidth && image.height <= maxHeight) return;
    const double scale = std::min(static_cast<double>(maxWidth) / image.width,
                                  static_cast<double>(maxHeight) / image.height);
    const int w = std::clamp(static_cast<int>(image.width * scale + 0.5), 1, maxWidth);
    const int h = std::clamp(static_cast<int>(image.height * scale + 0.5), 1, maxHeight);
    // Each output pixel averages the source pixels under it, weighted by their alpha so that
    // transparent ones do not darken the edges.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(static_cast<long long>(y) * image.height / h);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * image.height / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * image.width / w);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * image.width / w));
            std::uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(sy) * image.width + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    r += std::uint64_t(p[0]) * p[3];
                    g += std::uint64_t(p[1]) * p[3];
                    b += std::uint64_t(p[2]) * p[3];
                    a += p[3];
                    ++n;
                }
            }
            std::uint8_t* o = out.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            if (a > 0) {
                o[0] = static_cast<std::uint8_t>((r + a / 2) / a);
                o[1] = static_cast<std::uint8_t>((g + a / 2) / a);
                o[2] = static_cast<std::uint8_t>((b + a / 2) / a);
            }
            o[3] = static_cast<std::uint8_t>((a + n / 2) / n);
        }
    }
    image.width = w;
    image.height = h;
    image.pixels = std::move(out);
}

}  // namespace web
