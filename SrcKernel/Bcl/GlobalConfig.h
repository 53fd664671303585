#pragma once
// Named configuration values, safe to use from any thread.
#include <mutex>
#include <string>

#include <boost/unordered_map.hpp>

#include "Variant.h"

class GlobalConfig {
public:
    void SetProperty(const std::string& name, const Variant& value);
    // Kept as an owned copy of the text.
    void SetProperty(const std::string& name, const std::string& value);
    void SetProperty(const std::string& name, long long value);
    // A copy of the value; an empty Variant when the name is unknown.
    Variant GetProperty(const std::string& name) const;

private:
    mutable std::mutex m_mutex;
    boost::unordered_map<std::string, Variant> m_values;
};
