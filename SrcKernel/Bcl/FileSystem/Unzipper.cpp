#include "FileSystem/Unzipper.h"

#include <fcntl.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FileSystem/ArchiveEntryPath.h"
#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "StringUtil.h"

namespace {

unzFile Zip(void* p) { return static_cast<unzFile>(p); }

const ZPOS64_T kZip64Marker = 0xFFFFFFFFu;

uint64_t ReadLE64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The zip library (on 64-bit systems) leaves a 32-bit size or offset at 0xFFFFFFFF when
// the entry's zip64 extra field (id 1) carries it: take it from there. The field holds
// the marked values in order: uncompressed size, compressed size, local header offset.
struct Zip64Values {
    bool compressedMarked = false;
    bool offsetMarked = false;
    uint64_t offset = 0;
};

// False when the field does not carry a size the entry marks as stored there.
bool ReadZip64Sizes(unzFile zip, unz_file_info64& raw, Zip64Values* values = nullptr) {
    const bool wantUncompressed = raw.uncompressed_size == kZip64Marker;
    const bool wantCompressed = raw.compressed_size == kZip64Marker;
    if (values) *values = Zip64Values();
    std::vector<unsigned char> extra(raw.size_file_extra);
    unz_file_info64 again;
    if (!extra.empty() &&
        unzGetCurrentFileInfo64(zip, &again, nullptr, 0, extra.data(), static_cast<uLong>(extra.size()), nullptr,
                                0) != UNZ_OK)
        return false;
    size_t at = 0;
    while (at + 4 <= extra.size()) {
        const unsigned id = extra[at] | (extra[at + 1] << 8);
        const size_t size = extra[at + 2] | (extra[at + 3] << 8);
        const size_t data = at + 4;
        if (data + size > extra.size()) break;
        if (id == 1) {
            size_t field = data;
            const size_t end = data + size;
            if (wantUncompressed) {
                if (field + 8 > end) return false;
                raw.uncompressed_size = ReadLE64(&extra[field]);
                field += 8;
            }
            if (wantCompressed) {
                if (field + 8 > end) return false;
                raw.compressed_size = ReadLE64(&extra[field]);
                field += 8;
            }
            if (values) {
                values->compressedMarked = wantCompressed;
                // The central entry has no field for its offset here: a further value in the
                // field is there only when the offset is marked.
                if (field + 8 <= end) {
                    values->offsetMarked = true;
                    values->offset = ReadLE64(&extra[field]);
                }
            }
            return true;
        }
        at = data + size;
    }
    return !wantUncompressed && !wantCompressed;
}

// The bytes of an entry the zip library cannot read itself (it would take the 0xFFFFFFFF
// markers as its sizes): read from the archive file and inflated here. Read gives the
// count of bytes, 0 at the end, or a negative zlib or errno value.
class Zip64EntryReader {
public:
    ~Zip64EntryReader() {
        if (m_inflating) inflateEnd(&m_z);
        if (m_file) std::fclose(m_file);
    }
    // False with the reason when the entry's data cannot be found.
    bool Open(const std::string& path, uint64_t dataAt, uint64_t compressed, bool deflated, std::string& why) {
        m_file = std::fopen(path.c_str(), "rb");
        if (!m_file) {
            why = "the archive cannot be opened again";
            return false;
        }
        if (fseeko(m_file, static_cast<off_t>(dataAt), SEEK_SET) != 0) {
            why = "its data offset is outside the archive";
            return false;
        }
        m_left = compressed;
        m_deflated = deflated;
        if (deflated) {
            std::memset(&m_z, 0, sizeof(m_z));
            if (inflateInit2(&m_z, -MAX_WBITS) != Z_OK) {
                why = "no inflater";
                return false;
            }
            m_inflating = true;
        }
        return true;
    }
    int Read(char* out, int size) {
        if (!m_deflated) {
            if (m_left == 0) return 0;
            const size_t want = m_left < uint64_t(size) ? size_t(m_left) : size_t(size);
            const size_t n = std::fread(out, 1, want, m_file);
            if (n < want) return Z_ERRNO;
            m_left -= n;
            return static_cast<int>(n);
        }
        if (m_ended) return 0;
        m_z.next_out = reinterpret_cast<Bytef*>(out);
        m_z.avail_out = static_cast<uInt>(size);
        while (m_z.avail_out > 0 && !m_ended) {
            if (m_z.avail_in == 0) {
                if (m_left == 0) return Z_DATA_ERROR;  // the stream needs more than the entry holds
                const size_t want = m_left < sizeof(m_in) ? size_t(m_left) : sizeof(m_in);
                const size_t n = std::fread(m_in, 1, want, m_file);
                if (n < want) return Z_ERRNO;
                m_left -= n;
                m_z.next_in = m_in;
                m_z.avail_in = static_cast<uInt>(n);
            }
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                m_ended = true;
            } else if (rc != Z_OK) {
                return rc < 0 ? rc : Z_DATA_ERROR;
            }
        }
        return size - static_cast<int>(m_z.avail_out);
    }

private:
    FILE* m_file = nullptr;
    uint64_t m_left = 0;
    bool m_deflated = false;
    bool m_inflating = false;
    bool m_ended = false;
    z_stream m_z;
    Bytef m_in[16384];
};

