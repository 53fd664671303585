/*
 * Unpacks a 7z archive into a folder through libarchive, fed from a StdFileObject by read, seek
 * and skip callbacks. Extract7zPack opens the file, switches the thread to UTF-8 names and calls
 * ExtractEntries, which walks the headers twice: once to count the entries, once to write them.
 * Both passes share one stream, so OpenReader rewinds it. Each name is checked before anything is
 * created for it, and the first failure stops the run; entries already written stay on disk.
 */
#include "FileSystem/Extract7zPack.h"

#include <archive.h>
#include <archive_entry.h>

#include <locale.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "FileSystem/ArchiveEntryPath.h"
#include "FileSystem/StdFileObject.h"
#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "StringUtil.h"

namespace {

// Counted in UTF-16 units, not bytes: a name of 400 three-byte characters is 1200 bytes of UTF-8
// but 400 units, and passes.
constexpr size_t kMaxNameUnits = 511;

// libarchive turns the UTF-16 names of 7z into the thread's character set: under a UTF-8
// one every name survives, whatever locale the process runs in.
class Utf8NamesOnThisThread {
public:
    Utf8NamesOnThisThread() : m_utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        if (m_utf8) m_previous = uselocale(m_utf8);
    }
    ~Utf8NamesOnThisThread() {
        if (!m_utf8) return;
        // A locale must not be in use when it is freed, so the previous one is put back first.
        uselocale(m_previous);
        freelocale(m_utf8);
    }
    Utf8NamesOnThisThread(const Utf8NamesOnThisThread&) = delete;
    Utf8NamesOnThisThread& operator=(const Utf8NamesOnThisThread&) = delete;

private:
    locale_t m_utf8;
    locale_t m_previous = static_cast<locale_t>(0);
};

// --- libarchive reads the archive through the open stream
struct SArchiveInput {
    StdFileObject file;
    char block[16384];
};

// libarchive uses the block after this returns, so it lives in SArchiveInput and not on the stack
// here; a count of 0 means end of file.
la_ssize_t ReadInput(struct archive*, void* data, const void** buffer) {
    SArchiveInput* in = static_cast<SArchiveInput*>(data);
    *buffer = in->block;
    return static_cast<la_ssize_t>(in->file.Read(in->block, sizeof(in->block)));
}

// The 7z format keeps its entry table behind the packed data, so the reader has to seek.
// libarchive expects the new absolute position back.
la_int64_t SeekInput(struct archive*, void* data, la_int64_t offset, int whence) {
    SArchiveInput* in = static_cast<SArchiveInput*>(data);
    bool ok = false;
    if (whence == SEEK_SET) ok = in->file.SeekTo(offset);
    else if (whence == SEEK_CUR) ok = in->file.Seek(offset);
    else if (whence == SEEK_END) ok = in->file.SeekToEnd() && in->file.Seek(offset);
    return ok ? static_cast<la_int64_t>(in->file.GetPosition()) : ARCHIVE_FATAL;
}

// Answering 0 makes libarchive read the bytes and drop them instead of skipping.
la_int64_t SkipInput(struct archive*, void* data, la_int64_t request) {
    SArchiveInput* in = static_cast<SArchiveInput*>(data);
    const int64_t before = in->file.GetPosition();
    if (!in->file.Seek(request)) return 0;
    return static_cast<la_int64_t>(in->file.GetPosition() - before);
}

// Opens a 7z reader over the file from its start; the status of the open.
int OpenReader(struct archive** a, SArchiveInput* in) {
    in->file.SeekToBegin();
    *a = archive_read_new();
    archive_read_support_format_7zip(*a);
    archive_read_set_read_callback(*a, ReadInput);
    archive_read_set_seek_callback(*a, SeekInput);
    archive_read_set_skip_callback(*a, SkipInput);
    archive_read_set_callback_data(*a, in);
    return archive_read_open1(*a);
}

const char* kFailedDir = "Extract7zPack: create dir %s failed";

// A header read that gave an entry (a warning, such as a name conversion, still does).
bool GotEntry(int rc) { return rc == ARCHIVE_OK || rc == ARCHIVE_WARN; }

void OpenFailed(const char* archivePath, int rc) {
    if (g_pTrace)
        g_pTrace->TraceErrorLn("Extract7zPack: Open archive %s failed, error code: %d", archivePath, rc);
}

