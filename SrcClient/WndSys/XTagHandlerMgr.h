#pragma once
// The registry of mark-up tag handlers by tag name. The handler kinds add their makers
// with AddCreator; Create runs every maker once, when the window system starts.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class XTagHandler;
class XTagHandlerMgr;

// Adds the makers of the rich-text tag handlers; called once by the registry.
void RegisterTagHandlerMakers(XTagHandlerMgr& mgr);

class XTagHandlerMgr {
public:
    static XTagHandlerMgr* GetInstance();

    // A later registration under the same name replaces the earlier one.
    bool RegisterTagHandler(const std::string& name, XTagHandler* handler);
    XTagHandler* GetHandler(const std::string& name) const;
    // A maker registers its handler (or handlers) when Create runs.
    void AddCreator(std::function<void(XTagHandlerMgr&)> creator);
    bool Create();

private:
    XTagHandlerMgr();
    std::unordered_map<std::string, XTagHandler*> m_handlers;
    std::vector<std::function<void(XTagHandlerMgr&)>> m_creators;
};
