#pragma once
// Turns downloaded image bytes into RGBA8 pixels. Runs on the web worker; usable on its own.
#include <string_view>

#include "platform/web/Result.h"

namespace web {

// Accepts PNG and JPEG only (by their signatures). The size is read from the header and an image
// over maxWidth x maxHeight is refused before any pixel is decoded. A PNG whose compressed data
// would inflate past what its header implies (a decompression bomb) is refused as well.
// Returns Success with the pixels, or DataProcessingError with the reason; statusCode stays 0.
ImageResult decodeImage(std::string_view bytes, int maxWidth, int maxHeight);

}  // namespace web
