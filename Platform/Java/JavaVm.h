#pragma once
// Starting the process's one Java virtual machine, for the host and the tests (on a
// device the app's Java side owns the VM and loads the library), and the C++ side of
// the Java stand-in classes' call record.
#include <jni.h>

#include <string>
#include <vector>

namespace java {

// Creates the JVM with the class path and the extra options (for example
// "-Xcheck:jni") and makes the calling thread its first thread. A JVM can be created
// once per process: a second call answers false. `why` receives the reason of a failure.
JavaVM* CreateJavaVM(const std::string& classPath, const std::vector<std::string>& options, std::string* why);

// The stand-in classes (com/tessel/lib/Recorder): every call since the last take, as
// "Class.method(arg, ...)", and the answers of their queries by "Class.method".
std::vector<std::string> TakeStandInCalls();
void SetStandInAnswer(const std::string& key, const std::string& value);
void ClearStandInAnswers();
// How many texts handed between native code and the stand-ins since the last count are
// still reachable after a collection (each one a local reference never deleted); -1
// when the count failed.
int LiveStandInTexts();

// The class path of the stand-in classes: the full set, or the older set that lacks
// most methods and every SDK class.
std::string StandInClassPath(bool full);

}  // namespace java
