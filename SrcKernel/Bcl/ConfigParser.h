#pragma once
// Properties of the root object of one object-script file; every change is saved at once.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Variant.h"
#include "script/IResScript.h"

class ConfigParser {
public:
    // Loads the script through the script manager; false without a root object.
    bool Open(const std::string& path);
    bool Save();
    // A borrowed text: the script's value of name, or defaultText when it is missing.
    Variant GetProperty(const std::string& name, const std::string& defaultText);
    bool SetProperty(const std::string& name, long value);
    bool SetProperty(const std::string& name, const std::string& value);

private:
    IResObject* Root() const { return m_script ? m_script->GetResObjectRoot() : nullptr; }

    boost::shared_ptr<IResScript> m_script;
    std::string m_path;
};
