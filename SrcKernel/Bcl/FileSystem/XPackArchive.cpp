/*
 * Keeps a tree of files and directories inside one archive file. Create loads the header and table
 * into a list of blocks, with an index from upper-cased name to list position; free blocks stay in
 * the list but not in the index. Changes adjust the list first, then data goes through an
 * XPackStream, and Flush writes the table and header back. The list is treated as being in file
 * order, which lets neighbouring blocks be split and joined. Streams share the archive's file and
 * mutex, so a seek and the transfer after it run under one lock.
 */
#include "FileSystem/XPackArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "DataStream.h"
#include "FileSystem/ArchiveEntryPath.h"
#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "StringUtil.h"

namespace {

const size_t kCopyChunk = 8192;
// The least a table entry can take: 24 bytes of record plus the NUL of an empty name. __ReadTable
// bounds the entry count with it.
const size_t kMinRecordBytes = sizeof(SPackEntryRecord) + 1;

// Lookup keys are upper-cased names.
std::string Upper(const std::string& name) { return StringUtil::toUpperCase(name); }

size_t CountSlashes(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '/')); }


}  // namespace

// --- stream over one entry

XPackStream::XPackStream(const FileEntry& entry, StdFileObject* file, CritMutex* mutex)
    : m_record(entry.record), m_name(entry.name), m_position(0), m_file(file), m_mutex(mutex) {}

// Close flushes through the archive's file and mutex, so both must still exist here.
XPackStream::~XPackStream() { Close(); }

unsigned long XPackStream::Read(void* buffer, unsigned long count) {
    if (m_position >= m_record.size || buffer == nullptr || count == 0) return 0;
    // Trims the request so that a read never runs into the next block: with size 100 and position
    // 90, asking for 20 gives 10.
    const unsigned long left = static_cast<unsigned long>(m_record.size - m_position);
    if (count > left) count = left;
    // The file has one position for all streams, so no other stream may come between the seek and
    // the read.
    AutoLock lock(m_mutex);
    if (!m_file->SeekTo(m_record.offset + m_position)) return 0;
    const unsigned long n = m_file->Read(buffer, count);
    m_position += static_cast<int32_t>(n);
    return n;
}

bool XPackStream::Write(const void* data, unsigned long count) {
    if (m_position >= m_record.size || data == nullptr) return false;
    // A write that does not fit is refused whole, since the bytes behind the entry belong to
    // another block or to the table.
    if (count > static_cast<unsigned long>(m_record.size - m_position)) return false;
    if (count == 0) return true;
    AutoLock lock(m_mutex);
    if (!m_file->SeekTo(m_record.offset + m_position) || !m_file->Write(data, count)) return false;
    m_position += static_cast<int32_t>(count);
    return true;
}

bool XPackStream::Seek(int64_t delta) {
    int64_t p = static_cast<int64_t>(m_position) + delta;
    // A move out of range stops at the nearer end, where SeekTo would refuse it: at 90 of 100, a
    // delta of 20 gives 100.
    p = std::max<int64_t>(0, std::min<int64_t>(p, m_record.size));
    m_position = static_cast<int32_t>(p);
    return true;
}

bool XPackStream::SeekTo(int64_t position) {
    if (position < 0 || position > m_record.size) return false;
    m_position = static_cast<int32_t>(position);
    return true;
}

bool XPackStream::SeekToBegin() {
    m_position = 0;
    return true;
}

bool XPackStream::SeekToEnd() {
    m_position = m_record.size;
    return true;
}

int64_t XPackStream::GetPosition() { return m_position; }
int64_t XPackStream::GetLength() { return m_record.size; }
std::string XPackStream::GetFileName() { return m_name; }

bool XPackStream::Flush() {
    AutoLock lock(m_mutex);
    return m_file->Flush();
}

// --- archive

XPackArchive::XPackArchive() {}

// Table changes reach the disk only through Flush, which is not called here.
XPackArchive::~XPackArchive() { m_file.Close(); }

// Brings a path to the stored form, so "a\b.txt" becomes "/a/b.txt". An empty path stays empty,
// and CopyFileX refuses it on that ground.
std::string XPackArchive::NormalizeFilePath(const std::string& path) {
    std::string p = path;
    StringUtil::Replace(p, '\\', '/');
    if (!p.empty() && p[0] != '/') p.insert(p.begin(), '/');
    return p;
}

