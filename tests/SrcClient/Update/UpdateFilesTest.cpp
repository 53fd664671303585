/*
 * Tests the client's start up to the point where downloading would begin: reading the packaged
 * configuration and language texts, copying files out of the app package and keeping the version
 * record. The fixture builds a small package and the start-up files, then a test calls LoadGameCfg
 * followed by Create and looks at the status block and the folders. Several tests run one start
 * after another on the same folders, because the record, the copy marker and the Python home left
 * by one start decide what the next one does.
 */
#include <gtest/gtest.h>

#include "UpdateTestSupport.h"

namespace {

const char kConfig[] =
    " DefCfgURL = Update/Update.scp\n BgScrollSpeed = 1.5\n CompanyLogoLastTime = 3\n ShowUpdateContext = 2\n"
    " LogoPosAlign = 4\n ServerList = host:80\n TipsPicGroup = tips\n IsCopyData = 0\n IsCheckUpdate = 1\n";

class UpdateFiles : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        package = root + "/app.apk";
        shell.packageFile = package;
        // The folder beneath device that receives the Python home and, when updating is off, the
        // scripts. The record and the copied game data go to the writable folder instead.
        files = device + "/com.example.game/files";
    }
    // The app package: the initial record, game data, scripts and the Python library.
    void MakePackage(const std::string& record = "1.0.0.0") {
        const std::string lib = root + "/Python.zip";
        MakeZips("[{\"path\":\"" + lib + "\",\"entries\":[[\"Python/lib/os.py\",\"# os\"],[\"Python/lib/site.py\",\"# site\"]]}]");
        const std::string python = ReadFile(lib);
        std::string hex;
        for (unsigned char c : python) {
            char b[3];
            std::snprintf(b, sizeof b, "%02x", c);
            hex += b;
        }
        // The library goes in as bytes: written by a second, small script.
        const std::string rec = "Object LocalVersion = 1\\n{\\n LocalResVersion = " + record +
                                "\\n LocalResTCType = ETC1\\n LocalResLastCopyTheAppVersion = 0.0.0.0\\n}\\n";
        // The record's line breaks are written as a backslash and an n because the text is placed
        // inside JSON, which turns them into real line breaks.
        MakeZips("[{\"path\":\"" + package + "\",\"entries\":[[\"assets/Update/Version.scp\",\"" + rec +
                 "\"],[\"assets/Data/Pic/a.txt\",\"picture\"],[\"assets/Data/Script/Startup.py\",\"x = 1\"]]}]");
        // Mode 'a' adds the library to the package just written and keeps the entries that are
        // already there.
        RunCommand("/usr/bin/python3 -c \"import zipfile;z=zipfile.ZipFile('" + package +
                   "','a');z.write('" + lib + "','assets/Python/Python.zip');z.close()\"");
    }
    // The extra lines follow kConfig, and a later line wins over an earlier one with the same key:
    // " IsCopyData = 1" here overrides the 0 above.
    void StartupFiles(const std::string& extra = "") {
        WriteStartupFiles(kConfig + extra);
    }
    // Create runs only after the configuration was read, since settings such as IsCheckUpdate
    // decide what it does.
    bool CreateUpdater(UpdateUtility& u) { return u.LoadGameCfg() && u.Create(); }

    std::string package, files;
};

