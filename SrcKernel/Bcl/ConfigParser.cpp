/*
 * Reads and writes properties on the root object of a script loaded through the script manager.
 * Open comes first: without a root, GetProperty yields the default text and both setters give
 * false.
 */
#include "ConfigParser.h"

#include "script/IScriptUpdateManager.h"

bool ConfigParser::Open(const std::string& path) {
    m_path = path;
    IScriptUpdateManager* manager = GetScriptManager();
    // Without a manager the pointer becomes empty, which also drops a script opened earlier, and
    // Open then gives false.
    m_script = manager ? manager->LoadResScript(path.c_str(), false, false, false, false) : boost::shared_ptr<IResScript>();
    return Root() != nullptr;
}

bool ConfigParser::Save() { return m_script && m_script->SaveScript(m_path.c_str()); }

Variant ConfigParser::GetProperty(const std::string& name, const std::string& defaultText) {
    IResObject* root = Root();
    Variant v;
    v.SetString(root ? root->GetPropertyString(name.c_str(), defaultText.c_str()) : defaultText.c_str());
    return v;
}

bool ConfigParser::SetProperty(const std::string& name, long value) {
    IResObject* root = Root();
    if (!root) return false;
    root->SetPropertyLong(name.c_str(), value);
    // m_script cannot be empty here, since Root() found its object through it.
    m_script->SaveScript(nullptr);
    return true;
}

bool ConfigParser::SetProperty(const std::string& name, const std::string& value) {
    IResObject* root = Root();
    if (!root) return false;
    root->SetPropertyString(name.c_str(), value.c_str());
    m_script->SaveScript(nullptr);
    return true;
}
