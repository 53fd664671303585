/*
 * Owns one stdio FILE and offers it as a stream. Open comes first; without an open file, reads,
 * positions and lengths give 0, and writes and seeks give false. The destructor closes the file,
 * so dropping the last shared pointer is enough.
 */
#include "FileSystem/StdFileObject.h"

#include <sys/types.h>

#include "FileSystem/XFS.h"

StdFileObject::~StdFileObject() { Close(); }

const char* StdFileObject::ModeOfFlag(enFileFlag flag) {
    // "rb+" keeps the content but needs an existing file, while "wb" creates or empties it. Flags
    // without a case open for reading. In the "+" modes stdio needs a seek or flush between
    // writing and reading.
    switch (static_cast<int>(flag)) {
        case FILE_FLAG_WRITE: return "wb";
        case FILE_FLAG_READWRITE: return "rb+";
        case FILE_FLAG_APPEND: return "ab";
        case FILE_FLAG_READAPPEND: return "ab+";
        default: return "rb";
    }
}

bool StdFileObject::Open(const std::string& path, enFileFlag flag, bool packaged) {
    // Without this close, opening again would leak the earlier FILE.
    if (m_file) {
        Close();
        m_fileName.clear();
    }
    m_fileName = path;
    m_file = XFS::OpenFileX(path, ModeOfFlag(flag), packaged);
    return m_file != nullptr;
}

void StdFileObject::Close() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool StdFileObject::ReadLine(std::string& line) {
    line.clear();
    if (!m_file) return false;
    for (;;) {
        const int c = std::fgetc(m_file);
        // A last line without an end comes back with false but is still in line: "a\r\nb" gives
        // true with "a", then false with "b".
        if (c == EOF) return false;
        if (c == '\n') return true;
        if (c == '\r') {
            const int next = std::fgetc(m_file);
            if (next == '\n') return true;
            // A lone CR stays part of the line.
            if (next != EOF) std::ungetc(next, m_file);
        }
        line += static_cast<char>(c);
    }
}

unsigned long StdFileObject::Read(void* buffer, unsigned long length) {
    if (!m_file || !buffer || length == 0) return 0;
    return static_cast<unsigned long>(std::fread(buffer, 1, length, m_file));
}

bool StdFileObject::Write(const void* data, unsigned long length) {
    // Writing zero bytes counts as failure, so callers skip the call for empty data.
    if (!m_file || !data || length == 0) return false;
    return std::fwrite(data, 1, length, m_file) == length;
}

bool StdFileObject::Seek(int64_t delta) {
    return m_file && fseeko(m_file, static_cast<off_t>(delta), SEEK_CUR) == 0;
}

bool StdFileObject::SeekTo(int64_t position) {
    return m_file && fseeko(m_file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool StdFileObject::SeekToBegin() { return SeekTo(0); }

bool StdFileObject::SeekToEnd() { return m_file && fseeko(m_file, 0, SEEK_END) == 0; }

int64_t StdFileObject::GetPosition() { return m_file ? static_cast<int64_t>(ftello(m_file)) : 0; }

// False when buffered bytes could not reach the file (a full disk, say).
bool StdFileObject::Flush() {
    if (!m_file) return true;
    // The error mark of stdio stays set, so an earlier failed write also makes this false.
    return std::fflush(m_file) == 0 && !std::ferror(m_file);
}

int64_t StdFileObject::GetLength() {
    if (!m_file) return 0;
    // The length is found by seeking to the end, so the position is saved first and put back
    // afterwards.
    const off_t position = ftello(m_file);
    if (position < 0 || fseeko(m_file, 0, SEEK_END) != 0) return 0;
    const off_t length = ftello(m_file);
    fseeko(m_file, position, SEEK_SET);
    return length < 0 ? 0 : static_cast<int64_t>(length);
}
