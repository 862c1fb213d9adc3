// hunt_terrain ASSETS_DIR TERRAIN
//
// The ground of a terrain model as the game builds it, for the content generators: reads lines
// "x z" on standard input and answers each with one line, the ground's height at that point of the
// XZ plane, flushed at once, so that a generator asks as it goes. The height field comes from the
// engine's own code (the model's "terrain" description, its noise and its bilinear sampling), so
// props a generator places stand where the game's ground is and no generator keeps a copy of it.
// Exits 2 when the terrain cannot be built, 1 on a line that is not two numbers.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/Mesh.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hunt_terrain ASSETS_DIR TERRAIN_MODEL\n";
        return 2;
    }
    assets::AssetLibrary library(argv[1]);
    std::string err;
    std::shared_ptr<assets::HeightField> field = library.heightField(argv[2], err);
    if (!field) {
        std::cerr << "hunt_terrain: " << err << "\n";
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        float x = 0, z = 0;
        if (!(in >> x >> z)) {
            std::cerr << "hunt_terrain: expected \"x z\", got \"" << line << "\"\n";
            return 1;
        }
        std::printf("%.9g\n", static_cast<double>(field->heightAt(x, z)));
        std::fflush(stdout);
    }
    return 0;
}
