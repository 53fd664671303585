#pragma once
// A writable data folder with the IO server, the resource manager and the script-file
// manager ready, for tests that load display and sound tables.
#include <string>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "Display/DisplayTables.h"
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

// Format and comment rows of a table with n columns.
inline std::string Head(int n) {
    std::string row(static_cast<size_t>(n - 1), '\t');
    return "h" + row + "\n" + "c" + row + "\n";
}

// Tables loaded through the script-file manager reach the loader of their path.
class TablesTestBase : public DataTest {
protected:
    struct Sink : IScriptUpdateSink {
        DisplayTables* tables = nullptr;
        bool OnScriptLoad(ICsvScript* t, IResScript*, const char* path) override { return tables->LoadByPath(t, path); }
        bool OnScriptUpdate(ICsvScript* t, IResScript* s, const char* path) override { return OnScriptLoad(t, s, path); }
    };
    void SetUp() override {
        DataTest::SetUp();
        sink.tables = &tables;
    }
    void TearDown() override {
        for (const std::string& p : loaded) ScriptUpdateManager::GetInstance()->UnRegisterSink(p.c_str(), &sink);
        DataTest::TearDown();
    }
    bool Load(const std::string& path, const std::string& bytes) {
        WriteData(path, bytes);
        loaded.push_back(path);
        return ScriptUpdateManager::GetInstance()->LoadScript(path.c_str(), &sink);
    }

    DisplayTables tables;
    Sink sink;
    std::vector<std::string> loaded;
};
