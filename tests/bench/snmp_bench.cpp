// Parsing and writing configuration texts, beside a plain line-splitting
// loop over the same buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device/snmp.h"
#include "tests/bench/cfg_samples.h"

namespace {

const std::string& Config()
{
    static const std::string text = MakeSampleConfig();
    return text;
}

const std::string& HexTable()
{
    static const std::string text = MakeSampleHexTable(10000);
    return text;
}

// The baseline: cut the buffer into lines, as any reader must.
void BM_LineSplitLoop(benchmark::State& state)
{
    const std::string& text = state.range(0) ? HexTable() : Config();
    std::string line;
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!nl)
                nl = end;
            line.assign(p, nl);
            benchmark::DoNotOptimize(line.data());
            ++lines;
            p = nl + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LineSplitLoop)->Arg(0)->Arg(1)->ArgName("hextable");

void BM_Parse(benchmark::State& state)
{
    const bool hex = state.range(0);
    const std::string& text = hex ? HexTable() : Config();
    for (auto _ : state) {
        SNMPNode root;
        ParseSNMPText(text, root, hex);
        benchmark::DoNotOptimize(root.Subs.data());
        state.PauseTiming();  // freeing the tree is not parsing
        FreeSNMPTree(root);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parse)->Arg(0)->Arg(1)->ArgName("hextable");

void BM_Write(benchmark::State& state)
{
    const bool hex = state.range(0);
    const std::string& text = hex ? HexTable() : Config();
    SNMPNode root;
    ParseSNMPText(text, root, hex);
    std::string out;
    for (auto _ : state) {
        out.clear();
        SNMPTreeToString(out, root, "\r\n", hex);
        benchmark::DoNotOptimize(out.data());
    }
    if (out.size() != text.size())
        state.SkipWithError("written text differs in size from the parsed one");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->ArgName("hextable");

}  // namespace

BENCHMARK_MAIN();
