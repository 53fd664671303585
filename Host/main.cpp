// Host program: stands in for the app that loads libBrisk.so and drives it.
#include <cstdio>
#include <string>

#include "ITrace.h"

int main(int argc, char** argv) {
    const std::string samples = argc > 1 ? argv[1] : "samples";
    std::printf("brisk_host: sample data folder '%s'\n", samples.c_str());
    std::printf("brisk_host: trace %s\n", g_pTrace ? "published" : "not created yet");
    std::printf("brisk_host: done\n");
    return 0;
}
