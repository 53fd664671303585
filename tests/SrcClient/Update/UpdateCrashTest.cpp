/*
 * Kills the client at random moments of its update and checks what it leaves on disk. SetUp serves
 * a chain of patch packages from a local nginx, and a forked child runs the whole start and update
 * against it. The test first times undisturbed runs, then draws its kill delays from that time,
 * and at the end lets one start finish the chain. A child's memory ends with it, so what one start
 * hands to the next is in the files of the writable folder.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "UpdateTestSupport.h"

namespace {

namespace fs = boost::filesystem;

// The client's start and patch chain run in a child process, which the test kills at
// random moments; what the next start finds is checked after every kill.
class UpdateCrash : public UpdateTest {
protected:
    static constexpr int kSteps = 4;

    void SetUp() override {
        UpdateTest::SetUp();
        const std::string dir = root + "/nginx";
        fs::create_directories(dir);
        nginx = std::make_unique<Nginx>(dir, served, false);
        ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
        const std::string host = "127.0.0.1:" + std::to_string(nginx->Port());
        WriteStartupFiles(" DefCfgURL = Update/Update.scp\n ServerList = " + host + "\n");
        // NewestAppVer equals the app version in the record, so the run is about resources alone,
        // and NewestResVer is the end of the chain, 1.0.0.4.
        updateCfg = "Object UpdateConfig = 1\n{\n NewestAppVer = 1.0.0.0\n NewestResVer = " + Version(kSteps) +
                    "\n NewestAppURL = \n PatchInfoURL = Update/PatchList.scp\n}\n";
        WriteFile(served + "/Update/Update.scp", updateCfg);
        std::string zips = "[", list = "Object PatchConfig = 1\n{\n";
        // Each package overwrites Data/step.txt with its own version and adds a file of its own,
        // so step.txt tells which package was unpacked last.
        for (int i = 1; i <= kSteps; ++i) {
            const std::string path = served + "/Patch/" + Version(i) + "_ANDROID_ETC1.zip";
            zips += std::string(i > 1 ? "," : "") + "{\"path\":\"" + path + "\",\"entries\":[[\"Data/step.txt\",\"" +
                    Version(i) + "\"],[\"Data/p" + std::to_string(i) + ".txt\",{\"size\":4000}]]}";
        }
        const std::map<std::string, std::string> digests = MakeZips(zips + "]");
        for (int i = 1; i <= kSteps; ++i)
            list += " Object Patch = " + std::to_string(i + 1) + "\n {\n  VerFrom = " + Version(i - 1) +
                    "\n  VerTo = " + Version(i) + "\n  URL = Patch/" + Version(i) + ".zip\n  FileMD5 = " +
                    digests.at(served + "/Patch/" + Version(i) + "_ANDROID_ETC1.zip") + "\n }\n";
        WriteFile(served + "/Update/PatchList.scp", list + "}\n");
        WriteRecord(Version(0), "ETC1", "1.0.0.0");
    }
    static std::string Version(int step) { return "1.0.0." + std::to_string(step); }

    // A start of the client with its whole update, in a child process; its pid.
    pid_t StartClient() {
        const pid_t pid = fork();
        if (pid == 0) {
            UpdateUtility u;
            const bool ok = u.LoadGameCfg() && u.Create() && u.DoUpdateThread();
            // _exit leaves without the exit handlers and stream buffers inherited from the parent,
            // so the child neither runs the test program's cleanup nor prints its pending output
            // twice.
            _exit(ok ? 0 : 1);
        }
        return pid;
    }
    // The record as a start finds it: a readable resource version of the chain.
    void ExpectWholeRecord(const std::string& when) {
        const std::string version = RecordValue("LocalResVersion");
        bool known = false;
        for (int i = 0; i <= kSteps; ++i) known = known || version == Version(i);
        EXPECT_TRUE(known) << when << ": the record holds '" << version << "' ("
                           << ReadFile(writable + "Update/Version.scp").size() << " bytes)";
        const std::string cfg = writable + "Update/Update.scp";
        // The file may be missing if the kill came before it was put in place, but one that exists
        // must hold the served text to the last byte.
        if (fs::exists(cfg)) {
            EXPECT_EQ(ReadFile(cfg), updateCfg) << when << ": the update configuration";
        }
    }

    std::unique_ptr<Nginx> nginx;
    std::string updateCfg;
};

TEST_F(UpdateCrash, KillsAlongThePatchChainNeverLeaveAnEmptyRecord) {
    // Starts without a kill give the time a whole chain takes: the quickest of three, so
    // that nearly every later start is killed before it ends.
    std::chrono::microseconds whole = std::chrono::hours(1);
    pid_t pid = 0;
    int status = 0;
    for (int i = 0; i < 3; ++i) {
        // Sets the record back, as otherwise the second and third run would find the chain
        // finished and measure almost nothing.
        WriteRecord(Version(0), "ETC1", "1.0.0.0");
        const auto t0 = std::chrono::steady_clock::now();
        pid = StartClient();
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        whole = std::min(whole, std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - t0));
        ASSERT_EQ(RecordValue("LocalResVersion"), Version(kSteps));
    }

    // The fixed seed repeats the same series of random numbers on each execution, though where a
    // kill lands still depends on the machine's pace.
    std::mt19937 random(47);
    std::uniform_int_distribution<long long> moment(0, whole.count());
    int kills = 0, runs = 0;
    while (kills < 200 && runs < 2000 && !HasFailure()) {
        if (RecordValue("LocalResVersion") == Version(kSteps)) WriteRecord(Version(0), "ETC1", "1.0.0.0");
        ++runs;
        pid = StartClient();
        // A failed fork gives -1, which must not reach the kill below: there it would address
        // every process this user may signal.
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        // 0 means that the child is still running, so it is killed and then reaped. Otherwise this
        // call has already reaped a child that ended by itself, and the run does not count as a
        // kill.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ++kills;
        }
        ExpectWholeRecord("run " + std::to_string(runs));
    }
    EXPECT_EQ(kills, 200);
    // The start after the last kill finishes the chain.
    pid = StartClient();
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(RecordValue("LocalResVersion"), Version(kSteps));
    EXPECT_EQ(ReadFile(writable + "Data/step.txt"), Version(kSteps));
    std::fprintf(stderr, "%d kills in %d runs; a whole chain took %lld us\n", kills, runs,
                 static_cast<long long>(whole.count()));
}

}  // namespace
