#include "WndClassFactory.h"

#include "Xutil.h"

WndClassFactory* WndClassFactory::GetInstance() {
    static WndClassFactory s_factory;
    return &s_factory;
}

WndClassFactory::WndClassFactory() { RegisterWindowClasses(*this); }

namespace {

char FoldedLetter(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The name as Xstricmp compares it: ASCII letters lower-cased, up to the first zero byte.
std::string Folded(const char* name) {
    std::string folded(name);
    for (char& c : folded) c = FoldedLetter(c);
    return folded;
}

}  // namespace

void WndClassFactory::Register(const std::string& typeName, Maker maker) {
    if (typeName.empty() || !maker || Knows(typeName.c_str())) return;
    m_entries.push_back(Entry{typeName, Folded(typeName.c_str()), std::move(maker)});
    ++m_generation;
    // The entries may have moved: the index is made again over their folded names.
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].folded, i);
}

const WndClassFactory::Entry* WndClassFactory::Find(const char* typeName) const {
    if (!typeName) return nullptr;
    // A form names one class for many windows in a row: this thread's last answer serves
    // again while no class has been registered since.
    thread_local struct {
        const WndClassFactory* owner = nullptr;
        size_t generation = 0;
        std::string name;
        const Entry* entry = nullptr;
    } last;
    if (last.owner == this && last.generation == m_generation && last.name == typeName) return last.entry;
    const Entry* entry = Lookup(typeName);
    last.owner = this;
    last.generation = m_generation;
    last.name = typeName;
    last.entry = entry;
    return entry;
}

const WndClassFactory::Entry* WndClassFactory::Lookup(const char* typeName) const {
    // Type names are short: most are folded on the stack.
    char small[64];
    size_t size = 0;
    for (; typeName[size] && size < sizeof small; ++size) small[size] = FoldedLetter(typeName[size]);
    std::string large;
    std::string_view folded(small, size);
    if (typeName[size]) {
        large = Folded(typeName);
        folded = large;
    }
    const auto it = m_index.find(folded);
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

bool WndClassFactory::Knows(const char* typeName) const { return Find(typeName) != nullptr; }

XWindowPtr WndClassFactory::Make(const char* typeName, const std::string& scriptClass) const {
    const Entry* e = Find(typeName);
    return e ? e->maker(scriptClass) : XWindowPtr();
}
