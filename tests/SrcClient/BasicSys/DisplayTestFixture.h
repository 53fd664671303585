#pragma once
// A writable data folder with the IO server, the resource manager and the script-file
// manager ready, for tests that load display and sound tables.
#include <string>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "script/ScriptUpdateManager.h"

class DataTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        ASSERT_TRUE(IoServer::GetInstance()->Create());
    }
    void TearDown() override {
        ResourceLoadThread::GetInstance()->Release();
        FileTest::TearDown();
    }
    // A game path under the writable folder.
    void WriteData(const std::string& path, const std::string& bytes) { WriteFile(writable + path, bytes); }
    std::string ReadData(const std::string& path) { return ReadFile(writable + path); }

    ResourceMgr resources;
};
