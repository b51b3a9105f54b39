// Tests of labdesk-records: CSV: what is quoted, and what goes through the quoting.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/listing.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {
namespace {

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

}  // namespace
}  // namespace labdesk::records_tool
