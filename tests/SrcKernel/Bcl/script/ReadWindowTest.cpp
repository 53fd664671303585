// Scripts read through a window of the stream: lines cut by the window's edge, a carriage
// return whose line feed comes with the next read, lines longer than the window, and
// streams that give a few bytes per read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "SrcKernel/Bcl/script/MemStream.h"
#include "SrcKernel/Bcl/script/TraceLines.h"
#include "script/ResObject.h"
#include "script/ResScript.h"

namespace {

// Gives at most a few bytes per read.
class DribbleStream : public IFileStream {
public:
    explicit DribbleStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    unsigned long Read(void* buffer, unsigned long length) override {
        const size_t n = std::min<size_t>({length, m_bytes.size() - m_at, 1 + m_at % 13});
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return static_cast<unsigned long>(n);
    }
    bool Write(const void*, unsigned long) override { return false; }
    bool Seek(int64_t) override { return false; }
    bool SeekTo(int64_t) override { return false; }
    bool SeekToBegin() override {
        m_at = 0;
        return true;
    }
    bool SeekToEnd() override { return false; }
    int64_t GetPosition() override { return static_cast<int64_t>(m_at); }
    bool Flush() override { return true; }
    int64_t GetLength() override { return static_cast<int64_t>(m_bytes.size()); }
    std::string GetFileName() override { return "dribble"; }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

typedef boost::unordered_map<std::string, std::string> Reference;
typedef std::vector<std::pair<std::string, std::string>> Listing;

struct Script {
    std::string text;
    std::vector<Reference> objects;  // by id - 1
    int lines = 0;
};

void Add(Script& s, const std::string& line) {
    s.text += line;
    ++s.lines;
}

// Objects with values of many lengths and every line ending; the first window's last byte
// is the carriage return of a "\r\n", and one value is longer than the window.
Script Make() {
    const size_t kFirstRead = 256 * 1024 - 2;
    std::mt19937 rng(3);
    Script s;
    Add(s, "\xEF\xBB\xBFMaxID = 0\r\n");
    const char* endings[] = {"\n", "\r\n", "\r"};
    for (int id = 1; id <= 400; ++id) {
        Add(s, "Object O" + std::to_string(id) + " = " + std::to_string(id) + "\r\n");
        Add(s, "{\n");
        s.objects.emplace_back(11);
        const int n = 1 + static_cast<int>(rng() % 6);
        for (int p = 0; p < n; ++p) {
            const std::string key = "k" + std::to_string(rng() % 9);
            size_t length = rng() % 5000;
            if (id == 1 && p == 0) {
                // Ends the line with "\r\n" whose '\r' is the last byte of the first read.
                const std::string head = "\t" + key + " = ";
                length = kFirstRead - 1 - s.text.size() - head.size();
            }
            if (id == 200 && p == 0) length = 700 * 1024;
            std::string value(length, 'x');
            for (size_t i = 0; i < length; i += 97) value[i] = char('a' + i % 26);
            if (!value.empty()) value.back() = 'z';
            Add(s, "\t" + key + " = " + value + (id == 1 && p == 0 ? "\r\n" : endings[rng() % 3]));
            s.objects.back()[key] = value;
        }
        Add(s, "}\n");
    }
    EXPECT_EQ('\r', s.text[kFirstRead - 1]);
    EXPECT_EQ('\n', s.text[kFirstRead]);
    return s;
}

void ExpectLoaded(const Script& s, IFileStreamPtr stream) {
    ResScript script;
    ASSERT_TRUE(script.LoadScript(stream, false));
    ASSERT_EQ(400u, script.GetMaxID());
    for (unsigned long id = 1; id <= 400; ++id) {
        IResObject* o = script.GetResObject(id);
        ASSERT_NE(nullptr, o);
        Listing listed;
        for (std::string k = o->GetFirstProperty(); !k.empty(); k = o->GetNextProperty())
            listed.emplace_back(k, o->GetPropertyString(k.c_str(), ""));
        const Reference& ref = s.objects[id - 1];
        const Listing expected(ref.begin(), ref.end());
        ASSERT_EQ(expected, listed) << "object " << id;
    }
}

}  // namespace

TEST(ReadWindow, WholeAndDribbledStreamsGiveEveryValue) {
    const Script s = Make();
    ExpectLoaded(s, MemStream(s.text));
    ExpectLoaded(s, IFileStreamPtr(new DribbleStream(s.text)));
}

TEST(ReadWindow, LineNumbersCountACarriageReturnAndItsLineFeedOnce) {
    Script s = Make();
    Add(s, "\tno equals sign\n");
    RecordingTrace trace;
    ResScript script;
    ASSERT_FALSE(script.LoadScript(MemStream(s.text, "big.scp"), false));
    bool named = false;
    for (const auto& line : trace.Lines())
        named |= line.second.find("第 " + std::to_string(s.lines) + " 行") != std::string::npos;
    EXPECT_TRUE(named) << "line " << s.lines;
}
