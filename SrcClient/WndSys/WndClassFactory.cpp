#include "WndClassFactory.h"

#include "Xutil.h"

WndClassFactory* WndClassFactory::GetInstance() {
    static WndClassFactory s_factory;
    return &s_factory;
}

WndClassFactory::WndClassFactory() { RegisterWindowClasses(*this); }

namespace {

// The name as Xstricmp compares it: ASCII letters lower-cased, up to the first zero byte.
std::string Folded(const char* name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

}  // namespace

void WndClassFactory::Register(const std::string& typeName, Maker maker) {
    if (typeName.empty() || !maker || Knows(typeName.c_str())) return;
    m_entries.push_back(Entry{typeName, std::move(maker)});
    m_index.emplace(Folded(typeName.c_str()), m_entries.size() - 1);
}

const WndClassFactory::Entry* WndClassFactory::Find(const char* typeName) const {
    if (!typeName) return nullptr;
    const auto it = m_index.find(Folded(typeName));
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

bool WndClassFactory::Knows(const char* typeName) const { return Find(typeName) != nullptr; }

XWindowPtr WndClassFactory::Make(const char* typeName, const std::string& scriptClass) const {
    const Entry* e = Find(typeName);
    return e ? e->maker(scriptClass) : XWindowPtr();
}
