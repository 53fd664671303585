// Loads of 5 MB tables and object scripts read from memory, each paired with a plain split
// of the same bytes into lines and fields; and the peak memory of loading 50 MB files.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The floor: the bytes read from the stream once, every line cut out of them and cut
// again into its fields at sep (the separator of a table, '=' of an object script).
// Returns the lines that are not empty and, of those, the lines holding sep.
struct SplitWork {
    size_t lines = 0, withSep = 0;
};
SplitWork PlainSplit(const std::string& bytes, char sep) {
    IFileStreamPtr in = Stream(bytes);
    std::string all(bytes.size(), '\0');
    in->Read(&all[0], static_cast<unsigned long>(all.size()));
    size_t lines = 0, withSep = 0, fields = 0, start = 0;
    std::string line;
    std::vector<size_t> starts;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        line.assign(all, start, end - start);
        starts.clear();
        starts.push_back(0);
        for (size_t f = line.find(sep); f != std::string::npos; f = line.find(sep, f + 1)) starts.push_back(f + 1);
        benchmark::DoNotOptimize(line.data());
        benchmark::DoNotOptimize(starts.data());
        fields += starts.size();
        if (!line.empty()) ++lines;
        if (starts.size() > 1) ++withSep;
        start = end + 1;
    }
    benchmark::DoNotOptimize(fields);
    return SplitWork{lines, withSep};
}

// The lines a table holds: the format row and the rows (the comment row is row 0); 0 when
// the load failed.
template <class Table>
size_t TableLoad(IFileStreamPtr in) {
    Table table("bench");
    if (!table.LoadScript(in)) return 0;
    return size_t(table.Bound()) + 1;
}
template <class Table>
size_t TableLoad(const std::string& bytes) {
    return TableLoad<Table>(Stream(bytes));
}

// The same load with every cell of every row read afterwards as a text (rows are made on
// first use); 0 when the load failed or a cell did not hold text.
template <class Table>
size_t TableLoadAndRead(IFileStreamPtr in) {
    Table table("bench");
    if (!table.LoadScript(in)) return 0;
    const int columns = table.GetColCount();
    size_t bytes = 0;
    for (int r = 0; r < table.Bound(); ++r) {
        ICsvRow& row = *table.GetData(r);
        for (int c = 0; c < columns; ++c) {
            const Variant& cell = row[c];
            if (cell.GetType() != Variant::enType_StringPointer) return 0;
            bytes += static_cast<std::string>(cell).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    return size_t(table.Bound()) + 1;
}

// The lines of an object script that hold '=': the "MaxID" line, one per object and one per
// property; 0 when the load failed.
size_t ScriptLoad(IFileStreamPtr in) {
    ResScript script;
    if (!script.LoadScript(in, false)) return 0;
    size_t lines = size_t(script.GetResObjectRoot()->GetPropertyCount());
    for (unsigned long id = 1; id <= script.GetMaxID(); ++id)
        if (IResObject* o = script.GetResObject(id)) lines += 1 + size_t(o->GetPropertyCount());
    return lines;
}
size_t ScriptLoad(const std::string& bytes) { return ScriptLoad(Stream(bytes)); }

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

void BM_CsvVsSplit(benchmark::State& state) {
    RunPair(state, [] { return PlainSplit(CsvBytes(), ',').lines; }, [] { return TableLoad<Csv>(CsvBytes()); });
}
void BM_TxtVsSplit(benchmark::State& state) {
    RunPair(state, [] { return PlainSplit(TxtBytes(), '\t').lines; }, [] { return TableLoad<Txt>(TxtBytes()); });
}
void BM_CsvReadAllVsSplit(benchmark::State& state) {
    RunPair(state, [] { return PlainSplit(CsvBytes(), ',').lines; },
            [] { return TableLoadAndRead<Csv>(Stream(CsvBytes())); });
}
void BM_ScriptVsSplit(benchmark::State& state) {
    RunPair(state, [] { return PlainSplit(ScriptBytes(), '=').withSep; }, [] { return ScriptLoad(ScriptBytes()); });
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when absent.
long StatusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// Peak memory of one load of a 50 MB file as a multiple of its size, measured in a child
// process: the rise of its peak resident size over the load. The file's bytes are in memory
// before it starts, as a stream read from memory; the free heap the child inherits is given
// back first and the peak is reset, so earlier benchmarks do not hide part of the load.
// -1 when the load did not give the lines expected.
template <class Load>
double PeakMultiple(const std::string& bytes, size_t expected, Load load) {
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        IFileStreamPtr in = Stream(bytes);  // the stream copy is not the load's
        malloc_trim(0);
        FILE* reset = std::fopen("/proc/self/clear_refs", "w");
        if (!reset || std::fputs("5", reset) < 0 || std::fclose(reset) != 0) _exit(1);
        const long before = StatusKb("VmRSS");
        const size_t lines = load(in);
        const long peak = StatusKb("VmHWM");
        if (before < 0 || peak < 0 || lines != expected) _exit(1);
        const double rise = double(peak - before) * 1024.0;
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
    double t = 0, read = 0, s = 0;
    for (auto _ : state) {
        const size_t lines = PlainSplit(table, ',').lines;
        t = PeakMultiple(table, lines, [](IFileStreamPtr in) { return TableLoad<Csv>(in); });
        read = PeakMultiple(table, lines, [](IFileStreamPtr in) { return TableLoadAndRead<Csv>(in); });
        s = PeakMultiple(script, PlainSplit(script, '=').withSep, [](IFileStreamPtr in) { return ScriptLoad(in); });
        if (t < 0 || read < 0 || s < 0) return state.SkipWithError("a load failed or loaded other lines than the split");
    }
    state.counters["table_x_file"] = t;
    state.counters["table_read_x_file"] = read;
    state.counters["script_x_file"] = s;
}

}  // namespace

BENCHMARK(BM_CsvVsSplit)->Unit(benchmark::kMillisecond)->Apply(PairSetup);
BENCHMARK(BM_TxtVsSplit)->Unit(benchmark::kMillisecond)->Apply(PairSetup);
BENCHMARK(BM_CsvReadAllVsSplit)->Unit(benchmark::kMillisecond)->Apply(PairSetup);
BENCHMARK(BM_ScriptVsSplit)->Unit(benchmark::kMillisecond)->Apply(PairSetup);
BENCHMARK(BM_PeakMemory50MB)->Unit(benchmark::kMillisecond)->Iterations(1);
