/*
 * Puts files on disk so that a failure while they are written or unpacked does not reach the files
 * already in place. New content goes to a side location first, a ".new" file or a stage folder,
 * and takes its final name by a rename or replace. Unpacking checks the sizes the package
 * declares, fills the stage, then hands it to the move step, which flushes each file before the
 * first rename. The functions share no state of their own; they report failure by returning false.
 */
#include "UpdateDisk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <boost/filesystem.hpp>

#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "UpdateSettings.h"

namespace fs = boost::filesystem;

namespace update_disk {

// A read-only descriptor is enough for fsync, and it is the only kind a folder can be opened with,
// so one function serves both.
bool SyncPath(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The temporary file sits in the same folder as path, so the replacement stays on one file system.
// A leftover ".new" file is truncated by the "wb" mode.
bool WriteFileWhole(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        if (g_pTrace) g_pTrace->TraceErrorLn("can not write %s", temp);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the condition so that the file is closed even after a short write. It
    // also writes out buffered bytes, so a full disk may only show here.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = XFS::ReplaceFileX(temp, path);
    if (!ok) {
        if (g_pTrace) g_pTrace->TraceErrorLn("can not write %s whole", path);
        std::remove(temp.c_str());
    }
    return ok;
}

// Stage and target must be on the same file system, because rename can not cross from one to
// another.
bool MoveStageInto(const fs::path& stage, const fs::path& target, const std::vector<std::string>& last) {
    boost::system::error_code ec;
    std::vector<fs::path> files, folders;
    // The tree is listed completely before anything moves, so the renames do not disturb the walk.
    // A folder is listed before its subfolders.
    for (fs::recursive_directory_iterator it(stage, ec), end; !ec && it != end; it.increment(ec)) {
        // Tested first because is_directory and is_regular_file follow links. Links are left in
        // the stage.
        if (fs::is_symlink(it->symlink_status(ec))) continue;
        if (fs::is_directory(it->path(), ec))
            folders.push_back(it->path());
        else if (fs::is_regular_file(it->path(), ec))
            files.push_back(it->path());
    }
    if (ec) return false;
    // Names in last must be relative to the stage and use forward slashes, or they do not match
    // and rank 0.
    auto rank = [&](const fs::path& p) {
        const std::string rel = fs::relative(p, stage, ec).generic_string();
        for (size_t i = 0; i < last.size(); ++i)
            if (rel == last[i]) return int(i) + 1;
        return 0;
    };
    // With last = {"a", "b"} and files b, x, a, y the ranks are 2, 0, 1, 0, giving x, y, a, b.
    // Files of equal rank keep the order of the walk.
    std::stable_sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) { return rank(a) < rank(b); });
    for (const fs::path& folder : folders) {
        const fs::path to = target / fs::relative(folder, stage, ec);
        if (ec) return false;
        fs::create_directories(to, ec);
        if (ec) {
            if (g_pTrace) g_pTrace->TraceErrorLn("can not make the folder %s: %s", to.string(), ec.message());
            return false;
        }
    }
    // Every byte is on the disk before the first file takes its place.
    for (const fs::path& from : files)
        if (!SyncPath(from)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("can not flush %s to the disk", from.string());
            return false;
        }
    std::vector<fs::path> touched;
    for (const fs::path& from : files) {
        const fs::path to = target / fs::relative(from, stage, ec);
        if (ec) return false;
        fs::create_directories(to.parent_path(), ec);
        // A parent folder that could not be made is noticed here, since the rename then fails and
        // overwrites ec.
        fs::rename(from, to, ec);
        if (ec) {
            if (g_pTrace) g_pTrace->TraceErrorLn("can not move %s into place: %s", to.string(), ec.message());
            return false;
        }
        if (std::find(touched.begin(), touched.end(), to.parent_path()) == touched.end())
            touched.push_back(to.parent_path());
    }
    // Flushing the folders makes the renames themselves durable. The result does not change the
    // answer, as the files are already in place.
    for (const fs::path& folder : touched) SyncPath(folder);
    return true;
}

bool UnpackWhole(const std::string& package, const std::string& dest, UnzipProgressCallback callback, void* user) {
    const UpdateSettings& settings = GetUpdateSettings();
    boost::system::error_code ec;
    const uint64_t packageSize = fs::file_size(package, ec);
    if (ec) {
        if (g_pTrace) g_pTrace->TraceErrorLn("package %s can not be read: %s", package, ec.message());
        return false;
    }
    std::vector<std::pair<std::string, uint64_t>> entries;
    if (!XZip::ListEntries(package.c_str(), entries)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("package %s: its entries can not be read", package);
        return false;
    }
    fs::create_directories(dest, ec);
    const fs::space_info space = fs::space(dest, ec);
    if (ec && g_pTrace) g_pTrace->TraceErrorLn("the free space of %s is not known: %s", dest, ec.message());
    // When the free space is unknown the largest value stands in, so only the limit can refuse the
    // package.
    const uint64_t free = ec ? UINT64_MAX : static_cast<uint64_t>(space.available);
    const uint64_t ratio = settings.unpackRatio;
    // The division tests for overflow before multiplying. For example, 1000 bytes at a ratio of 20
    // give 20000, and a cap of 15000 then lowers the limit to 15000.
    const uint64_t byRatio = ratio != 0 && packageSize > UINT64_MAX / ratio ? UINT64_MAX : packageSize * ratio;
    const uint64_t limit = std::min(byRatio, settings.unpackCapBytes);
    uint64_t total = 0;
    for (const auto& entry : entries) {
        // The sum sticks at the maximum instead of wrapping round to a small total that would
        // pass. With a limit of 15000, entries of 9000 and 7000 are refused at the second, at
        // 16000.
        total = entry.second > UINT64_MAX - total ? UINT64_MAX : total + entry.second;
        if (total > limit) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn(
                    "package %s refused: with entry %s it unpacks %llu bytes, more than the %llu allowed "
                    "(%llu times the package's size, at most %llu)",
                    package, entry.first, static_cast<unsigned long long>(total), static_cast<unsigned long long>(limit),
                    static_cast<unsigned long long>(ratio), static_cast<unsigned long long>(settings.unpackCapBytes));
            return false;
        }
        if (total > free) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn(
                    "package %s refused: with entry %s it unpacks %llu bytes, more than the %llu free in %s", package,
                    entry.first, static_cast<unsigned long long>(total), static_cast<unsigned long long>(free), dest);
            return false;
        }
    }
    const fs::path stage = fs::path(dest) / ".patch_stage";
    // Files left in the stage by an interrupted run would otherwise be moved into dest with the
    // new ones.
    fs::remove_all(stage, ec);
    bool ok = XZip::Unzip(package.c_str(), nullptr, false, stage.string().c_str(), callback, user);
    if (!ok && g_pTrace) g_pTrace->TraceErrorLn("package %s did not unpack whole, nothing of it is kept", package);
    if (ok) ok = MoveStageInto(stage, dest, {});
    fs::remove_all(stage, ec);
    return ok;
}

}  // namespace update_disk
