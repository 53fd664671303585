/*
 * Loads word lists from two script tables and uses them to mask text and judge names. Create
 * registers this object as the sink of both tables, and OnScriptLoad sorts the rows into a list by
 * comparing the path with m_secondPath. Filter and IsLegalString search m_words by exact bytes, so
 * matching is case-sensitive.
 */
#include "KeywordFilter.h"

#include <cwctype>

#include "StringUtil.h"
#include "tables/CsvScriptWrapper.h"

KeywordFilter* KeywordFilter::GetInstance() {
    static KeywordFilter instance;
    return &instance;
}

bool KeywordFilter::Create(const std::string& first, const std::string& second, IScriptUpdateManager* manager) {
    // The paths are stored before loading because OnScriptLoad needs m_secondPath to choose the
    // list.
    m_firstPath = first;
    m_secondPath = second;
    if (!manager) return false;
    const bool a = manager->LoadScript(first.c_str(), this);
    // Loaded even when the first table failed; the results are combined only afterwards.
    const bool b = manager->LoadScript(second.c_str(), this);
    return a && b;
}

bool KeywordFilter::OnScriptLoad(ICsvScript* table, IResScript* /*script*/, const char* path) {
    if (!table) return true;
    std::vector<std::string>& list = (path && m_secondPath == path) ? m_secondWords : m_words;
    // A reload replaces the list instead of adding to it. A null table returns earlier and leaves
    // the old words in place.
    list.clear();
    CsvScriptWrapper rows(table);
    for (int r = 1; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        std::string word = static_cast<std::string>((*row)[0]);
        // An empty word would match everywhere: Filter would never advance past it and
        // IsLegalString would refuse every text.
        if (!word.empty()) list.push_back(word);
    }
    return true;
}

bool KeywordFilter::OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) {
    return OnScriptLoad(table, script, path);
}

bool KeywordFilter::Filter(std::string& text) {
    bool masked = false;
    for (const std::string& word : m_words) {
        size_t pos = text.find(word);
        while (pos != std::string::npos) {
            // One '*' replaces each byte, not each character, so the text keeps its length: a word
            // of two 3-byte characters becomes six stars.
            text.replace(pos, word.size(), word.size(), '*');
            masked = true;
            pos = text.find(word, pos + word.size());
        }
    }
    return masked;
}

bool KeywordFilter::IsLegalString(const std::string& text) {
    for (const std::string& word : m_words)
        if (text.find(word) != std::string::npos) return false;
    return true;
}

bool KeywordFilter::IsValidName(const std::string& name) {
    // The conversion stops at the first invalid sequence: what follows it must not pass unchecked.
    if (!StringUtil::IsValidUtf8String(name.data(), name.size())) return false;
    const WString units = StringUtil::Utf8ToUtf16(name);
    for (size_t i = 0; i < units.GetSize(); ++i)
        if (!IsPrintableCharacter(units.GetChar(i))) return false;
    return IsLegalString(name);
}

// Accepts a unit inside one of the ranges, ends included, and leaves the rest to iswalnum, whose
// answer depends on the C locale. 0x4E2D passes by the first range; '_' is in none and is not
// alphanumeric, so it is refused.
bool KeywordFilter::IsPrintableCharacter(long unit) {
    static const long kRanges[][2] = {{0x4E00, 0x9FA5}, {0xF92C, 0xFA29}, {0x3041, 0x309E}, {0x30A1, 0x30FE},
                                      {0x302E, 0x302F}, {0xFFA1, 0xFFBE}, {0xFFC2, 0xFFDC}};
    for (const auto& r : kRanges)
        if (unit >= r[0] && unit <= r[1]) return true;
    return std::iswalnum(static_cast<wint_t>(unit)) != 0;
}
