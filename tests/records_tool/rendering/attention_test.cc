// Tests of labdesk-records: what needs the owner's attention, kind by kind.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/rendering/attention.h"

namespace labdesk::records_tool {
namespace {

// The lines said of files "f", "g"... each holding its `records`.
std::vector<std::string> lines_of_files(const std::vector<std::vector<Typed>>& files) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  std::vector<std::string> names;
  for (std::size_t k = 0; k < files.size(); ++k) {
    book.start_file(static_cast<std::uint32_t>(k));
    for (const Typed& t : files[k]) book.add(record_of(t));
    names.push_back(std::string(1, static_cast<char>('f' + k)));
  }
  const Account account = whole_account(book);
  return attention_lines({}, account, texts, names);
}

// The lines said of one file "f" holding `records`.
std::vector<std::string> lines_of(const std::vector<Typed>& records) { return lines_of_files({records}); }

// Someone else first, so that no stay below is the file's first record.
const Typed kEarlier{"Q9", "XX", "Quinn", 7, 0};

TEST(Attention, EachKindInItsWords) {
  struct Case {
    const char* kind;
    std::vector<Typed> records;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"nothing", {kEarlier, {"A1", "CS1", "Zoe", 8, 0}, {"A1", "CS1", "Zoe", 8, 0, 9, 0}}, {}},
      {"odd", {kEarlier, {"A1", "CS1", "Zoe", 25, 0}}, {"f: A1 CS1 Zoe, 25:00: odd times (hour); counted in no sum"}},
      {"odd end",
       {kEarlier, {"A1", "CS1", "Zoe", 9, 0, 8, 0}},
       {"f: A1 CS1 Zoe, 9:00 to 8:00: odd times (end before begin); counted in no sum"}},
      {"inherited",
       {{"A1", "CS1", "Ann", 8, 0, 9, 0}, {"B2", "CS1", "Bo", 10, 0, 9, 0}},
       // (Bo's entry, saved alone, follows the day's last save.)
       {"f: the table was last saved whole at 9:00, as far as the file tells (after it, "
        "only stays first saved with no bill, as arrivals are): a bill after 9:00 leaves no trace "
        "unless the desks run with labdesk --save-bills; 1 stay is unbilled",
        "f: B2 CS1 Bo, 10:00: no bill was saved: the desk entered this student over its copy of the "
        "file's first record, and the 9:00 it carries is that record's end, not a bill"}},
      {"inherited after its begin",
       {{"A1", "CS1", "Ann", 8, 0, 11, 0}, {"B2", "CS1", "Bo", 10, 0, 11, 0}},
       {"f: B2 CS1 Bo, 10:00: its end 11:00 is counted as a bill, but may be the end of the file's "
        "first record, which the desk keeps when it enters a student over its copy of that record"}},
      {"rebilled",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0, 9, 0}, {"A1", "CS1", "Zoe", 8, 0, 9, 30}},
       {"f: A1 CS1 Zoe, 8:00: billed at 9:00, 9:30; the last counts"}},
      // Each end is weighed against the last one so far, not the first.
      {"the last bill saved again by choice 7 is listed once",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0, 9, 0}, {"A1", "CS1", "Zoe", 8, 0, 9, 30},
        {"A1", "CS1", "Zoe", 8, 0, 9, 30}, {"A1", "CS1", "Zoe", 8, 0, 9, 30}},
       {"f: A1 CS1 Zoe, 8:00: billed at 9:00, 9:30; the last counts"}},
      {"only end moved",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0, 12, 0}, {"A1", "CS1", "Zoe", 10, 0, 12, 0}},
       {"f: A1 CS1 Zoe, 8:00: its only end, 12:00, is a later stay's of the same student; no bill of "
        "its own was saved"}},
      {"an end before a later stay began is not its",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0, 9, 0}, {"A1", "CS1", "Zoe", 10, 0, 9, 0}},
       {"f: A1 CS1 Zoe, 10:00 to 9:00: odd times (end before begin); counted in no sum"}},
      {"another class",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0}, {"A1", "EE2", "Zoe", 8, 0}},
       {"f: A1 CS1 Zoe, 8:00: also saved in class EE2: likely one visit"}},
      {"another name",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0}, {"A1", "CS1", "Zoey", 8, 0}},
       {"f: A1 CS1 Zoe, 8:00: also saved as Zoey: likely one visit"}},
      // (Saved whole at the end, with kEarlier again, so that no arrival follows the last save.)
      {"twice at once",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0, 10, 0}, {"A1", "CS1", "Zoe", 9, 0}, kEarlier},
       {"f: A1 CS1 Zoe, 8:00 and 9:00: in the room twice at once: likely one visit"}},
      {"one after the other",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0, 9, 0}, {"A1", "CS1", "Zoe", 9, 0}, kEarlier},
       {}},
      {"arrivals after the last save",
       {kEarlier, {"A1", "CS1", "Zoe", 8, 0, 9, 0}, kEarlier, {"B2", "CS1", "Bo", 9, 30}},
       {"f: the table was last saved whole at 9:00, as far as the file tells (after it, "
        "only stays first saved with no bill, as arrivals are): a bill after 9:00 leaves no trace "
        "unless the desks run with labdesk --save-bills; 2 stays are unbilled"}},
      {"several days",
       {{"A1", "CS1", "Zoe", 18, 0}, {"B2", "CS1", "Bo", 8, 0}},
       {"f: may hold several days: a stay begins at 8:00 after one began at 18:00; keep one file a day"}},
      {"several days, said once however many stays fall back",
       {{"A1", "CS1", "Zoe", 18, 0}, {"B2", "CS1", "Bo", 8, 0}, {"C3", "CS1", "Cy", 9, 0},
        {"D4", "CS1", "Di", 19, 0}, {"E5", "CS1", "Ed", 7, 0}},
       {"f: may hold several days: a stay begins at 8:00 after one began at 18:00; keep one file a day"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(lines_of(c.records), c.said);
  }
}

