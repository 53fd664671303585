/*
 * Prepares the folders and archives for the container tests and reads results back. The archives
 * are made by python's zipfile and libarchive's writer, so they do not depend on the code under
 * test. FreshTempDir belongs first in a test, because it empties the folder and also sets the
 * engine's writable path. A failed ASSERT in a builder ends only that builder, and the calling
 * test carries on.
 */
#include "ArchiveFixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "Engine/FileUtils.h"
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Gives two digits per byte, high half first, so 'A' (0x41) becomes "41". Looping over unsigned
// char keeps bytes above 0x7F from becoming negative indexes.
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

std::string FreshTempDir(const std::string& name) {
    const char* root = std::getenv("BRISK_TEST_TMP");
    const std::string base = root ? root : "/tmp/brisk-test";
    // Unpackaged game paths resolve below the writable directory: the test folder is it.
    engine::FileUtils::getInstance()->setWritablePath(base + "/");
    const std::string dir = base + "/" + name;
    boost::system::error_code ec;
    // Leftovers of an earlier run are removed first. With ec passed, a folder that does not exist
    // yet raises no exception.
    boost::filesystem::remove_all(dir, ec);
    boost::filesystem::create_directories(dir, ec);
    return dir;
}

void MakeZip(const std::string& path, const EntryList& entries) {
    // Names and contents travel as hex behind an 'x', so that any byte (or none) survives.
    const std::string scriptPath = path + ".py";
    // The unnamed stream is destroyed at the end of this statement, which closes the script before
    // python reads it. The script takes its arguments in pairs from the third on, a name and then
    // its content.
    std::ofstream(scriptPath)
        << "import sys, zipfile\n"
           "h = lambda s: bytes.fromhex(s[1:])\n"
           "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
           "    for i in range(2, len(sys.argv), 2):\n"
           "        z.writestr(h(sys.argv[i]).decode('utf-8'), h(sys.argv[i + 1]))\n";
    std::string cmd = "/usr/bin/python3 '" + scriptPath + "' '" + path + "'";
    // An entry {"a", ""} adds " x61 x"; without the prefix the empty content would vanish from the
    // command line and shift the pairs.
    for (const auto& e : entries) cmd += " x" + Hex(e.first) + " x" + Hex(e.second);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::remove(scriptPath.c_str());
}

void Make7z(const std::string& path, const EntryList& entries) {
    // Names are UTF-8; the writer turns them into UTF-16 through the thread's character set.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    ASSERT_TRUE(utf8);
    // uselocale changes the calling thread only and returns the previous setting, which is kept
    // for the restore at the end.
    locale_t previous = uselocale(utf8);
    struct archive* a = archive_write_new();
    ASSERT_EQ(archive_write_set_format_7zip(a), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.first.c_str());
        // A trailing '/' makes a folder entry, whose size is set to 0 and whose content is
        // ignored.
        const bool folder = !e.first.empty() && e.first.back() == '/';
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, folder ? 0755 : 0644);
        archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(e.second.size()));
        EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.first;
        if (!folder && !e.second.empty())
            archive_write_data(a, e.second.data(), e.second.size());
        archive_entry_free(entry);
    }
    // The 7z writer finishes the archive at the close, so errors can still appear here and the
    // result is checked.
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
    // The old locale comes back before the new one is freed, since a locale in use must not be
    // freed.
    uselocale(previous);
    freelocale(utf8);
}

// A missing file gives an empty string just as an empty one does; use PathExists to tell them
// apart.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool PathExists(const std::string& path) {
    // With an error code passed, a failed lookup answers false instead of throwing.
    boost::system::error_code ec;
    return boost::filesystem::exists(path, ec);
}
