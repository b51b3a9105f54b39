// The owner's account, piece by piece: the rule that makes stays of records,
// the summary's groups, the index they are found through, and how texts,
// CSV, table lines and the report page come out.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/streams.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/gbk.h"
#include "records_tool/account/hash_index.h"
#include "records_tool/account/hours.h"
#include "records_tool/account/keyed_hash.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/listing.h"
#include "records_tool/rendering/report.h"
#include "records_tool/rendering/rows.h"
#include "records_tool/account/stays.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {
namespace {

// The account of what `book` holds, with all a rendering may ask of it, of
// as many files as its stays come from.
Account whole_account(StayBook& book) {
  std::size_t files = 1;
  for (const Stay& stay : book.stays()) files = std::max<std::size_t>(files, stay.file + 1);
  return account_of(book, {}, files, kSums | kHours | kAttention);
}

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
        EXPECT_EQ(got.end_hour(), want.end_hour);
        EXPECT_EQ(got.end_minute(), want.end_minute);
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
  const Summary sum = summarize(book.stays(), 2);
  auto figures = [](const Totals& t) {
    return std::vector<std::int64_t>{t.stays, t.billed, t.unbilled, t.minutes};
  };
  EXPECT_EQ(figures(sum.total), (std::vector<std::int64_t>{5, 4, 1, 160}));
  ASSERT_EQ(sum.per_file.size(), 2u);
  EXPECT_EQ(figures(sum.per_file[0]), (std::vector<std::int64_t>{4, 3, 1, 100}));
  EXPECT_EQ(figures(sum.per_file[1]), (std::vector<std::int64_t>{1, 1, 0, 60}));
  // The classes the most money first: EE2 though it came second.
  ASSERT_EQ(sum.classes.size(), 2u);
  EXPECT_EQ(sum.classes[0].head->klass(), "EE2");
  EXPECT_EQ(figures(sum.classes[0].totals), (std::vector<std::int64_t>{3, 2, 1, 90}));
  EXPECT_EQ(sum.classes[1].head->klass(), "CS1");
  EXPECT_EQ(figures(sum.classes[1].totals), (std::vector<std::int64_t>{2, 2, 0, 70}));
  // A student is a number and a name, in the order they first came.
  ASSERT_EQ(sum.students.size(), 3u);
  const std::pair<std::string_view, std::string_view> students[] = {
      {"A1", "Zoe"}, {"B2", "Bo"}, {"A1", "Ann"}};
  const std::int64_t minutes[] = {90, 60, 10};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(sum.students[k].head->no(), students[k].first);
    EXPECT_EQ(sum.students[k].head->name(), students[k].second);
    EXPECT_EQ(sum.students[k].totals.minutes, minutes[k]);
  }
}

TEST(Summary, ClassesOfEqualMoneyGoByBilledStaysThenFirstAppearance) {
  StayBook book;
  book.start_file(0);
  for (const Typed& t : std::vector<Typed>{
           {"A1", "X", "Zoe", 8, 0, 9, 0},  // X: 60 in one stay
           {"B1", "Y", "Bo", 8, 0, 8, 30},  // Y: 60 in two
           {"B2", "Y", "Al", 9, 0, 9, 30},
           {"C1", "Z", "Cy", 10, 0, 11, 0},  // Z: 60 in one, after X
       }) {
    book.add(record_of(t));
  }
  const Summary sum = summarize(book.stays(), 1);
  ASSERT_EQ(sum.classes.size(), 3u);
  EXPECT_EQ(sum.classes[0].head->klass(), "Y");
  EXPECT_EQ(sum.classes[1].head->klass(), "X");
  EXPECT_EQ(sum.classes[2].head->klass(), "Z");
}

TEST(Summary, ASharePerCentToOneDecimal) {
  struct Case {
    std::int64_t part, whole;
    std::string_view text;
  };
  const Case cases[] = {{1, 8, "12.5%"},
                        {1, 3, "33.3%"},
                        {2, 3, "66.7%"},
                        {0, 5, "0.0%"},
                        {5, 0, "0.0%"},
                        {7, 7, "100.0%"},
                        {1, 2000, "0.1%"},
                        {1, 2001, "0.0%"},
                        {INT64_MAX, INT64_MAX, "100.0%"},
                        {INT64_MAX / 2, INT64_MAX, "50.0%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.part) + " of " + std::to_string(c.whole));
    EXPECT_EQ(Share(c.part, c.whole).text(), c.text);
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
    print_stays(out, Format::csv, texts, book.stays(),
                files_of({"mon,1.txt", "2025-03-11 \"2\".txt"}, {std::nullopt, Day{2025, 3, 11}}));
  });
  EXPECT_EQ(csv,
            "day,file,no,class,name,begin,end,minutes,amount,copies,status,ends\r\n"
            ",\"mon,1.txt\",\"A,1\",\"C\"\"S\",\"Zoe\n\",8:30,10:05,95,9.50,1,billed,10:05\r\n"
            "2025-03-11,\"2025-03-11 \"\"2\"\".txt\",B2,EE2,Bo,9:00,,,,1,unbilled,\r\n");
}

