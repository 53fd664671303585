#pragma once
// Tagged value of table cells and configuration entries, with its conversions.
// Texts (type 3) and integer arrays (type 5) are borrowed; type 6 owns a copy of its text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct XPoint;

class Variant {
public:
    enum VARTYPE : int32_t {
        enType_EMPTY = 0,
        enType_INT32 = 1,
        enType_FLOAT = 2,
        enType_StringPointer = 3,
        enType_INT64 = 4,
        enType_INT32Array = 5,
        enType_String = 6,
    };

    Variant() : m_Type(enType_EMPTY) { m_Value.i64 = 0; }
    Variant(const char* text) : m_Type(enType_EMPTY) { SetString(text); }
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    ~Variant() { Reset(); }

    VARTYPE GetType() const { return m_Type; }

    void SetInt32(int32_t value);
    void SetFloat(float value);
    void SetInt64(long long value);
    // Borrows the array: element 0 is the count of the values that follow.
    void SetIntArray(const int32_t* values);
    // Borrows the text; it must outlive the variant's use.
    void SetString(const char* text);
    void SetStringCopy(const std::string& text);

    operator long() const;
    operator int() const;
    operator bool() const;
    operator float() const;
    operator std::string() const;
    operator XPoint() const;
    operator std::vector<std::string>() const;
    operator std::vector<int>() const { return ToIntList<int>(); }
    operator std::vector<long>() const { return ToIntList<long>(); }

    std::string ToString() const;
    std::string GetString() const;

    static const char* GetTypeName(VARTYPE type);
    static VARTYPE GetTypeByName(const std::string& name);

private:
    void Reset();
    // The text of type 3 or 6, else null.
    const char* Text() const;
    // The items of a type-3 text between commas; runs of commas count as one.
    std::vector<std::string> SplitText() const;

    template <class T>
    std::vector<T> ToIntList() const {
        std::vector<T> out;
        switch (m_Type) {
            case enType_INT32Array:
                if (m_Value.arr)
                    for (int32_t i = 1; i <= m_Value.arr[0]; ++i) out.push_back(static_cast<T>(m_Value.arr[i]));
                break;
            case enType_INT32:
                out.push_back(static_cast<T>(m_Value.i32));
                break;
            case enType_StringPointer:
            case enType_String:
                for (const std::string& item : SplitText()) out.push_back(static_cast<T>(std::atol(item.c_str())));
                break;
            default:
                break;
        }
        return out;
    }

    union Value {
        int32_t i32;
        float f;
        const char* text;
        int64_t i64;
        const int32_t* arr;
        std::string* owned;
    } m_Value;
    VARTYPE m_Type;
};
