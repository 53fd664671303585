#include "GameConstants.h"

namespace {
const GameConstant kConstants[] = {
#include "GameConstants.inc"
};
}  // namespace

const GameConstant* GameConstants(size_t* count) {
    if (count) *count = sizeof(kConstants) / sizeof(kConstants[0]);
    return kConstants;
}
