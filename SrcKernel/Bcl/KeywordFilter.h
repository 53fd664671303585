#pragma once
// The keyword filter: a word list from a table (column 0 of the rows after the comment
// row) and the characters allowed in names.
#include <string>
#include <vector>

#include "IKeywordFilter.h"
#include "script/IScriptUpdateManager.h"

class KeywordFilter : public IKeywordFilter, public IScriptUpdateSink {
public:
    static KeywordFilter* GetInstance();

    // Loads both tables through the manager; true only when both loaded.
    bool Create(const std::string& first, const std::string& second, IScriptUpdateManager* manager);

    bool IsValidName(const std::string& name) override;
    bool IsValidName(const WString&) override { return false; }
    bool Filter(std::string& text) override;
    bool IsLegalString(const std::string& text) override;

    virtual ~KeywordFilter() {}
    virtual void Release() {}
    bool OnScriptLoad(ICsvScript* table, IResScript* script, const char* path) override;
    bool OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) override;

    static bool IsPrintableCharacter(long unit);

    const std::vector<std::string>& GetWords() const { return m_words; }

private:
    KeywordFilter() {}

    std::vector<std::string> m_words;
    std::vector<std::string> m_secondWords;
    std::string m_firstPath;
    std::string m_secondPath;
};
