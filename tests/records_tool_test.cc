// The owner's account, piece by piece: the rule that makes stays of records,
// the summary's groups, the index they are found through, and how texts,
// CSV, table lines and the report page come out.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/streams.h"
#include "records_tool/gbk.h"
#include "records_tool/hash_index.h"
#include "records_tool/keyed_hash.h"
#include "records_tool/layout.h"
#include "records_tool/listing.h"
#include "records_tool/report.h"
#include "records_tool/rows.h"
#include "records_tool/stays.h"
#include "records_tool/texts.h"

namespace labdesk::records_tool {
namespace {

struct Typed {
  const char* no;
  const char* klass;
  const char* name;
  std::int32_t begin_hour, begin_minute, end_hour, end_minute;
};

student record_of(const Typed& t) {
  student s{};
  std::snprintf(s.no, sizeof s.no, "%s", t.no);
  std::snprintf(s.klass, sizeof s.klass, "%s", t.klass);
  std::snprintf(s.name, sizeof s.name, "%s", t.name);
  s.begin_hour = t.begin_hour;
  s.begin_minute = t.begin_minute;
  s.end_hour = t.end_hour;
  s.end_minute = t.end_minute;
  return s;
}

// What `write` prints through an Output, as a string.
template <typename Write>
std::string printed(Write write) {
  std::FILE* file = std::tmpfile();
  {
    Output out(fileno(file));
    write(out);
    out.flush();
  }
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(file);
  return text;
}

// ---- The rule for stays ----------------------------------------------------------

struct Expected {
  std::uint32_t file;
  std::string no;
  Status status;
  std::int32_t end_hour, end_minute;
  std::int64_t copies, minutes;
};

struct StayCase {
  const char* what;
  std::vector<std::vector<Typed>> files;
  std::vector<Expected> stays;
};

TEST(Stays, CopiesJoinIntoStays) {
  const StayCase cases[] = {
      {"saved before the bill and after",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 10, 5}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"never billed",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::unbilled, 0, 0, 2, 0}}},
      {"the same end saved twice is one bill",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 10, 5}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"a second end is a second bill, and the last counts",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 11, 0}}},
       {{0, "A1", Status::rebilled, 11, 0, 2, 150}}},
      {"an unbilled copy after the bill takes nothing back",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"another class, another begin minute: other stays",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0},
         {"A1", "cs1", "Zoe", 8, 30, 0, 0},
         {"A1", "CS1", "Zoe", 8, 31, 9, 0}}},
       {{0, "A1", Status::unbilled, 0, 0, 1, 0},
        {0, "A1", Status::unbilled, 0, 0, 1, 0},
        {0, "A1", Status::billed, 9, 0, 1, 29}}},
      {"the same stay in two files is two stays",
       {{{"A1", "CS1", "Zoe", 8, 30, 9, 30}}, {{"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::billed, 9, 30, 1, 60}, {1, "A1", Status::unbilled, 0, 0, 1, 0}}},
      {"an end taken over with the spare slot, before the begin, is no bill",
       {{{"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"B2", "CS1", "Bo", 10, 0, 9, 0}}},
       {{0, "A1", Status::billed, 9, 0, 2, 60}, {0, "B2", Status::inherited, 0, 0, 1, 0}}},
      {"one after the begin counts, and a later bill is the bill",
       {{{"A1", "CS1", "Ann", 8, 0, 12, 0},
         {"B2", "CS1", "Bo", 10, 0, 12, 0},
         {"B2", "CS1", "Bo", 10, 0, 11, 0}}},
       {{0, "A1", Status::billed, 12, 0, 1, 240}, {0, "B2", Status::rebilled, 11, 0, 2, 60}}},
      {"an end a later stay of the student also ends at is that stay's",
       {{{"A1", "CS1", "Ann", 8, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0},
         {"A1", "CS1", "Ann", 14, 0, 16, 0}}},
       {{0, "A1", Status::billed, 9, 0, 3, 60}, {0, "A1", Status::billed, 16, 0, 2, 120}}},
      {"but not one before the later stay began, nor another student's",
       {{{"A1", "CS1", "Ann", 8, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 12, 0},
         {"A1", "CS1", "Ann", 14, 0, 12, 0},
         {"A1", "CS1", "Amy", 15, 0, 0, 0},
         {"A1", "CS1", "Amy", 15, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0}}},
       {{0, "A1", Status::rebilled, 16, 0, 4, 480},
        {0, "A1", Status::odd, 12, 0, 2, -120},
        {0, "A1", Status::billed, 16, 0, 2, 60}}},
      {"one end again after a moved one is no second bill",
       {{{"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0}}},
       {{0, "A1", Status::billed, 9, 0, 3, 60}, {0, "A1", Status::billed, 16, 0, 1, 120}}},
      {"times no clock shows make an odd stay",
       {{{"A1", "CS1", "Zoe", 25, 0, 0, 0}, {"B2", "CS1", "Bo", 9, 0, 8, 0}}},
       {{0, "A1", Status::odd, 0, 0, 1, 0}, {0, "B2", Status::odd, 8, 0, 1, -60}}},
      {"in the order of their first copies",
       {{{"B2", "EE2", "Bo", 9, 0, 0, 0},
         {"A1", "CS1", "Zoe", 8, 30, 0, 0},
         {"B2", "EE2", "Bo", 9, 0, 9, 10}}},
       {{0, "B2", Status::billed, 9, 10, 2, 10}, {0, "A1", Status::unbilled, 0, 0, 1, 0}}},
  };
  for (const StayCase& c : cases) {
    SCOPED_TRACE(c.what);
    StayBook book;
    for (std::uint32_t f = 0; f < c.files.size(); ++f) {
      book.start_file(f);
      for (const Typed& t : c.files[f]) book.add(record_of(t));
    }
    ASSERT_EQ(book.stays().size(), c.stays.size());
    for (std::size_t k = 0; k < c.stays.size(); ++k) {
      const Stay& got = book.stays()[k];
      const Expected& want = c.stays[k];
      EXPECT_EQ(got.file, want.file);
      EXPECT_EQ(got.no(), want.no);
      EXPECT_EQ(status_name(got.status), status_name(want.status));
      if (want.end_hour != 0 || want.end_minute != 0) {  // a stay with an end that counts
        EXPECT_EQ(got.end_hour, want.end_hour);
        EXPECT_EQ(got.end_minute, want.end_minute);
        EXPECT_EQ(got.minutes(), want.minutes);
      }
      EXPECT_EQ(got.copies, want.copies);
    }
  }
}

TEST(Stays, TheBytesAfterTheFirstRecordsNulsShowAnInheritedEnd) {
  // The first record's name holds bytes after its NUL; Bo, entered over the
  // spare slot that held it (billed there at 9:30), carries them, and the
  // end, which lies before his begin, came with them.
  student first = record_of({"A1", "CS1", "Ann", 8, 0, 9, 0});
  std::memcpy(first.name + 4, "junk", 4);
  student bo = first;
  std::memcpy(bo.no, "B2", 3);
  std::memcpy(bo.name, "Bo", 3);
  bo.begin_hour = 10;
  bo.end_minute = 30;
  student plain = record_of({"C3", "CS1", "Cy", 10, 0, 9, 30});  // a fresh slot's bytes
  StayBook book;
  book.start_file(0);
  for (const student& s : {first, bo, plain}) book.add(s);
  ASSERT_EQ(book.stays().size(), 3u);
  EXPECT_EQ(status_name(book.stays()[1].status), "inherited");
  EXPECT_EQ(status_name(book.stays()[2].status), "odd");  // a bill before the begin
}

TEST(Stays, BytesAfterANulDoNotMakeAnotherStay) {
  student first = record_of({"A1", "CS1", "Zoe", 8, 30, 0, 0});
  student second = first;
  std::memcpy(second.name + 4, "junk", 4);  // behind "Zoe" and its NUL
  std::memset(second.no + 3, 'x', sizeof second.no - 3);
  StayBook book;
  book.start_file(0);
  book.add(first);
  book.add(second);
  ASSERT_EQ(book.stays().size(), 1u);
  EXPECT_EQ(book.stays()[0].copies, 2);
}

// ---- The summary -------------------------------------------------------------------

struct Summed {
  std::string scope, name, student_name;
  std::int64_t stays, billed, unbilled, minutes;
};

TEST(Summary, ScopesAndTheirKeys) {
  StayBook book;
  book.start_file(0);
  for (const Typed& t : std::vector<Typed>{
           {"A1", "CS1", "Zoe", 8, 0, 9, 0},     // 60
           {"B2", "EE2", "Bo", 8, 0, 0, 0},      // unbilled
           {"A1", "EE2", "Zoe", 14, 0, 14, 30},  // the same student in another class: 30
           {"A1", "CS1", "Ann", 15, 0, 15, 10},  // the same number, another name: 10
       }) {
    book.add(record_of(t));
  }
  book.start_file(1);
  book.add(record_of({"B2", "EE2", "Bo", 9, 0, 10, 0}));  // 60
  std::vector<Summed> got;
  summarize(book.stays(), {"mon.txt", "tue.txt"}, [&](const SummaryLine& sum) {
    got.push_back({std::string(scope_name(sum.scope)), std::string(sum.name),
                   std::string(sum.student_name), sum.totals.stays, sum.totals.billed,
                   sum.totals.unbilled, sum.totals.minutes});
  });
  const std::vector<Summed> want = {
      {"total", "", "", 5, 4, 1, 160},      {"file", "mon.txt", "", 4, 3, 1, 100},
      {"file", "tue.txt", "", 1, 1, 0, 60}, {"class", "CS1", "", 2, 2, 0, 70},
      {"class", "EE2", "", 3, 2, 1, 90},    {"student", "A1", "Zoe", 2, 2, 0, 90},
      {"student", "B2", "Bo", 2, 1, 1, 60}, {"student", "A1", "Ann", 1, 1, 0, 10},
  };
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(want[k].scope + " " + want[k].name + " " + want[k].student_name);
    EXPECT_EQ(got[k].scope, want[k].scope);
    EXPECT_EQ(got[k].name, want[k].name);
    EXPECT_EQ(got[k].student_name, want[k].student_name);
    EXPECT_EQ(got[k].stays, want[k].stays);
    EXPECT_EQ(got[k].billed, want[k].billed);
    EXPECT_EQ(got[k].unbilled, want[k].unbilled);
    EXPECT_EQ(got[k].minutes, want[k].minutes);
  }
}

// ---- The index -----------------------------------------------------------------------

TEST(HashIndex, EntriesWhoseHashesCollideAreStillTold) {
  // Whole hashes alike, hashes alike in their upper half only, and in their
  // lower half only: each entry must be found as itself, before and after
  // the index grows.
  for (auto hash_of : {+[](std::uint32_t) { return std::uint64_t{42}; },
                       +[](std::uint32_t k) { return (std::uint64_t{7} << 32) | k; },
                       +[](std::uint32_t k) { return (std::uint64_t{k} << 32) | 7; }}) {
    HashIndex index;
    std::vector<std::uint32_t> keys;
    auto find_or_add = [&](std::uint32_t key) {
      return index.find_or_add(
          hash_of(key), [&](std::uint32_t at) { return keys[at] == key; },
          [&] {
            keys.push_back(key);
            return static_cast<std::uint32_t>(keys.size() - 1);
          });
    };
    constexpr std::uint32_t kCount = 2000;  // past the first growth, at 768
    for (std::uint32_t key = 0; key < kCount; ++key) EXPECT_EQ(find_or_add(key), key);
    for (std::uint32_t key = 0; key < kCount; ++key) ASSERT_EQ(find_or_add(key), key);
    EXPECT_EQ(keys.size(), kCount);
  }
}

TEST(KeyedHash, EachRunHasAKeyOfItsOwn) {
  // A file cannot choose collisions for a key drawn anew each run: two runs
  // hash the same texts apart, while one run hashes them alike every time.
  const KeyedHash one, other;
  int differ = 0;
  for (const char* text : {"A1", "", "Zoe", "\xd5\xc5\xce\xb0", "a somewhat longer text of 27"}) {
    EXPECT_EQ(one(text), one(text));
    differ += one(text) != other(text);
  }
  EXPECT_EQ(differ, 5);
  // And the key is what it is keyed by: SipHash-1-3 is no fixed mixer.
  EXPECT_NE(KeyedHash(1, 2)("Zoe"), KeyedHash(1, 3)("Zoe"));
  EXPECT_EQ(KeyedHash(1, 2)("Zoe"), KeyedHash(1, 2)("Zoe"));
}

// ---- Texts, CSV and table lines --------------------------------------------------------

TEST(Texts, WhatIsValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"Zoe", true},
      {"\xe5\xbc\xa0\xe4\xbc\x9f", true},  // 张伟
      {"\xc2\x80", true},
      {"\xc1\xbf", false},  // overlong forms of ASCII
      {"\xc0\x80", false},
      {"\xe0\x9f\xbf", false},  // overlong three bytes
      {"\xe0\xa0\x80", true},
      {"\xed\x9f\xbf", true},
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf0\x8f\xbf\xbf", false},  // overlong four bytes
      {"\xf0\x90\x80\x80", true},
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {"\xf4\x90\x80\x80", false},  // past it
      {"\xf5\x80\x80\x80", false},
      {"\xe5\xbc", false},  // cut off
      {"\x80", false},
      {"\xd5\xc5\xce\xb0", false},  // 张伟 in GBK
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  }
}

TEST(Texts, AutoKeepsUtf8AndReadsTheRestAsGbk) {
  GbkToUtf8 gbk;
  ASSERT_TRUE(gbk.ready());
  Texts texts(Encoding::automatic, gbk);
  char room[64];
  EXPECT_EQ(texts.decode("\xe5\xbc\xa0\xe4\xbc\x9f", room), "\xe5\xbc\xa0\xe4\xbc\x9f");
  EXPECT_EQ(texts.decode("\xd5\xc5\xce\xb0", room), "\xe5\xbc\xa0\xe4\xbc\x9f");
  EXPECT_EQ(texts.replaced(0), 0u);
  EXPECT_EQ(texts.columns("\xe5\xbc\xa0\xe4\xbc\x9f"), 4u);
  EXPECT_EQ(texts.columns("Zoe"), 3u);
}

TEST(Texts, ATableShowsNoControlCharacter) {
  // C0 and DEL, C1 as UTF-8, and C1 bytes outside UTF-8 (as --encoding=bytes
  // shows them: 0x9B begins a command on an 8-bit terminal) become '?'.
  GbkToUtf8 gbk;
  struct Case {
    Encoding encoding;
    std::string stored, shown;
  };
  const Case cases[] = {
      {Encoding::automatic, "A\x1b[2J", "A?[2J"},
      {Encoding::automatic, "Zoe\x7f", "Zoe?"},
      {Encoding::automatic,
       "\xc2\x9b"
       "2J",
       "?2J"},
      {Encoding::automatic, "\xe5\xbc\xa0\xe4\xbc\x9f",
       "\xe5\xbc\xa0\xe4\xbc\x9f"},  // 张伟 keeps its 0x9F
      {Encoding::bytes,
       "\x9b"
       "2J",
       "?2J"},
      {Encoding::bytes,
       "A\x85"
       "B",
       "A?B"},
      {Encoding::bytes, "\xe5\xbc\xa0\xe4\xbc\x9f", "\xe5\xbc\xa0\xe4\xbc\x9f"},
      {Encoding::bytes, "\xd5\xc5\xce\xb0", "\xd5\xc5\xce\xb0"},  // GBK with no byte below 0xA0
      {Encoding::bytes, "\xc2\xa5", "\xc2\xa5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    Texts texts(c.encoding, gbk);
    EXPECT_EQ(ShownText(texts, c.stored, Shown::in_table).cell().text, c.shown);
    EXPECT_EQ(
        ShownText(texts, c.stored, Shown::as_stored).cell().text,
        c.encoding == Encoding::bytes ? c.stored : std::string(texts.decode(c.stored, nullptr)));
  }
}

TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string field, written;
  };
  const Case cases[] = {
      {"", ""},
      {"Zoe", "Zoe"},
      {"a b", "a b"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
      {"'=1+1'", "'=1+1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(printed([&](Output& out) { put_csv_field(out, c.field); }), c.written);
  }
}

TEST(Csv, EveryFieldOfAStayGoesThroughTheQuoting) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::bytes, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A,1", "C\"S", "Zoe\n", 8, 30, 10, 5}));
  book.start_file(1);
  book.add(record_of({"B2", "EE2", "Bo", 9, 0, 0, 0}));
  const std::string csv = printed([&](Output& out) {
    print_stays(out, Format::csv, texts, book.stays(), {"mon,1.txt", "tue \"2\".txt"});
  });
  EXPECT_EQ(csv,
            "file,no,class,name,begin,end,minutes,amount,copies,status,ends\r\n"
            "\"mon,1.txt\",\"A,1\",\"C\"\"S\",\"Zoe\n\",8:30,10:05,95,9.50,1,billed,10:05\r\n"
            "\"tue \"\"2\"\".txt\",B2,EE2,Bo,9:00,,,,1,unbilled,\r\n");
}

TEST(Table, ColumnsPadByWhatATerminalShows) {
  static constexpr Column kNarrow{"N", "n", Align::left, 6};
  static constexpr Column kCount{"C", "c", Align::right, 4};
  static constexpr const Column* kColumns[] = {&kNarrow, &kCount};
  struct Case {
    Cell left, right;
    std::string line;
  };
  const Case cases[] = {
      {Cell("ab"), Cell("7"), "ab         7\n"},
      // Two Chinese characters take four of the six columns.
      {Cell("\xe5\xbc\xa0\xe4\xbc\x9f", 4), Cell("12"),
       "\xe5\xbc\xa0\xe4\xbc\x9f"
       "      12\n"},
      // Too long for its column: nothing is cut, and the next column still
      // stands two blanks off.
      {Cell("abcdefgh"), Cell("12345"), "abcdefgh  12345\n"},
      {Cell(""), Cell(""), "\n"},  // no trailing blanks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Cell cells[] = {c.left, c.right};
    EXPECT_EQ(printed([&](Output& out) { put_table_row(out, kColumns, cells); }), c.line);
  }
  const Cell empty[2];
  EXPECT_EQ(printed([&](Output& out) { put_table_row(out, kColumns, empty, "odd: hour"); }),
            std::string(6 + 2 + 4 + 2, ' ') + "odd: hour\n");
}

TEST(Summary, TheTableLinesUpWideNamesAndLongFileNames) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"B7", "EE2", "\xe5\xbc\xa0\xe4\xbc\x9f", 9, 5, 11, 40}));
  const std::string table = printed([&](Output& out) {
    print_summary(out, Format::table, texts, book.stays(), {"2025-03-10/jifang.txt"}, {});
  });
  // Every number column ends at the same place on every line.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t end = table.find('\n', at);
    lines.push_back(table.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 5u);
  // Scope is 7 wide, the name 49 (a number's 20, a blank and a name's 28), the counts
  // and minutes 8 and the amount 9, with two blanks between columns.
  auto line = [](std::string scope, std::string name, std::size_t name_columns,
                 std::string figures) {
    return scope + std::string(7 - scope.size() + 2, ' ') + name +
           std::string(49 - name_columns, ' ') + figures;
  };
  const std::string figures = "         1         1         0       155      15.50";
  EXPECT_EQ(lines[0],
            line("Scope", "Name", 4, "     Stays    Billed  Unbilled   Minutes     Amount"));
  EXPECT_EQ(lines[1], line("total", "", 0, figures));
  EXPECT_EQ(lines[2], line("file", "2025-03-10/jifang.txt", 21, figures));
  EXPECT_EQ(lines[3], line("class", "EE2", 3, figures));
  EXPECT_EQ(lines[4], line("student", "B7 \xe5\xbc\xa0\xe4\xbc\x9f", 7, figures));
}

