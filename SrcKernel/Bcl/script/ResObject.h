#pragma once
// One object of an object script: identity, string properties and the ids of its children.
// Children are reached through the owning script's id table.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <boost/unordered_map.hpp>

#include "memory/PoolObject.h"
#include "script/IResScript.h"

class ResScript;

struct ResObjectInfo {
    std::string name;
    std::string typeName;
    uint32_t id = 0;
    uint32_t parentId = 0;
};

class ResObject : public IResObject, public PoolObject<0> {
public:
    typedef boost::unordered_map<std::string, std::string> PropertyMap;

    ResObject();
    explicit ResObject(ResScript* script);
    virtual ~ResObject();

    void SetObjectInfo(const char* name, const char* typeName) override;
    const char* GetObjectName() override { return m_info.name.c_str(); }
    const char* GetTypeName() override { return m_info.typeName.c_str(); }
    unsigned long GetID() override { return m_info.id; }
    void SetID(unsigned long id) override { m_info.id = static_cast<uint32_t>(id); }
    void Empty() override { m_properties.clear(); }
    bool Release() override;
    IResObject* GetResObject(unsigned long id) override;
    unsigned long GetParentID() override { return m_info.parentId; }
    IResObject* GetParentObject() override;
    IResObject* CreateSubObject(int position, int id) override;
    int GetSubObjectCount() override { return static_cast<int>(m_children.size()); }
    IResObject* GetSubObjectByName(const char* name, bool create) override;
    IResObject* GetSubObjectByIndex(int index, bool create) override;
    bool AddSubObject(IResObject* child) override;
    bool EraseSubObjectByName(const char* name) override;
    bool EraseSubObjectByIndex(int index) override;
    bool EraseSubObjectByID(int id) override;
    void ChangeSubObjectIDPos(const std::string& moved, const std::string& before) override;
    int GetPropertyCount() override { return static_cast<int>(m_properties.size()); }
    bool AddProperty(const char* key, const char* value) override { return SetPropertyString(key, value); }
    bool EraseProperty(const char* key) override;
    const char* GetPropertyString(const char* key, const char* defaultValue) override;
    bool GetPropertyLong(const char* key, long& out, long defaultValue) override;
    bool GetPropertyShort(const char* key, short& out, short defaultValue) override;
    bool GetPropertyByte(const char* key, unsigned char& out, unsigned char defaultValue) override;
    bool GetPropertyFloat(const char* key, double& out, double defaultValue) override;
    bool GetPropertyInt64(const char* key, long long& out, long long defaultValue) override;
    bool SetPropertyString(const char* key, const char* value) override;
    bool SetPropertyLong(const char* key, long value) override;
    bool SetPropertyFloat(const char* key, double value) override;
    bool SetPropertyInt64(const char* key, long long& value) override;
    int GetArrayLong(const char* key, long* out, int max) override;
    int GetArrayFloat(const char* key, double* out, int max) override;
    int GetArrayByte(const char* key, unsigned char* out, int max) override;
    int GetArrayShort(const char* key, short* out, long max) override;
    int GetArrayInt64(const char* key, long long* out, long max) override;
    bool SetArrayLong(const char* key, long* values, int count) override;
    bool SetArrayFloat(const char* key, double* values, int count) override;
    bool SetArrayByte(const char* key, unsigned char* values, int count) override;
    bool SetArrayShort(const char* key, short* values, long count) override;
    bool SetArrayInt64(const char* key, long long* values, long count) override;
    IResObject* Duplicate(IResScript* script, bool newId) override;
    IResScript* GetResScript() override;
    bool Dump() override { return true; }
    std::string GetFirstProperty() override;
    std::string GetNextProperty() override;

    void SetParentID(unsigned long id) { m_info.parentId = static_cast<uint32_t>(id); }
    bool RemoveID(unsigned long id);
    // Appends a registered child whose id this list cannot hold yet.
    void AppendChild(ResObject* child);
    void BindScript(ResScript* script) { m_script = script; }
    ResScript* GetScript() const { return m_script; }
    const std::vector<uint32_t>& GetChildIDs() const { return m_children; }
    const PropertyMap& GetProperties() const { return m_properties; }
    // Takes every id of the set out of the child list.
    void DropChildIDs(const std::unordered_set<uint32_t>& ids);
    // SetPropertyString over texts that need not end in a zero.
    void SetProperty(std::string_view key, std::string_view value);

    // Longest joined text of the array setters; longer lists keep their whole leading values.
    static constexpr size_t kMaxArrayText = 2047;

private:
    // The value of key, or null when absent.
    const std::string* Find(const char* key) const;
    const std::string* Find(std::string_view key) const;
    // Up to this many properties a look-up compares the keys in turn.
    static constexpr size_t kScannedProperties = 8;
    // Splits the value of key at ',' and converts each element; see GetArrayLong.
    template <class T, class Convert>
    int ReadArray(const char* key, T* out, long max, const char* what, Convert convert);
    template <class T, class ToText>
    bool WriteArray(const char* key, const T* values, long count, ToText toText);

    ResObjectInfo m_info;
    PropertyMap m_properties;
    std::vector<uint32_t> m_children;
    PropertyMap::iterator m_cursor;
    ResScript* m_script;
};