// The start of an entry's data from its local header at `offset`; false when there is none.
bool LocalDataStart(const std::string& path, uint64_t offset, uint64_t& dataAt) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char h[30];
    const bool read = fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(h, 1, 30, f) == 30;
    std::fclose(f);
    if (!read || h[0] != 'P' || h[1] != 'K' || h[2] != 3 || h[3] != 4) return false;
    dataAt = offset + 30 + (h[26] | (h[27] << 8)) + (h[28] | (h[29] << 8));
    return true;
}

// Starts the disk write of what `out` holds so far, so that a later flush of the file
// waits for less; the bytes stay as they are whatever this does.
void StartWriteBack(std::FILE* out) {
    std::fflush(out);
#ifdef __linux__
    ::sync_file_range(fileno(out), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

}  // namespace

Unzipper::Unzipper(const char* path) : m_zip(nullptr), m_extracted(0) {
    m_defaultFolder[0] = '\0';
    OpenZip(path);
}

Unzipper::~Unzipper() { CloseZip(); }

bool Unzipper::OpenZip(const char* path) {
    CloseZip();
    if (path == nullptr || *path == '\0') return false;
    const std::string p(path);
    const size_t dot = p.rfind('.');
    const std::string folder = dot == std::string::npos ? p : p.substr(0, dot);
    if (folder.size() > sizeof(m_defaultFolder) - 1) return false;
    m_zip = unzOpen64(path);
    m_path = m_zip ? p : std::string();
    m_extracted = 0;
    if (m_zip) std::memcpy(m_defaultFolder, folder.c_str(), folder.size() + 1);
    return m_zip != nullptr;
}

bool Unzipper::CloseZip() {
    int rc = UNZ_OK;
    if (m_zip) {
        unzCloseCurrentFile(Zip(m_zip));
        rc = unzClose(Zip(m_zip));
        m_zip = nullptr;
    }
    m_defaultFolder[0] = '\0';
    m_path.clear();
    return rc == UNZ_OK;
}

int Unzipper::GetFileCount() {
    if (!m_zip) return 0;
    unz_global_info64 info;
    if (unzGetGlobalInfo64(Zip(m_zip), &info) != UNZ_OK) return 0;
    return static_cast<int>(info.number_entry);
}

bool Unzipper::MatchesExt(const char* ext) {
    if (ext == nullptr || *ext == '\0') return true;
    UZ_FileInfo info;
    return GetFileInfo(info) && StringUtil::endsWith(info.name, ext);
}

bool Unzipper::GotoFirstFile(const char* ext) {
    if (!m_zip || unzGoToFirstFile(Zip(m_zip)) != UNZ_OK) return false;
    if (MatchesExt(ext)) return true;
    return GotoNextFile(ext);
}

bool Unzipper::GotoNextFile(const char* ext) {
    if (!m_zip) return false;
    while (unzGoToNextFile(Zip(m_zip)) == UNZ_OK)
        if (MatchesExt(ext)) return true;
    return false;
}

bool Unzipper::GotoFile(int index) {
    if (!m_zip || index < 0 || index >= GetFileCount()) return false;
    if (unzGoToFirstFile(Zip(m_zip)) != UNZ_OK) return false;
    for (int i = 0; i < index; ++i)
        if (unzGoToNextFile(Zip(m_zip)) != UNZ_OK) return false;
    return true;
}

bool Unzipper::GotoFile(const char* name, bool ignorePath) {
    if (!m_zip || name == nullptr) return false;
    if (unzLocateFile(Zip(m_zip), name, 2) == UNZ_OK) return true;  // 2: case-insensitive
    if (!ignorePath) return false;
    if (unzGoToFirstFile(Zip(m_zip)) != UNZ_OK) return false;
    do {
        UZ_FileInfo info;
        if (GetFileInfo(info) && StringUtil::EqualIC(StringUtil::ExtractPathLastName(info.name), name)) return true;
    } while (unzGoToNextFile(Zip(m_zip)) == UNZ_OK);
    return false;
}

bool Unzipper::GetFileInfo(UZ_FileInfo& info) {
    std::memset(&info, 0, sizeof(info));
    if (!m_zip) return false;
    unz_file_info64 raw;
    if (unzGetCurrentFileInfo64(Zip(m_zip), &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // A name cut to the buffer could land on another entry's file.
    if (raw.size_filename > sizeof(info.name) - 1) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry name of %d bytes is too long, refused", raw.size_filename);
        return false;
    }
    if (unzGetCurrentFileInfo64(Zip(m_zip), &raw, info.name, sizeof(info.name) - 1, nullptr, 0, info.comment,
                                sizeof(info.comment) - 1) != UNZ_OK)
        return false;
    if (!ReadZip64Sizes(Zip(m_zip), raw)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s has no zip64 field for its sizes, refused", info.name);
        return false;
    }
    for (char* c = info.name; *c; ++c)
        if (*c == '\\') *c = '/';
    info.versionMadeBy = static_cast<uint32_t>(raw.version);
    info.versionNeeded = static_cast<uint32_t>(raw.version_needed);
    info.flags = static_cast<uint32_t>(raw.flag);
    info.compressionMethod = static_cast<uint32_t>(raw.compression_method);
    info.dosDate = static_cast<uint32_t>(raw.dosDate);
    info.crc32 = static_cast<uint32_t>(raw.crc);
    info.compressedSize = static_cast<uint32_t>(raw.compressed_size);
    info.uncompressedSize = static_cast<uint32_t>(raw.uncompressed_size);
    info.unpackedSize = static_cast<uint64_t>(raw.uncompressed_size);
    info.internalAttributes = static_cast<uint32_t>(raw.internal_fa);
    info.externalAttributes = static_cast<uint32_t>(raw.external_fa);
    const size_t len = std::strlen(info.name);
    info.isFolder = len > 0 && info.name[len - 1] == '/';
    return true;
}

bool Unzipper::GetFileInfo(int index, UZ_FileInfo& info) {
    if (!GotoFile(index)) {
        std::memset(&info, 0, sizeof(info));
        return false;
    }
    return GetFileInfo(info);
}

bool Unzipper::UnzipFile(UnzipProgressCallback callback, void* user, const char* folder,
                         bool ignorePath, const std::vector<std::string>* filter, bool packaged) {
    if (!m_zip) return false;
    const std::string dir = folder ? folder : m_defaultFolder;
    if (!XFS::CreateDirectoryX(dir, packaged)) {
        if (g_pTrace) g_pTrace->TraceErrorLn(" Create folder fail 1, folder name: %s", dir);
        return false;
    }

    UZ_FileInfo info;
    if (!GetFileInfo(info)) return false;
    std::string name = info.name;

    if (filter) {
        const std::string* match = nullptr;
        for (const std::string& f : *filter) {
            if (name.compare(0, f.size(), f) == 0) {
                match = &f;
                break;
            }
        }
        if (!match) return true;  // not selected: skipped, not counted
        const std::string last = StringUtil::ExtractLastDirName(*match);
        const size_t at = last.empty() ? std::string::npos : name.find(last);
        if (at != std::string::npos) name = name.substr(at);
    }
    if (!info.isFolder && ignorePath) name = StringUtil::ExtractPathLastName(name);

    // The entry must stay inside the folder, name something in it and not be a link.
    std::string relative;
    if (!MakeSafeEntryPath(name, relative)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s leaves the folder, refused", name);
        return false;
    }
    if (relative.empty() || relative == "/") {
        if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry '%s' names no file in the folder, refused", info.name);
        return false;
    }
    const uint32_t unixMode = info.externalAttributes >> 16;
    if ((info.versionMadeBy >> 8) == 3 && (unixMode & 0170000) == 0120000) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s is a symbolic link, refused", info.name);
        return false;
    }

    std::string destination = dir;
    StringUtil::trim(destination);
    if (!destination.empty() && destination.back() != '/') destination += '/';
    destination += relative;

    if (info.isFolder) {
        if (!XFS::CreateDirectoryX(destination, packaged) && g_pTrace)
            g_pTrace->TraceErrorLn("Create folder fail 2, folder name: %s", destination);
        return XFS::ExistDirectory(destination, packaged);
    }

    StringUtil::Replace(destination, '\\', '/');
    const std::string holder = StringUtil::ExtractDirName(XFS::GetFullPath(destination, packaged));
    if (!holder.empty() && !XFS::CreateDirectoryX(holder, packaged)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Create folder fail 2, folder name: %s", holder);
        return false;
    }
    // The zip library hands out bytes it cannot decode as they are: take only stored and
    // deflated entries, unencrypted.
    if ((info.compressionMethod != 0 && info.compressionMethod != Z_DEFLATED) || (info.flags & 1)) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Unzip: entry %s uses compression method %d%s, which cannot be read", info.name,
                                   info.compressionMethod, (info.flags & 1) ? " with encryption" : "");
        return false;
    }
    unz_file_info64 sizes;
    Zip64Values zip64;
    const bool listed = unzGetCurrentFileInfo64(Zip(m_zip), &sizes, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    // The library checks the checksum itself once it has given the size it knows.
    const bool libraryKnowsSize = listed && sizes.uncompressed_size != kZip64Marker;
    if (!listed || !ReadZip64Sizes(Zip(m_zip), sizes, &zip64)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s has no readable sizes, refused", info.name);
        return false;
    }
    // With its compressed size or offset in the zip64 field the entry is read here.
    const bool ownReader = zip64.compressedMarked || zip64.offsetMarked;
    // What the library does not check is checked here, on the bytes as they pass.
    const bool ownChecksum = ownReader || !libraryKnowsSize;
    Zip64EntryReader own;
    if (ownReader) {
        uint64_t dataAt = 0;
        std::string why = "its local header is missing";
        bool found = false;
        if (zip64.offsetMarked) {
            found = LocalDataStart(m_path, zip64.offset, dataAt);
        } else if (unzOpenCurrentFile(Zip(m_zip)) == UNZ_OK) {
            dataAt = unzGetCurrentFileZStreamPos64(Zip(m_zip));
            unzCloseCurrentFile(Zip(m_zip));
            found = true;
        }
        if (!found || !own.Open(m_path, dataAt, sizes.compressed_size, info.compressionMethod == Z_DEFLATED, why)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s cannot be opened in the archive: %s", info.name, why);
            return false;
        }
    }
    FILE* out = XFS::OpenFileX(destination, "wb", packaged);
    if (!out) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s: cannot write %s", info.name, destination);
        return false;
    }
    std::setvbuf(out, nullptr, _IONBF, 0);  // each block goes to the file in one write, uncopied
    if (!ownReader && unzOpenCurrentFile(Zip(m_zip)) != UNZ_OK) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s cannot be opened in the archive", info.name);
        std::fclose(out);
        XFS::DeleteFileX(destination, packaged);
        return false;
    }

    ++m_extracted;
    if (callback) callback(user, GetFileCount(), m_extracted, destination.c_str());

    // Large blocks for large entries, so a big file is written in few calls; the buffer
    // grows to the largest entry's block and is used again for the next.
    const uint64_t kMaxBlock = 256 * 1024;
    const size_t wanted = static_cast<size_t>(std::max<uint64_t>(2048, std::min<uint64_t>(kMaxBlock, sizes.uncompressed_size)));
    if (m_block.size() < wanted) m_block.resize(wanted);
    char* const block = m_block.data();
    const unsigned blockSize = static_cast<unsigned>(wanted);
    // A large entry starts its disk write every few megabytes, and every entry when whole.
    const uint64_t kWriteBackBytes = 8 * 1024 * 1024;
    uint64_t writeBackAt = kWriteBackBytes;
    bool ok = false;
    uint64_t written = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const int n = ownReader ? own.Read(block, static_cast<int>(blockSize))
                                : unzReadCurrentFile(Zip(m_zip), block, blockSize);
        if (n == 0) {
            ok = true;
            break;
        }
        if (n < 0) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s does not decode (error %d)", info.name, n);
            break;
        }
        written += static_cast<uint64_t>(n);
        // The library stops at the size it read itself, which for a zip64 entry may be
        // the 0xFFFFFFFF marker: stop at the real one.
        if (written > sizes.uncompressed_size) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("Unzip: entry %s gives more than the %llu bytes it declares", info.name,
                                       static_cast<unsigned long long>(sizes.uncompressed_size));
            break;
        }
        if (ownChecksum) crc = crc32(crc, reinterpret_cast<const Bytef*>(block), static_cast<uInt>(n));
        if (std::fwrite(block, 1, static_cast<size_t>(n), out) < static_cast<size_t>(n)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Unzip: write of %s failed", destination);
            break;
        }
        if (written >= writeBackAt) {
            StartWriteBack(out);
            writeBackAt = written + kWriteBackBytes;
        }
    }
    if (ok) StartWriteBack(out);
    if (std::fclose(out) != 0) {
        if (ok && g_pTrace) g_pTrace->TraceErrorLn("Unzip: write of %s failed", destination);
        ok = false;
    }
    // The library checks the checksum only once the size it knows has been read: a
    // whole entry of a size it knows is checked by its close, any other here.
    if (ok && written != sizes.uncompressed_size) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Unzip: entry %s gave %llu bytes of the %llu it declares", info.name,
                                   static_cast<unsigned long long>(written),
                                   static_cast<unsigned long long>(sizes.uncompressed_size));
        ok = false;
    }
    if ((!ownReader && unzCloseCurrentFile(Zip(m_zip)) != UNZ_OK) || (ok && ownChecksum && crc != sizes.crc)) {
        if (ok && g_pTrace) g_pTrace->TraceErrorLn("Unzip: entry %s does not match its checksum", info.name);
        ok = false;
    }
    if (!ok) XFS::DeleteFileX(destination, packaged);  // never leave wrong bytes in place
    return ok;
}

