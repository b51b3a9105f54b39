// Tests of labdesk-records: the stays' book where it works a word at a time
// or gives its room over: a record's texts compared with a stay's under a
// mask of their size, at every size a field takes; a file read apart taken
// into the run's book with its blocks of texts or with its texts copied.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records_tool/account/stays.h"
#include "records_tool/helpers.h"

namespace labdesk::records_tool {
namespace {

// A text of `size` bytes of `fill`, its last one `last`.
std::string text_of(std::size_t size, char fill, char last) {
  std::string text(size, fill);
  if (size > 0) text.back() = last;
  return text;
}

student with_texts(const std::string& no, const std::string& klass, const std::string& name) {
  student s = record_of({"", "", "", 9, 15, 0, 0});
  std::memcpy(s.no, no.data(), no.size());
  std::memcpy(s.klass, klass.data(), klass.size());
  std::memcpy(s.name, name.data(), name.size());
  return s;
}

TEST(StayBook, TextsOfEverySizeTellStaysApartByTheirLastByteAndNotByWhatFollows) {
  for (std::size_t size = 0; size <= sizeof(student::no); ++size) {
    SCOPED_TRACE(size);
    // Each field in turn of this size, the others short.
    for (int field = 0; field < 3; ++field) {
      const std::size_t width = field == 2 ? sizeof(student::name) : sizeof(student::no);
      auto make = [&](char last, char after) {
        std::string texts[3] = {"N1", "C1", "Ann"};
        texts[field] = text_of(size, 'q', last);
        student s = with_texts(texts[0], texts[1], texts[2]);
        char* at = field == 0 ? s.no : field == 1 ? s.klass : s.name;
        // What stood in the slot past the text's NUL: never part of it.
        if (size + 1 < width) std::memset(at + size + 1, after, width - size - 1);
        if (size < width) at[size] = '\0';
        return s;
      };
      StayBook book;
      book.start_file(0, 8);
      book.add(make('a', 'x'));
      book.add(make('a', 'y'));  // the same stay, other bytes behind its NUL
      book.add(make('b', 'x'));  // another, unless the text is empty
      const std::vector<Stay>& stays = book.stays();
      ASSERT_EQ(stays.size(), size == 0 ? 1u : 2u);
      EXPECT_EQ(stays[0].copies, size == 0 ? 3u : 2u);
      const std::string_view kept[3] = {stays[0].no(), stays[0].klass(), stays[0].name()};
      EXPECT_EQ(kept[field], text_of(size, 'q', 'a'));
    }
  }
}

// A file of `stays` stays, each saved twice, the texts of stay k its own.
StayBook& read_into(StayBook& book, int stays, const std::string& tag) {
  book.start_file(0, 2 * stays);
  for (int k = 0; k < stays; ++k) {
    const std::string no = tag + std::to_string(k);
    const student arrived = with_texts(no, "Class" + tag, "Name" + no + "-padding-padding");
    student billed = arrived;
    billed.end_hour = 10;
    billed.end_minute = k % 60;
    book.add(arrived);
    book.add(billed);
  }
  book.finish_file();
  return book;
}

TEST(StayBook, FilesTakenInKeepTheirTextsWhateverTheirBooksReadNext) {
  // A file of many texts gives its blocks over; a small one is copied. Each
  // book is then read into again, as the run's readers reuse them.
  for (const int large : {20000, 100}) {
    SCOPED_TRACE(large);
    StayBook run;
    run.expect(2 * large + 200);
    StayBook one, two;
    run.append(std::move(read_into(one, large, "A")), 0);
    one.clear();
    read_into(one, 50, "Z");  // over whatever room it kept
    run.append(std::move(read_into(two, 100, "B")), 1);
    two.clear();
    read_into(two, 50, "Y");
    const std::vector<Stay>& stays = run.stays();
    ASSERT_EQ(stays.size(), static_cast<std::size_t>(large + 100));
    for (std::size_t k = 0; k < stays.size(); ++k) {
      const bool first = k < static_cast<std::size_t>(large);
      std::string no(first ? "A" : "B");  // (g++ 12 at -O2 warns of "A" + std::string)
      no += std::to_string(first ? k : k - large);
      ASSERT_EQ(stays[k].no(), no);
      ASSERT_EQ(stays[k].klass(), first ? "ClassA" : "ClassB");
      ASSERT_EQ(stays[k].name(), "Name" + no + "-padding-padding");
      ASSERT_EQ(stays[k].file, first ? 0u : 1u);
      ASSERT_EQ(stays[k].copies, 2u);
      ASSERT_EQ(stays[k].end_minute(), static_cast<std::int32_t>((first ? k : k - large) % 60));
    }
    EXPECT_EQ(run.records(), 2 * large + 200);
  }
}

}  // namespace
}  // namespace labdesk::records_tool
