#include "texture/Etc1Pair.h"

#include "DataStream.h"

namespace {

// One part: size word, PKM header, blocks. The blocks must be exactly what the padded
// size takes and must lie inside the data.
bool ReadPart(basic_buffer& in, Etc1Part* part) {
    int32_t total = 0;
    in >> total >> part->header;
    if (in.fail()) return false;
    const int64_t length = int64_t(total) - int64_t(sizeof(ETCHeader));
    if (length < 0 || length != part->header.GetDataLength()) return false;
    if (uint64_t(length) > in.avail_size()) return false;
    part->data = in.current();
    part->size = int32_t(length);
    in.skip(size_t(length));
    return in.good();
}

}  // namespace

bool ParseEtc1Pair(const void* data, int32_t size, Etc1Pair* pair) {
    if (!data || size <= 0) return false;
    basic_buffer in(const_cast<void*>(data), size_t(size));
    return ReadPart(in, &pair->color) && ReadPart(in, &pair->alpha);
}
