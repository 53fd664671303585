/*
 * Keeps one value in a union beside a type tag, and converts it on request. Each setter goes
 * through Reset, which frees an owned string before the tag changes, so the tag must match the
 * active union member at all times. The conversions switch on the tag and give zero or an empty
 * result for types they do not handle. Points and lists read from text share SplitText, while
 * arrays carry their length in element 0.
 */
#include "Variant.h"

#include <cassert>
#include <cstring>

#include "XGeometry.h"
#include "StringUtil.h"

namespace {

// Indexed by VARTYPE, so the order must follow the enum. enType_String has no entry; GetTypeName
// gives an empty text for it.
const char* const kTypeNames[] = {"NULL", "int32", "float", "string", "int64", "int32_array"};

}  // namespace

Variant::Variant(const Variant& other) : m_Type(enType_EMPTY) {
    // The assignment below calls Reset, so tag and value must already be a valid empty state, or
    // it could delete a garbage pointer.
    m_Value.i64 = 0;
    *this = other;
}

Variant& Variant::operator=(const Variant& other) {
    // Without this, Reset would destroy the very value about to be copied.
    if (this == &other) return *this;
    Reset();
    if (other.m_Type == enType_String) {
        // Each variant deletes its own string in Reset, so the copy needs a separate allocation.
        m_Value.owned = new std::string(other.m_Value.owned ? *other.m_Value.owned : std::string());
    } else {
        // Copies the whole union. A borrowed text or array stays shared, so it must outlive both
        // variants.
        m_Value = other.m_Value;
    }
    m_Type = other.m_Type;
    return *this;
}

void Variant::Reset() {
    if (m_Type == enType_String) delete m_Value.owned;
    m_Type = enType_EMPTY;
    m_Value.i64 = 0;
}

void Variant::SetInt32(int32_t value) {
    Reset();
    m_Type = enType_INT32;
    m_Value.i32 = value;
}

void Variant::SetFloat(float value) {
    Reset();
    m_Type = enType_FLOAT;
    m_Value.f = value;
}

void Variant::SetInt64(long long value) {
    Reset();
    m_Type = enType_INT64;
    m_Value.i64 = value;
}

void Variant::SetIntArray(const int32_t* values) {
    Reset();
    m_Type = enType_INT32Array;
    m_Value.arr = values;
}

void Variant::SetString(const char* text) {
    Reset();
    m_Type = enType_StringPointer;
    m_Value.text = text;
}

void Variant::SetStringCopy(const std::string& text) {
    // Copied before Reset, because the argument may refer to the string this variant owns.
    std::string* copy = new std::string(text);
    Reset();
    m_Type = enType_String;
    m_Value.owned = copy;
}

const char* Variant::Text() const {
    if (m_Type == enType_StringPointer) return m_Value.text;
    if (m_Type == enType_String) return m_Value.owned->c_str();
    return nullptr;
}

Variant::operator long() const {
    switch (m_Type) {
        case enType_EMPTY:
        case enType_INT32:
            // An empty variant gives 0 here, since Reset clears all 64 bits of the union.
            return m_Value.i32;
        case enType_INT64:
            // Keeps the low 32 bits: 4294967297 gives 1.
            return static_cast<int32_t>(static_cast<uint32_t>(m_Value.i64));
        case enType_StringPointer:
        case enType_String:
            return Text() ? std::atoi(Text()) : 0;
        default:
            return 0;
    }
}

Variant::operator int() const { return static_cast<int>(operator long()); }

Variant::operator bool() const { return operator long() != 0; }

Variant::operator float() const {
    switch (m_Type) {
        case enType_EMPTY:
            return 0.0f;
        case enType_StringPointer:
            return m_Value.text ? static_cast<float>(std::strtod(m_Value.text, nullptr)) : 0.0f;
        case enType_FLOAT:
            return m_Value.f;
        default:
            // Integers, arrays and owned strings are not converted: the assert stops a debug
            // build, and with NDEBUG the result is 0.
            assert(m_Type == enType_FLOAT);
            return 0.0f;
    }
}

Variant::operator std::string() const {
    assert(m_Type == enType_StringPointer || m_Type == enType_EMPTY);
    if (m_Type == enType_StringPointer && m_Value.text) return m_Value.text;
    return std::string();
}

// Empty items are dropped, so "a,,b," gives "a" and "b"; a null text gives an empty list.
std::vector<std::string> Variant::SplitText() const {
    std::vector<std::string> items;
    const char* text = Text();
    if (!text) return items;
    const char* p = text;
    while (*p) {
        while (*p == ',') ++p;
        const char* start = p;
        while (*p && *p != ',') ++p;
        if (p > start) items.emplace_back(start, p);
    }
    return items;
}

Variant::operator XPoint() const {
    XPoint pt(0, 0);
    if (m_Type == enType_INT32Array) {
        if (m_Value.arr) {
            // Element 0 limits what is read: {1, 7} gives (7, 0) and never touches a third
            // element.
            if (m_Value.arr[0] >= 1) pt.x = m_Value.arr[1];
            if (m_Value.arr[0] >= 2) pt.y = m_Value.arr[2];
        }
    } else if (m_Type == enType_StringPointer || m_Type == enType_String) {
        const std::vector<std::string> items = SplitText();
        if (items.size() >= 1) pt.x = std::atoi(items[0].c_str());
        if (items.size() >= 2) pt.y = std::atoi(items[1].c_str());
    }
    return pt;
}

Variant::operator std::vector<std::string>() const { return SplitText(); }

std::string Variant::ToString() const {
    switch (m_Type) {
        case enType_INT32:
            return std::to_string(m_Value.i32);
        case enType_FLOAT:
            return StringUtil::ToStringFloat(m_Value.f);
        case enType_StringPointer:
            return m_Value.text ? m_Value.text : std::string();
        case enType_INT64:
            return std::to_string(m_Value.i64);
        case enType_INT32Array: {
            std::string out;
            // Each value is followed by a comma, the last one too: {2, 5, 6} gives "5,6,".
            // SplitText ignores the trailing comma when such a text is read back.
            if (m_Value.arr)
                for (int32_t i = 1; i <= m_Value.arr[0]; ++i) out += std::to_string(m_Value.arr[i]) + ",";
            return out;
        }
        case enType_String:
            return *m_Value.owned;
        default:
            return std::string();
    }
}

std::string Variant::GetString() const {
    const char* text = Text();
    return text ? std::string(text) : std::string();
}

const char* Variant::GetTypeName(VARTYPE type) {
    if (type >= enType_EMPTY && type <= enType_INT32Array) return kTypeNames[type];
    return "";
}

// An unknown name gives enType_EMPTY, the same as "NULL", so the result alone cannot tell the two
// apart.
Variant::VARTYPE Variant::GetTypeByName(const std::string& name) {
    std::string trimmed = name;
    StringUtil::trim(trimmed, true, true);
    for (int32_t t = enType_EMPTY; t <= enType_INT32Array; ++t)
        if (trimmed == kTypeNames[t]) return static_cast<VARTYPE>(t);
    return enType_EMPTY;
}
