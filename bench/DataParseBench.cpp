// Loads of 5 MB tables and object scripts read from memory, each paired with a plain line
// split of the same bytes; and the peak memory of loading 50 MB files.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "BenchPair.h"
#include "FileSystem/XMemFile.h"
#include "script/ResScript.h"
#include "tables/CsvScript.h"

namespace {

const size_t kTarget = 5u << 20;
const size_t kBig = 50u << 20;

std::string MakeTable(char sep, size_t target) {
    std::string s;
    s += std::string("id") + sep + "name" + sep + "list" + sep + "note\n";
    s += std::string("#") + sep + "comment" + sep + "c" + sep + "c\n";
    for (int i = 0; s.size() < target; ++i)
        s += std::to_string(i) + sep + "name_" + std::to_string(i) + sep + "\"1,2,3\"" + sep +
             "\"a longer note with \"\"quotes\"\" in it\"\n";
    return s;
}

std::string MakeScript(size_t target) {
    std::string s = "\xEF\xBB\xBFMaxID = 0\n";
    for (int i = 1; s.size() < target; ++i) {
        s += "\nObject Item" + std::to_string(i) + ":Button = " + std::to_string(i) + "\n{\n";
        s += "\tWidth = 120\n\tHeight = 32\n\tText = item number " + std::to_string(i) + "\n\tList = 1,2,3,4\n";
        s += "\t// a comment line\n}\n";
    }
    return s;
}

IFileStreamPtr Stream(const std::string& bytes) {
    unsigned char* data = new unsigned char[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    return IFileStreamPtr(new XMemFile(data, static_cast<uint32_t>(bytes.size()), "bench", FILE_FLAG_READ));
}

// The floor: every line cut out of the bytes once, as one pass over a stream.
void PlainLineSplit(const std::string& bytes) {
    IFileStreamPtr in = Stream(bytes);
    std::string all(bytes.size(), '\0');
    in->Read(&all[0], static_cast<unsigned long>(all.size()));
    size_t lines = 0, start = 0;
    std::string line;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        line.assign(all, start, end - start);
        benchmark::DoNotOptimize(line.data());
        ++lines;
        start = end + 1;
    }
    benchmark::DoNotOptimize(lines);
}

template <class Table>
void TableLoad(const std::string& bytes) {
    Table table("bench");
    benchmark::DoNotOptimize(table.LoadScript(Stream(bytes)));
}

void ScriptLoad(const std::string& bytes) {
    ResScript script;
    benchmark::DoNotOptimize(script.LoadScript(Stream(bytes), false));
}

const std::string& CsvBytes() {
    static const std::string s = MakeTable(',', kTarget);
    return s;
}
const std::string& TxtBytes() {
    static const std::string s = MakeTable('\t', kTarget);
    return s;
}
const std::string& ScriptBytes() {
    static const std::string s = MakeScript(kTarget);
    return s;
}

void BM_CsvVsLineSplit(benchmark::State& state) {
    RunPair(state, [] { PlainLineSplit(CsvBytes()); }, [] { TableLoad<Csv>(CsvBytes()); });
}
void BM_TxtVsLineSplit(benchmark::State& state) {
    RunPair(state, [] { PlainLineSplit(TxtBytes()); }, [] { TableLoad<Txt>(TxtBytes()); });
}
void BM_ScriptVsLineSplit(benchmark::State& state) {
    RunPair(state, [] { PlainLineSplit(ScriptBytes()); }, [] { ScriptLoad(ScriptBytes()); });
}

// Peak memory of one load of a 50 MB file as a multiple of its size, measured in a child
// process (the rise of its peak resident size over the load).
template <class Load>
double PeakMultiple(const std::string& bytes, Load load) {
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        IFileStreamPtr warm = Stream(bytes);  // the stream copy is not the load's
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        load(bytes);
        getrusage(RUSAGE_SELF, &after);
        const double rise = double(after.ru_maxrss - before.ru_maxrss) * 1024.0;
        const double multiple = rise / double(bytes.size());
        if (write(fd[1], &multiple, sizeof multiple) != sizeof multiple) _exit(1);
        _exit(0);
    }
    close(fd[1]);
    double multiple = -1;
    if (read(fd[0], &multiple, sizeof multiple) != sizeof multiple) multiple = -1;
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return multiple;
}

void BM_PeakMemory50MB(benchmark::State& state) {
    const std::string table = MakeTable(',', kBig);
    const std::string script = MakeScript(kBig);
    double t = 0, s = 0;
    for (auto _ : state) {
        t = PeakMultiple(table, [](const std::string& b) { TableLoad<Csv>(b); });
        s = PeakMultiple(script, [](const std::string& b) { ScriptLoad(b); });
    }
    state.counters["table_x_file"] = t;
    state.counters["script_x_file"] = s;
}

}  // namespace

BENCHMARK(BM_CsvVsLineSplit)->Unit(benchmark::kMillisecond)->Apply(PairSetup);
BENCHMARK(BM_TxtVsLineSplit)->Unit(benchmark::kMillisecond)->Apply(PairSetup);
BENCHMARK(BM_ScriptVsLineSplit)->Unit(benchmark::kMillisecond)->Apply(PairSetup);
BENCHMARK(BM_PeakMemory50MB)->Unit(benchmark::kMillisecond)->Iterations(1);
