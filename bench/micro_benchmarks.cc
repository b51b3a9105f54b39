// The desk's inner work, each piece timed alone: the three reads over a long
// run of answers, and a lookup walking a full table of 30 plus the spare slot.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/reads.h"
#include "desk/lookups.h"
#include "records/session.h"

namespace labdesk {
namespace {

constexpr int kAnswers = 1000;

std::string repeated(const std::string& answer) {
  std::string script;
  for (int k = 0; k < kAnswers; ++k) script += answer;
  return script;
}

void BM_ReadNumber(benchmark::State& state) {
  const std::string script = repeated("  1234567\n");
  for (auto _ : state) {
    Input in(script);
    std::int32_t value = 0;
    for (int k = 0; k < kAnswers; ++k) readnumber(in, value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_ReadNumber);

void BM_ReadWord(benchmark::State& state) {
  const std::string script = repeated("Zhang-Wei-2026\n");
  for (auto _ : state) {
    Input in(script);
    char name[28];
    for (int k = 0; k < kAnswers; ++k) readword(in, name);
    benchmark::DoNotOptimize(name);
  }
  state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_ReadWord);

void BM_ReadTime(benchmark::State& state) {
  const std::string script = repeated("10:45\n");
  for (auto _ : state) {
    Input in(script);
    std::int32_t hour = 0, minute = 0;
    for (int k = 0; k < kAnswers; ++k) readtime(in, hour, minute);
    benchmark::DoNotOptimize(hour + minute);
  }
  state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_ReadTime);

// A lookup by class over 30 entered students who all match, plus the spare
// slot, printing to /dev/null, in a folder with no data file to load.
void BM_LookupByClassOverAFullTable(benchmark::State& state) {
  char dir[] = "/tmp/labdesk-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    state.SkipWithError("no private folder");
    return;
  }
  reset_session();
  for (i = 0; i < kMaxEntered; ++i) {
    std::snprintf(stu[i].no, sizeof stu[i].no, "N%d", i);
    std::snprintf(stu[i].klass, sizeof stu[i].klass, "CS1");
    std::snprintf(stu[i].name, sizeof stu[i].name, "Student%d", i);
    stu[i].begin_hour = 8;
    stu[i].begin_minute = i;
  }
  const std::string script = repeated("CS1\n");
  int discard = open("/dev/null", O_WRONLY);
  for (auto _ : state) {
    Console console(script, discard, discard);
    for (int k = 0; k < kAnswers; ++k) findCLASS(console);
  }
  close(discard);
  rmdir(dir);
  state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_LookupByClassOverAFullTable);

}  // namespace
}  // namespace labdesk
