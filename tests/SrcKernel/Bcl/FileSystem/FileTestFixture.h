/*
 * Gives file tests a private directory tree and resets the global settings that path resolution
 * depends on. SetUp builds the tree and points FileUtils at it before the test body runs; TearDown
 * undoes the global switches and deletes the tree. Tests put files in place with WriteFile and
 * look at the disk with ReadFile, bypassing the io server they check.
 */
#pragma once
// A fresh writable directory and assets folder per test, a recording trace, and the
// device storage answers of a device without them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <boost/filesystem.hpp>

#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "ITrace.h"
#include "FileSystem/IDeviceStorage.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("BRISK_TEST_TMP");
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name keep parallel runs apart; leftovers under the same name
        // are deleted before use.
        m_root = std::string(tmp ? tmp : "/tmp") + "/fs-" + std::to_string(getpid()) + "-" +
                 info->test_suite_name() + "-" + info->name();
        boost::filesystem::remove_all(m_root);
        boost::filesystem::create_directories(m_root + "/write");
        boost::filesystem::create_directories(m_root + "/assets");
        // The trailing slash matters, because tests append relative names directly.
        writable = m_root + "/write/";
        assets = m_root + "/assets/";
        engine::FileUtils::getInstance()->setWritablePath(writable);
        engine::FileUtils::getInstance()->setAssetsRoot(assets);
        g_useSimulateDirectory = true;
    }

    void TearDown() override {
        g_useSimulateDirectory = true;
        // A test may have installed a storage object from its own stack, which no longer exists
        // here.
        SetDeviceStorage(nullptr);
        // With an error code, a failed deletion does not throw out of TearDown.
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_root, ec);
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on disk for
        // the next line.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // True when a line of this level and text was traced.
    bool Traced(int level, const std::string& text) {
        for (const auto& l : trace.Lines())
            if (l.first == level && l.second == text) return true;
        return false;
    }

    std::string writable;
    std::string assets;
    RecordingTrace trace;

private:
    std::string m_root;
};
