// Any bytes as a terrain description ("metainfo.mai"), read by the terrain layer of a
// map whose size and grid offset come from the first bytes: the layer is made or refused
// with a trace, its pieces stay within their bound, and the viewport moves over it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <boost/filesystem.hpp>

#include "BasicService.h"
#include "IBasicService.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "MapView/TerrainLayerRenderer.h"
#include "support/RecordingTrace.h"

namespace {

struct Setup {
    Setup() {
        dir = "/tmp/fuzz-terrain-" + std::to_string(getpid()) + "/";
        boost::filesystem::create_directories(dir + "Data/Terrain/f");
        engine::FileUtils::getInstance()->setWritablePath(dir);
        g_useSimulateDirectory = true;
        if (!__g_pBasicService) CreateBasicService(10, false, false);
        if (!__g_pBasicService->GetIOServer()) __g_pBasicService->CreateIOServer();
    }
    ~Setup() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    RecordingTrace trace;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 4) return 0;
    std::ofstream(setup.dir + "Data/Terrain/f/metainfo.mai", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data) + 4, std::streamsize(size - 4));
    const long width = 1024 * (1 + data[0] % 8), height = 512 * (1 + data[1] % 8);
    const long gridX = int8_t(data[2]) % 16, gridY = int8_t(data[3]) % 16;
    TerrainLayerRenderer terrain;
    XRect viewport(0, 0, 320, 240);
    if (terrain.Create(width, height, "Data/Terrain/f/", &viewport, gridX, gridY)) {
        if (terrain.GetPieces().size() > size_t(TerrainLayerRenderer::kMaxPieces)) std::abort();
        terrain.MoveViewportTo(width / 2, height / 2);
        terrain.ScrollViewport(int(data[2]) - 128, int(data[3]) - 128);
        terrain.NotifyViewportSizeChanged(640, 480, nullptr);
    }
    setup.trace.Clear();
    return 0;
}
