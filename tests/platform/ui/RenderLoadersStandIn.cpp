// Build trees without the render folder: the asset loaders that Texture.h declares, refusing
// every name, so that the texture and sprite fields link. Tests make their textures and sprites
// in code. Shared by the test programs that can be built without the render folder.
#include "platform/render/Texture.h"

std::shared_ptr<render::Texture> eng::AssetTraits<render::Texture>::load(const std::string& name,
                                                                         std::string& err) {
    err = "no texture loader in this build (\"" + name + "\")";
    return nullptr;
}

std::shared_ptr<render::Sprite> eng::AssetTraits<render::Sprite>::load(const std::string& name,
                                                                       std::string& err) {
    err = "no sprite loader in this build (\"" + name + "\")";
    return nullptr;
}