bool Unzipper::UnzipFile(int index, const char* folder, bool ignorePath) {
    if (!GotoFile(index)) return false;
    return UnzipFile(nullptr, nullptr, folder, ignorePath, nullptr, false);
}

bool Unzipper::UnzipTo(const char* folder, UnzipProgressCallback callback, void* user,
                       bool ignorePath, const std::vector<std::string>* filter, bool packaged) {
    if (!m_zip || folder == nullptr) return false;
    if (!XFS::CreateDirectoryX(folder, packaged)) return false;
    if (GetFileCount() == 0 || unzGoToFirstFile(Zip(m_zip)) != UNZ_OK) return false;
    do {
        if (!UnzipFile(callback, user, folder, ignorePath, filter, packaged)) return false;
    } while (unzGoToNextFile(Zip(m_zip)) == UNZ_OK);
    return true;
}

bool Unzipper::Unzip(bool ignorePath) {
    const std::string folder = m_defaultFolder;
    return UnzipTo(folder.c_str(), nullptr, nullptr, ignorePath, nullptr, false);
}

bool Unzipper::ListEntries(std::vector<std::pair<std::string, uint64_t>>& entries) {
    entries.clear();
    if (!m_zip) return false;
    if (GetFileCount() == 0) return true;
    if (unzGoToFirstFile(Zip(m_zip)) != UNZ_OK) return false;
    int rc = UNZ_OK;
    do {
        UZ_FileInfo info;
        if (!GetFileInfo(info)) return false;
        entries.emplace_back(info.name, info.unpackedSize);
    } while ((rc = unzGoToNextFile(Zip(m_zip))) == UNZ_OK);
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

bool Unzipper::Unzip(const char* zipPath, UnzipProgressCallback callback, void* user,
                     const char* folder, bool ignorePath, const std::vector<std::string>* filter,
                     bool packaged) {
    Unzipper reader(zipPath);
    if (!reader.m_zip) return false;
    return reader.UnzipTo(folder, callback, user, ignorePath, filter, packaged);
}

bool XZip::ListEntries(const char* zipPath, std::vector<std::pair<std::string, uint64_t>>& entries) {
    entries.clear();
    if (zipPath == nullptr) return false;
    Unzipper reader(zipPath);
    return reader.ListEntries(entries);
}

bool XZip::Unzip(const char* zipPath, const std::vector<std::string>* filter, bool packaged,
                 const char* folder, UnzipProgressCallback callback, void* user) {
    if (zipPath == nullptr) return false;
    std::string destination;
    if (folder) {
        destination = StringUtil::standardiseDir(folder);
    } else {
        std::string base, ext, dir;
        StringUtil::splitFullFilename(zipPath, base, ext, dir);
        destination = StringUtil::standardiseDir(dir + base);
    }
    return Unzipper::Unzip(zipPath, callback, user, destination.c_str(), false, filter, packaged);
}
