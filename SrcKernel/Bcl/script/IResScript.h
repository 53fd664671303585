/*
 * Declares the interfaces of a script and of the objects in its tree. A script is a shared
 * resource, while its objects are handed out as raw pointers that keep neither themselves nor the
 * script alive. Callers reach objects from the root or by id, and read or write their properties
 * as text, numbers or arrays.
 */
#pragma once
// Object scripts: a tree of named objects with string properties, read from and written
// to ".scp" and ".res" text files. Objects end through Release, scripts through the
// resource's Release or their last shared owner.
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "IResource.h"

class IResScript;

class IResObject {
public:
    virtual void SetObjectInfo(const char* name, const char* typeName) = 0;
    // The text is borrowed, not owned by the caller; copy it if it has to outlast changes to the
    // object.
    virtual const char* GetObjectName() = 0;
    virtual const char* GetTypeName() = 0;
    virtual unsigned long GetID() = 0;
    virtual void SetID(unsigned long id) = 0;
    virtual void Empty() = 0;
    virtual bool Release() = 0;
    virtual IResObject* GetResObject(unsigned long id) = 0;
    virtual unsigned long GetParentID() = 0;
    virtual IResObject* GetParentObject() = 0;
    // The id is an int here and in EraseSubObjectByID but an unsigned long in GetID and SetID, so
    // ids above 2147483647 do not pass through unchanged.
    virtual IResObject* CreateSubObject(int position, int id) = 0;
    virtual int GetSubObjectCount() = 0;
    virtual IResObject* GetSubObjectByName(const char* name, bool create) = 0;
    virtual IResObject* GetSubObjectByIndex(int index, bool create) = 0;
    virtual bool AddSubObject(IResObject* child) = 0;
    virtual bool EraseSubObjectByName(const char* name) = 0;
    virtual bool EraseSubObjectByIndex(int index) = 0;
    virtual bool EraseSubObjectByID(int id) = 0;
    virtual void ChangeSubObjectIDPos(const std::string& moved, const std::string& before) = 0;
    virtual int GetPropertyCount() = 0;
    virtual bool AddProperty(const char* key, const char* value) = 0;
    virtual bool EraseProperty(const char* key) = 0;
    virtual const char* GetPropertyString(const char* key, const char* defaultValue) = 0;
    // The width of long depends on the platform (32 bits on Windows, 64 on most 64-bit Unix
    // systems), so larger values belong in the Int64 calls.
    virtual bool GetPropertyLong(const char* key, long& out, long defaultValue) = 0;
    virtual bool GetPropertyShort(const char* key, short& out, short defaultValue) = 0;
    virtual bool GetPropertyByte(const char* key, unsigned char& out, unsigned char defaultValue) = 0;
    virtual bool GetPropertyFloat(const char* key, double& out, double defaultValue) = 0;
    // Throws boost::bad_lexical_cast when the text is not a whole decimal integer.
    virtual bool GetPropertyInt64(const char* key, long long& out, long long defaultValue) = 0;
    virtual bool SetPropertyString(const char* key, const char* value) = 0;
    // A single short or byte has no setter of its own and can be stored through this one;
    // GetPropertyByte can only hand back 0 to 255.
    virtual bool SetPropertyLong(const char* key, long value) = 0;
    virtual bool SetPropertyFloat(const char* key, double value) = 0;
    // The value is taken by non-const reference, so callers need a variable; a literal or a const
    // value does not compile.
    virtual bool SetPropertyInt64(const char* key, long long& value) = 0;
    virtual int GetArrayLong(const char* key, long* out, int max) = 0;
    virtual int GetArrayFloat(const char* key, double* out, int max) = 0;
    virtual int GetArrayByte(const char* key, unsigned char* out, int max) = 0;
    virtual int GetArrayShort(const char* key, short* out, long max) = 0;
    // Throws boost::bad_lexical_cast when an element is not a whole decimal integer.
    virtual int GetArrayInt64(const char* key, long long* out, long max) = 0;
    virtual bool SetArrayLong(const char* key, long* values, int count) = 0;
    virtual bool SetArrayFloat(const char* key, double* values, int count) = 0;
    virtual bool SetArrayByte(const char* key, unsigned char* values, int count) = 0;
    virtual bool SetArrayShort(const char* key, short* values, long count) = 0;
    virtual bool SetArrayInt64(const char* key, long long* values, long count) = 0;
    virtual IResObject* Duplicate(IResScript* script, bool newId) = 0;
    virtual IResScript* GetResScript() = 0;
    virtual bool Dump() = 0;
    // GetNextProperty takes no position, so the walk's place has to be kept behind the interface;
    // do not nest two walks over one object.
    virtual std::string GetFirstProperty() = 0;
    virtual std::string GetNextProperty() = 0;

protected:
    // Protected, so code outside cannot delete an object through this interface.
    ~IResObject() {}
};

// shared_from_this works only once a boost::shared_ptr owns the script, so it cannot be used in a
// constructor.
class IResScript : public IResource, public boost::enable_shared_from_this<IResScript> {
public:
    virtual bool Create(int maxId) = 0;
    virtual bool SaveScript(const char* path) = 0;
    virtual IResObject* GetResObjectRoot() = 0;
    virtual IResObject* GetResObject(unsigned long id) = 0;
    virtual int GetObjectCount() = 0;
    virtual const char* GetScriptFileName() = 0;
    virtual unsigned long GetMaxID() = 0;
    virtual bool Dump() = 0;
    virtual void SetScriptFileName(const std::string& name) = 0;
    virtual bool AddToHashMap(unsigned long id, IResObject* object) = 0;
};

// Hold one of these for as long as raw object pointers from the script are in use.
typedef boost::shared_ptr<IResScript> IResScriptPtr;
