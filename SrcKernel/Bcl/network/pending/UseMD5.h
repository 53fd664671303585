#pragma once
// MD5 of a text as 32 upper-case hexadecimal digits (stand-in for the crypt service).
#include <string>

#include <boost/uuid/detail/md5.hpp>

inline std::string PendingMD5Hex(const std::string& text) {
    boost::uuids::detail::md5 md5;
    md5.process_bytes(text.data(), text.size());
    boost::uuids::detail::md5::digest_type digest;
    md5.get_digest(digest);
    // This boost version hands the digest out as four words, each holding its four
    // bytes most significant first.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int w = 0; w < 4; ++w) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            const unsigned b = (digest[w] >> shift) & 0xFF;
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}
