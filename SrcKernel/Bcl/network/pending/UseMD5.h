#pragma once
// MD5 of a text as 32 upper-case hexadecimal digits (stand-in for the crypt service).
#include <string>

#include <boost/uuid/detail/md5.hpp>

inline std::string PendingMD5Hex(const std::string& text) {
    boost::uuids::detail::md5 md5;
    md5.process_bytes(text.data(), text.size());
    boost::uuids::detail::md5::digest_type digest;
    md5.get_digest(digest);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&digest[0]);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}