// The closing '/' is what marks a directory name: "a" and "/a/" both become "/a/", and an empty
// path becomes the root "/".
std::string XPackArchive::NormalizeDirectoryPath(const std::string& path) {
    std::string p = NormalizeFilePath(path);
    if (p.empty()) p = "/";
    if (p.back() != '/') p += '/';
    return p;
}

// Writes just a default header with no entries and dataEnd 32, a complete empty archive that
// Create accepts.
bool XPackArchive::CreateArchive(const std::string& path) {
    StdFileObject file;
    if (!file.Open(path, enFileFlag(4), false)) return false;
    SPackHeader header;
    const bool ok = file.Write(&header, sizeof(header));
    file.Flush();
    file.Close();
    return ok;
}

// Takes no lock itself, so Create can call it while holding m_mutex; GetLength is the locking
// form.
int64_t XPackArchive::__FileLength() { return m_file.GetLength(); }

bool XPackArchive::Create(const std::string& path) {
    AutoLock lock(&m_mutex);
    m_entries.clear();
    m_index.clear();
    if (!XFS::ExistFileX(path, false) && !CreateArchive(path)) return false;
    if (!m_file.Open(path, enFileFlag(6), false)) return false;
    if (!m_file.SeekToBegin() || m_file.Read(&m_header, sizeof(m_header)) < sizeof(m_header))
        return false;

    // Every size of the header and the table must lie inside the file.
    const int64_t length = __FileLength();
    // The table starts at dataEnd, so that can lie neither inside the 32-byte header nor past the
    // end of the file. __ReadTable relies on this check.
    if (length < static_cast<int64_t>(sizeof(SPackHeader)) || m_header.dataEnd < sizeof(SPackHeader) ||
        m_header.dataEnd > static_cast<uint64_t>(length) || length > INT32_MAX) {
        if (g_pTrace) g_pTrace->TraceErrorLn("READ DATA ERROR!");
        return false;
    }
    if (m_header.entryCount > 0 && !__ReadTable(length)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("READ DATA ERROR!");
        // Drops the entries read before the failure, so no partial table stays in use.
        m_entries.clear();
        m_index.clear();
        return false;
    }
    return true;
}

bool XPackArchive::__ReadTable(int64_t fileLength) {
    const uint64_t dataEnd = m_header.dataEnd;
    // Create has checked dataEnd against the length, so the subtraction cannot wrap.
    if (m_header.tableSize > static_cast<uint64_t>(fileLength) - dataEnd) return false;
    // Dividing avoids a product that could overflow: a table of 100 bytes holds at most 100 / 25 =
    // 4 entries.
    if (m_header.entryCount > m_header.tableSize / kMinRecordBytes) return false;
    if (m_header.tableSize == 0) return false;

    std::vector<char> table(m_header.tableSize);
    if (!m_file.SeekTo(static_cast<int64_t>(dataEnd)) ||
        m_file.Read(table.data(), table.size()) < table.size())
        return false;

    basic_buffer in(table.data(), table.size());
    for (uint32_t i = 0; i < m_header.entryCount; ++i) {
        FileEntry entry;
        in >> entry.record >> entry.name;
        if (!in.good()) return false;
        const SPackEntryRecord& r = entry.record;
        // Offset first, so offset + size cannot overflow.
        if (r.offset < static_cast<int64_t>(sizeof(SPackHeader)) || r.offset > static_cast<int64_t>(dataEnd) ||
            r.size < 0 || r.size > static_cast<int64_t>(dataEnd) - r.offset)
            return false;
        // A length field that claims more than the stored name would make a file look like a
        // directory, or the other way round.
        if (r.nameLength > entry.name.size() + 1) return false;
        entry.upperName = Upper(entry.name);
        EntryIt it = m_entries.insert(m_entries.end(), entry);
        // Free blocks have no name to look up, so they stay out of the index. Of two entries with
        // the same name, the later one is found.
        if (!it->IsFree()) m_index[it->upperName] = it;
    }
    // Blocks that share bytes would overwrite each other's data.
    std::vector<std::pair<int64_t, int64_t>> blocks;
    for (const FileEntry& e : m_entries) {
        const int64_t offset = e.record.offset;  // copies: the record's fields are packed
        const int64_t size = e.record.size;
        // Empty entries such as directories take no bytes and may share an offset with another
        // block, so they are left out.
        if (size > 0) blocks.emplace_back(offset, offset + size);
    }
    std::sort(blocks.begin(), blocks.end());
    // After sorting, comparing neighbours is enough: blocks 32-50 and 40-60 are refused because 40
    // < 50, while 32-50 and 50-60 only touch.
    for (size_t i = 1; i < blocks.size(); ++i)
        if (blocks[i].first < blocks[i - 1].second) return false;
    return true;
}