// ---- The report page ------------------------------------------------------------------

TEST(Report, EscapesFileNamesAndDrawsBarsFromTheSums) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Zoe", 8, 0, 9, 40}));  // 100 minutes
  book.start_file(1);
  book.add(record_of({"B2", "EE2", "Bo", 10, 0, 10, 25}));  // 25 minutes
  const std::string page = printed([&](Output& out) {
    write_report(out, texts, book.stays(), {"<b>mon&.txt", "tue'\".txt"}, {}, {}, "now");
  });
  EXPECT_NE(page.find("<p>From <code>&lt;b&gt;mon&amp;.txt</code>, <code>tue&#39;&quot;.txt"
                      "</code>."),
            std::string::npos);
  EXPECT_EQ(page.find("<b>mon"), std::string::npos);
  // The widest bar is 400 wide; the other is drawn in proportion, with its figure beside it.
  EXPECT_NE(page.find("width=400 height=16 fill=\"#4a7ab5\"/><text x=576 y=17>\xC2\xA5"
                      "10.00</text>"),
            std::string::npos);
  EXPECT_NE(page.find("width=100 height=16 fill=\"#4a7ab5\"/><text x=276 y=39>\xC2\xA5"
                      "2.50</text>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=n id=total-money>\xC2\xA5"
                      "12.50</td>"),
            std::string::npos);
  // Charts that scale to a phone's width, and tables whose heads come again
  // on every printed page, in a box of their own that scrolls.
  EXPECT_NE(page.find("width=680 height=48 viewBox=\"0 0 680 48\""), std::string::npos);
  EXPECT_NE(page.find("<div class=wide><table>\n<thead><tr>"), std::string::npos);
  EXPECT_NE(page.find("thead{display:table-header-group}"), std::string::npos);
}

