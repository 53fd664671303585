#pragma once
// The start-up screen over the real client: the resource manager's pictures, the shell's
// canvas and desktop, the updater's steps and stage 2 on the update thread. Whoever builds
// the client forwards its start-up hooks (enter, per-frame update, leave) to this object.
#include <memory>

#include "StartupState.h"

class ClientStartup : public IStartupHost {
public:
    ClientStartup();
    ~ClientStartup() override;

    bool Enter();
    void Update();
    void Leave();
    StartupState* GetState() { return m_state.get(); }

    uint64_t Now() override;
    boost::shared_ptr<PicResource> RequestPic(const std::string& path, bool sync, bool* missing) override;
    boost::shared_ptr<ITTFont> GetFont(const char* name) override;
    ICanvas* GetCanvas() override;
    XWindow* GetDesktop() override;
    XPoint GetVisibleOrigin() override;
    XSize GetVisibleSize() override;
    void Post(std::function<void()> work) override { m_worker.Post(std::move(work)); }
    void StopWork() override { m_worker.Stop(); }
    void Exit() override;
    void FinishStartup() override;
    void DoSelfUpdate() override;
    bool CreateUpdater() override;
    bool CheckSelfUpdate() override;
    bool RunUpdateFlow() override;
    bool RunStage2() override;
    bool LoadAppCfg() override;

private:
    UpdateWorker m_worker;
    std::unique_ptr<StartupState> m_state;
};
