/*
 * Runs the whole update against local servers: the update configuration is fetched, the patch list
 * is followed from the recorded version to the newest one, and packages are downloaded, checked,
 * unpacked and recorded. A test first fills the served folder, then calls Prepare and RunFlow,
 * which answers the questions from a given list and can call back with the status. Results are
 * read from the returned run, the status block, the trace and the disk. Derived fixtures put a TLS
 * server, or a peer that stalls or redirects, in the place of the plain one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "UpdateTestSupport.h"

namespace {

// One entry of the patch list. The url is written without the device suffix, and md5 goes into the
// list as it stands, so a test can add spaces, further digests or a wrong value.
struct Patch {
    std::string from, to, url, md5;
};

class UpdateFlow : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        StartServer(false);
        WriteRecord("1.0.0.0", "ETC1", "1.0.0.0");
    }
    void StartServer(bool tls) {
        const std::string dir = root + "/nginx";
        boost::filesystem::create_directories(dir);
        // The old server has to end before the new one is built, since both use the same folder.
        // Assigning the new one directly would start it while the old one still runs.
        nginx.reset();
        nginx = std::make_unique<Nginx>(dir, served, tls);
        ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
        host = "127.0.0.1:" + std::to_string(nginx->Port());
        // The port may differ with each server, so the start-up files are written again with the
        // new host.
        WriteStartupFiles(" DefCfgURL = Update/Update.scp\n ServerList = " + host + "\n");
    }
    void ServeUpdateCfg(const std::string& resVer, const std::string& appVer = "1.0.0.0",
                        const std::string& appUrl = "") {
        WriteFile(served + "/Update/Update.scp", "Object UpdateConfig = 1\n{\n NewestAppVer = " + appVer +
                                                     "\n NewestResVer = " + resVer + "\n NewestAppURL = " + appUrl +
                                                     "\n PatchInfoURL = Update/PatchList.scp\n}\n");
    }
    void ServePatchList(const std::vector<Patch>& patches) {
        std::string text = "Object PatchConfig = 1\n{\n";
        // The enclosing object has number 1, so the entries count from 2.
        int id = 2;
        for (const Patch& p : patches)
            text += " Object Patch = " + std::to_string(id++) + "\n {\n  VerFrom = " + p.from + "\n  VerTo = " + p.to +
                    "\n  URL = " + p.url + "\n  FileMD5 = " + p.md5 + "\n }\n";
        text += " Object Note = 99\n {\n  VerFrom = 1.0.0.0\n  VerTo = 9.0.0.0\n }\n}\n";
        WriteFile(served + "/Update/PatchList.scp", text);
    }
    // A patch package on the server under its device name; answers its digest.
    std::string ServePatch(const std::string& name, const std::string& entriesJson) {
        const std::string path = served + "/Patch/" + name;
        return MakeZips("[{\"path\":\"" + path + "\",\"entries\":" + entriesJson + "}]")[path];
    }
    // The order is fixed, as Create works with what LoadGameCfg has read. Both must succeed before
    // RunFlow has anything to work on.
    void Prepare(UpdateUtility& u) {
        ASSERT_TRUE(u.LoadGameCfg());
        ASSERT_TRUE(u.Create());
    }
    // The folder where a package lies between its download and its unpacking, and where a later
    // run looks for it first.
    std::string Kept(const std::string& name) { return writable + "Update/Download/" + name; }

    std::unique_ptr<Nginx> nginx;
    std::string host;
};

// 1.0.0.0 -> 1.0.0.3 -> 1.0.0.5: both packages fetched, unpacked, deleted and recorded in
// order, after one question on Wi-Fi.
TEST_F(UpdateFlow, TwoStepChainIsAppliedAndRecordedInOrder) {
    ServeUpdateCfg("1.0.0.5");
    const std::string m3 = ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"Data/a.txt\",\"three\"],[\"Data/b.txt\",\"b\"]]");
    const std::string m5 = ServePatch("1.0.0.5_ANDROID_ETC1.zip", "[[\"Data/a.txt\",\"five\"]]");
    const std::string m4 = ServePatch("1.0.0.4_ANDROID_ETC1.zip", "[[\"Data/a.txt\",\"four\"]]");
    ServePatchList({{"1.0.0.0", "1.0.0.2", "Patch/1.0.0.2.zip", "X"},
                    {"1.0.0.0", "1.0.0.3", "Patch/1.0.0.3.zip", " " + m3 + " , 00"},
                    {"1.0.0.3", "1.0.0.5", "Patch/1.0.0.5.zip", m5},
                    {"1.0.0.3", "1.0.0.4", "Patch/1.0.0.4.zip", m4}});
    // In these tests 1 stands for Wi-Fi, 2 for the mobile network and 0 for no network.
    shell.netKind = 1;
    UpdateUtility u;
    Prepare(u);
    const FlowRun run = RunFlow(u, {MsgBoxResult_Yes});
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.questions.size(), 1u);
    // rfind with position 0 can match at the start alone, so this checks that the question begins
    // with the text.
    EXPECT_EQ(run.questions[0].rfind("更新包为", 0), 0u) << run.questions[0];
    EXPECT_TRUE(run.downloadButtons[0]);
    // Both packages hold a.txt, so "five" shows that the second was unpacked last. b.txt is in the
    // first package alone and shows that this one was unpacked too.
    EXPECT_EQ(ReadFile(writable + "Data/a.txt"), "five");
    EXPECT_EQ(ReadFile(writable + "Data/b.txt"), "b");
    EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.5");
    EXPECT_FALSE(boost::filesystem::exists(Kept("1.0.0.3_ANDROID_ETC1.zip")));
    EXPECT_FALSE(boost::filesystem::exists(Kept("1.0.0.5_ANDROID_ETC1.zip")));
    // The first step is recorded (and its record saved) before the second one starts.
    const auto& lines = trace.Lines();
    // Gives the index of the first trace line that contains the text, or -1, so that the order of
    // two events can be compared as numbers.
    auto at = [&](const std::string& part) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].second.find(part) != std::string::npos) return long(i);
        return -1L;
    };
    const long first = at("finish apply patch"), second = at("Save new local res version 1.0.0.5");
    EXPECT_TRUE(TraceHas("Save new local res version 1.0.0.3"));
    EXPECT_GE(first, 0);
    EXPECT_LT(first, second) << "recorded after the first";
    // The checks above do not stop the test, so first may still be -1 here. The max keeps it from
    // becoming a huge index.
    EXPECT_NE(lines[size_t(std::max(first, 0L))].second.find("1.0.0.3_ANDROID_ETC1.zip"), std::string::npos);
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.curStatus, UpdateStatus_Working);
    EXPECT_EQ(s.progress, 100u);
    EXPECT_EQ(s.statusText, "T:FinishApplyPatch");
    EXPECT_EQ(s.newResVersion, "1.0.0.5");
    EXPECT_TRUE(TraceHas("Finish Update Now!!!"));
    EXPECT_FALSE(TraceHas("1.0.0.4_ANDROID"));
}

TEST_F(UpdateFlow, UpToDateResourcesAskNothing) {
    ServeUpdateCfg("1.0.0.0");
    ServePatchList({});
    // On Wi-Fi a pending download is asked about, as the chain test shows, so the missing question
    // means that there was nothing to fetch.
    shell.netKind = 1;
    UpdateUtility u;
    Prepare(u);
    const FlowRun run = RunFlow(u, {});
    EXPECT_TRUE(run.result);
    EXPECT_TRUE(run.questions.empty());
    EXPECT_TRUE(TraceHas("there is no availible patch."));
}

// A kept package is used when its digest is listed, else fetched again.
TEST_F(UpdateFlow, KeptPackagesAreCheckedAgainstTheirDigest) {
    ServeUpdateCfg("1.0.0.3");
    const std::string md5 = ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"Data/a.txt\",\"served\"]]");
    ServePatchList({{"1.0.0.0", "1.0.0.3", "Patch/1.0.0.3.zip", md5}});
    const std::string kept = Kept("1.0.0.3_ANDROID_ETC1.zip");
    {   // the same bytes as the server's: no download
        boost::filesystem::create_directories(writable + "Update/Download");
        boost::filesystem::copy_file(served + "/Patch/1.0.0.3_ANDROID_ETC1.zip", kept);
        UpdateUtility u;
        Prepare(u);
        // The digest of the file on disk is compared with the list before any request, so the
        // package goes straight to unpacking.
        ASSERT_TRUE(RunFlow(u, {}).result);
        EXPECT_TRUE(TraceHas("already exist."));
        EXPECT_FALSE(TraceHas("Begin to download [http://" + host + "/Patch/1.0.0.3_ANDROID_ETC1.zip]"));
        EXPECT_EQ(ReadFile(writable + "Data/a.txt"), "served");
    }
    {   // other bytes: deleted and fetched again
        // The block above ended at 1.0.0.3. Without setting the record back there would be no
        // patch left to apply.
        WriteRecord("1.0.0.0", "ETC1", "1.0.0.0");
        // The stale file is a proper zip with the right name, so its digest is the one thing that
        // gives it away. Had it been unpacked, a.txt would say "stale".
        MakeZips("[{\"path\":\"" + kept + "\",\"entries\":[[\"Data/a.txt\",\"stale\"]]}]");
        UpdateUtility u;
        Prepare(u);
        ASSERT_TRUE(RunFlow(u, {}).result);
        EXPECT_TRUE(TraceHas("Begin to download [http://" + host + "/Patch/1.0.0.3_ANDROID_ETC1.zip]"));
        EXPECT_EQ(ReadFile(writable + "Data/a.txt"), "served");
    }
}

// A package that differs from its digest is deleted and nothing of it is unpacked, also
// when it was downloaded in this run.
TEST_F(UpdateFlow, DownloadedPackageThatDiffersFromItsDigestIsRefused) {
    ServeUpdateCfg("1.0.0.3");
    ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"Data/a.txt\",\"served\"]]");
    // The digest has the right form but belongs to other bytes. The served package itself is
    // whole, so the comparison is what stops it.
    ServePatchList({{"1.0.0.0", "1.0.0.3", "Patch/1.0.0.3.zip", "0123456789ABCDEF0123456789ABCDEF"}});
    UpdateUtility u;
    Prepare(u);
    EXPECT_FALSE(RunFlow(u, {}).result);
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.curStatus, UpdateStatus_Error);
    EXPECT_EQ(s.statusText, "T:DownPatchFail http://" + host + "/Patch/1.0.0.3_ANDROID_ETC1.zip");
    EXPECT_FALSE(boost::filesystem::exists(Kept("1.0.0.3_ANDROID_ETC1.zip")));
    EXPECT_FALSE(boost::filesystem::exists(writable + "Data/a.txt"));
    EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.0");
}

// A digest is hex digits in either case, for a kept package and a downloaded one.
TEST_F(UpdateFlow, DigestsMatchWithoutRegardToCase) {
    ServeUpdateCfg("1.0.0.3");
    const std::string md5 = ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"Data/a.txt\",\"served\"]]");
    std::string lower = md5, mixed = md5;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Takes the lower-case form at every second position: "ABCD" becomes "aBcD".
    for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = lower[i];
    for (const bool kept : {false, true})
        for (const std::string& listed : {lower, mixed}) {
            SCOPED_TRACE(listed + (kept ? " kept" : " downloaded"));
            WriteRecord("1.0.0.0", "ETC1", "1.0.0.0");
            // Removes the file that the pass before unpacked, which would otherwise satisfy the
            // check even if nothing was applied.
            boost::filesystem::remove(writable + "Data/a.txt");
            if (kept) {
                boost::filesystem::create_directories(writable + "Update/Download");
                boost::filesystem::remove(Kept("1.0.0.3_ANDROID_ETC1.zip"));
                boost::filesystem::copy_file(served + "/Patch/1.0.0.3_ANDROID_ETC1.zip", Kept("1.0.0.3_ANDROID_ETC1.zip"));
            }
            ServePatchList({{"1.0.0.0", "1.0.0.3", "Patch/1.0.0.3.zip", listed}});
            trace.Clear();
            UpdateUtility u;
            Prepare(u);
            ASSERT_TRUE(RunFlow(u, {}).result);
            // The digest is compared at two points: for a kept package before any download, and
            // for a fetched one after it. This makes sure that each pass took the way it was meant
            // to test.
            EXPECT_EQ(TraceHas("already exist."), kept);
            EXPECT_EQ(ReadFile(writable + "Data/a.txt"), "served");
            EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.3");
        }
}

TEST_F(UpdateFlow, HostilePatchCannotWriteOutsideTheWritableFolder) {
    ServeUpdateCfg("1.0.0.3");
    const std::string md5 = ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"../escaped.txt\",\"evil\"]]");
    // The digest is right, so the package passes the download check and the refusal has to come
    // from unpacking. The status shows this with ExtractPackageFail in place of DownPatchFail.
    ServePatchList({{"1.0.0.0", "1.0.0.3", "Patch/1.0.0.3.zip", md5}});
    UpdateUtility u;
    Prepare(u);
    EXPECT_FALSE(RunFlow(u, {}).result);
    EXPECT_FALSE(boost::filesystem::exists(root + "/escaped.txt"));
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.curStatus, UpdateStatus_Error);
    EXPECT_EQ(s.statusText, "T:ExtractPackageFail " + Kept("1.0.0.3_ANDROID_ETC1.zip"));
    EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.0");
}

TEST_F(UpdateFlow, PackageThatIsNotAZipEndsWithAnError) {
    ServeUpdateCfg("1.0.0.3");
    WriteFile(served + "/Patch/1.0.0.3_ANDROID_ETC1.rar", "not a zip");
    // md5sum prints the 32 hex digits first and the file name after them.
    std::string digest = RunCommand("md5sum '" + served + "/Patch/1.0.0.3_ANDROID_ETC1.rar'").substr(0, 32);
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // With a matching digest the package gets past the download, so the ending of its name
    // decides. The device suffix goes before .rar just as it does before .zip.
    ServePatchList({{"1.0.0.0", "1.0.0.3", "Patch/1.0.0.3.rar", digest}});
    UpdateUtility u;
    Prepare(u);
    EXPECT_FALSE(RunFlow(u, {}).result);
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.curStatus, UpdateStatus_Error) << "not left at the progress status";
    EXPECT_EQ(s.statusText, "Package's ext name must be zip");
}

// Lists that loop, step back or never reach the newest version are refused at once.
TEST_F(UpdateFlow, ChainsThatLoopOrMissTheNewestVersionAreRefused) {
    const std::vector<std::vector<Patch>> lists = {
        {{"1.0.0.0", "1.0.0.3", "Patch/a.zip", ""}, {"1.0.0.3", "1.0.0.0", "Patch/b.zip", ""}},
        {{"1.0.0.0", "1.0.0.0", "Patch/a.zip", ""}},
        {{"1.0.0.0", "1.0.0.2", "Patch/a.zip", ""}},
        {{"1.0.0.1", "1.0.0.5", "Patch/a.zip", ""}},
    };
    for (const auto& list : lists) {
        ServeUpdateCfg("1.0.0.5");
        ServePatchList(list);
        UpdateUtility u;
        Prepare(u);
        const FlowRun run = RunFlow(u, {});
        EXPECT_FALSE(run.result) << list[0].to;
        const tagUpdateStatus s = u.GetUpdateStatusContext();
        EXPECT_EQ(s.curStatus, UpdateStatus_Error);
        EXPECT_EQ(s.statusText, "T:VerNumError");
        EXPECT_FALSE(TraceHas("Begin to download [http://" + host + "/Patch/"));
    }
}

// A switch to the mobile network mid-download asks; Yes resumes the same download.
TEST_F(UpdateFlow, SwitchToMobileNetworkAsksAndYesResumes) {
    ServeUpdateCfg("1.0.0.3");
    const std::string md5 =
        ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"Data/big.bin\",{\"size\":200000}]]");
    boost::filesystem::create_directories(served + "/slow/Patch");
    // The package is built under Patch and then moved to the slow path that the list names. The
    // test needs a transfer that lasts long enough to be caught under way.
    boost::filesystem::rename(served + "/Patch/1.0.0.3_ANDROID_ETC1.zip", served + "/slow/Patch/1.0.0.3_ANDROID_ETC1.zip");
    // No has to come first: it must leave no big.bin and no new version behind, whereas the pass
    // with Yes leaves both.
    for (const enMsgBoxResult answer : {MsgBoxResult_No, MsgBoxResult_Yes}) {
        // Part of the package may remain from the No pass. Starting from nothing lets the second
        // download go through the same range of progress again.
        boost::filesystem::remove_all(writable + "Update/Download");
        // The last network kind belongs to the class and outlives one updater, so the pass before,
        // which ended on the mobile network, must not carry over.
        HttpDownloader::ResetLastNetKind(0);
        ServePatchList({{"1.0.0.0", "1.0.0.3", "slow/Patch/1.0.0.3.zip", md5}});
        shell.netKind = 1;
        UpdateUtility u;
        Prepare(u);
        bool switched = false;
        const FlowRun run = RunFlow(u, {MsgBoxResult_Yes, answer}, [&](const tagUpdateStatus& s) {
            // Acts once, while the transfer is clearly under way and enough is left that the
            // change of network is noticed before it ends.
            if (!switched && s.curStatus == UpdateStatus_Progress && s.progress > 5 && s.progress < 60) {
                switched = true;
                shell.netKind = 2;
            }
        });
        // If the download ended before the switch, the checks below would say nothing about it.
        ASSERT_TRUE(switched);
        ASSERT_EQ(run.questions.size(), 2u);
        EXPECT_EQ(run.questions[1], "您当前已经切换到3G/2G网络，是否继续下载?");
        EXPECT_FALSE(run.downloadButtons[1]) << "the two-argument form keeps the screen's reset: Yes/No";
        EXPECT_EQ(run.result, answer == MsgBoxResult_Yes);
        EXPECT_EQ(boost::filesystem::exists(writable + "Data/big.bin"), answer == MsgBoxResult_Yes);
    }
    // Checked after the Yes pass: the resumed download gave a package that matched its digest and
    // unpacked to the full size.
    EXPECT_EQ(boost::filesystem::file_size(writable + "Data/big.bin"), 200000u);
}

// Back to Wi-Fi resumes without asking; with no network at all the flow asks the kind
// again at its pace until there is one.
TEST_F(UpdateFlow, SwitchBackToWifiAndNoNetworkResumeWithoutAsking) {
    ServeUpdateCfg("1.0.0.3");
    const std::string md5 = ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"Data/big.bin\",{\"size\":200000}]]");
    boost::filesystem::create_directories(served + "/slow/Patch");
    boost::filesystem::rename(served + "/Patch/1.0.0.3_ANDROID_ETC1.zip", served + "/slow/Patch/1.0.0.3_ANDROID_ETC1.zip");
    ServePatchList({{"1.0.0.0", "1.0.0.3", "slow/Patch/1.0.0.3.zip", md5}});
    shell.netKind = 2;
    UpdateUtility u;
    Prepare(u);
    bool switched = false;
    // The download sees Wi-Fi once (and stops), the flow then finds no network five times.
    const FlowRun run = RunFlow(u, {MsgBoxResult_Yes}, [&](const tagUpdateStatus& s) {
        if (!switched && s.curStatus == UpdateStatus_Progress && s.progress > 5 && s.progress < 60) {
            switched = true;
            shell.netKind = 1;
            // Six answers, given out one per request. Once they are used up the kind comes from
            // netKind again, which was set to 1 before, so the flow finds Wi-Fi and goes on.
            shell.Script({1, 0, 0, 0, 0, 0});
        }
    });
    ASSERT_TRUE(switched);
    EXPECT_TRUE(run.result);
    ASSERT_EQ(run.questions.size(), 1u);
    EXPECT_EQ(run.questions[0].rfind("您当前使用的不是WIFI网络", 0), 0u);
    const auto times = shell.ScriptTimes();
    ASSERT_EQ(times.size(), 6u);
    // Entries 1 to 5 are the five answers without a network. Five requests have four pauses
    // between them, hence four times netPollMs as the least time.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(times.back() - times[1]).count(),
              4 * GetUpdateSettings().netPollMs)
        << "the kind is asked again at a pace, not in a busy loop";
    EXPECT_EQ(boost::filesystem::file_size(writable + "Data/big.bin"), 200000u);
}

// A newer app: asked with the download buttons, downloaded, then handed to the installer.
TEST_F(UpdateFlow, NewerAppIsDownloadedAndHandedToTheInstaller) {
    // 70000 / 1024 = 68.36, the size that the question must show in KB.
    WriteFile(served + "/App/game.apk", std::string(70000, 'a'));
    const std::string appUrl = "http://" + host + "/App/game.apk";
    ServeUpdateCfg("1.0.0.0", "1.2.0.0", appUrl);
    for (const enMsgBoxResult answer : {MsgBoxResult_No, MsgBoxResult_Yes}) {
        UpdateUtility u;
        Prepare(u);
        const FlowRun run = RunFlow(u, {answer});
        // False in both passes: after No because the update was declined, and after Yes because
        // the app is to be replaced before its resources are updated. The status tells the two
        // apart.
        EXPECT_FALSE(run.result);
        ASSERT_EQ(run.questions.size(), 1u);
        EXPECT_NE(run.questions[0].find("安装包大小:68.36KB"), std::string::npos) << run.questions[0];
        EXPECT_TRUE(run.downloadButtons[0]);
        const std::string local = Kept("game.apk");
        if (answer == MsgBoxResult_No) {
            EXPECT_FALSE(boost::filesystem::exists(local));
            continue;
        }
        const tagUpdateStatus s = u.GetUpdateStatusContext();
        EXPECT_EQ(s.curStatus, UpdateStatus_InstallApp);
        EXPECT_EQ(s.progress, 100u);
        EXPECT_EQ(s.statusText, "T:BeginUpdateNewApp");
        // The flow just downloads the package and sets the InstallApp status. Handing the file to
        // the installer is this separate call.
        u.DoSelfUpdate();
        ASSERT_EQ(shell.Installed().size(), 1u);
        EXPECT_EQ(shell.Installed()[0], local);
        // The next start removes the left-over package.
        UpdateUtility next;
        Prepare(next);
        EXPECT_FALSE(next.CheckSelfUpdate());
        EXPECT_FALSE(boost::filesystem::exists(local));
    }
}

TEST_F(UpdateFlow, IncompleteAppIsNeverInstalled) {
    nettest::PeerProcess hostile({SourceDir() + "/tests/SrcClient/Game/peers/hostile_http.py", "60"});
    const std::string appUrl = "http://127.0.0.1:" + std::to_string(hostile.Port()) + "/short/game.apk?size=50000";
    ServeUpdateCfg("1.0.0.0", "1.2.0.0", appUrl);
    UpdateUtility u;
    Prepare(u);
    EXPECT_FALSE(RunFlow(u, {MsgBoxResult_Yes}).result);
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.curStatus, UpdateStatus_Error);
    EXPECT_EQ(s.statusText, "T:DownloadNewAppFail");
    // Called although the flow failed: without a completely downloaded app it must hand nothing to
    // the installer.
    u.DoSelfUpdate();
    EXPECT_TRUE(shell.Installed().empty());
}

// A second run puts the base in front of the configured path once, as the first did.
TEST_F(UpdateFlow, SecondRunAppliesTheBaseOnce) {
    ServeUpdateCfg("1.0.0.0");
    ServePatchList({});
    UpdateUtility u;
    Prepare(u);
    ASSERT_TRUE(RunFlow(u, {}).result);
    ASSERT_TRUE(RunFlow(u, {}).result);
    // The first run replaces the relative path in the status block by the full address, and the
    // second run starts from that value. Adding the base again would give an address with two
    // schemes in it.
    EXPECT_EQ(u.GetUpdateStatusContext().DefCfgURL, "http://" + host + "/Update/Update.scp");
}

TEST_F(UpdateFlow, ExtractionReportsEveryHundredthEntry) {
    UpdateUtility u;
    Prepare(u);
    struct Case {
        int entries, written;
        bool reported;
        unsigned long progress;
    };
    // A report comes when the number written is a multiple of 100, as a percentage: 100 * 100 /
    // 250 = 40, and for 200 it is 80. 150 and 99 are no multiples, and a total of 0 must not lead
    // to a division.
    for (const Case& c : {Case{250, 100, true, 40}, Case{250, 200, true, 80}, Case{250, 150, false, 0},
                          Case{99, 99, false, 0}, Case{0, 100, false, 0}}) {
        // Resets the status so that the report of the case before is not taken for one of this
        // case.
        u.SetCurStatusAndMsg(UpdateStatus_Working, 0, "");
        ExtractFileCallBack(&u, c.entries, c.written, "x");
        const tagUpdateStatus s = u.GetUpdateStatusContext();
        EXPECT_EQ(s.curStatus == UpdateStatus_Progress, c.reported) << c.entries << "/" << c.written;
        EXPECT_EQ(s.progress, c.progress) << c.entries << "/" << c.written;
    }
    EXPECT_EQ(ExtractFileCallBack(nullptr, 250, 100, "x"), 0u);
    // A real package of 250 entries, written by Python's zipfile, unpacks whole.
    const std::string path = writable + "Update/Download/bulk.zip";
    MakeZips("[{\"path\":\"" + path + "\",\"count\":250}]");
    ASSERT_TRUE(u.ExtractPackage(path, ""));
    // The entries count from 0, so 249 is the last of the 250.
    EXPECT_EQ(ReadFile(writable + "bulk/249.txt"), "entry 249");
}

class UpdateFlowTls : public UpdateFlow {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        const std::string dir = root + "/nginx";
        boost::filesystem::create_directories(dir);
        // A test CA and a server certificate for 127.0.0.1 signed by it.
        const std::string cmd =
            "cd '" + dir + "' && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1 -subj /CN=BriskTestCA && "
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 1 "
            "-extfile ext.cnf";
        // The commands are joined by &&, so a failure in one of them ends SetUp here, before a
        // server is started without its certificate.
        ASSERT_EQ(std::system((cmd + " > openssl.log 2>&1").c_str()), 0) << ReadFile(dir + "/openssl.log");
        ca = dir + "/ca.pem";
        StartServer(true);
        WriteRecord("1.0.0.0", "ETC1", "1.0.0.0");
        // Changes the scheme in a copy of the current settings, so that the others, such as the
        // polling time, keep their values. The base address is built with this scheme.
        UpdateSettings s = GetUpdateSettings();
        s.scheme = "https";
        SetUpdateSettings(s);
    }
    std::string ca;
};

TEST_F(UpdateFlowTls, HttpsWithTheTestCaUpdates) {
    NetProtocolConfig net;
    // Makes the test CA known to the downloads. Without it the same server is refused, as the next
    // test shows.
    net.caFile = ca;
    SetNetProtocolConfig(net);
    ServeUpdateCfg("1.0.0.3");
    const std::string md5 = ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"Data/a.txt\",\"tls\"]]");
    ServePatchList({{"1.0.0.0", "1.0.0.3", "Patch/1.0.0.3.zip", md5}});
    UpdateUtility u;
    Prepare(u);
    ASSERT_TRUE(RunFlow(u, {}).result);
    EXPECT_EQ(u.GetBaseUrl(), "https://" + host + "/");
    EXPECT_EQ(ReadFile(writable + "Data/a.txt"), "tls");
}

TEST_F(UpdateFlowTls, UntrustedCertificateIsRefused) {
    ServeUpdateCfg("1.0.0.0");
    ServePatchList({});
    UpdateUtility u;
    Prepare(u);
    EXPECT_FALSE(RunFlow(u, {}).result);
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.curStatus, UpdateStatus_Error);
    // The update configuration is the first file fetched, so the handshake fails there, and no
    // file of that name may be left behind.
    EXPECT_EQ(s.statusText, "T:DownUpdateCfgFail");
    EXPECT_FALSE(boost::filesystem::exists(writable + "Update/Update.scp"));
}

// The update server as a peer that stalls where it is told to: the transfer ends at the
// stall limit with the error status and text, and the next run resumes what was kept.
class UpdateFlowFaults : public UpdateFlow {
protected:
    void SetUp() override {
        UpdateFlow::SetUp();
        // The base class has started nginx. It is dropped, and the start-up files are written
        // again because host now has to name the peer's port.
        nginx.reset();
        peer = std::make_unique<nettest::FaultyPeer>(served);
        host = "127.0.0.1:" + std::to_string(peer->Port());
        WriteStartupFiles(" DefCfgURL = Update/Update.scp\n ServerList = " + host + "\n");
        NetProtocolConfig net;
        net.stallSeconds = 2;
        SetNetProtocolConfig(net);
        ServeUpdateCfg("1.0.0.3");
        // Entries of bytes that do not compress: a package of about 40 KB.
        md5 = ServePatch("1.0.0.3_ANDROID_ETC1.zip", "[[\"Data/a.txt\",\"served\"],[\"Data/r.bin\",{\"size\":40000}]]");
        ServePatchList({{"1.0.0.0", "1.0.0.3", "Patch/1.0.0.3.zip", md5}});
    }
    std::unique_ptr<nettest::FaultyPeer> peer;
    std::string md5;
};

TEST_F(UpdateFlowFaults, AStalledListOrPackageEndsWithTheErrorAndTheRetryResumes) {
    const std::string package = "/Patch/1.0.0.3_ANDROID_ETC1.zip";
    // With "silent" nothing of the package is kept, so the retry asks from byte 0. With
    // "stall:10000" the first 10000 bytes are kept and the retry asks from there. How much a
    // trickle delivers before the limit is not fixed, so its empty resumedAt skips that check.
    struct Case {
        std::string path, mode, text, resumedAt;  // resumedAt: the retry's range of the package
    } cases[] = {
        {"/Update/PatchList.scp", "silent", "T:DownPatchListFail", "bytes=0-"},
        {package, "silent", "T:DownPatchFail http://" + host + package, "bytes=0-"},
        {package, "trickle", "T:DownPatchFail http://" + host + package, ""},
        {package, "stall:10000", "T:DownPatchFail http://" + host + package, "bytes=10000-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + " " + c.path);
        WriteRecord("1.0.0.0", "ETC1", "1.0.0.0");
        boost::filesystem::remove(writable + "Data/a.txt");
        // The fault has to pass by itself: the second run below succeeds without the test clearing
        // it.
        ASSERT_TRUE(peer->Fault(c.path, c.mode));
        {
            // The block ends the first updater before the second is created, as a restart of the
            // client would, so what is resumed comes from the disk.
            UpdateUtility u;
            Prepare(u);
            const auto t0 = std::chrono::steady_clock::now();
            EXPECT_FALSE(RunFlow(u, {}).result);
            EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(40));
            const tagUpdateStatus s = u.GetUpdateStatusContext();
            EXPECT_EQ(s.curStatus, UpdateStatus_Error);
            EXPECT_EQ(s.statusText, c.text);
            EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.0");
        }
        UpdateUtility again;
        Prepare(again);
        ASSERT_TRUE(RunFlow(again, {}).result);
        EXPECT_EQ(ReadFile(writable + "Data/a.txt"), "served");
        EXPECT_EQ(RecordValue("LocalResVersion"), "1.0.0.3");
        const std::string ranges = peer->Ranges(package);
        if (!c.resumedAt.empty()) {
            // The ranges are joined by commas and the last one belongs to the retry. With a single
            // range rfind gives npos, and npos + 1 wraps to 0, so the whole text is compared.
            EXPECT_EQ(ranges.substr(ranges.rfind(',') + 1), c.resumedAt) << ranges;
        }
    }
    EXPECT_TRUE(TraceHas("error : Timeout was reached"));
}

// A cancel (an exit from the start-up screen) ends a transfer at once, however long the
// stall limit, and the flow asks no more questions.
TEST_F(UpdateFlowFaults, ACancelEndsTheTransferAtOnce) {
    NetProtocolConfig net;
    // A limit this long cannot end the transfer within the 20 seconds checked below, so an early
    // end must come from the cancel.
    net.stallSeconds = 300;
    SetNetProtocolConfig(net);
    ASSERT_TRUE(peer->Fault("/Patch/1.0.0.3_ANDROID_ETC1.zip", "stall:10000", 0));
    UpdateUtility u;
    Prepare(u);
    std::atomic<bool> cancelled{false};
    std::chrono::steady_clock::time_point at;
    const FlowRun run = RunFlow(u, {}, [&](const tagUpdateStatus& s) {
        // Waits for some progress, so that the cancel meets a transfer that has begun. The flag
        // keeps the time of the first cancel.
        if (!cancelled && s.curStatus == UpdateStatus_Progress && s.progress > 0) {
            at = std::chrono::steady_clock::now();
            u.CancelTransfers(true);
            cancelled = true;
        }
    });
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(run.result);
    EXPECT_LT(std::chrono::steady_clock::now() - at, std::chrono::seconds(20));
    EXPECT_TRUE(u.GetCancelDownload());
    // While the cancel is in force a reset stores No in place of None, so a flow that goes on to
    // ask finds its answer and does not wait for a screen that is gone.
    u.ResetMsgBoxInfo();
    EXPECT_EQ(u.GetMsgBoxResult(), MsgBoxResult_No) << "a question after the cancel is answered No";
    // Lifting the cancel brings back the normal reset, after which a question is open again.
    u.CancelTransfers(false);
    u.ResetMsgBoxInfo();
    EXPECT_EQ(u.GetMsgBoxResult(), MsgBoxResult_None);
}

// An update that started on https never follows a redirect to plain http.
TEST_F(UpdateFlowTls, ARedirectToHttpEndsWithTheDownloadError) {
    NetProtocolConfig net;
    net.caFile = ca;
    SetNetProtocolConfig(net);
    const std::string certs = root + "/nginx";
    // Both peers serve the same folder, so the plain one could deliver the list. If the redirect
    // were followed, the update would succeed.
    nettest::FaultyPeer plain(served);
    // Uses the server certificate that SetUp made. Its CA is trusted above, so the connection to
    // this peer works and the redirect is what ends the run.
    nettest::FaultyPeer tls(served, certs + "/server.pem", certs + "/server.key");
    host = "127.0.0.1:" + std::to_string(tls.Port());
    WriteStartupFiles(" DefCfgURL = Update/Update.scp\n ServerList = " + host + "\n");
    ServeUpdateCfg("1.0.0.0");
    ServePatchList({});
    ASSERT_TRUE(tls.Fault("/Update/PatchList.scp", "redirect:" + plain.Base() + "/Update/PatchList.scp", 0));
    UpdateUtility u;
    Prepare(u);
    EXPECT_FALSE(RunFlow(u, {}).result);
    const tagUpdateStatus s = u.GetUpdateStatusContext();
    EXPECT_EQ(s.curStatus, UpdateStatus_Error);
    EXPECT_EQ(s.statusText, "T:DownPatchListFail");
    // No request reached the plain peer at all, so the redirect was refused before connecting and
    // not after the answer had come.
    EXPECT_EQ(plain.Count("/Update/PatchList.scp"), 0);
}

}  // namespace