TEST(Attention, FilesAreDaysApart) {
  // Each file is a day of its own: what one number does on two days is no
  // one visit, and each file that falls back is named once, itself.
  struct Case {
    const char* kind;
    std::vector<std::vector<Typed>> files;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"the same begin in another class",
       {{kEarlier, {"A1", "CS1", "Zoe", 8, 0}}, {kEarlier, {"A1", "EE2", "Zoe", 8, 0}}},
       {}},
      {"overlapping times",
       {{kEarlier, {"A1", "CS1", "Zoe", 8, 0, 12, 0}}, {kEarlier, {"A1", "CS1", "Zoe", 9, 0, 10, 0}}},
       {}},
      {"many stays of the number, each day's apart",
       {{kEarlier, {"A1", "CS1", "Zoe", 8, 0, 9, 0}, {"A1", "CS1", "Zoe", 10, 0, 11, 0},
         {"A1", "CS1", "Zoe", 12, 0, 13, 0}, {"A1", "CS1", "Zoe", 14, 0, 15, 0},
         {"A1", "CS1", "Zoe", 16, 0, 17, 0}},
        {kEarlier, {"A1", "CS1", "Zoe", 8, 30, 9, 30}, {"A1", "CS1", "Zoe", 10, 30, 11, 30},
         {"A1", "CS1", "Zoe", 12, 30, 13, 30}, {"A1", "CS1", "Zoe", 14, 30, 15, 30},
         {"A1", "CS1", "Zoe", 16, 30, 17, 30}}},
       {}},
      {"likely one visit within one day, not across",
       {{kEarlier, {"A1", "CS1", "Zoe", 8, 0}, {"A1", "EE2", "Zoe", 8, 0}}, {kEarlier, {"A1", "EE2", "Zoe", 8, 0}}},
       {"f: A1 CS1 Zoe, 8:00: also saved in class EE2: likely one visit"}},
      {"several days, once for each file that falls back",
       {{{"A1", "CS1", "Zoe", 18, 0}, {"B2", "CS1", "Bo", 8, 0}, {"C3", "CS1", "Cy", 7, 0}},
        {{"A1", "CS1", "Zoe", 8, 0}, {"B2", "CS1", "Bo", 17, 0}},
        {{"A1", "CS1", "Zoe", 20, 0}, {"B2", "CS1", "Bo", 9, 0}, {"C3", "CS1", "Cy", 10, 0}}},
       {"f: may hold several days: a stay begins at 8:00 after one began at 18:00; keep one file a day",
        "h: may hold several days: a stay begins at 9:00 after one began at 20:00; keep one file a day"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(lines_of_files(c.files), c.said);
  }
}

TEST(Attention, ABeginMoreThanFourHoursBackIsASecondDay) {
  // Someone who came at 12:00, then an entry of an earlier hour: up to four
  // hours back is a late entry of the same day, more is another morning.
  struct Case {
    int hour, minute;
    bool several_days;
  };
  for (const Case c : {Case{8, 1, false}, Case{8, 0, false}, Case{7, 59, true}}) {
    SCOPED_TRACE(c.hour * 100 + c.minute);
    const std::vector<std::string> said =
        lines_of({{"A1", "CS1", "Zoe", 12, 0}, {"B2", "CS1", "Bo", c.hour, c.minute}});
    EXPECT_EQ(said, c.several_days ? std::vector<std::string>{"f: may hold several days: a stay "
                                                              "begins at 7:59 after one began at "
                                                              "12:00; keep one file a day"}
                                   : std::vector<std::string>{});
  }
}

TEST(Attention, UpTo8StaysOfANumberAreSaidOfTwoByTwo) {
  // Zoe typed as Zoey once, then in the room again each hour: at 8 stays of
  // the number the two alike are named, past 8 the number once.
  auto records_of = [](int stays) {
    std::vector<Typed> records{kEarlier, {"A1", "CS1", "Zoe", 8, 0}, {"A1", "CS1", "Zoey", 8, 0}};
    for (int k = 2; k < stays; ++k) records.push_back({"A1", "CS1", "Zoe", 8 + k, 0, 8 + k, 30});
    return records;
  };
  const std::vector<std::string> two_by_two{
      "f: A1 CS1 Zoe, 8:00: also saved as Zoey: likely one visit"};
  EXPECT_EQ(lines_of(records_of(7)), two_by_two);
  EXPECT_EQ(lines_of(records_of(8)), two_by_two);
  EXPECT_EQ(lines_of(records_of(9)),
            std::vector<std::string>{
                "f: A1: 9 stays of this number, some likely one visit; the first: "
                "CS1 Zoe, 8:00; CS1 Zoey, 8:00; CS1 Zoe, 10:00; and 6 more"});
}

TEST(Attention, ANumbersManyStaysAreSaidOfOnce) {
  // Past kPairsOfAtMost stays of one number, what two of them share is said
  // once for them all, not of every two.
  std::vector<Typed> records{kEarlier};
  const char* names[] = {"Zoe", "Zoey", "Zo"};
  for (int k = 0; k < 10; ++k) records.push_back({"A1", "CS1", names[k % 3], 8, k / 3});
  EXPECT_EQ(lines_of(records),
            std::vector<std::string>{"f: A1: 10 stays of this number, some likely one visit; the first: "
                                     "CS1 Zoe, 8:00; CS1 Zoey, 8:00; CS1 Zo, 8:00; and 7 more"});
  // As many one after the other, each sitting down as the last leaves, are plain.
  records = {kEarlier};
  for (int k = 0; k < 10; ++k) records.push_back({"A1", "CS1", "Zoe", 8 + k, 0, 9 + k, 0});
  EXPECT_EQ(lines_of(records), std::vector<std::string>{});
}

TEST(Attention, TheWordsOfAFilesProblemsComeFirst) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Zoe", 25, 0}));
  const Account account = whole_account(book);
  EXPECT_EQ(attention_lines({{FileProblem::torn, 0, 0, 0, 84, 30}}, account, texts, {"mon"}),
            (std::vector<std::string>{"mon: a torn piece of 30 bytes at offset 84 was left out",
                                      "mon: A1 CS1 Zoe, 25:00: odd times (hour); counted in no sum"}));
}