TEST_F(UpdateFiles, StartupConfigurationFillsTheBlockWithItsDefaults) {
    StartupFiles();
    UpdateUtility u;
    ASSERT_TRUE(u.LoadGameCfg());
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.DefCfgURL, "Update/Update.scp");
    EXPECT_FLOAT_EQ(s.BgScrollSpeed, 1.5f);
    EXPECT_EQ(s.CompanyLogoLastTime, 3);
    EXPECT_TRUE(s.ShowUpdateContext);
    EXPECT_EQ(s.LogoPosAlign, 4);
    // kConfig does not set these: the frame counts fall back to 1 and the frame time to 100, while
    // TipsChangeInterval and IsCheckHttpSpeed, also absent there, come out as 0.
    EXPECT_EQ(s.LoadingEffectFrameX, 1);
    EXPECT_EQ(s.LoadingEffectFrameTime, 100);
    EXPECT_EQ(s.FirstStartGameEffectFrameY, 1);
    EXPECT_EQ(s.TipsChangeInterval, 0) << "the block's 2000 does not survive the read";
    EXPECT_EQ(s.ServerList, "host:80");
    EXPECT_EQ(s.TipsPicGroup, "tips");
    EXPECT_EQ(s.IsCheckUpdate, 1);
    EXPECT_EQ(s.IsCheckHttpSpeed, 0);
    EXPECT_EQ(s.localAppVersion, "1.0.0.0");
    EXPECT_EQ(s.curStatus, UpdateStatus_Working);
}

// One broken start-up file and its expected outcome. An empty config or lang means that the file
// is not written at all, and game selects the loader under test: LoadGameCfg when true,
// LoadLangRes when false.
struct BrokenCase {
    const char* config;
    const char* lang;
    const char* trace;
    const char* text;
    bool game;
};

// One process per case: the packaged loads are cached by path.
class BrokenStartupFiles : public UpdateFiles, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenStartupFiles, EndWithTheirErrors) {
    const BrokenCase& c = GetParam();
    if (*c.config) WriteFile(assets + "StartupRes/Config.scp", c.config);
    if (*c.lang) WriteFile(assets + "StartupRes/LangRes.scp", c.lang);
    UpdateUtility u;
    EXPECT_FALSE(c.game ? u.LoadGameCfg() : u.LoadLangRes());
    EXPECT_TRUE(Traced(TL_ERROR, c.trace));
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.curStatus, UpdateStatus_Error);
    EXPECT_EQ(s.statusText, c.text);
}

