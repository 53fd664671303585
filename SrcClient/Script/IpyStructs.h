#pragma once
// Records the scripts create, fill field by field and pass to module operations.
#include <cstdint>
#include <string>
#include <vector>

struct IpyRect {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

struct IpyPos {
    int MapId = 0;
    int PosX = 0;
    int PosY = 0;
};

// A texture animation over a creature's head.
struct tagIPYShowHeadAni {
    int existTime = 1200;  // ms
    float baseScal = 1.0f;
    float appScalSpeed = 0;
    int alpha = 255;
    int appAlphaSpeed = 0;
    int disappearType = 2;
    float disappScalSpeed = 0;
    int disappAlphaSpeed = 0;
    float disappXSpeed = 0;
    float disappYSpeed = 0;
    float fXSpeed = 0;
    float fYSpeed = 0;
    std::string pTexResPath;
    std::string pEffectMark;  // an effect name
    std::string pFlowDirectory;
    std::string pFlowText;
};

// One text line of a button or list-box cell.
struct tagIPYDrawTextInfo {
    int color = 0;
    std::string sText;
    int posX = 0;
    int posY = 0;
    std::string font = "system";
    int align = 1;
};

// One picture of a list-box cell.
struct tagIPYDrawBmpInfo {
    std::string bmpPath;
    int posX = 0;
    int posY = 0;
    float scalex = 1.0f;
    float scaley = 1.0f;
    bool grayMode = false;
    float rotation = 0;
};

// A flying effect; flyPath holds the path's tiles as x, y pairs.
struct tagFlyMagicInfo {
    std::string effectMark;  // an effect name
    intptr_t destObjMark = 0;  // an object mark, full width
    float speed = 20.0f;
    float maxFlyTime = 6000.0f;
    int dir = -1;
    int enevtPosX = 0;
    int enevtPosY = 0;
    std::vector<int> flyPath;
};

// A row of flying effects.
struct tagFlyGroupMagicInfo {
    int beginPosX = 0;
    int beginPosY = 0;
    int destPosX = 0;
    int destPosY = 0;
    int walkDis = 2;
    int effectPlayNum = 0;
    std::vector<std::string> flyEffectVec;
};

// One key point of a window's image flight.
struct tagFlyWndPoint {
    int posX = 0;
    int posY = 0;
    int pointStayTime = 0;
    float flySpeed = 1.0f;
    float pointScal = 1.0f;
    float scalSpeed = 0;
    float pointRotation = 0;
    float rotationSpeed = 0;
    int pointAlpha = 255;
    float alphaSpeed = 0;
};

// A full-screen fade that spares one window.
struct tagScreenEffectFadeInfo {
    float fFadeBegin = 0;
    float fFadeEnd = 1.0f;
    int nLastTime = 1;
    intptr_t wndMark = 0;  // a window mark, full width
    int fadeColor = 0;
    int shape = 0;
    int padding = 0;
    int xoffset = 0;
    int yoffset = 0;
};

struct tagIPYSocialShareContext {
    std::string text;
    std::string image;
    std::string wxUrl;
    int wxShareType = 0;
    std::string shareToSnsNames;
    std::string title;
};

struct tagIPYLocalNotification {
    int timeIntervalSinceNow = 0;
    int repeatInterval = 0;
    int iconBadgeNum = 0;
    std::string alertBody;
    std::string alertAction;
};
