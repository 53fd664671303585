#include "script/ResObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <boost/container_hash/hash.hpp>
#include <boost/lexical_cast.hpp>

#include "ITrace.h"
#include "Xutil.h"
#include "script/ResScript.h"

namespace {

// The element texts of the array readers are cut to this many bytes.
constexpr size_t kMaxElementText = 2047;

long long StrictInt64(const std::string& text) { return boost::lexical_cast<long long>(text); }

std::string FloatText(double value) { return boost::lexical_cast<std::string>(value); }

}  // namespace

ResObject::ResObject() : m_properties(11), m_cursor(m_properties.end()), m_script(nullptr) {}

ResObject::ResObject(ResScript* script) : m_properties(11), m_cursor(m_properties.end()), m_script(script) {}

ResObject::~ResObject() {}

void ResObject::SetObjectInfo(const char* name, const char* typeName) {
    if (name && *name) m_info.name = name;
    if (typeName && *typeName) m_info.typeName = typeName;
}

IResObject* ResObject::GetResObject(unsigned long id) { return m_script ? m_script->GetResObject(id) : nullptr; }

IResObject* ResObject::GetParentObject() { return m_script ? m_script->GetResObject(m_info.parentId) : nullptr; }

IResScript* ResObject::GetResScript() { return m_script; }

bool ResObject::Release() {
    // Depth first without recursion, so a deep tree cannot exhaust the stack. A child taken
    // off the list of an object that is itself going needs no search in that list.
    std::vector<ResObject*> stack{this};
    while (!stack.empty()) {
        ResObject* object = stack.back();
        if (!object->m_children.empty()) {
            const uint32_t childId = object->m_children.back();
            object->m_children.pop_back();
            ResObject* child =
                object->m_script ? static_cast<ResObject*>(object->m_script->GetResObject(childId)) : nullptr;
            if (child && child != object && child->m_info.parentId == object->m_info.id) stack.push_back(child);
            else if (child && child != object) child->Release();
            continue;
        }
        stack.pop_back();
        if (ResScript* script = object->m_script) {
            script->EraseFromHashMap(object->m_info.id);
            if (object == this) {
                if (ResObject* parent = static_cast<ResObject*>(GetParentObject())) parent->RemoveID(m_info.id);
            }
        }
        object->m_properties.clear();
        delete object;
    }
    return true;
}

void ResObject::DropChildIDs(const std::unordered_set<uint32_t>& ids) {
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(), [&](uint32_t id) { return ids.count(id) != 0; }),
                     m_children.end());
}

void ResObject::AppendChild(ResObject* child) {
    child->SetParentID(m_info.id);
    m_children.push_back(static_cast<uint32_t>(child->GetID()));
}

IResObject* ResObject::CreateSubObject(int position, int id) {
    if (position < -1 || position > static_cast<int>(m_children.size())) return nullptr;
    ResObject* object = new ResObject(m_script);
    object->SetParentID(m_info.id);
    if (m_script) m_script->AddToHashMap(static_cast<uint32_t>(id), object);
    else object->SetID(static_cast<uint32_t>(id));
    const uint32_t childId = static_cast<uint32_t>(object->GetID());
    if (position == -1 || position == static_cast<int>(m_children.size())) m_children.push_back(childId);
    else m_children.insert(m_children.begin() + position, childId);
    return object;
}

IResObject* ResObject::GetSubObjectByIndex(int index, bool create) {
    if (index < 0) return nullptr;
    if (static_cast<size_t>(index) >= m_children.size()) {
        if (!create) return nullptr;
        CreateSubObject(-1, 0);
        if (static_cast<size_t>(index) >= m_children.size()) return nullptr;
    }
    return GetResObject(m_children[static_cast<size_t>(index)]);
}

IResObject* ResObject::GetSubObjectByName(const char* name, bool create) {
    const int count = static_cast<int>(m_children.size());
    if (!name) return count ? GetSubObjectByIndex(count - 1, create) : nullptr;
    for (uint32_t id : m_children) {
        IResObject* child = GetResObject(id);
        if (child && Xstricmp(child->GetObjectName(), name) == 0) return child;
    }
    return create ? CreateSubObject(count - 1, 0) : nullptr;
}

bool ResObject::AddSubObject(IResObject* child) {
    if (!child || child->GetID() == 0) return false;
    const uint32_t id = static_cast<uint32_t>(child->GetID());
    if (std::find(m_children.begin(), m_children.end(), id) != m_children.end()) {
        if (g_pTrace) g_pTrace->TraceLn("ID(%d) same, name=%s!", id, m_info.name);
        return false;
    }
    static_cast<ResObject*>(child)->SetParentID(m_info.id);
    m_children.push_back(id);
    return true;
}

