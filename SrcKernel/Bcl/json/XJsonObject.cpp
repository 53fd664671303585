/*
 * Parses JSON text into shared wrappers and reads members through getters that fall back on the
 * caller's default. A typed getter takes a copy of the member from Member and converts it in
 * Converted, which turns jsoncpp's exceptions into the default. GetObjectValue and the iterator
 * wrap copies as well, so a child stays valid after its parent is gone.
 */
#include "json/XJsonObject.h"

#include <json/reader.h>

#include <memory>
#include <sstream>

#include "ITrace.h"

// Whole inputs may hold tokens or passwords: they go to the trace at the debug level only.

XJsonObjectPtr XParseJsonString(const std::string& text) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Text such as [1,] is refused.
    builder["allowTrailingCommas"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    // The end is given by length, so a NUL inside the text does not cut the input short.
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        if (g_pTrace) {
            g_pTrace->TraceErrorLn("fail to parse %s", "json text of " + std::to_string(text.size()) + " bytes");
        }
        if (g_pTrace) g_pTrace->TraceDebugLn("fail to parse %s", text);
        return XJsonObjectPtr();
    }
    return std::make_shared<XJsonObject>(value);
}

XJsonObject::XJsonObject(const Json::Value& value) : m_value(std::make_shared<Json::Value>(value)) {}

Json::Value XJsonObject::Member(const std::string& key, const Json::Value& defaultValue) const {
    // Only objects have members by name (jsoncpp refuses the lookup on anything else).
    if (!m_value->isObject()) return defaultValue;
    // The default stands in only for a missing key. A member that is present but null is returned
    // as null, which converts to an empty string, 0 or false: with a default of 7, GetInt32Value
    // answers 0.
    return m_value->get(key, defaultValue);
}

namespace {

// jsoncpp throws when a value cannot take the asked type: the caller gets its default.
template <class T, class Convert>
T Converted(const Json::Value& value, const std::string& key, const T& defaultValue,
            Convert convert) {
    // The string "abc" asked for as an integer throws and gives the default, as does 3000000000
    // asked for as 32 bits; 3.7 is cut to 3.
    try {
        return convert(value);
    } catch (const Json::Exception& e) {
        if (g_pTrace) g_pTrace->TraceErrorLn("json value %s: %s", key, e.what());
        return defaultValue;
    }
}

}  // namespace

// The default is wrapped as a JSON value, so a missing member takes the same conversion path as a
// present one.
std::string XJsonObject::GetStringValue(const std::string& key, const std::string& defaultValue) {
    return Converted(Member(key, Json::Value(defaultValue)), key, defaultValue,
                     [](const Json::Value& v) { return v.asString(); });
}

int32_t XJsonObject::GetInt32Value(const std::string& key, const int32_t& defaultValue) {
    return Converted(Member(key, Json::Value(static_cast<Json::Int>(defaultValue))), key,
                     defaultValue, [](const Json::Value& v) { return static_cast<int32_t>(v.asInt()); });
}

int32_t XJsonObject::GetTimeValue(const std::string& key, const int32_t& defaultValue) {
    return GetInt32Value(key, defaultValue);
}

int64_t XJsonObject::GetInt64Value(const std::string& key, const int64_t& defaultValue) {
    return Converted(Member(key, Json::Value(static_cast<Json::Int64>(defaultValue))), key,
                     defaultValue, [](const Json::Value& v) { return static_cast<int64_t>(v.asInt64()); });
}

bool XJsonObject::GetBoolValue(const std::string& key, const bool& defaultValue) {
    return Converted(Member(key, Json::Value(defaultValue)), key, defaultValue,
                     [](const Json::Value& v) { return v.asBool(); });
}

XJsonObjectPtr XJsonObject::GetObjectValue(const std::string& key) {
    // The membership test must come first: operator[] on a non-const value would insert a null
    // member under a missing key.
    if (!m_value->isObject() || !m_value->isMember(key)) return XJsonObjectPtr();
    return std::make_shared<XJsonObject>((*m_value)[key]);
}

XJsonObjectIterator::XJsonObjectIterator(XJsonObjectPtr object) : m_object(std::move(object)) {
    static const Json::Value kNothing;
    const Json::Value& value = m_object ? *m_object->m_value : kNothing;
    for (Json::ValueConstIterator it = value.begin(); it != value.end(); ++it) {
        if (g_pTrace) g_pTrace->TraceDebugLn("%s", it->toStyledString());
    }
    // The position points into the value that m_object keeps alive. It is held by shared pointer,
    // so copies of this iterator advance together.
    m_it = std::make_shared<Json::ValueConstIterator>(value.begin());
}

bool XJsonObjectIterator::HasNext() const {
    if (!m_object) return false;
    // The cast selects the const end(), which matches the type of the stored iterator.
    return *m_it != static_cast<const Json::Value&>(*m_object->m_value).end();
}

XJsonObjectPtr XJsonObjectIterator::Next() {
    if (!HasNext()) return XJsonObjectPtr();
    // The member's name is not passed on. An element that is not itself an object answers the
    // typed getters with their defaults.
    XJsonObjectPtr element = std::make_shared<XJsonObject>(**m_it);
    ++*m_it;
    return element;
}