// Writes the blocks, free ones included, from dataEnd on, then the header with the count and size
// just measured. It must follow a change to the entries, since new data placed at the old dataEnd
// lies over the old table.
bool XPackArchive::Flush() {
    AutoLock lock(&m_mutex);
    if (!m_file.SeekTo(static_cast<int64_t>(m_header.dataEnd))) return false;
    uint32_t written = 0;
    uint32_t records = 0;
    bool ok = true;
    for (const FileEntry& e : m_entries) {
        // One record has to fit this buffer: 24 bytes, a 999-byte name and its NUL make 1024,
        // hence the limit kMaxNameBytes.
        FixOutBuffer<1024> out;
        out << e.record << e.name;
        if (!out.good()) {
            // Counting a record that is not written would leave a table that never reads back.
            if (g_pTrace)
                g_pTrace->TraceErrorLn("XPackArchive: name too long for the table, entry left out: %s", e.name);
            ok = false;
            continue;
        }
        if (!m_file.Write(out.buffer(), out.size())) ok = false;
        written += static_cast<uint32_t>(out.size());
        ++records;
    }
    // These count only the records put out, so the header matches the table even when an entry was
    // left out.
    m_header.entryCount = records;
    m_header.tableSize = written;
    if (!m_file.SeekTo(0) || !m_file.Write(&m_header, sizeof(m_header))) ok = false;
    m_file.Flush();
    return ok;
}

// Matches in any letter case and never yields a free block, because only named entries are
// indexed. On failure it is left unchanged.
bool XPackArchive::FindEntry(const std::string& name, EntryIt& it) {
    auto found = m_index.find(Upper(name));
    if (found == m_index.end()) return false;
    it = found->second;
    return true;
}

// List iterators stay valid while other elements come and go, which is why the index can hold
// them.
XPackArchive::EntryIt XPackArchive::__AddEntry(EntryIt before, const FileEntry& entry) {
    EntryIt it = m_entries.insert(before, entry);
    if (!it->IsFree()) m_index[it->upperName] = it;
    ++m_header.entryCount;
    return it;
}

void XPackArchive::__RemoveEntry(EntryIt it) {
    if (!it->IsFree()) {
        auto found = m_index.find(it->upperName);
        // With duplicate names the index may point to another entry, which must stay reachable.
        if (found != m_index.end() && found->second == it) m_index.erase(found);
    }
    m_entries.erase(it);
    --m_header.entryCount;
}

// Takes the first free block that is large enough, else extends the data area at dataEnd. Only the
// list, index and header in memory change; the caller writes the data and calls Flush. The name
// must already be normalized.
XPackArchive::EntryIt XPackArchive::__CreateFileEntry(const std::string& name, int32_t size) {
    FileEntry entry;
    entry.name = name;
    entry.upperName = Upper(name);
    entry.record.nameLength = static_cast<uint16_t>(name.size() + 1);
    entry.record.size = size;

    for (EntryIt f = m_entries.begin(); f != m_entries.end(); ++f) {
        if (!f->IsFree() || f->record.size < size) continue;
        entry.record.offset = f->record.offset;
        // The new entry takes the front of the free block and goes before it, which keeps file
        // order: 20 bytes from a free block of 50 at offset 100 leave 30 free at 120.
        EntryIt it = __AddEntry(f, entry);
        f->record.offset += size;
        f->record.size -= size;
        if (f->record.size == 0) __RemoveEntry(f);
        return it;
    }
    entry.record.offset = static_cast<int64_t>(m_header.dataEnd);
    m_header.dataEnd += static_cast<uint64_t>(size);
    return __AddEntry(m_entries.end(), entry);
}

