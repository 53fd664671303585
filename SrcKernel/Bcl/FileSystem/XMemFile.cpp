/*
 * Serves reads, writes and seeks from one owned memory block through a single position that stays
 * between 0 and the length. Read and Write advance it, the relative and absolute seeks refuse a
 * target outside that range, and with a null block the calls fail or answer 0 or an empty name.
 */
#include "FileSystem/XMemFile.h"

#include <cstring>

#include "ITrace.h"

XMemFile::XMemFile(unsigned char* data, uint32_t length, const std::string& name, enFileFlag flag)
    : m_data(data), m_length(length), m_fileName(name), m_flag(flag) {
    if (m_length == 0) {
        if (g_pTrace) g_pTrace->TraceLn("XMemFile len <= 0!");
    }
    // A null block counts as empty whatever length was passed in, so checks on either field refuse
    // access.
    if (!m_data) {
        if (g_pTrace) g_pTrace->TraceLn("XMemFile pData is null!");
        m_length = 0;
    }
    if (m_flag & FILE_FLAG_APPEND) {
        if (g_pTrace) g_pTrace->TraceLn("XMemFile flag has APPEND tag, ignore it!");
    }
}

XMemFile::~XMemFile() { delete[] m_data; }

unsigned long XMemFile::Read(void* buffer, unsigned long length) {
    if (!m_data || m_length == 0 || !buffer) return 0;
    // m_position never exceeds m_length, so the subtraction cannot wrap; with 10 bytes left,
    // asking for 16 copies 10.
    const uint32_t left = m_length - m_position;
    const uint32_t n = length < left ? static_cast<uint32_t>(length) : left;
    std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
}

bool XMemFile::Write(const void* data, unsigned long length) {
    if (!(m_flag & FILE_FLAG_WRITE)) return false;
    if (!m_data || m_length == 0 || !data) return false;
    // Unlike Read, a request that does not fit copies nothing and leaves the position alone.
    if (length > static_cast<unsigned long>(m_length - m_position)) return false;
    std::memcpy(m_data + m_position, data, length);
    m_position += static_cast<uint32_t>(length);
    return true;
}

bool XMemFile::Seek(int64_t delta) {
    if (!m_data || m_length == 0) return false;
    const int64_t target = static_cast<int64_t>(m_position) + delta;
    // Standing exactly at m_length is allowed; the next Read then returns 0.
    if (target < 0 || target > static_cast<int64_t>(m_length)) return false;
    m_position = static_cast<uint32_t>(target);
    return true;
}

bool XMemFile::SeekTo(int64_t position) {
    if (!m_data || m_length == 0) return false;
    if (position < 0 || position > static_cast<int64_t>(m_length)) return false;
    m_position = static_cast<uint32_t>(position);
    return true;
}

bool XMemFile::SeekToBegin() {
    m_position = 0;
    return m_data && m_length != 0;
}

bool XMemFile::SeekToEnd() {
    if (!m_data) return false;
    m_position = m_length;
    return true;
}

int64_t XMemFile::GetPosition() { return (m_data && m_length) ? m_position : 0; }

bool XMemFile::Flush() { return m_data != nullptr; }

int64_t XMemFile::GetLength() { return m_data ? m_length : 0; }

std::string XMemFile::GetFileName() { return m_data ? m_fileName : std::string(); }