TEST(Table, ColumnsPadByWhatATerminalShows) {
  static constexpr Column kNarrow{"N", "n", Kind::text};
  static constexpr Column kCount{"C", "c", Kind::count};
  static constexpr const Column* kColumns[] = {&kNarrow, &kCount};
  // Columns sized to values of 6 and 4.
  Table table(kColumns);
  const Cell widest[] = {Cell("abcdef"), Cell("1234")};
  table.fit(widest);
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
    EXPECT_EQ(printed([&](Output& out) { table.put_row(out, cells); }), c.line);
  }
  const Cell empty[2];
  EXPECT_EQ(printed([&](Output& out) { table.put_row(out, empty, "odd: hour"); }),
            std::string(6 + 2 + 4 + 2, ' ') + "odd: hour\n");
}

TEST(Table, AColumnIsAsWideAsItsHeadAndItsWidestValue) {
  static constexpr Column kName{"Name", "name", Kind::text};
  static constexpr Column kCount{"Count", "count", Kind::count};
  static constexpr const Column* kColumns[] = {&kName, &kCount};
  Table table(kColumns);
  const Cell wide[] = {Cell("\xe5\xbc\xa0\xe4\xbc\x9f\xe4\xbc\x9f", 6), Cell("7")};
  const Cell narrow[] = {Cell("Al"), Cell("1234567")};
  table.fit(wide);
  table.fit(narrow);
  EXPECT_EQ(printed([&](Output& out) {
              table.put_head(out);
              table.put_row(out, wide);
              table.put_row(out, narrow);
            }),
            "Name      Count\n"
            "\xe5\xbc\xa0\xe4\xbc\x9f\xe4\xbc\x9f        7\n"
            "Al      1234567\n");
}

TEST(Summary, EachScopeIsATableOfItsOwnAsWideAsItsValues) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"B7", "EE2", "\xe5\xbc\xa0\xe4\xbc\x9f", 9, 5, 11, 40}));  // 155
  book.start_file(1);
  book.add(record_of({"A1", "CS1", "Zoe", 8, 0, 8, 5}));  // 5
  const Files files = files_of({"/home/owner/week/2025-03-10/jifang.txt", "tue/jifang.txt"},
                               {Day{2025, 3, 10}, std::nullopt});
  const std::string table = printed([&](Output& out) {
    print_summary(out, Format::table, SummaryScope::all, texts, summarize(book.stays(), files.size()), files);
  });
  EXPECT_EQ(table,
            "In all\n"
            "Stays  Billed  Unbilled  Minutes  Amount\n"
            "    2       2         0      160   16.00\n"
            "\n"
            "Per day\n"
            "File            Stays  Billed  Unbilled  Minutes  Amount\n"
            "2025-03-10          1       1         0      155   15.50\n"
            "tue/jifang.txt      1       1         0        5    0.50\n"
            "\n"
            "Per class, the most money first\n"
            "Class  Stays  Billed  Unbilled  Minutes  Amount  Share\n"
            "EE2        1       1         0      155   15.50  96.9%\n"
            "CS1        1       1         0        5    0.50   3.1%\n"
            "\n"
            "Per student\n"
            "No  Name  Stays  Billed  Unbilled  Minutes  Amount\n"
            "B7  \xe5\xbc\xa0\xe4\xbc\x9f      1       1         0      155   15.50\n"
            "A1  Zoe       1       1         0        5    0.50\n");
  // One scope alone, as CSV takes it: the number and the name apart.
  EXPECT_EQ(printed([&](Output& out) {
              print_summary(out, Format::csv, SummaryScope::student, texts, summarize(book.stays(), files.size()), files);
            }),
            "no,name,stays,billed,unbilled,minutes,amount\r\n"
            "B7,\xe5\xbc\xa0\xe4\xbc\x9f,1,1,0,155,15.50\r\n"
            "A1,Zoe,1,1,0,5,0.50\r\n");
  EXPECT_EQ(printed([&](Output& out) {
              print_summary(out, Format::csv, SummaryScope::day, texts, summarize(book.stays(), files.size()), files);
            }),
            "day,file,stays,billed,unbilled,minutes,amount\r\n"
            "2025-03-10,/home/owner/week/2025-03-10/jifang.txt,1,1,0,155,15.50\r\n"
            ",tue/jifang.txt,1,1,0,5,0.50\r\n");
}