// Turns an entry into a free block and joins it with free list neighbours, so their space can
// serve a larger entry. Free 100-149, the entry 150-179 and free 180-199 become one free block of
// 100 bytes at 100. The iterator passed in stays valid, those of joined neighbours do not.
void XPackArchive::__ReleaseFileEntry(EntryIt it) {
    if (it != m_entries.begin()) {
        EntryIt prev = std::prev(it);
        if (prev->IsFree()) {
            it->record.offset -= prev->record.size;
            it->record.size += prev->record.size;
            __RemoveEntry(prev);
        }
    }
    EntryIt next = std::next(it);
    if (next != m_entries.end() && next->IsFree()) {
        it->record.size += next->record.size;
        __RemoveEntry(next);
    }
    // The index is searched by upperName, so this has to happen before the names are cleared.
    auto found = m_index.find(it->upperName);
    if (found != m_index.end() && found->second == it) m_index.erase(found);
    it->record.nameLength = 0;
    it->name.clear();
    it->upperName.clear();
}

// Resizes an entry and returns its position, which may be a different block. Contents are not
// moved, so the caller must write them again.
XPackArchive::EntryIt XPackArchive::__UpdateFileEntry(EntryIt it, int32_t size) {
    if (size > it->record.size) {
        EntryIt next = std::next(it);
        if (next != m_entries.end() && next->IsFree() &&
            static_cast<int64_t>(it->record.size) + next->record.size >= size) {
            // Grows in place by taking the front of the free block behind: going from 50 to 70
            // bytes makes that block start 20 bytes later and 20 bytes shorter.
            const int32_t growth = size - it->record.size;
            next->record.offset += growth;
            next->record.size -= growth;
            if (next->record.size == 0) __RemoveEntry(next);
            it->record.size = size;
            return it;
        }
        // Copied first, because __ReleaseFileEntry clears the name in the entry.
        const std::string name = it->name;
        __ReleaseFileEntry(it);
        return __CreateFileEntry(name, size);
    }
    const int32_t freed = it->record.size - size;
    it->record.size = size;
    if (freed > 0) {
        // The bytes cut off become a free block right behind the entry: 100 bytes at 200 cut to 60
        // leave 40 free at 260.
        FileEntry tail;
        tail.record.offset = it->record.offset + size;
        tail.record.size = freed;
        __AddEntry(std::next(it), tail);
    }
    return it;
}

// Makes the missing folders from the top down: "/a/b/" needs the entries "/a/" and "/a/b/".
// Listings reach a folder's contents only through its entry, so no parent may be skipped. The
// caller has to Flush.
bool XPackArchive::__CreateDirectory(const std::string& path) {
    std::string current = "/";
    for (const std::string& part : StringUtil::split(path, "/")) {
        if (part.empty()) continue;
        // A file of the folder's name (without its '/') is in the way too.
        EntryIt it;
        if (FindEntry(current + part, it) && !it->IsFree()) return false;
        current += part + "/";
        if (FindEntry(current, it)) {
            if (it->IsFile()) return false;
            continue;
        }
        if (current.size() > kMaxNameBytes) return false;
        // A directory is an entry of size 0 and uses up no data space.
        __CreateFileEntry(current, 0);
    }
    return true;
}

// An entry's size has to be known when it is made, so files come in through CopyFileX or AddFile.
bool XPackArchive::CreateFile(const std::string&) { return false; }

IFileStreamPtr XPackArchive::OpenFile(const std::string& path, int) {
    EntryIt it;
    if (!FindEntry(NormalizeFilePath(path), it) || !it->IsFile()) return IFileStreamPtr();
    // The stream copies the entry's offset and size, so it does not follow an entry that is later
    // moved or resized.
    return IFileStreamPtr(new XPackStream(*it, &m_file, &m_mutex));
}

IFileStreamPtr XPackArchive::OpenFile(const std::string& path, enFileFlag flag, bool) {
    return OpenFile(path, static_cast<int>(flag));
}

// A name that is not found counts as success, while a directory is refused.
bool XPackArchive::DeleteFileX(const std::string& path) {
    EntryIt it;
    if (!FindEntry(path, it)) return true;
    if (it->IsDirectory()) return false;
    __ReleaseFileEntry(it);
    Flush();
    return true;
}

bool XPackArchive::CreateDirectoryX(const std::string& path) {
    if (path.empty()) return false;
    const std::string dir = NormalizeDirectoryPath(path);
    EntryIt it;
    if (FindEntry(dir, it)) return !it->IsFile();
    if (!__CreateDirectory(dir)) return false;
    Flush();
    return true;
}

