// Any bytes as an XCE container: the reader answers a buffer or nothing, never more
// memory than the limits allow.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FileSystem/XCEFile.h"
#include "SrcKernel/Bcl/containers/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = std::make_shared<MemoryStream>(std::string(reinterpret_cast<const char*>(data), size));
    XBufferPtr out = XCEFileReader::Open(stream, false);
    if (out && out->GetDataSize() > 0) {
        volatile char first = out->GetBuffer()[0];
        (void)first;
    }
    return 0;
}
