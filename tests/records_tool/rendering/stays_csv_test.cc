// Tests of labdesk-records: the stays as CSV a file at a time, as a run
// prints them while it reads.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "records_tool/helpers.h"
#include "records_tool/reading/gbk.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/file_labels.h"
#include "records_tool/rendering/listing.h"

namespace labdesk::records_tool {
namespace {

// A name either way: UTF-8's "ав", GBK's "邪胁", as a file whose other
// texts are GBK reads it.
constexpr const char* kTie = "\xd0\xb0\xd0\xb2";
constexpr const char* kTieAsGbk = "\xe9\x82\xaa\xe8\x83\x81";

TEST(StaysCsv, EachFilesRowsAreReadTheWayItsTextsWereDecided) {
  GbkToUtf8 gbk;
  if (!gbk.ready()) GTEST_SKIP() << "this system cannot convert from GBK";
  // The second file read is the third named: the first two name it apart.
  const Files files = labelled(files_of({"mon.txt", "gone.txt", "2025-03-11.txt"},
                                        {std::nullopt, std::nullopt, Day{2025, 3, 11}}));
  StayBook mon, tue;
  mon.start_file(0);
  mon.add(record_of({"A1", "CS1", "Zoe", 8, 30, 10, 5}));
  tue.start_file(0);
  tue.add(record_of({"B2", "EE2", kTie, 9, 0, 0, 0}));
  tue.add(record_of({"A1", "EE2", "Zoe", 9, 30, 9, 40}));
  Texts texts(Encoding::automatic, gbk);
  texts.decide(0, Encoding::automatic, false);  // all ASCII: shown as stored
  texts.decide(1, Encoding::gbk, true);         // a tie read as GBK
  const std::string head = "day,file,no,class,name,begin,end,minutes,amount,copies,status,ends\r\n";
  const std::string mon_row = ",mon.txt,A1,CS1,Zoe,8:30,10:05,95,9.50,1,billed,10:05\r\n";
  const std::string tue_rows = std::string("2025-03-11,2025-03-11.txt,B2,EE2,") + kTieAsGbk +
                               ",9:00,,,,1,unbilled,\r\n"
                               "2025-03-11,2025-03-11.txt,A1,EE2,Zoe,9:30,9:40,10,1.00,1,billed,9:40\r\n";
  EXPECT_EQ(printed([&](Output& out) {
              StaysCsv csv(out, Format::csv, files);
              csv.head();
              csv.put_file(texts, 0, 0, mon.stays());
              csv.put_file(texts, 1, 2, tue.stays());
            }),
            head + mon_row + tue_rows);
  // One student's alone; a file of none of them prints nothing.
  EXPECT_EQ(printed([&](Output& out) {
              StaysCsv csv(out, Format::csv, files);
              csv.head();
              csv.put_file(texts, 1, 2, tue.stays(), std::string("A1"));
              csv.put_file(texts, 0, 0, mon.stays(), std::string("B2"));
            }),
            head + "2025-03-11,2025-03-11.txt,A1,EE2,Zoe,9:30,9:40,10,1.00,1,billed,9:40\r\n");
}

}  // namespace
}  // namespace labdesk::records_tool
