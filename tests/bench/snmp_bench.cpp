// Parsing and writing configuration texts, beside a plain line-splitting
// loop over the same buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

// Shows the results as the chosen format does and keeps the byte rates of
// the parse and the line loop, to print how close the parse comes.  Of
// several runs of a benchmark (--benchmark_repetitions) the fastest counts:
// on a shared machine the others mostly measure the neighbours; with
// --benchmark_enable_random_interleaving=true both benchmarks see the same
// spells of load.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    RatioReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end())
                continue;
            const int form = run.run_name.args == "hextable:1" ? 1 : 0;
            double* best = run.run_name.function_name == "BM_Parse"           ? &parse_[form]
                           : run.run_name.function_name == "BM_LineSplitLoop" ? &loop_[form]
                                                                              : nullptr;
            if (best)
                *best = std::max(*best, rate->second.value);
        }
        display_->ReportRuns(runs);
    }

    void Finalize() override
    {
        display_->Finalize();
        std::string line;
        const char* const names[] = {"decimal", "hextable"};
        for (int form = 0; form < 2; ++form) {
            if (parse_[form] <= 0 || loop_[form] <= 0)
                continue;
            char part[64];
            std::snprintf(part, sizeof part, "%s %s %.2f", line.empty() ? "" : ",", names[form],
                          parse_[form] / loop_[form]);
            line += part;
        }
        if (line.empty())
            return;
        // Below the table on the console; elsewhere apart from the output,
        // which may be JSON or CSV.
        const bool console = dynamic_cast<benchmark::ConsoleReporter*>(display_.get()) != nullptr;
        (console ? display_->GetOutputStream() : display_->GetErrorStream())
            << "parse/line-loop ratio:" << line << std::endl;
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    double parse_[2] = {0, 0};  // the best bytes per second, decimal and hextable
    double loop_[2] = {0, 0};
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
