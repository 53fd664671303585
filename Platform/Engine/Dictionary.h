#pragma once
// Property-list values: strings, integers, reals, booleans and data as plain values;
// dictionaries (entries kept in file order) and arrays as reference-counted engine objects.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Ref.h"
#include "EngineObjectPtr.h"

namespace engine {

class Dictionary;
class Array;

class PlistValue {
public:
    enum Type { kNone, kString, kInteger, kReal, kBoolean, kData, kDictionary, kArray };

    PlistValue() = default;
    static PlistValue fromString(std::string text);
    static PlistValue fromInteger(int64_t v);
    static PlistValue fromReal(double v);
    static PlistValue fromBool(bool v);
    static PlistValue fromData(std::string bytes);
    static PlistValue of(Dictionary* d);  // retains; null gives none
    static PlistValue of(Array* a);

    Type getType() const { return m_type; }
    bool isNone() const { return m_type == kNone; }

    // Conversions in the manner of a text-based reader: numbers and booleans convert
    // among themselves, a string converts when its whole text is a number (or, for
    // booleans, true/false/yes/no). Anything else answers the default.
    int64_t asInt64(int64_t def = 0) const;
    int asInt(int def = 0) const;  // clamped to 32 bits
    double asDouble(double def = 0) const;
    float asFloat(float def = 0) const;
    bool asBool(bool def = false) const;
    // A string's text or data's bytes; a number as decimal text, a boolean as true/false;
    // empty for none, dictionaries and arrays.
    std::string asString() const;
    // The string's text itself; empty for every other type.
    const std::string& text() const;
    Dictionary* asDictionary() const;
    Array* asArray() const;

private:
    Type m_type = kNone;
    std::string m_text;  // string, data
    int64_t m_int = 0;   // integer, boolean
    double m_real = 0;
    EngineObjectPtr<Ref> m_object;
};

class Dictionary : public Ref {
public:
    using Entry = std::pair<std::string, PlistValue>;

    // Held, not autoreleased: safe to make on any thread.
    static EngineObjectPtr<Dictionary> create();

    size_t count() const { return m_entries.size(); }
    // Entries in the order they were first set (file order for a read dictionary).
    const std::vector<Entry>& entries() const { return m_entries; }
    // Null when the key is absent.
    const PlistValue* find(const std::string& key) const;
    // A none value when the key is absent.
    const PlistValue& get(const std::string& key) const;
    // A key already present keeps its place and takes the new value.
    void set(const std::string& key, PlistValue value);

    // Typed reads; an absent key answers the default (an empty text for strings).
    std::string getString(const std::string& key) const { return get(key).asString(); }
    int getInt(const std::string& key, int def = 0) const { return get(key).asInt(def); }
    float getFloat(const std::string& key, float def = 0) const { return get(key).asFloat(def); }
    double getDouble(const std::string& key, double def = 0) const { return get(key).asDouble(def); }
    bool getBool(const std::string& key, bool def = false) const { return get(key).asBool(def); }
    Dictionary* getDictionary(const std::string& key) const { return get(key).asDictionary(); }
    Array* getArray(const std::string& key) const { return get(key).asArray(); }

private:
    Dictionary() = default;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};

class Array : public Ref {
public:
    static EngineObjectPtr<Array> create();

    size_t count() const { return m_items.size(); }
    const std::vector<PlistValue>& items() const { return m_items; }
    // A none value past the end.
    const PlistValue& at(size_t i) const;
    void append(PlistValue value) { m_items.push_back(std::move(value)); }

private:
    Array() = default;
    std::vector<PlistValue> m_items;
};

}  // namespace engine
