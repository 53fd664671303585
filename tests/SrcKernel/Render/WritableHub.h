#pragma once
// A service hub whose IO server reads and writes a fresh folder under BRISK_TEST_TMP,
// published as the render layer's hub while it lives.
#include <cstdlib>
#include <string>
#include <vector>

#include "BasicService.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IIoServer.h"
#include "Gl/FrameCapture.h"
#include "IRenderSystem.h"
#include "Platform/GlTestSupport.h"

class WritableHub {
public:
    explicit WritableHub(const std::string& name) {
        dir = gltest::TempPath(name + "/");
        ok = std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()) == 0;
        engine::FileUtils::getInstance()->setWritablePath(dir);
        hub = static_cast<BasicService*>(CreateBasicService(10, false, false));
        ok = ok && hub && hub->CreateIOServer();
        __g_pRenderBasicService = hub;
    }
    ~WritableHub() {
        __g_pRenderBasicService = nullptr;
        if (!hub) return;
        hub->Release();
        delete hub;
    }

    // A white w x h PNG at the game path (folders made as needed).
    bool WritePng(const std::string& gamePath, int w, int h) {
        const std::string full = dir + gamePath;
        const std::string folder = full.substr(0, full.rfind('/'));
        if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0) return false;
        const std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 255);
        return engine::SavePngRGBA(full, w, h, pixels.data());
    }

    std::string dir;
    BasicService* hub = nullptr;
    bool ok = false;
};
