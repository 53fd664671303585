#pragma once
// A small object interface over jsoncpp values, with typed getters and defaults.
#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

class XJsonObject;
typedef std::shared_ptr<XJsonObject> XJsonObjectPtr;

// Parses text; an empty pointer when it is not JSON.
XJsonObjectPtr XParseJsonString(const std::string& text);

class XJsonObject {
public:
    explicit XJsonObject(const Json::Value& value);

    std::string GetStringValue(const std::string& key, const std::string& defaultValue);
    int32_t GetInt32Value(const std::string& key, const int32_t& defaultValue);
    int32_t GetTimeValue(const std::string& key, const int32_t& defaultValue);  // seconds
    int64_t GetInt64Value(const std::string& key, const int64_t& defaultValue);
    bool GetBoolValue(const std::string& key, const bool& defaultValue);

    // The member as a new wrapper; empty when there is none.
    XJsonObjectPtr GetObjectValue(const std::string& key);

private:
    friend class XJsonObjectIterator;
    Json::Value Member(const std::string& key, const Json::Value& defaultValue) const;

    std::shared_ptr<Json::Value> m_value;
};

// Walks the elements of an object or an array.
class XJsonObjectIterator {
public:
    explicit XJsonObjectIterator(XJsonObjectPtr object);

    bool HasNext() const;
    // Only while HasNext() is true.
    XJsonObjectPtr Next();

private:
    XJsonObjectPtr m_object;
    std::shared_ptr<Json::ValueConstIterator> m_it;
};
