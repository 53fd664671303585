/*
 * Builds tagged property-list values and converts them on reading. A factory sets the type tag and
 * the one field that belongs to it, and the conversions switch on that tag before touching a
 * field. Containers hang off a value as counted references; a dictionary pairs a vector of
 * entries, which keeps the order, with an index from key to position. Lookups that miss answer a
 * shared none value, so typed reads fall through to their defaults without a null check.
 */
#include "Engine/Dictionary.h"

#include <charconv>

#include "Engine/PlistText.h"

namespace engine {

namespace {

// Built on first use and shared by every miss, so get() and at() can return a reference even when
// there is nothing to refer to.
const PlistValue& NoneValue() {
    static const PlistValue s_none;
    return s_none;
}

const std::string& EmptyText() {
    static const std::string s_empty;
    return s_empty;
}

// Holds a new object without an extra reference.
template <class T>
EngineObjectPtr<T> HoldNew(T* p) {
    // The handle takes its own reference before release() gives up the one from creation; the
    // other way round the object would be destroyed first.
    EngineObjectPtr<T> h(p);
    p->release();
    return h;
}

}  // namespace

PlistValue PlistValue::fromString(std::string text) {
    PlistValue v;
    v.m_type = kString;
    v.m_text = std::move(text);
    return v;
}

PlistValue PlistValue::fromInteger(int64_t i) {
    PlistValue v;
    v.m_type = kInteger;
    v.m_int = i;
    return v;
}

PlistValue PlistValue::fromReal(double r) {
    PlistValue v;
    v.m_type = kReal;
    v.m_real = r;
    return v;
}

PlistValue PlistValue::fromBool(bool b) {
    PlistValue v;
    v.m_type = kBoolean;
    // Booleans live in m_int as 0 or 1, which lets the conversions treat them in the same case as
    // integers.
    v.m_int = b ? 1 : 0;
    return v;
}

PlistValue PlistValue::fromData(std::string bytes) {
    PlistValue v;
    v.m_type = kData;
    v.m_text = std::move(bytes);
    return v;
}

PlistValue PlistValue::of(Dictionary* d) {
    PlistValue v;
    if (d) {
        v.m_type = kDictionary;
        v.m_object.Reset(d);
    }
    return v;
}

PlistValue PlistValue::of(Array* a) {
    PlistValue v;
    if (a) {
        v.m_type = kArray;
        v.m_object.Reset(a);
    }
    return v;
}

int64_t PlistValue::asInt64(int64_t def) const {
    switch (m_type) {
        case kInteger:
        case kBoolean:
            return m_int;
        case kReal:
            return ClampToInt64(m_real);
        case kString: {
            int64_t i = 0;
            double r = 0;
            const std::string_view t = TrimXmlSpace(m_text);
            // Integers are tried first because a double is exact only up to 2^53: 9007199254740993
            // would come back changed by way of a real.
            if (ParsePlistInteger(t, &i)) return i;
            if (ParsePlistReal(t, &r)) return ClampToInt64(r);
            return def;
        }
        default:
            return def;
    }
}

// Narrowing comes last, so 3000000000 ends as 2147483647 instead of wrapping to a negative number.
int PlistValue::asInt(int def) const { return ClampToInt(asInt64(def)); }

double PlistValue::asDouble(double def) const {
    switch (m_type) {
        case kInteger:
        case kBoolean:
            return static_cast<double>(m_int);
        case kReal:
            return m_real;
        case kString: {
            double r = 0;
            return ParsePlistReal(TrimXmlSpace(m_text), &r) ? r : def;
        }
        default:
            return def;
    }
}

float PlistValue::asFloat(float def) const { return ClampToFloat(asDouble(def)); }

bool PlistValue::asBool(bool def) const {
    switch (m_type) {
        case kInteger:
        case kBoolean:
            return m_int != 0;
        case kReal:
            return m_real != 0;
        case kString: {
            const std::string_view t = TrimXmlSpace(m_text);
            // The words are matched exactly; "True" is not among them and goes on to the number
            // parse, then to the default.
            if (t == "true" || t == "yes" || t == "YES") return true;
            if (t == "false" || t == "no" || t == "NO") return false;
            double r = 0;
            return ParsePlistReal(t, &r) ? r != 0 : def;
        }
        default:
            return def;
    }
}

std::string PlistValue::asString() const {
    switch (m_type) {
        case kString:
        case kData:
            return m_text;
        case kInteger:
            return std::to_string(m_int);
        case kReal: {
            char buf[64];
            // to_chars writes the shortest text that reads back as the same double, whatever the
            // locale, and 64 characters are ample for it. It adds no terminator, hence the end
            // pointer.
            auto r = std::to_chars(buf, buf + sizeof buf, m_real);
            return std::string(buf, r.ptr);
        }
        case kBoolean:
            return m_int ? "true" : "false";
        default:
            return std::string();
    }
}

const std::string& PlistValue::text() const { return m_type == kString ? m_text : EmptyText(); }

Dictionary* PlistValue::asDictionary() const {
    // The tag is what makes the cast valid, since m_object is only a Ref handle. The pointer is
    // borrowed: a caller that outlives this value must retain it.
    return m_type == kDictionary ? static_cast<Dictionary*>(m_object.Get()) : nullptr;
}

Array* PlistValue::asArray() const { return m_type == kArray ? static_cast<Array*>(m_object.Get()) : nullptr; }

EngineObjectPtr<Dictionary> Dictionary::create() { return HoldNew(new Dictionary); }

const PlistValue* Dictionary::find(const std::string& key) const {
    auto it = m_index.find(key);
    // The pointer goes into the entry vector, so a later set() that adds a key can move the
    // entries and leave it dangling.
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

const PlistValue& Dictionary::get(const std::string& key) const {
    const PlistValue* v = find(key);
    return v ? *v : NoneValue();
}

void Dictionary::set(const std::string& key, PlistValue value) {
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        m_entries[it->second].second = std::move(value);
        return;
    }
    // The size before the append is the position the new entry will take: with two entries
    // present, the third is indexed as 2. Entries are not removed or reordered, so positions stay
    // valid.
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(key, std::move(value));
}

EngineObjectPtr<Array> Array::create() { return HoldNew(new Array); }

const PlistValue& Array::at(size_t i) const { return i < m_items.size() ? m_items[i] : NoneValue(); }

}  // namespace engine