bool XPackArchive::DeleteDirectory(const std::string& path) {
    const std::string dir = NormalizeDirectoryPath(path);
    EntryIt it;
    if (!FindEntry(dir, it)) return true;
    if (it->IsFile()) return false;
    // The contents go first, because __List finds nothing in a folder whose own entry is gone. The
    // listings are copies, so deleting inside the loops does not disturb them.
    for (const std::string& f : ListFiles(dir, std::string())) DeleteFileX(f);
    for (const std::string& d : ListDirectories(dir)) DeleteDirectory(d);
    if (FindEntry(dir, it)) __ReleaseFileEntry(it);
    Flush();
    return true;
}

bool XPackArchive::ExistFileX(const std::string& path) {
    EntryIt it;
    return FindEntry(NormalizeFilePath(path), it) && it->IsFile();
}

bool XPackArchive::ExistDirectory(const std::string& path) {
    EntryIt it;
    return FindEntry(NormalizeDirectoryPath(path), it) && it->IsDirectory();
}

// Only for an archive made with new; the pointer is dead afterwards.
bool XPackArchive::Release() {
    delete this;
    return true;
}

// The entries directly inside a directory path: files with no further '/', or
// directories with exactly one more.
std::vector<std::string> XPackArchive::__List(const std::string& dir, bool directories) {
    std::vector<std::string> out;
    const std::string d = NormalizeDirectoryPath(dir);
    EntryIt it;
    // The root needs no entry of its own, and __CreateDirectory never makes one.
    if (d != "/" && !FindEntry(d, it)) return out;
    const std::string upper = Upper(d);
    const size_t depth = CountSlashes(d);
    for (const FileEntry& e : m_entries) {
        if (e.IsFree() || e.IsDirectory() != directories) continue;
        if (e.upperName.compare(0, upper.size(), upper) != 0) continue;
        // For "/a/" the depth is 2: "/a/b/" with 3 slashes is listed, while "/a/" itself with 2
        // and "/a/b/c/" with 4 are not.
        const bool inside = directories ? CountSlashes(e.name) == depth + 1
                                        : e.name.find('/', upper.size()) == std::string::npos;
        if (inside) out.push_back(e.name);
    }
    return out;
}

std::vector<std::string> XPackArchive::ListFiles(const std::string& dir, const std::string&) {
    return __List(dir, false);
}

std::vector<std::string> XPackArchive::ListDirectories(const std::string& dir) { return __List(dir, true); }

// The disk file comes first and the archive path second; the stream overload called here takes the
// archive path first.
bool XPackArchive::CopyFileX(const std::string& source, const std::string& path) {
    IFileStreamPtr in(new StdFileObject());
    if (!static_cast<StdFileObject*>(in.get())->Open(source, enFileFlag(2), false)) return false;
    return CopyFileX(path, in);
}

// Folders get their entries through CopyFileX, so one with no files anywhere below it gets none.
// The first failure ends the copy, and what was added before stays.
bool XPackArchive::CopyDir(const std::string& source, const std::string& dir) {
    const std::string d = NormalizeDirectoryPath(dir);
    for (const std::string& f : XFS::ListFiles(source, std::string(), false)) {
        const std::string name = StringUtil::ExtractFileName(f);
        if (!CopyFileX(source + "/" + name, d + name)) return false;
    }
    for (const std::string& sub : XFS::ListDirectories(source)) {
        const std::string name = StringUtil::ExtractPathLastName(sub);
        if (!CopyDir(source + "/" + name, d + name)) return false;
    }
    return true;
}

bool XPackArchive::ExtractFile(const std::string& path, const std::string& target) {
    IFileStreamPtr in = OpenFile(path, 0);
    if (!in) return false;
    return XFS::CopyFileX(in, target);
}

// True means that the file names under dir were all extracted. A file "/a/x.txt" without an entry
// "/a/" is never listed, so it is absent from the set and the result is false.
bool XPackArchive::ExtractDir(const std::string& dir, const std::string& target) {
    std::set<std::string> extracted;
    if (!__ExtractDir(dir, target, extracted)) return false;
    // The listings reach a name only through its folders' entries: report what they missed.
    const std::string upper = Upper(NormalizeDirectoryPath(dir));
    bool complete = true;
    for (const FileEntry& e : m_entries) {
        if (e.IsFree() || e.IsDirectory() || extracted.count(e.upperName)) continue;
        if (upper != "/" && e.upperName.compare(0, upper.size(), upper) != 0) continue;
        if (g_pTrace) g_pTrace->TraceErrorLn("XPackArchive: entry %s was not extracted", e.name);
        complete = false;
    }
    return complete;
}

