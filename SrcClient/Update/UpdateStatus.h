/*
 * Holds the plain data the updater works on: a status block, the newest versions with their
 * addresses, and the patches between versions. UpdateUtility changes the block under its lock and
 * hands out whole copies, so a reader sees fields that belong together and changes to its copy
 * reach nobody else. The configuration and patch records carry no lock.
 */
#pragma once
// The block the update thread and the start-up screen share, and the updater's file records.
#include <string>

#include "Version.h"

enum enUpdateStatus {
    UpdateStatus_LogoDone = 0,
    UpdateStatus_Logo = 1,
    UpdateStatus_Working = 2,
    UpdateStatus_Progress = 3,
    UpdateStatus_Finished = 4,
    UpdateStatus_Error = 5,
    UpdateStatus_InstallApp = 6,
    UpdateStatus_Exit = 7,
};

// None means that the question is still open: WaitMsgBoxResult keeps waiting on it, and Yes or No
// ends the wait.
enum enMsgBoxResult {
    MsgBoxResult_None = 0,
    MsgBoxResult_Yes = 1,
    MsgBoxResult_No = 2,
};

struct tagUpdateStatus {
    enUpdateStatus curStatus = UpdateStatus_LogoDone;
    unsigned long progress = 0;
    std::string DefCfgURL;
    float BgScrollSpeed = 0, CloudScrollSpeed = 0, CompanyLogoAppearSpeed = 0, CompanyLogoDisAppearSpeed = 0;
    int CompanyLogoLastTime = 0, LogoPosAlign = 0, LogoPosOffsetX = 0, LogoPosOffsetY = 0;
    int LoadingEffectOffsetX = 0, LoadingEffectOffsetY = 0, LoadingEffectFrameX = 0, LoadingEffectFrameY = 0;
    int LoadingEffectFrameTime = 0;
    int FirstStartGameEffectOffsetX = 0, FirstStartGameEffectOffsetY = 0, FirstStartGameEffectFrameX = 0;
    int FirstStartGameEffectFrameY = 0, FirstStartGameEffectFrameTime = 0;
    int ProgressOffsetY = 0;
    std::string lastCopyAppVersion = "0.0.0.0";
    std::string TipsPicGroup;
    int TipsPicOffsetX = 0, TipsPicOffsetY = 0;
    int TipsChangeInterval = 2000;
    float TipsMoveSpeed = 0, TipsAlphaSpeed = 0;
    int IsCopyData = 0, IsCheckUpdate = 0, IsCheckHttpSpeed = 0;
    std::string statusText;
    std::string localAppVersion = "0.0.0.0", localResVersion = "0.0.0.0";
    std::string newAppVersion = "0.0.0.0", newResVersion = "0.0.0.0";
    std::string ServerList;
    bool isLoadRes = false;
    bool ShowUpdateContext = false;
    bool showMsgBox = false;
    // Kept apart from showMsgBox: the two-argument SetShowMsgBox leaves it as the last question
    // set it.
    bool msgBoxDownloadButtons = false;
    std::string msgBoxText;
    enMsgBoxResult msgBoxResult = MsgBoxResult_None;
    bool startCopyData = false;
};

// "Update/Update.scp": the newest versions and where they are.
struct tagUpdateConfig {
    std::string NewestAppVer;
    std::string NewestResVer;
    std::string NewestAppURL;
    std::string PatchInfoURL;  // with the update server's base URL in front
    std::string IOSAppUPdataURL;
};

// One patch of the chain.
struct SPatchInfo {
    VersionRange range;
    std::string url;
    std::string localPath;
    std::string fileMD5;  // accepted digests, comma-separated
};
