/*
 * Each hook turns its C++ arguments into one static Java call: analytics go to UmengSocial, app
 * queries and web views to Helper, the package path to EngineHelper. Hooks without a result go
 * through Void, the others make their own StaticCall and convert the answer; getMachineName alone
 * calls nothing. The arguments must match the JNI signature string in order and type, and some
 * Java methods are overloads told apart only by that string.
 */
#include "Java/ApplicationHooks.h"

#include "Java/JniCall.h"

namespace engine {
namespace app {
namespace {

const char kHelper[] = "com/tessel/lib/Helper";
const char kUmeng[] = "com/tessel/lib/UmengSocial";
const char kEngineHelper[] = "engine/lib/EngineHelper";
// Signature of a method that takes one Java string and returns nothing.
const char kText1[] = "(Ljava/lang/String;)V";

// Looks the method up anew each time and keeps nothing between calls; the StaticCall frees its
// class reference on leaving the function.
void Void(const char* cls, const char* method, const char* signature, std::initializer_list<java::JniArg> args = {}) {
    java::StaticCall call(cls, method, signature);
    call.callVoid(args);
}

}  // namespace

std::string getAppVersion() {
    // Whenever Java cannot answer (no method, an exception, null) the version is 1.0.0.0.
    java::StaticCall call(kHelper, "getVersionName", "()Ljava/lang/String;");
    std::string version;
    // callText tells no answer apart from an empty one, which callString cannot: an empty version
    // from Java is returned as it is.
    return call.callText(version) ? version : std::string("1.0.0.0");
}

std::string getDeviceID() {
    java::StaticCall call(kHelper, "getDeviceID", "()Ljava/lang/String;");
    return call.callString();
}

bool isLandScape() {
    java::StaticCall call(kHelper, "isLandScape", "()Z");
    return call.callBool();
}

std::string getMachineName() { return std::string(); }

std::string getApkPath() {
    java::StaticCall call(kEngineHelper, "getApkPath", "()Ljava/lang/String;");
    return call.callString();
}

void setUserLevel(const char* level) { Void(kUmeng, "setPlayerLevel", kText1, {java::Text(level)}); }

void setUserProperty(const char* p1, int p2, int p3, const char* p4) {
    // The two ints change places on the way to Java: ("a", 1, 2, "b") arrives as ("a", 2, 1, "b").
    Void(kUmeng, "setPlayerInfo", "(Ljava/lang/String;IILjava/lang/String;)V",
         {java::Text(p1), java::Int(p3), java::Int(p2), java::Text(p4)});
}

void payCoin(float cash, int source, float coin) {
    // The source moves to the end and the floats widen to the doubles of the signature: payCoin(6,
    // 2, 60) calls pay(6.0, 60.0, 2).
    Void(kUmeng, "pay", "(DDI)V", {java::Double(cash), java::Double(coin), java::Int(source)});
}

void payItem(float cash, int source, const char* item, int number, float price) {
    // The five-argument pay overload, with the source last again: payItem(6, 2, "x", 3, 1.5) calls
    // pay(6.0, "x", 3, 1.5, 2).
    Void(kUmeng, "pay", "(DLjava/lang/String;IDI)V",
         {java::Double(cash), java::Text(item), java::Int(number), java::Double(price), java::Int(source)});
}

void buyItem(const char* item, int number, float price) {
    Void(kUmeng, "buy", "(Ljava/lang/String;ID)V", {java::Text(item), java::Int(number), java::Double(price)});
}

void useItem(const char* item, int number, float price) {
    Void(kUmeng, "use", "(Ljava/lang/String;ID)V", {java::Text(item), java::Int(number), java::Double(price)});
}

void bonusCoin(float coin, int source) { Void(kUmeng, "bonus", "(DI)V", {java::Double(coin), java::Int(source)}); }

void bonusItem(const char* item, int number, float price, int source) {
    Void(kUmeng, "bonus", "(Ljava/lang/String;IDI)V",
         {java::Text(item), java::Int(number), java::Double(price), java::Int(source)});
}

void startLevel(const char* level) { Void(kUmeng, "startLevel", kText1, {java::Text(level)}); }
void finishLevel(const char* level) { Void(kUmeng, "finishLevel", kText1, {java::Text(level)}); }
void failLevel(const char* level) { Void(kUmeng, "failLevel", kText1, {java::Text(level)}); }

void clickEvent(const char* event) { Void(kUmeng, "umengClickEvent", kText1, {java::Text(event)}); }

void clickEvent(const char* event, const char* label) {
    // Same Java name as the one-text clickEvent; the longer signature picks the overload.
    Void(kUmeng, "umengClickEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {java::Text(event), java::Text(label)});
}

void openWebView1(const char* url, bool flag, int x, int y, int width, int height) {
    Void(kHelper, "openUrlWithMyWebView1", "(Ljava/lang/String;ZIIII)V",
         {java::Text(url), java::Bool(flag), java::Int(x), java::Int(y), java::Int(width), java::Int(height)});
}

void openWebView2(const char* url, bool flag, int x, int y, int width, int height) {
    Void(kHelper, "openUrlWithMyWebView2", "(Ljava/lang/String;ZIIII)V",
         {java::Text(url), java::Bool(flag), java::Int(x), java::Int(y), java::Int(width), java::Int(height)});
}

void webViewBack() { Void(kHelper, "onClickBack", "()V"); }
void webViewClose() { Void(kHelper, "onClickClose", "()V"); }

}  // namespace app
}  // namespace engine
