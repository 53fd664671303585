// Any bytes as a language table and a keyword table, then as keys, formats and texts:
// look-ups, formats that name a language text, masking and name checks stay sound.
// Input: language table, 0xFF, keyword table, 0xFF, lines of keys and texts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../SrcKernel/Bcl/script/MemStream.h"
#include "KeywordFilter.h"
#include "LanguageMsg.h"
#include "StringUtil.h"
#include "script/IScriptUpdateManager.h"
#include "tables/CsvScript.h"
#include "FuzzCheck.h"

namespace {

// Serves the tables of the input by path.
class Tables : public IScriptUpdateManager {
public:
    std::string language, keywords, second;
    // Parses the chosen table from memory and hands it to the sink before returning, so the table
    // lives only as long as the call. A path other than words.txt or names.txt gets the language
    // table, whatever file the caller asks for.
    bool LoadScript(const char* path, IScriptUpdateSink* sink) override {
        const std::string p(path);
        const std::string& text = p == "words.txt" ? keywords : p == "names.txt" ? second : language;
        Txt table(p);
        table.LoadScript(MemStream(text, p));
        return sink->OnScriptLoad(&table, nullptr, path);
    }
    bool UpdateScript(const char*) override { return false; }
    boost::shared_ptr<IResScript> CreateResScript(int) override { return {}; }
    boost::shared_ptr<IResScript> LoadResScript(const char*, bool, bool, bool, bool) override { return {}; }
    boost::shared_ptr<IResource> ResScriptObject(const std::string&, bool, bool) override { return {}; }
    boost::shared_ptr<IResource> CsvScriptObject(const std::string&) override { return {}; }
    boost::shared_ptr<IResource> TxtScriptObject(const std::string&) override { return {}; }
};

// Each separator adds a part, empty ones included: "a,,b" cut at ',' gives "a", "" and "b". An
// empty string still gives one empty part, so parts[0] below exists for every input.
std::vector<std::string> Split(const std::string& s, char c) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = s.find(c, from)) != std::string::npos; from = at + 1) parts.push_back(s.substr(from, at - from));
    parts.push_back(s.substr(from));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char*>(data), size), '\xff');
    Tables tables;
    tables.language = parts[0];
    tables.keywords = parts.size() > 1 ? parts[1] : std::string();
    tables.second = parts.size() > 2 ? parts[2] : std::string();
    const std::string lines = parts.size() > 3 ? parts[3] : std::string();

    LanguageMsg* texts = LanguageMsg::GetInstance();
    texts->LoadLanguage(&tables, data[0] & 1 ? HOST_APPLICATION_TOOL : HOST_APPLICATION_CLIENT, LANGUAGE_ZH_CN);
    // Hands the language table straight to the sink as well, so it is read even if LoadLanguage
    // asks for no file.
    tables.LoadScript("Data/Configs/Common/Language/zh_cn/a.txt", texts);
    KeywordFilter* filter = KeywordFilter::GetInstance();
    filter->Create("words.txt", "names.txt", &tables);
    // A keyword that itself holds '*' can leave a line unchanged, or still matching, after
    // masking, so the checks on matches below are dropped for such tables.
    bool starred = false;
    for (const std::string& w : filter->GetWords()) starred = starred || w.find('*') != std::string::npos;

    for (const std::string& line : Split(lines, '\n')) {
        texts->GetMsg(line);
        // The line serves as the format over fixed arguments, so its placeholders need not agree
        // with them in number or type.
        const std::string formatted = StringUtil::FormatString(line.c_str(), 1, "two", 3.5);
        (void)formatted;
        // Filter masks in place, so the original line is kept for comparison.
        std::string masked = line;
        const bool any = filter->Filter(masked);
        CHECK(masked.size() == line.size());
        // Without starred keywords a hit must change the text and a miss must leave it alone.
        CHECK(any == (masked != line) || starred);
        if (!starred) CHECK(filter->IsLegalString(masked));
        CHECK(filter->IsLegalString(line) == !any || starred);
        filter->IsValidName(line);
    }
    return 0;
}
