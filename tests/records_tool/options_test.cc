// Tests of labdesk-records: the command line, read from one table of options.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records_tool/options.h"

namespace labdesk::records_tool {
namespace {

// Runs a command line through parse_arguments as the program would, and the tests below all go
// through it. What comes back is either a status, meaning the program should end with it, or no
// status and the options to work with. Tests therefore check the status before they read the
// options.
Parsed parsed(std::vector<const char*> args) {
  // The parser expects the program's name in front. The vector is taken by value, so the insert
  // leaves the caller's table row alone.
  args.insert(args.begin(), "labdesk-records");
  // No null pointer follows the last argument here, unlike in main, so the parser has to stop by
  // the count.
  return parse_arguments(static_cast<int>(args.size()), args.data());
}

// Mode and format are chosen apart: --csv changes the format and leaves the mode at list, or at
// stays when --stays is given too. What is not named falls back to a table, all scopes, automatic
// encoding and jifang.txt.
TEST(Options, WhatEachCombinationAsksFor) {
  struct Case {
    std::vector<const char*> args;
    Mode mode;
    Format format;
    SummaryScope scope;
    Encoding encoding;
    std::vector<std::string> files;
  };
  // The last row shows that -- ends the options: the --csv after it is a file's name, and the
  // format stays table. In the row with gb18030, that name selects the same encoding value as GBK.
  const Case cases[] = {
      {{}, Mode::list, Format::table, SummaryScope::all, Encoding::automatic, {"jifang.txt"}},
      {{"--csv", "a", "-"}, Mode::list, Format::csv, SummaryScope::all, Encoding::automatic, {"a", "-"}},
      {{"--csv-raw"}, Mode::list, Format::csv_raw, SummaryScope::all, Encoding::automatic, {"jifang.txt"}},
      {{"--stays", "--csv"}, Mode::stays, Format::csv, SummaryScope::all, Encoding::automatic, {"jifang.txt"}},
      {{"--summary"}, Mode::summary, Format::table, SummaryScope::all, Encoding::automatic, {"jifang.txt"}},
      {{"--summary=class", "--csv"}, Mode::summary, Format::csv, SummaryScope::klass, Encoding::automatic,
       {"jifang.txt"}},
      {{"--summary=student"}, Mode::summary, Format::table, SummaryScope::student, Encoding::automatic,
       {"jifang.txt"}},
      {{"--check", "--encoding=gb18030"}, Mode::check, Format::table, SummaryScope::all, Encoding::gbk,
       {"jifang.txt"}},
      {{"--report", "--encoding=utf8"}, Mode::report, Format::table, SummaryScope::all, Encoding::utf8,
       {"jifang.txt"}},
      {{"--encoding=bytes", "--", "--csv"}, Mode::list, Format::table, SummaryScope::all, Encoding::bytes,
       {"--csv"}},
  };
  for (const Case& c : cases) {
    // The first row has no arguments, so its first element must not be read.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const Parsed p = parsed(c.args);
    ASSERT_FALSE(p.status.has_value());
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.format, c.format);
    EXPECT_EQ(p.options.summary, c.scope);
    EXPECT_EQ(p.options.encoding, c.encoding);
    EXPECT_EQ(p.options.files, c.files);
  }
}

TEST(Options, AWorkbookIsAModeWithItsFile) {
  const Parsed p = parsed({"--xlsx=week.xlsx", "--force", "mon.txt"});
  ASSERT_FALSE(p.status.has_value());
  EXPECT_EQ(p.options.mode, Mode::workbook);
  EXPECT_EQ(p.options.workbook, "week.xlsx");
  EXPECT_TRUE(p.options.force);
}

// The parser has to refuse wrong pairs as well as unknown words, whichever comes first: --summary
// with --csv-raw fails in both orders.
TEST(Options, WrongCombinationsAreUsageErrors) {
  const std::vector<std::vector<const char*>> wrong = {
      {"--nonsense"},
      {"--stays", "--summary"},              // two modes
      {"--check", "--csv"},                  // a mode that makes no CSV
      {"--summary", "--csv"},                // a CSV holds one scope
      {"--summary", "--csv-raw"},            // raw or not
      {"--csv-raw", "--summary"},            // in either order
      {"--report", "--csv-raw"},
      {"--check", "--csv-raw"},
      {"--xlsx=w.xlsx", "--csv"},
      {"--summary=year"},                    // no such scope
      {"--from=2025-03-32"},                 // no such day
      {"--to", "10.3.2025"},                 // not ISO
      {"--from=2025-03-11", "--to=2025-03-10"},  // no day between
      {"--encoding=latin1"},                 // no such encoding
      {"--bom"},                             // --bom without --csv
      {"--xlsx=w.xlsx", "--encoding=bytes"}, // a workbook holds UTF-8
      {"--stays=yes"},                       // takes no value
  };
  for (const auto& args : wrong) {
    // Names the first argument alone, so several rows share a trace, such as the two that begin
    // with --summary.
    SCOPED_TRACE(args[0]);
    // Compared as an optional, so a row that is wrongly accepted fails here as an empty status
    // instead of being read as a number.
    EXPECT_EQ(parsed(args).status, std::optional<int>(kTrouble));
  }
}

// These set a status although nothing went wrong. Having a status therefore means being done, not
// having failed.
TEST(Options, HelpAndVersionAreAnsweredWithStatusZero) {
  for (const char* arg : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(parsed({arg}).status, std::optional<int>(kWhole));
  }
}

TEST(Options, JobsAreOneTo256FilesAtATime) {
  struct Case {
    const char* arg;
    std::optional<unsigned> jobs;  // none: a usage error
  };
  // Both limits are tried with the step past them, then an empty value, a sign, a trailing letter
  // and a number too large for 32 bits, which must be refused, not cut down to fit.
  const Case cases[] = {{"--jobs=1", 1},       {"--jobs=8", 8},      {"--jobs=256", 256},
                        {"--jobs=0", {}},      {"--jobs=257", {}},   {"--jobs=", {}},
                        {"--jobs=-1", {}},     {"--jobs=4x", {}},    {"--jobs=99999999999", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const Parsed p = parsed({c.arg, "--check"});
    if (!c.jobs) {
      EXPECT_EQ(p.status, std::optional<int>(kTrouble));
      // After a usage error there are no options worth checking.
      continue;
    }
    ASSERT_FALSE(p.status.has_value());
    EXPECT_EQ(p.options.jobs, *c.jobs);
  }
  const Parsed by_default = parsed({"--check"});
  // Zero cannot be asked for, as --jobs=0 is refused above, so it is free to mean that no number
  // was given.
  EXPECT_EQ(by_default.options.jobs, 0u);  // one a core
  // Here the value is an argument of its own. The files are checked below because a parser that
  // missed this would take 3 for a file's name.
  const Parsed apart = parsed({"--jobs", "3", "a.txt"});
  ASSERT_FALSE(apart.status.has_value());
  EXPECT_EQ(apart.options.jobs, 3u);
  EXPECT_EQ(apart.options.files, std::vector<std::string>{"a.txt"});
}

// The parsed options point to a table row that says what to read and how to render. The row's mode
// must agree with the mode set beside it, or the program would read for one and render for
// another.
TEST(Options, EachModeIsTheRowOfItsOption) {
  struct Case {
    const char* arg;
    Mode mode;
    Reads reads;
  };
  const Case cases[] = {{"--stays", Mode::stays, Reads::account},
                        {"--summary=day", Mode::summary, Reads::account},
                        {"--report", Mode::report, Reads::account},
                        {"--xlsx=a.xlsx", Mode::workbook, Reads::account},
                        {"--check", Mode::check, Reads::check},
                        {"--now=9:00", Mode::now, Reads::account}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const Parsed p = parsed({c.arg});
    ASSERT_FALSE(p.status.has_value());
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.way->mode, c.mode);
    EXPECT_EQ(p.options.way->reads, c.reads);
    EXPECT_NE(p.options.way->render, nullptr);
  }
  const Parsed listing = parsed({"--csv"});
  // Compared by address: with no mode option given, the way is the listing's own row itself, and
  // --csv does not change that.
  EXPECT_EQ(listing.options.way, &kListing);
  EXPECT_EQ(listing.options.way->reads, Reads::listing);
}

}  // namespace
}  // namespace labdesk::records_tool
