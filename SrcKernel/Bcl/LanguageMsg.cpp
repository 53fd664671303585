/*
 * Fills a key-to-text map from the script tables of a language folder and serves it to StringUtil.
 * Constructing the singleton installs the lookup function there, and destroying it removes the
 * function again. LoadLanguage empties the map and passes each file to the script manager with
 * this object as the sink, whose OnScriptLoad adds the rows.
 */
#include "LanguageMsg.h"

#include <vector>

#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "tables/CsvScriptWrapper.h"

namespace {

const std::string& LookupLanguageText(const std::string& key) { return LanguageMsg::GetInstance()->GetMsg(key); }

}  // namespace

LanguageMsg* LanguageMsg::GetInstance() {
    static LanguageMsg instance;
    return &instance;
}

LanguageMsg::LanguageMsg() : m_hostType(HOST_APPLICATION_CLIENT) { StringUtil::SetLanguageTextLookup(LookupLanguageText); }

// Without this, formatting during shutdown could call into a destroyed map.
LanguageMsg::~LanguageMsg() { StringUtil::SetLanguageTextLookup(nullptr); }

std::string LanguageMsg::GetLanguageFolder(enLanguage language) {
    switch (language) {
        case LANGUAGE_ZH_CN:
            return "zh_cn";
    }
    return std::string();
}

bool LanguageMsg::LoadLanguage(IScriptUpdateManager* manager, enHostApplicationType type, enLanguage language) {
    if (!manager) return false;
    // Set before any table is loaded, since OnScriptLoad decides by it how to treat a repeated
    // key.
    m_hostType = type;
    const std::string folder =
        std::string(type == HOST_APPLICATION_TOOL ? "Configs/Common/Language/" : "Data/Configs/Common/Language/") +
        GetLanguageFolder(language);
    m_msgs.clear();
    const std::vector<std::string> files = XFS::ListFiles(folder, ".txt");
    for (const std::string& name : files) {
        if (!StringUtil::endsWith(name, ".txt", true)) continue;
        if (!manager->LoadScript(name.c_str(), this)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("LoadLanguage error file=%s,lan=%d", folder, static_cast<int>(language));
            // Stops at the first file that fails; texts from the files before it stay in the map.
            return false;
        }
    }
    return true;
}

bool LanguageMsg::OnScriptLoad(ICsvScript* table, IResScript* /*script*/, const char* /*path*/) {
    if (!table) return true;
    CsvScriptWrapper rows(table);
    // Row 0 is read as data here. Column 0 is the key and column 1 the text; outside the tool
    // host, a later row overwrites an earlier one with the same key.
    for (int r = 0; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        const std::string key = static_cast<std::string>((*row)[0]);
        if (m_hostType == HOST_APPLICATION_TOOL && m_msgs.find(key) != m_msgs.end()) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Language Msg Key Clashed key=%s", key);
            continue;
        }
        m_msgs[key] = static_cast<std::string>((*row)[1]);
    }
    return true;
}

bool LanguageMsg::OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) {
    return OnScriptLoad(table, script, path);
}

// The result refers to the map's own string, so copy it if the texts may be reloaded while it is
// in use.
const std::string& LanguageMsg::GetMsg(const std::string& key) {
    if (key.empty()) return StringUtil::BLANK;
    size_t from = 0, to = key.size();
    if (key.front() == '`') ++from;
    // The check against from keeps a lone back-quote from being removed twice: its range is then 1
    // to 1, an empty key. For "`abc`" the range is 1 to 4, giving "abc".
    if (key.back() == '`' && to > from) --to;
    auto it = m_msgs.find(key.substr(from, to - from));
    return it == m_msgs.end() ? StringUtil::BLANK : it->second;
}