TEST(Report, AnOddStayCountsInNoBar) {
  // The widest span two typed times make is an odd stay: it counts in no
  // sum, so its day draws no bar, and the other day's minute is the widest.
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Zoe", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  book.start_file(1);
  book.add(record_of({"B2", "EE2", "Bo", 0, 0, 0, 1}));
  const std::string page = printed([&](Output& out) {
    write_report(out, texts, book.stays(), {"mon", "tue"}, {}, {}, "now");
  });
  EXPECT_NE(page.find("width=0 height=16 fill=\"#4a7ab5\"/><text x=176 y=17>\xC2\xA5"
                      "0.00</text>"),
            std::string::npos);
  EXPECT_NE(page.find("width=400 height=16 fill=\"#4a7ab5\"/><text x=576 y=39>\xC2\xA5"
                      "0.10</text>"),
            std::string::npos);
}

TEST(Report, AStayCountsInTheHoursItWasInTheRoom) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Zoe", 8, 30, 10, 0}));  // 8 and 9, not 10
  book.add(record_of({"B2", "CS1", "Bo", 9, 0, 9, 0}));     // no minutes: counts at 9
  const std::string page = printed(
      [&](Output& out) { write_report(out, texts, book.stays(), {"mon.txt"}, {}, {}, "now"); });
  auto count_at = [&](int hour) {
    const std::string title = "<title>" + std::to_string(hour) + ":00 ";
    const std::size_t at = page.find(title);
    if (at == std::string::npos) return -1;
    return std::stoi(page.substr(at + title.size()));
  };
  EXPECT_EQ(count_at(7), 0);
  EXPECT_EQ(count_at(8), 1);
  EXPECT_EQ(count_at(9), 2);
  EXPECT_EQ(count_at(10), 0);
}

}  // namespace
}  // namespace labdesk::records_tool