bool XPackArchive::__ExtractDir(const std::string& dir, const std::string& target, std::set<std::string>& extracted) {
    for (const std::string& n : ListFiles(dir, std::string())) {
        // Names come from the file: none may lead outside the target.
        const size_t start = n.find_first_not_of('/');
        std::string relative;
        if (!MakeSafeEntryPath(start == std::string::npos ? std::string() : n.substr(start), relative)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("XPackArchive: entry %s leaves the folder, refused", n);
            return false;
        }
        if (relative.empty() || relative.back() == '/') {
            if (g_pTrace) g_pTrace->TraceErrorLn("XPackArchive: entry '%s' names no file in the folder, refused", n);
            return false;
        }
        // The folders from the archive root down are kept, not just those below dir: unless
        // MakeSafeEntryPath alters it, "/a/x.txt" taken from "/a" goes to target + "/a/x.txt".
        const std::string destination = target + "/" + relative;
        if (!ExtractFile(n, destination)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("XPackArchive: entry %s could not be extracted to %s", n, destination);
            XFS::DeleteFileX(destination, false);  // never leave part of it behind
            return false;
        }
        extracted.insert(Upper(n));
    }
    for (const std::string& d : ListDirectories(dir))
        if (!__ExtractDir(d, target, extracted)) return false;
    return true;
}

bool XPackArchive::ExtractAll(const std::string& target) { return ExtractDir("/", target); }

// For an unknown name the defaults stand, with size -1, which tells it from an empty entry of size
// 0.
XFileInfo XPackArchive::GetFileInfo(const std::string& path) {
    XFileInfo info;
    EntryIt it;
    if (FindEntry(path, it)) {
        info.isDirectory = it->IsDirectory();
        info.size = it->record.size;
    }
    return info;
}

// Because free blocks count as file bytes, overhead covers only what lies outside the blocks, such
// as header and table: 1000 bytes with 900 in blocks give 100. tableSize dates from the last Flush
// or from loading.
XPkStat XPackArchive::GetXpkState() {
    XPkStat s;
    s.entryCount = static_cast<uint32_t>(m_entries.size());
    s.tableSize = m_header.tableSize;
    for (const FileEntry& e : m_entries) {
        if (e.IsFree()) ++s.freeCount;
        if (e.IsDirectory()) {
            ++s.directoryCount;
        } else {
            ++s.fileCount;
            s.fileBytes += e.record.size;
        }
    }
    s.archiveLength = GetLength();
    s.overhead = s.archiveLength - s.fileBytes;
    return s;
}

int32_t XPackArchive::GetLength() {
    AutoLock lock(&m_mutex);
    return static_cast<int32_t>(__FileLength());
}

// Adds a file or replaces one, making its folders first. The block is sized from GetLength but
// filled from the source's present position, so the source should stand at its beginning.
bool XPackArchive::CopyFileX(const std::string& path, IFileStreamPtr source) {
    if (!source) return false;
    const std::string p = NormalizeFilePath(path);
    if (p.empty() || p.back() == '/' || p.size() > kMaxNameBytes) return false;
    std::string name, dir;
    StringUtil::splitFilename(p, name, dir);
    if (!__CreateDirectory(dir)) return false;

    const int64_t length = source->GetLength();
    if (length < 0 || length > INT32_MAX) return false;
    EntryIt it;
    if (FindEntry(p, it)) {
        if (it->IsDirectory()) return false;
        // The stored name keeps its earlier spelling, as the lookup ignores letter case. The loop
        // below writes the contents anew, wherever the entry ends up.
        it = __UpdateFileEntry(it, static_cast<int32_t>(length));
    } else {
        it = __CreateFileEntry(p, static_cast<int32_t>(length));
    }

    bool ok = true;
    {
        XPackStream out(*it, &m_file, &m_mutex);
        char chunk[kCopyChunk];
        for (;;) {
            const unsigned long n = source->Read(chunk, sizeof(chunk));
            if (n == 0) break;
            // Fails when the source gives more bytes than its GetLength announced, since the entry
            // cannot grow here.
            if (!out.Write(chunk, n)) {
                ok = false;
                break;
            }
        }
        out.Close();
    }
    // Needed even after a failed copy: the list has changed, and the new data may cover the table
    // on disk.
    Flush();
    return ok;
}

// Refuses a file that exists already, where CopyFileX would replace it.
bool XPackArchive::AddFile(const std::string& path, IFileStreamPtr source) {
    if (ExistFileX(path)) return false;
    return CopyFileX(path, source);
}
