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
    static PlistValue String(std::string text);
    static PlistValue Integer(int64_t v);
    static PlistValue Real(double v);
    static PlistValue Boolean(bool v);
    static PlistValue Data(std::string bytes);
    static PlistValue Of(Dictionary* d);  // retains; null gives none
    static PlistValue Of(Array* a);

    Type GetType() const { return m_type; }
    bool IsNone() const { return m_type == kNone; }

    // Conversions in the manner of a text-based reader: numbers and booleans convert
    // among themselves, a string converts when its whole text is a number (or, for
    // booleans, true/false/yes/no). Anything else answers the default.
    int64_t AsInt64(int64_t def = 0) const;
    int AsInt(int def = 0) const;  // clamped to 32 bits
    double AsDouble(double def = 0) const;
    float AsFloat(float def = 0) const;
    bool AsBool(bool def = false) const;
    // A string's text or data's bytes; a number as decimal text, a boolean as true/false;
    // empty for none, dictionaries and arrays.
    std::string AsString() const;
    // The string's text itself; empty for every other type.
    const std::string& Text() const;
    Dictionary* AsDictionary() const;
    Array* AsArray() const;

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

    static EngineObjectPtr<Dictionary> Create();

    size_t Count() const { return m_entries.size(); }
    // Entries in the order they were first set (file order for a read dictionary).
    const std::vector<Entry>& Entries() const { return m_entries; }
    // Null when the key is absent.
    const PlistValue* Find(const std::string& key) const;
    // A none value when the key is absent.
    const PlistValue& Get(const std::string& key) const;
    // A key already present keeps its place and takes the new value.
    void Set(const std::string& key, PlistValue value);

    // Typed reads; an absent key answers the default (an empty text for strings).
    std::string GetString(const std::string& key) const { return Get(key).AsString(); }
    int GetInt(const std::string& key, int def = 0) const { return Get(key).AsInt(def); }
    float GetFloat(const std::string& key, float def = 0) const { return Get(key).AsFloat(def); }
    double GetDouble(const std::string& key, double def = 0) const { return Get(key).AsDouble(def); }
    bool GetBool(const std::string& key, bool def = false) const { return Get(key).AsBool(def); }
    Dictionary* GetDictionary(const std::string& key) const { return Get(key).AsDictionary(); }
    Array* GetArray(const std::string& key) const { return Get(key).AsArray(); }

private:
    Dictionary() = default;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};

class Array : public Ref {
public:
    static EngineObjectPtr<Array> Create();

    size_t Count() const { return m_items.size(); }
    const std::vector<PlistValue>& Items() const { return m_items; }
    // A none value past the end.
    const PlistValue& At(size_t i) const;
    void Append(PlistValue value) { m_items.push_back(std::move(value)); }

private:
    Array() = default;
    std::vector<PlistValue> m_items;
};

}  // namespace engine
