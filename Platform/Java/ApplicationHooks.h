#pragma once
// The engine application's hooks that reach the app's Java side (com/tessel/lib): app
// version, device id, orientation, machine name, game analytics, click events and the
// web views. A hook whose Java method is missing does nothing and answers the empty
// result (the version answers "1.0.0.0").
#include <string>

namespace engine {
namespace app {

std::string getAppVersion();
std::string getDeviceID();
bool isLandScape();
// The Android application has no machine name: always empty.
std::string getMachineName();
// The installed app package file, from the engine's Java helper; empty when unknown.
std::string getApkPath();

void setUserLevel(const char* level);
void setUserProperty(const char* p1, int p2, int p3, const char* p4);
void payCoin(float cash, int source, float coin);
void payItem(float cash, int source, const char* item, int number, float price);
void buyItem(const char* item, int number, float price);
void useItem(const char* item, int number, float price);
void bonusCoin(float coin, int source);
void bonusItem(const char* item, int number, float price, int source);
void startLevel(const char* level);
void finishLevel(const char* level);
void failLevel(const char* level);
void clickEvent(const char* event);
void clickEvent(const char* event, const char* label);

void openWebView1(const char* url, bool flag, int x, int y, int width, int height);
void openWebView2(const char* url, bool flag, int x, int y, int width, int height);
void webViewBack();
void webViewClose();

}  // namespace app
}  // namespace engine
