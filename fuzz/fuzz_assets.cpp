// Texture recipes, materials and model files (assets/textures, assets/materials, assets/models):
// the input stands in for each in a scratch assets folder, then everything it defines is made.
#include "FuzzSupport.h"
#include "platform/assets/AssetLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    const auto dir = fuzz::scratch() / "assets";
    static const bool made = [&] {
        for (const char* sub : {"textures", "materials", "models"}) std::filesystem::create_directories(dir / sub);
        return true;
    }();
    (void)made;
    const std::string_view text = fuzz::asText(data, size);
    fuzz::writeFile(dir / "textures" / "fuzz.json", text);
    fuzz::writeFile(dir / "materials" / "fuzz.json", text);
    fuzz::writeFile(dir / "models" / "Fuzz.json", text);
    assets::AssetLibrary library(dir);
    std::string err;
    for (const std::string& n : library.textureNames()) (void)library.texture(n, err);
    for (const std::string& n : library.spriteNames()) (void)library.sprite(n, err);
    for (const std::string& n : library.materialNames()) (void)library.material(n, err);
    (void)library.model("Fuzz", err);
    (void)library.mesh("Fuzz", err);
    (void)library.heightField("Fuzz", err);
    return 0;
}
