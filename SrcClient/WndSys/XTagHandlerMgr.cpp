/*
 * Looks up tag handlers by name after a two-step start: the constructor gathers makers, and Create
 * lets each register its handlers.
 */
#include "XTagHandlerMgr.h"

XTagHandlerMgr::XTagHandlerMgr() {
    m_handlers.reserve(11);
    RegisterTagHandlerMakers(*this);
}

XTagHandlerMgr* XTagHandlerMgr::GetInstance() {
    static XTagHandlerMgr s_mgr;
    return &s_mgr;
}

bool XTagHandlerMgr::RegisterTagHandler(const std::string& name, XTagHandler* handler) {
    // The map keeps a plain pointer and does not delete it, so the handler must outlive its use
    // here.
    m_handlers[name] = handler;
    return true;
}

XTagHandler* XTagHandlerMgr::GetHandler(const std::string& name) const {
    auto it = m_handlers.find(name);
    return it == m_handlers.end() ? nullptr : it->second;
}

void XTagHandlerMgr::AddCreator(std::function<void(XTagHandlerMgr&)> creator) {
    if (creator) m_creators.push_back(std::move(creator));
}

bool XTagHandlerMgr::Create() {
    for (auto& c : m_creators) c(*this);
    return true;
}