bool ResObject::EraseSubObjectByName(const char* name) {
    if (!name) return EraseSubObjectByIndex(static_cast<int>(m_children.size()) - 1);
    IResObject* child = GetSubObjectByName(name, false);
    return child ? child->Release() : false;
}

bool ResObject::EraseSubObjectByIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_children.size()) return false;
    IResObject* child = GetResObject(m_children[static_cast<size_t>(index)]);
    return child ? child->Release() : false;
}

bool ResObject::EraseSubObjectByID(int id) {
    if (!m_script) return false;
    IResObject* object = m_script->GetResObject(static_cast<uint32_t>(id));
    return object ? object->Release() : false;
}

void ResObject::ChangeSubObjectIDPos(const std::string& moved, const std::string& before) {
    IResObject* a = GetSubObjectByName(moved.c_str(), false);
    IResObject* b = GetSubObjectByName(before.c_str(), false);
    if (!a || !b || a == b) return;
    const uint32_t movedId = static_cast<uint32_t>(a->GetID());
    auto it = std::find(m_children.begin(), m_children.end(), movedId);
    if (it == m_children.end()) return;
    m_children.erase(it);
    auto at = std::find(m_children.begin(), m_children.end(), static_cast<uint32_t>(b->GetID()));
    m_children.insert(at, movedId);
}

bool ResObject::RemoveID(unsigned long id) {
    if (m_children.empty()) return true;
    auto it = std::find(m_children.begin(), m_children.end(), static_cast<uint32_t>(id));
    if (it == m_children.end()) return false;
    m_children.erase(it);
    return true;
}

IResObject* ResObject::Duplicate(IResScript* script, bool newId) {
    ResScript* target = script ? dynamic_cast<ResScript*>(script) : m_script;
    ResObject* copy = new ResObject(target);
    copy->m_info = m_info;
    copy->m_properties = m_properties;
    copy->m_cursor = copy->m_properties.end();
    if (newId && m_script) copy->m_info.id = static_cast<uint32_t>(m_script->NextMaxID());
    return copy;
}

// --- properties

namespace {

// Look-ups by the caller's text, without a key string made for each: the map's own hash
// (boost::hash of a string is hash_range over its bytes) and equality over the same bytes.
struct TextHash {
    std::size_t operator()(const std::string_view& key) const { return boost::hash_range(key.begin(), key.end()); }
};
struct TextEqual {
    bool operator()(const std::string_view& a, const std::string& b) const { return a == b; }
    bool operator()(const std::string& a, const std::string_view& b) const { return a == b; }
};

}  // namespace

const std::string* ResObject::Find(const char* key) const {
    if (!key) return nullptr;
    return Find(std::string_view(key));
}

const std::string* ResObject::Find(std::string_view key) const {
    // A few properties are compared directly; more go through the hash.
    if (m_properties.size() <= kScannedProperties) {
        for (const auto& property : m_properties)
            if (property.first.size() == key.size() && std::memcmp(property.first.data(), key.data(), key.size()) == 0)
                return &property.second;
        return nullptr;
    }
    auto it = m_properties.find(key, TextHash(), TextEqual());
    return it == m_properties.end() ? nullptr : &it->second;
}

void ResObject::SetProperty(std::string_view key, std::string_view value) {
    if (const std::string* old = Find(key)) {
        const_cast<std::string*>(old)->assign(value.data(), value.size());
        return;
    }
    m_properties.emplace(std::string(key), std::string(value));
}

bool ResObject::EraseProperty(const char* key) {
    if (key) m_properties.erase(key);
    return true;
}

const char* ResObject::GetPropertyString(const char* key, const char* defaultValue) {
    const std::string* value = Find(key);
    return value ? value->c_str() : defaultValue;
}

bool ResObject::GetPropertyLong(const char* key, long& out, long defaultValue) {
    const std::string* value = Find(key);
    out = value ? std::atol(value->c_str()) : defaultValue;
    return value != nullptr;
}

bool ResObject::GetPropertyShort(const char* key, short& out, short /*defaultValue*/) {
    long value = 0;
    if (!GetPropertyLong(key, value, 0)) return false;
    out = static_cast<short>(value);
    return true;
}

bool ResObject::GetPropertyByte(const char* key, unsigned char& out, unsigned char /*defaultValue*/) {
    long value = 0;
    if (!GetPropertyLong(key, value, 0)) return false;
    out = static_cast<unsigned char>(value);
    return true;
}

