#pragma once
// The form window: a top-level window bound to an instance of a script class, which it
// tells about creation, showing, closing and every child message and script event that
// climbs to it.
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "CWndEffect.h"
#include "ICreaturePreview.h"
#include "IScript.h"
#include "XWindow.h"

class IResScript;

class XMainWnd : public XWindow, public IWndEffectListener {
public:
    XMainWnd(const std::string& className, PyObjectPtr object);
    XMainWnd(XWindow* parent, const std::string& className);
    ~XMainWnd() override;

    bool IsMainWindow() override { return true; }
    int GetWindowType() override { return 1; }
    void SetVisible(bool show) override;
    bool RefreshConfig(IResObject* obj) override;
    void SetAlpha(int alpha) override;
    bool SetActive() override;
    bool IsActive() override;
    void OnActivate(bool) override {}
    bool OnCreated() override;
    void OnChildMessage(XWindow* from, XWIN_EVENT ev, long p1, long p2) override;
    void OnPythonEvent(const std::string& name, PyObjectPtr args) override;
    long OnPaint(ICanvas* canvas, XRect* clip) override;
    using XWindow::OnPaint;

    virtual void AddMutexWnd(long id) { m_mutexWnds.push_back(id); }
    virtual void RemoveMutexWnd(long id);
    // Creature models drawn over the form, by model name. Every operation but AddFormMode
    // traces an unknown name and changes nothing.
    virtual bool AddFormMode(const std::string& name, const std::string& resource, const XPoint& pos, float scale);
    virtual bool DeleteFormMode(const std::string& name);
    virtual void SetFormModelAction(const std::string& name, enCreatureAction action, bool loop);
    virtual void SetFormModelDir(const std::string& name, enCreatureDir dir);
    virtual void SetFormModelPos(const std::string& name, const XPoint& pos);
    virtual void AddFormModelEffect(const std::string& name, const std::string& effect, long playCount, float scale,
                                    int direction);
    virtual void RemoveFormModelEffect(const std::string& name, const std::string& effect);
    virtual void RemoveFormModelAllEffect(const std::string& name);
    virtual void ChangeFormModelPartColor(const std::string& name, enCreaturePart part, WPixel& colour);
    virtual void ChangeFormModelPartRes(const std::string& name, enCreaturePart part, const std::string& resource);
    void OnEffectStoped(enEffectCmd) override {}
    virtual void BringToTopLevel();
    virtual void BringToBottomLevel();

    void CheckCreatePyClassObject();
    PyObjectPtr GetPyClassObject() const { return m_pyObject; }
    const std::string& GetClassName() const { return m_className; }
    const std::vector<long>& GetMutexWnds() const { return m_mutexWnds; }
    void SetResScript(boost::shared_ptr<IResScript> script) { m_resScript = script; }
    boost::shared_ptr<IResScript> GetResScript() const { return m_resScript; }
    // Effect speeds read from the description, kept for the window effect.
    float GetEffectSpeed(int which) const { return m_effectSpeeds[which]; }
    CWndEffect& GetWndEffect() { return m_effect; }
    boost::shared_ptr<ICreaturePreview> GetFormModel(const std::string& name) const;
    size_t GetFormModelCount() const { return m_formModels.size(); }

protected:
    std::vector<long> m_mutexWnds;
    std::string m_className;
    PyObjectPtr m_pyObject;
    bool m_madePyObject = false;  // the instance came from CreateClassObject: the form frees it
    boost::shared_ptr<IResScript> m_resScript;
    float m_effectSpeeds[4] = {0.05f, 0.0f, 0.0f, 30.0f};  // scale, alpha, rotation, move
    CWndEffect m_effect{this};
    std::unordered_map<std::string, boost::shared_ptr<ICreaturePreview>> m_formModels{11};

private:
    // The model of the name; null, with the unknown-name text naming `op` traced, otherwise.
    ICreaturePreview* FindFormModel(const std::string& name, const char* op) const;
};
