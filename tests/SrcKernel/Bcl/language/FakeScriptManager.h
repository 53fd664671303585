/*
 * Stands in for the script manager in tests of code that loads tables. LoadScript notes the path,
 * picks Txt or Csv by the ending, loads the table and returns what the receiver answers; the other
 * calls give false or null pointers.
 */
#pragma once
// Loads tables straight from the writable directory and delivers them to the receiver,
// without the resource manager; answers false for paths listed in fail.
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "script/IScriptUpdateManager.h"
#include "tables/CsvScript.h"

class FakeScriptManager : public IScriptUpdateManager {
public:
    bool LoadScript(const char* path, IScriptUpdateSink* sink) override {
        loaded.push_back(path);
        if (fail.count(path)) return false;
        const std::string p(path);
        // Just txt and TXT are recognised; mixed case such as Txt leads to a Csv.
        const bool txt = p.size() > 3 && (p.substr(p.size() - 3) == "txt" || p.substr(p.size() - 3) == "TXT");
        boost::shared_ptr<Csv> table;
        if (txt)
            table.reset(new Txt(p));
        else
            table.reset(new Csv(p));
        if (!table->LoadScript(table->LoadScript(path))) return false;
        // The sink must not be null. It gets a raw pointer to a table that the local shared
        // pointer releases on return.
        return sink->OnScriptLoad(table.get(), nullptr, path);
    }
    bool UpdateScript(const char*) override { return false; }
    boost::shared_ptr<IResScript> CreateResScript(int) override { return {}; }
    boost::shared_ptr<IResScript> LoadResScript(const char*, bool, bool, bool, bool) override { return {}; }
    boost::shared_ptr<IResource> ResScriptObject(const std::string&, bool, bool) override { return {}; }
    boost::shared_ptr<IResource> CsvScriptObject(const std::string&) override { return {}; }
    boost::shared_ptr<IResource> TxtScriptObject(const std::string&) override { return {}; }

    // Paths in call order, including those that fail or are asked for repeatedly.
    std::vector<std::string> loaded;
    std::set<std::string> fail;
};
