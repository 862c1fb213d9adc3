#pragma once
// Turns downloaded image bytes into RGBA8 pixels. Runs on the web worker; usable on its own.
#include <string_view>

#include "platform/web/Result.h"

namespace web {

// Accepts PNG and JPEG only (by their signatures), decoded by libpng and libjpeg-turbo with their
// own limits set (image size, chunk sizes, working memory, progressive scans). The size is read
// from the header and an image over maxWidth x maxHeight is refused before any pixel is decoded.
// A PNG whose compressed data would inflate past what its header implies (a decompression bomb)
// is refused as well. Returns Success with the pixels, or DataProcessingError with the reason;
// statusCode stays 0.
ImageResult decodeImage(std::string_view bytes, int maxWidth, int maxHeight);

// Scales a decoded image down, keeping its aspect ratio, until it fits maxWidth x maxHeight
// (averaging the pixels under each new one); a smaller image, a failed result or a zero size
// is left alone.
void fitImage(ImageResult& image, int maxWidth, int maxHeight);

}  // namespace web
