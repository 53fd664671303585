// Version texts as the updater reads them from its record and a patch server's files:
// any text reads as some version, its text form reads back as the same version, and a
// text the record calls readable reads at all.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "UpdateUtility.h"
#include "Version.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string first = text.substr(0, text.find('\0'));
    CVersion v;
    const bool read = v.Init(first.c_str());
    CHECK(read == !first.empty());
    if (CVersion::IsReadable(first)) CHECK(read);
    const std::string shown = v.GetString();
    CHECK(CVersion::IsReadable(shown));
    CHECK(CVersion(shown) == v);
    CHECK(CVersion(shown).GetString() == shown);
    // The package URL of a patch keeps what comes before its file name.
    const size_t cut = first.size() / 2;
    const std::string url = first.substr(0, cut), postfix = first.substr(cut);
    const std::string named = AddPostFixToURLFileName(url, postfix);
    const size_t slash = url.find_last_of("/\\");
    if (slash != std::string::npos) CHECK(named.compare(0, slash + 1, url, 0, slash + 1) == 0);
    if (postfix.empty()) CHECK(named == url);
    return 0;
}
