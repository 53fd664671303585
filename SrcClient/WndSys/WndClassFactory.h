#pragma once
// The window class factory: type names (compared without letter case) and the makers of
// their classes, tried in registration order. Each control class adds itself in
// WndClassTable.cpp.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/make_shared.hpp>

#include "XWindow.h"

class WndClassFactory {
public:
    typedef std::function<XWindowPtr(const std::string& scriptClass)> Maker;

    static WndClassFactory* GetInstance();

    // A later registration under a name already known adds nothing: the first wins.
    void Register(const std::string& typeName, Maker maker);
    template <class T>
    void Register(const std::string& typeName) {
        // One allocation holds the window and its count.
        Register(typeName, [](const std::string&) { return XWindowPtr(boost::make_shared<T>()); });
    }
    // Empty for a type name that is not registered.
    XWindowPtr Make(const char* typeName, const std::string& scriptClass) const;
    bool Knows(const char* typeName) const;

private:
    WndClassFactory();
    struct Entry {
        std::string name;
        std::string folded;  // ASCII letters lower-cased
        Maker maker;
    };
    // The entry of a type name, whatever its letter case; null when not registered.
    const Entry* Find(const char* typeName) const;
    const Entry* Lookup(const char* typeName) const;

    std::vector<Entry> m_entries;
    // Folded names (held by the entries) to their entries; names are unique without letter
    // case.
    std::unordered_map<std::string_view, size_t> m_index;
    size_t m_generation = 0;  // moves on with every registration
};

// Registers the classes of this folder; called once by the factory.
void RegisterWindowClasses(WndClassFactory& factory);