TEST(Files, ALabelIsTheDayOrTheShortestTailThatTellsTheFileApart) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::optional<Day>> days;
    std::vector<std::string> labels;
  };
  const Day mon{2025, 3, 10}, tue{2025, 3, 11};
  const Case cases[] = {
      {{"/a/b/mon.txt", "/a/b/tue.txt"}, {mon, tue}, {"2025-03-10", "2025-03-11"}},
      // No day: the file's own name, or more of its path where that is shared.
      {{"/x/week1/jifang.txt", "/x/week2/jifang.txt", "/x/notes.txt"},
       {std::nullopt, std::nullopt, std::nullopt},
       {"week1/jifang.txt", "week2/jifang.txt", "notes.txt"}},
      // Two files of one day are told apart by their paths.
      {{"desk1/2025-03-10.txt", "desk2/2025-03-10.txt", "tue.txt"},
       {mon, mon, tue},
       {"desk1/2025-03-10.txt", "desk2/2025-03-10.txt", "2025-03-11"}},
      // Windows paths, and a path that is another's tail.
      {{"C:\\room\\a\\jifang.txt", "C:\\room\\b\\jifang.txt"},
       {std::nullopt, std::nullopt},
       {"a\\jifang.txt", "b\\jifang.txt"}},
      {{"jifang.txt", "old/jifang.txt"},
       {std::nullopt, std::nullopt},
       {"jifang.txt", "old/jifang.txt"}},
      {{"-"}, {std::nullopt}, {"-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    EXPECT_EQ(files_of(c.names, c.days).labels, c.labels);
  }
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
    write_report(out, texts, whole_account(book),
                 files_of({"<b>mon&.txt", "tue'\".txt"}, {std::nullopt, std::nullopt}), {}, "now");
  });
  EXPECT_NE(page.find("<p>From <code>&lt;b&gt;mon&amp;.txt</code>, <code>tue&#39;&quot;.txt"
                      "</code>."),
            std::string::npos);
  EXPECT_EQ(page.find("<b>mon"), std::string::npos);
  // The labels take 7 a column and 12 (the longer name has 11 columns: 89);
  // the widest bar is 300 wide; the other is drawn in proportion, with its
  // figure beside it.
  EXPECT_NE(
      page.find("<rect x=89 y=5 width=300 height=16 fill=\"#4a7ab5\"/><text x=395 y=17>\xC2\xA5"
                "10.00</text>"),
      std::string::npos);
  EXPECT_NE(
      page.find("<rect x=89 y=27 width=75 height=16 fill=\"#4a7ab5\"/><text x=170 y=39>\xC2\xA5"
                "2.50</text>"),
      std::string::npos);
  EXPECT_NE(page.find("<td class=n id=total-money>\xC2\xA5"
                      "12.50</td>"),
            std::string::npos);
  // Charts that scale to a phone's width, and tables whose heads come again
  // on every printed page, in a box of their own that scrolls.
  EXPECT_NE(page.find("width=479 height=48 viewBox=\"0 0 479 48\""), std::string::npos);
  EXPECT_NE(page.find("<div class=wide><table id=days>\n<thead><tr>"), std::string::npos);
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
    write_report(out, texts, whole_account(book), files_of({"mon", "tue"}, {std::nullopt, std::nullopt}),
                 {}, "now");
  });
  // Short labels still get 60.
  EXPECT_NE(page.find("width=0 height=16 fill=\"#4a7ab5\"/><text x=66 y=17>\xC2\xA5"
                      "0.00</text>"),
            std::string::npos);
  EXPECT_NE(page.find("width=300 height=16 fill=\"#4a7ab5\"/><text x=366 y=39>\xC2\xA5"
                      "0.10</text>"),
            std::string::npos);
}

