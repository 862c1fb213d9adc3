// Downloaded images (promo icons): PNG and JPEG through libpng and libjpeg-turbo, then scaled to
// the size they are shown at.
#include "FuzzSupport.h"
#include "platform/web/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    web::ImageResult r = web::decodeImage(fuzz::asText(data, size), 4096, 4096);
    if (r.ok()) {
        if (r.width <= 0 || r.height <= 0 || r.width > 4096 || r.height > 4096 ||
            r.pixels.size() != static_cast<size_t>(r.width) * r.height * 4)
            fuzz::broken("a decoded image of the wrong size");
        web::fitImage(r, 128, 128);
        if (r.width > 128 || r.height > 128 || r.pixels.size() != static_cast<size_t>(r.width) * r.height * 4)
            fuzz::broken("a fitted image of the wrong size");
    } else if (r.error.empty() || !r.pixels.empty()) {
        fuzz::broken("a refused image without a reason, or with pixels");
    }
    return 0;
}
