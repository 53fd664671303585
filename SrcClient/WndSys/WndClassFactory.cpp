#include "WndClassFactory.h"

#include "Xutil.h"

WndClassFactory* WndClassFactory::GetInstance() {
    static WndClassFactory s_factory;
    return &s_factory;
}

WndClassFactory::WndClassFactory() { RegisterWindowClasses(*this); }

void WndClassFactory::Register(const std::string& typeName, Maker maker) {
    if (typeName.empty() || !maker || Knows(typeName.c_str())) return;
    m_entries.push_back(Entry{typeName, std::move(maker)});
}

bool WndClassFactory::Knows(const char* typeName) const {
    if (!typeName) return false;
    for (const Entry& e : m_entries)
        if (Xstricmp(e.name.c_str(), typeName) == 0) return true;
    return false;
}

XWindowPtr WndClassFactory::Make(const char* typeName, const std::string& scriptClass) const {
    if (!typeName) return XWindowPtr();
    for (const Entry& e : m_entries)
        if (Xstricmp(e.name.c_str(), typeName) == 0) return e.maker(scriptClass);
    return XWindowPtr();
}
