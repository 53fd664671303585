#pragma once
// The language texts: a key-to-text map filled from the TXT tables of one language
// folder. StringUtil::FormatString looks up formats that begin with '`' here.
#include <string>

#include <boost/unordered_map.hpp>

#include "script/IScriptUpdateManager.h"

enum enLanguage {
    LANGUAGE_ZH_CN = 0,
};

// Type 2 reads its tables without the "Data/" prefix and keeps the first text of a key.
enum enHostApplicationType {
    HOST_APPLICATION_CLIENT = 0,
    HOST_APPLICATION_TOOL = 2,
};

class LanguageMsg : public IScriptUpdateSink {
public:
    static LanguageMsg* GetInstance();

    bool OnScriptLoad(ICsvScript* table, IResScript* script, const char* path) override;
    bool OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) override;
    virtual ~LanguageMsg();
    virtual bool LoadLanguage(IScriptUpdateManager* manager, enHostApplicationType type, enLanguage language);
    // The text of key, with back-quotes at either end removed first; an empty text when unknown.
    virtual const std::string& GetMsg(const std::string& key);

    // The folder name of a language; empty for an unknown one.
    static std::string GetLanguageFolder(enLanguage language);

private:
    LanguageMsg();

    boost::unordered_map<std::string, std::string> m_msgs;
    enHostApplicationType m_hostType;
};