// Extracts every entry; false at the first failure (traced).
bool ExtractEntries(const char* archivePath, const std::string& destination,
                    Extract7zProgressCallback callback, void* user, SArchiveInput* in) {
    // The total goes to the progress callback: count the entries first.
    struct archive* a = nullptr;
    int rc = OpenReader(&a, in);
    int total = 0;
    if (rc == ARCHIVE_OK) {
        struct archive_entry* entry;
        while (GotEntry(rc = archive_read_next_header(a, &entry))) ++total;
        // Running out of headers is the normal end of counting; any other status means the archive
        // cannot be read through.
        if (rc == ARCHIVE_EOF) rc = ARCHIVE_OK;
    }
    // The status is already held in rc, so the reader can go before it is tested.
    archive_read_free(a);
    if (rc != ARCHIVE_OK) {
        OpenFailed(archivePath, rc);
        return false;
    }

    rc = OpenReader(&a, in);
    if (rc != ARCHIVE_OK) {
        OpenFailed(archivePath, rc);
        archive_read_free(a);
        return false;
    }

    bool ok = true;
    int done = 0;
    struct archive_entry* entry;
    while (ok && GotEntry(rc = archive_read_next_header(a, &entry))) {
        const char* raw = archive_entry_pathname_utf8(entry);
        // Null comes back when the name cannot be given as UTF-8, and a std::string must not be
        // built from it.
        const std::string name = raw ? raw : "";
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        std::string relative;
        if (StringUtil::Utf8ToUtf16(name).GetSize() > kMaxNameUnits) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Extract7zPack: entry name too long: %s", name);
            ok = false;
            break;
        }
        if (!MakeSafeEntryPath(name, relative)) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("Extract7zPack: entry %s leaves the folder, refused", name);
            ok = false;
            break;
        }
        // A name may pass the check above and still leave nothing to create below the destination.
        if (relative.empty() || relative == "/") {
            if (g_pTrace) g_pTrace->TraceErrorLn("Extract7zPack: entry '%s' names no file in the folder, refused", name);
            ok = false;
            break;
        }
        const mode_t type = archive_entry_filetype(entry);
        // Refuses links and devices; a link could lead a later entry written through it out of the
        // folder.
        if (type != AE_IFDIR && type != AE_IFREG) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("Extract7zPack: entry %s is not a plain file or folder, refused", name);
            ok = false;
            break;
        }
        // No separator is added, so a non-empty destination must already end with one.
        const std::string outputPath = destination + relative;

        if (isFolder) {
            if (!XFS::CreateDirectoryX(outputPath, false)) {
                if (g_pTrace) g_pTrace->TraceErrorLn(kFailedDir, outputPath);
                ok = false;
                break;
            }
        } else {
            // A file may come before its folder's entry, or the archive may hold no entry for that
            // folder.
            const std::string holder = StringUtil::ExtractDirName(outputPath);
            if (!holder.empty() && !XFS::CreateDirectoryX(holder, false)) {
                if (g_pTrace) g_pTrace->TraceErrorLn(kFailedDir, outputPath);
                ok = false;
                break;
            }
            StdFileObject out;
            if (!out.Open(outputPath, FILE_FLAG_WRITE, false)) {
                if (g_pTrace)
                    g_pTrace->TraceErrorLn("Extract7zPack: open dest file %s failed", outputPath);
                ok = false;
                break;
            }
            const void* block;
            size_t size;
            la_int64_t offset;
            int dataRc;
            // ARCHIVE_EOF alone marks a complete entry; any other end of this loop, a warning too,
            // counts as failure.
            while ((dataRc = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
                if (size && !out.Write(block, static_cast<unsigned long>(size))) {
                    dataRc = ARCHIVE_FATAL;
                    if (g_pTrace)
                        g_pTrace->TraceErrorLn("Extract7zPack: write dest file %s failed",
                                               outputPath);
                    ok = false;
                    break;
                }
            }
            out.Close();
            if (ok && dataRc != ARCHIVE_EOF) {
                if (g_pTrace)
                    g_pTrace->TraceErrorLn("Extract7zPack: Extract %s failed, error code: %d",
                                           outputPath, dataRc);
                ok = false;
            }
            if (!ok) {
                XFS::DeleteFileX(outputPath, false);  // never leave wrong bytes in place
                break;
            }
        }
        ++done;
        // Called once the entry is complete, so three entries report 1, 2 and 3 of 3. A failed
        // entry is not reported.
        if (callback) callback(name.c_str(), isFolder, done, total, user);
    }
    // The loop also ends on a header that cannot be read; only ARCHIVE_EOF means the archive was
    // walked to its end.
    if (ok && rc != ARCHIVE_EOF) {
        OpenFailed(archivePath, rc);
        ok = false;
    }
    archive_read_free(a);
    return ok;
}

}  // namespace

extern "C" int Extract7zPack(const char* archivePath, const char* destDir,
                             Extract7zProgressCallback callback, void* user) {
    if (archivePath == nullptr || *archivePath == '\0') {
        if (g_pTrace) g_pTrace->TraceErrorLn("Extract7zPack: file path error");
        return 0;
    }
    // A null destDir gives an empty prefix, which leaves each output path relative.
    const std::string destination = destDir ? StringUtil::standardiseDir(destDir) : std::string();

    // On the heap, since the structure carries a 16384-byte block.
    SArchiveInput* in = new SArchiveInput;
    if (!in->file.Open(archivePath, FILE_FLAG_READ, false)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Extract7zPack: Open %s failed", archivePath);
        delete in;
        return 0;
    }
    bool ok;
    {
        // Lives only for this block, so the thread's earlier locale is back before the function
        // returns.
        Utf8NamesOnThisThread names;
        ok = ExtractEntries(archivePath, destination, callback, user, in);
    }
    in->file.Close();
    delete in;
    return ok ? 1 : 0;
}

void XZeroMemory(void* p, unsigned long n) {
    if (p && n) std::memset(p, 0, n);
}

int Extrac7zCallback(const char* name, int done, int total, void* context) {
    SExtract7zContext* ctx = static_cast<SExtract7zContext*>(context);
    // The context's callback takes its arguments in another order: user first, then total before
    // done. The answer is 1 even when nothing was called.
    if (ctx && ctx->callback) ctx->callback(ctx->user, total, done, name);
    return 1;
}