// Both loaders meet a missing file and a file without the expected object. The last case has the
// Language object but fails one level deeper, at language 0. A bad game configuration leaves the
// status text empty, so there the trace carries the reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStartupFiles,
    ::testing::Values(
        BrokenCase{"", "", "Can not load game config file.", "", true},
        BrokenCase{"Object Other = 1\n{\n}\n", "", "Error when read game config file 2.", "", true},
        BrokenCase{"", "", "Load language config file failed.", "Load language config failed.", false},
        BrokenCase{"", "Object Other = 1\n{\n}\n", "Error when read language config file 2.",
                   "Read language config failed(2).", false},
        BrokenCase{"", "Object Language = 1\n{\n Object en = 2\n {\n }\n}\n", "Read language config of 0 failed.",
                   "Read language config of 0 failed.", false}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(UpdateFiles, LanguageTextsSkipEmptyValues) {
    StartupFiles();
    UpdateUtility u;
    ASSERT_TRUE(u.LoadLangRes());
    EXPECT_EQ(u.GetLanguage("VerNumError", ""), "T:VerNumError");
    // A key with an empty value counts as missing, so the caller's default is returned and not an
    // empty text.
    EXPECT_EQ(u.GetLanguage("Empty", "dflt"), "dflt");
}

// A fresh install copies the update folder (and the data only when asked), marks the
// record with the app version and unpacks the Python home.
TEST_F(UpdateFiles, FreshInstallCopiesOutOfThePackage) {
    MakePackage();
    for (int copyData : {0, 1}) {
        // Both folders are emptied because the record and the Python home from the first pass
        // would make the second one a later start and not a fresh install.
        boost::filesystem::remove_all(writable);
        boost::filesystem::remove_all(device);
        boost::filesystem::create_directories(writable);
        StartupFiles(" IsCopyData = " + std::to_string(copyData) + "\n");
        // Without this the second pass would get the cached configuration and still run with
        // IsCopyData 0.
        GetScriptManager()->LoadResScript("StartupRes/Config.scp", false, false, true, true);  // read it anew
        UpdateUtility u;
        ASSERT_TRUE(CreateUpdater(u)) << copyData;
        EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.0");
        EXPECT_EQ(RecordValue("LocalResLastCopyTheAppVersion"), "1.0.0.0");
        EXPECT_EQ(RecordValue("LocalResTCType"), "ETC1");
        EXPECT_EQ(u.GetUpdateStatusContext().localResVersion, "1.0.0.0");
        EXPECT_EQ(boost::filesystem::exists(writable + "Data/Pic/a.txt"), copyData == 1) << copyData;
        EXPECT_EQ(ReadFile(files + "/Python/lib/os.py"), "# os");
        EXPECT_FALSE(boost::filesystem::exists(files + "/Python/Python.zip"));
        EXPECT_FALSE(boost::filesystem::exists(writable + ".firstrun_copying"));
        EXPECT_FALSE(u.GetUpdateStatusContext().startCopyData);
    }
}

TEST_F(UpdateFiles, RecordRulesOnLaterStarts) {
    MakePackage("1.0.0.0");
    StartupFiles();
    {   // the app was replaced: nothing copied with IsCopyData 0, the record keeps its version
        WriteRecord("1.0.0.7", "ETC1", "0.9.0.0");
        UpdateUtility u;
        ASSERT_TRUE(CreateUpdater(u));
        EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.7");
        EXPECT_EQ(RecordValue("LocalResLastCopyTheAppVersion"), "1.0.0.0");
        EXPECT_TRUE(trace.Lines().size() > 0);
    }
    {   // another device's texture format: the resources start over
        WriteRecord("1.0.0.7", "PVR", "1.0.0.0");
        UpdateUtility u;
        ASSERT_TRUE(CreateUpdater(u));
        EXPECT_EQ(u.GetUpdateStatusContext().localResVersion, "0.0.0.0");
        EXPECT_EQ(RecordValue("LocalResTCType"), "ETC1");
    }
    {   // a damaged record is deleted; the next start copies it anew
        // The text can be parsed but has no LocalVersion object. That fails the current start,
        // unlike a LocalVersion with an unreadable version, which is repaired within the same
        // start.
        WriteFile(writable + "Update/Version.scp", "Object Other = 1\n{\n}\n");
        UpdateUtility u;
        EXPECT_FALSE(CreateUpdater(u));
        EXPECT_EQ(u.GetUpdateStatusContext().statusText, "T:ReinstallAndTryAgain");
        EXPECT_FALSE(boost::filesystem::exists(writable + "Update/Version.scp"));
        UpdateUtility again;
        ASSERT_TRUE(CreateUpdater(again));
        EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.0");
    }
}

// A record whose LocalVersion holds no readable resource version is repaired from the app
// package as a missing one is, with a trace, so the start goes on with the packaged one.
TEST_F(UpdateFiles, RecordWithoutAReadableVersionIsRepairedFromThePackage) {
    MakePackage("1.0.0.2");
    StartupFiles();
    // The version is absent, empty, or a word without digits. The last one needs care, as
    // CVersion::Init accepts such text and reads it as 0.0.0.0.
    const std::vector<std::string> records = {
        "Object LocalVersion = 1\n{\n LocalResTCType = ETC1\n LocalResLastCopyTheAppVersion = 1.0.0.0\n}\n",
        "Object LocalVersion = 1\n{\n LocalResVersion = \n LocalResTCType = ETC1\n}\n",
        "Object LocalVersion = 1\n{\n LocalResVersion = none\n LocalResTCType = ETC1\n}\n",
    };
    for (const std::string& record : records) {
        SCOPED_TRACE(record);
        WriteFile(writable + "Update/Version.scp", record);
        // Clears the lines of the record before, which would otherwise satisfy the trace checks of
        // this one.
        trace.Clear();
        UpdateUtility u;
        ASSERT_TRUE(CreateUpdater(u));
        EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.2");
        EXPECT_EQ(u.GetUpdateStatusContext().localResVersion, "1.0.0.2");
        bool traced = false;
        for (auto& l : trace.Lines())
            traced = traced || (l.first == TL_ERROR && l.second.find("holds no readable LocalResVersion") != std::string::npos);
        EXPECT_TRUE(traced);
        EXPECT_TRUE(TraceHas("no exist [")) << "taken the missing record's way";
    }
}

// A copy that fails leaves nothing half-copied and its marker; the next start repairs it.
TEST_F(UpdateFiles, InterruptedCopyIsRepairedOnTheNextStart) {
    MakePackage();
    StartupFiles(" IsCopyData = 1\n");
    const std::string good = ReadFile(package);
    // A zip keeps its directory at the end, so the first half of the file has none.
    WriteFile(package, good.substr(0, good.size() / 2));  // cut off like an interrupted install
    {
        UpdateUtility u;
        EXPECT_FALSE(CreateUpdater(u));
        EXPECT_EQ(u.GetUpdateStatus(), UpdateStatus_Error);
        EXPECT_FALSE(boost::filesystem::exists(writable + "Update/Version.scp"));
        EXPECT_FALSE(boost::filesystem::exists(writable + "Data"));
        // The marker has to outlive the failure: it is what tells the next start that the copy was
        // not completed.
        EXPECT_TRUE(boost::filesystem::exists(writable + ".firstrun_copying"));
        EXPECT_FALSE(boost::filesystem::exists(files + "/Python")) << "no half Python home";
    }
    // A start cut off after the record was copied: the marker still says "copy again".
    WriteFile(package, good);
    WriteRecord("1.0.0.9", "ETC1", "1.0.0.0");
    {
        UpdateUtility u;
        ASSERT_TRUE(CreateUpdater(u));
        EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.0") << "copied anew from the package";
        EXPECT_EQ(ReadFile(writable + "Data/Pic/a.txt"), "picture");
        EXPECT_FALSE(boost::filesystem::exists(writable + ".firstrun_copying"));
        EXPECT_EQ(ReadFile(files + "/Python/lib/site.py"), "# site");
    }
}

TEST_F(UpdateFiles, PythonHomeLeftHalfUnpackedIsUnpackedAgain) {
    MakePackage();
    StartupFiles();
    // .python_copy is where the library is unpacked before it becomes the Python home. A leftover
    // from a start that was cut off must be replaced and not taken as finished, hence the expected
    // "# os".
    WriteFile(files + "/.python_copy/Python/lib/os.py", "# half");
    UpdateUtility u;
    u.CheckAndroidPythonEnvironment();
    EXPECT_EQ(ReadFile(files + "/Python/lib/os.py"), "# os");
    EXPECT_FALSE(boost::filesystem::exists(files + "/.python_copy"));
    // A changed text makes a second unpacking visible: it would bring back "# os".
    WriteFile(files + "/Python/lib/os.py", "# kept");
    u.CheckAndroidPythonEnvironment();
    EXPECT_EQ(ReadFile(files + "/Python/lib/os.py"), "# kept") << "an existing home is left alone";
}

TEST_F(UpdateFiles, WithoutUpdatingOnlyPythonAndScriptsComeOut) {
    MakePackage();
    StartupFiles(" IsCheckUpdate = 0\n");
    UpdateUtility u;
    ASSERT_TRUE(u.LoadGameCfg());
    // False is not an error here: with IsCheckUpdate 0 there is no update to run, yet the Python
    // home and the scripts have been unpacked by the time Create returns.
    EXPECT_FALSE(u.Create());
    EXPECT_FALSE(boost::filesystem::exists(writable + "Update/Version.scp"));
    EXPECT_EQ(ReadFile(files + "/Data/Script/Startup.py"), "x = 1");
    EXPECT_TRUE(boost::filesystem::exists(files + "/Python/lib/os.py"));
    EXPECT_FALSE(g_useSimulateDirectory);
}

}  // namespace