// A GBK desk's student and her other class, and a name holding a control,
// are said as the account read them, once: the line is the same whatever
// way the texts given to the lines would read them.
TEST(Attention, TheTextsSaidAreTheAccountsAsTheRunReadsThem) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  // 何静 of 软件1班, then of 网络2班; 张三, then 张\a三丰, in GBK.
  const char* he_jing = "\xBA\xCE\xBE\xB2";
  const char* software = "\xC8\xED\xBC\xFE" "1" "\xB0\xE0";
  book.add(record_of({"001", software, he_jing, 8, 0}));
  book.add(record_of({"001", "\xCD\xF8\xC2\xE7" "2" "\xB0\xE0", he_jing, 8, 0}));
  book.add(record_of({"007", software, "\xD5\xC5\xC8\xFD", 9, 0}));
  book.add(record_of({"007", software, "\xD5\xC5\a\xC8\xFD\xB7\xE1", 9, 0}));
  const Account account = account_of(book, {}, 1, kSums | kAttention, &texts);
  Texts as_stored(Encoding::bytes, gbk);
  EXPECT_EQ(attention_lines({}, account, as_stored, {"f"}),
            (std::vector<std::string>{
                "f: 001 \u8F6F\u4EF61\u73ED \u4F55\u9759, 8:00: also saved in class "
                "\u7F51\u7EDC2\u73ED: likely one visit",
                "f: 007 \u8F6F\u4EF61\u73ED \u5F20\u4E09, 9:00: also saved as "
                "\u5F20?\u4E09\u4E30: likely one visit"}));
}

}  // namespace
}  // namespace labdesk::records_tool
