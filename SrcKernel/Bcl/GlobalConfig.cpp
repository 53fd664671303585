/*
 * Keeps named values in one map behind a mutex. The text and integer setters wrap their value in a
 * Variant and hand it to the Variant setter, which takes the non-recursive lock for them.
 */
#include "GlobalConfig.h"

void GlobalConfig::SetProperty(const std::string& name, const Variant& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[name] = value;
}

void GlobalConfig::SetProperty(const std::string& name, const std::string& value) {
    Variant v;
    v.SetStringCopy(value);
    SetProperty(name, v);
}

void GlobalConfig::SetProperty(const std::string& name, long long value) {
    Variant v;
    v.SetInt64(value);
    SetProperty(name, v);
}

Variant GlobalConfig::GetProperty(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(name);
    return it == m_values.end() ? Variant() : it->second;
}
