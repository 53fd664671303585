// Drives a byte cursor and a net buffer with operations taken from the input, and checks
// them against plain models: no access past the memory, failed steps change nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataStream.h"
#include "XNetBuffer.h"
#include "FuzzCheck.h"

// Cuts the input in two: one cursor reads operation and argument bytes from the first half, and
// each operation acts on a second cursor over the rest or on the net buffer. The cursor is checked
// after every step, while the net buffer is compared with its model string once the operations run
// out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first half drives, the second half is the memory the cursor walks.
    const size_t half = size / 2;
    // The cast is harmless because ops is read from and never written through; the cursor that is
    // written to gets a copy of its bytes.
    basic_buffer ops(const_cast<uint8_t*>(data), half);
    std::string memory(reinterpret_cast<const char*>(data + half), size - half);
    basic_buffer cur(&memory[0], memory.size());
    XNetBuffer<7> net;
    std::string model;

    unsigned char op = 0;
    // Ends when no operation byte is left; an operation without an argument byte runs with arg at
    // 0.
    while ((ops >> op).good()) {
        const size_t before = cur.size();
        const bool wasGood = cur.good();
        unsigned char arg = 0;
        ops >> arg;
        switch (op % 8) {
            case 0: {
                int32_t v = 7;
                cur >> v;
                // With 10 bytes of memory, a read at 6 must succeed and one at 7 must fail, as 7 +
                // 4 is past the end. An earlier failure must also keep failing.
                CHECK(cur.good() == (wasGood && before + 4 <= memory.size()));
                if (cur.fail()) CHECK(v == 7 && cur.size() == before);
                break;
            }
            case 1: {
                std::string s = "x";
                cur >> s;
                // A string read consumes one byte more than the text it returns, so "abc" moves
                // the cursor by 4.
                if (cur.fail()) CHECK(s == "x" && cur.size() == before);
                else CHECK(cur.size() == before + s.size() + 1);
                break;
            }
            case 2:
                cur.skip(arg);
                break;
            case 3:
                cur.seekto(arg);
                break;
            case 4: {
                cur << int16_t(arg);
                break;
            }
            case 5: {
                unsigned char* p = cur.cast<unsigned char>();
                if (p) CHECK(p == reinterpret_cast<unsigned char*>(&memory[before]));
                break;
            }
            case 6:
                cur.clear();
                break;
            case 7: {
                // Yields 0 to 63 equal bytes: arg 130 appends two bytes of value 130.
                const std::string chunk(arg % 64, char(arg));
                net.AppendData(chunk.data(), int64_t(chunk.size()));
                model += chunk;
                break;
            }
        }
        CHECK(cur.size() <= memory.size());
        CHECK(cur.avail_size() == memory.size() - cur.size());
    }
    CHECK(net.GetDataSize() == int32_t(model.size()));
    CHECK(net.GetCapacity() >= net.GetDataSize());
    CHECK(std::memcmp(net.GetBuffer(), model.data(), model.size()) == 0);
    return 0;
}