TEST(Report, AlongAccountListsNoStayOneByOneAndSaysWhereTheyAre) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  auto page_of = [&](std::size_t stays) {
    StayBook book;
    book.start_file(0);
    for (std::size_t k = 0; k < stays; ++k) {
      const std::string no = "S" + std::to_string(k);
      // The even ones billed, the odd ones with no saved bill.
      // A class each of the first 600, then one class for the rest.
      const std::string klass = "C" + std::to_string(std::min<std::size_t>(k, 600));
      book.add(record_of({no.c_str(), klass.c_str(), "Ann", 8, 0, k % 2 == 0 ? 9 : 0, 0}));
    }
    return printed([&](Output& out) {
      write_report(out, texts, whole_account(book), files_of({"mon.txt"}, {std::nullopt}), {}, "now");
    });
  };
  const std::string listed = page_of(kEveryStayMost);
  EXPECT_NE(listed.find("<table id=every-stay>"), std::string::npos);
  EXPECT_NE(listed.find("<td>S1999</td>"), std::string::npos);
  const std::string light = page_of(kEveryStayMost + 1);
  EXPECT_EQ(light.find("<table id=every-stay>"), std::string::npos);
  EXPECT_NE(light.find("The 2001 stays are too many to list on one page"), std::string::npos);
  EXPECT_NE(light.find("<code>labdesk-records --stays</code> lists every stay"), std::string::npos);
  // Of the 1,000 with no saved bill, 500 are listed, and the rest are said.
  EXPECT_NE(light.find("<td>S999</td>"), std::string::npos);
  EXPECT_EQ(light.find("<td>S1001</td>"), std::string::npos);
  EXPECT_NE(light.find("<p>500 more are not shown here."), std::string::npos);
  // 601 classes: the 500 with the most money.
  EXPECT_NE(light.find("<p>101 more are not shown here. <code>labdesk-records --summary=class"),
            std::string::npos);
  EXPECT_NE(light.find("<td>C600</td>"), std::string::npos);  // the most money: 1,401 stays

  EXPECT_LT(light.size(), listed.size() / 2);
}

TEST(Report, AGridOfNoHoursSaysSo) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Zoe", 25, 0, 26, 0}));  // odd: its hours are not known
  const std::string page = printed([&](Output& out) {
    write_report(out, texts, whole_account(book), files_of({"mon.txt"}, {std::nullopt}), {}, "now");
  });
  EXPECT_NE(page.find("<p>No stay shows its hours.</p>"), std::string::npos);
  EXPECT_EQ(page.find("Average day</text>"), std::string::npos);
}

TEST(Hours, AStayCountsInTheHoursItWasInTheRoom) {
  struct Case {
    Typed stay;
    std::vector<int> billed, unbilled;  // the hours it counts in
  };
  const Case cases[] = {
      {{"A1", "CS1", "Zoe", 8, 30, 10, 0}, {8, 9}, {}},  // not 10: it left at 10:00
      {{"A1", "CS1", "Zoe", 8, 30, 10, 1}, {8, 9, 10}, {}},
      {{"B2", "CS1", "Bo", 9, 0, 9, 0}, {9}, {}},  // no minutes: the hour it came
      {{"B2", "CS1", "Bo", 23, 0, 23, 59}, {23}, {}},
      {{"B2", "CS1", "Bo", 14, 20, 0, 0}, {}, {14}},  // no saved bill: where it began
      {{"B2", "CS1", "Bo", 25, 0, 26, 0}, {}, {}},    // odd: nowhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stay.begin_hour) + ":" + std::to_string(c.stay.begin_minute));
    StayBook book;
    book.start_file(0);
    book.add(record_of(c.stay));
    Hours hours;
    hours.add(book.stays().front());
    std::vector<int> billed, unbilled;
    for (int hour = 0; hour < 24; ++hour) {
      if (hours.billed[static_cast<std::size_t>(hour)] == 1) billed.push_back(hour);
      if (hours.unbilled[static_cast<std::size_t>(hour)] == 1) unbilled.push_back(hour);
    }
    EXPECT_EQ(billed, c.billed);
    EXPECT_EQ(unbilled, c.unbilled);
  }
}

TEST(Hours, TheBusiestHourIsTheEarliestOfATie) {
  Hours hours;
  EXPECT_EQ(hours.busiest(), -1);
  hours.billed[15] = 2;
  hours.unbilled[9] = 1;
  hours.billed[9] = 1;
  EXPECT_EQ(hours.busiest(), 9);
  hours.unbilled[15] = 1;
  EXPECT_EQ(hours.busiest(), 15);
}

}  // namespace
}  // namespace labdesk::records_tool