bool ResObject::GetPropertyFloat(const char* key, double& out, double defaultValue) {
    const std::string* value = Find(key);
    out = value ? std::strtod(value->c_str(), nullptr) : defaultValue;
    return value != nullptr;
}

bool ResObject::GetPropertyInt64(const char* key, long long& out, long long defaultValue) {
    const std::string* value = Find(key);
    if (!value) {
        out = defaultValue;
        return false;
    }
    out = StrictInt64(*value);
    return true;
}

bool ResObject::SetPropertyString(const char* key, const char* value) {
    if (!key) return false;
    m_properties[key] = value ? value : "";
    return true;
}

bool ResObject::SetPropertyLong(const char* key, long value) {
    return SetPropertyString(key, std::to_string(value).c_str());
}

bool ResObject::SetPropertyFloat(const char* key, double value) {
    return SetPropertyString(key, FloatText(value).c_str());
}

bool ResObject::SetPropertyInt64(const char* key, long long& value) {
    return SetPropertyString(key, std::to_string(value).c_str());
}

std::string ResObject::GetFirstProperty() {
    m_cursor = m_properties.begin();
    return m_cursor == m_properties.end() ? std::string() : m_cursor->first;
}

std::string ResObject::GetNextProperty() {
    if (m_cursor == m_properties.end()) return std::string();
    ++m_cursor;
    return m_cursor == m_properties.end() ? std::string() : m_cursor->first;
}

// --- arrays

template <class T, class Convert>
int ResObject::ReadArray(const char* key, T* out, long max, const char* what, Convert convert) {
    const std::string* value = Find(key);
    if (!value || value->empty()) return 0;
    if (!out) return static_cast<int>(std::count(value->begin(), value->end(), ',')) + 1;
    if (max < 1) {
        if (g_pTrace) g_pTrace->TraceLn(what, key, m_info.typeName, m_info.name);
        return 0;
    }
    long stored = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = value->find(',', start);
        const size_t end = comma == std::string::npos ? value->size() : comma;
        out[stored++] = convert(value->substr(start, std::min(end - start, kMaxElementText)));
        if (stored == max || comma == std::string::npos) return static_cast<int>(stored);
        start = comma + 1;
    }
}

static const char kArrayTrace[] = "欲读取长度为非正的数组：%s，类型为%s的对象%s";

int ResObject::GetArrayLong(const char* key, long* out, int max) {
    return ReadArray(key, out, max, kArrayTrace, [](const std::string& s) { return std::atol(s.c_str()); });
}

int ResObject::GetArrayFloat(const char* key, double* out, int max) {
    return ReadArray(key, out, max, kArrayTrace, [](const std::string& s) { return std::strtod(s.c_str(), nullptr); });
}

int ResObject::GetArrayByte(const char* key, unsigned char* out, int max) {
    return ReadArray(key, out, max, "欲读取长度为非正的字节数组：%s，类型为%s的对象%s",
                     [](const std::string& s) { return static_cast<unsigned char>(std::atoi(s.c_str())); });
}

int ResObject::GetArrayShort(const char* key, short* out, long max) {
    return ReadArray(key, out, max, kArrayTrace,
                     [](const std::string& s) { return static_cast<short>(std::atol(s.c_str())); });
}

int ResObject::GetArrayInt64(const char* key, long long* out, long max) {
    return ReadArray(key, out, max, kArrayTrace, StrictInt64);
}

template <class T, class ToText>
bool ResObject::WriteArray(const char* key, const T* values, long count, ToText toText) {
    std::string joined;
    for (long i = 0; values && i < count; ++i) {
        const std::string item = toText(values[i]);
        const size_t needed = item.size() + (joined.empty() ? 0 : 1);
        if (joined.size() + needed > kMaxArrayText) break;
        if (!joined.empty()) joined += ',';
        joined += item;
    }
    return SetPropertyString(key, joined.c_str());
}

bool ResObject::SetArrayLong(const char* key, long* values, int count) {
    return WriteArray(key, values, count, [](long v) { return std::to_string(v); });
}

bool ResObject::SetArrayFloat(const char* key, double* values, int count) {
    return WriteArray(key, values, count, FloatText);
}

bool ResObject::SetArrayByte(const char* key, unsigned char* values, int count) {
    return WriteArray(key, values, count, [](unsigned char v) { return std::to_string(v); });
}

bool ResObject::SetArrayShort(const char* key, short* values, long count) {
    return WriteArray(key, values, count, [](short v) { return std::to_string(v); });
}

bool ResObject::SetArrayInt64(const char* key, long long* values, long count) {
    return WriteArray(key, values, count, [](long long v) { return std::to_string(v); });
}
