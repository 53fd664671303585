#pragma once
// Frames of the sample data (samples/Data, made by samples/tools): the copy a first start
// makes into the writable folder, and the sample terrain's colours.
#include <cstdlib>
#include <string>

#include <boost/filesystem.hpp>

#include "Platform/GlTestSupport.h"

namespace samplefix {

// Copies samples/Data under `writable` (its "Data/"); false when BRISK_SOURCE_DIR is not set.
inline bool CopySampleData(const std::string& writable) {
    const char* source = std::getenv("BRISK_SOURCE_DIR");
    if (!source) return false;
    const boost::filesystem::path from = boost::filesystem::path(source) / "samples" / "Data";
    for (boost::filesystem::recursive_directory_iterator it(from), end; it != end; ++it) {
        const boost::filesystem::path to = writable + "/Data/" + it->path().lexically_relative(from).string();
        if (boost::filesystem::is_directory(it->path()))
            boost::filesystem::create_directories(to);
        else
            boost::filesystem::copy_file(it->path(), to, boost::filesystem::copy_options::overwrite_existing);
    }
    return true;
}

// The sample terrain's formula (samples/tools/make_sample_map.py): 256-px pieces in a
// 4 x 2 grid, each a checker of 32-px squares in its colour and three quarters of it.
inline gltest::Rgba TerrainAt(int wx, int wy) {
    static const int kBases[8][3] = {{70, 140, 60}, {90, 160, 70},  {150, 130, 80}, {60, 120, 150},
                                     {110, 170, 90}, {170, 150, 100}, {80, 110, 60},  {130, 100, 70}};
    const int* b = kBases[(wy / 256) * 4 + wx / 256];
    const int lx = wx % 256, ly = wy % 256;
    const bool dark = ((lx / 32) + (ly / 32)) % 2 != 0;
    return dark ? gltest::Rgba{b[0] * 3 / 4, b[1] * 3 / 4, b[2] * 3 / 4, 255} : gltest::Rgba{b[0], b[1], b[2], 255};
}

}  // namespace samplefix
