// Tests of labdesk-records: the command line, read from one table of options.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records_tool/options.h"

namespace labdesk::records_tool {
namespace {

Parsed parsed(std::vector<const char*> args) {
  args.insert(args.begin(), "labdesk-records");
  return parse_arguments(static_cast<int>(args.size()), args.data());
}

TEST(Options, WhatEachCombinationAsksFor) {
  struct Case {
    std::vector<const char*> args;
    Mode mode;
    Format format;
    SummaryScope scope;
    Encoding encoding;
    std::vector<std::string> files;
  };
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
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(parsed(args).status, std::optional<int>(kTrouble));
  }
}

TEST(Options, HelpAndVersionAreAnsweredWithStatusZero) {
  for (const char* arg : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(parsed({arg}).status, std::optional<int>(kWhole));
  }
}

}  // namespace
}  // namespace labdesk::records_tool
