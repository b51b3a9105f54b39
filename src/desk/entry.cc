#include "desk/entry.h"

#include "console/dialogue.h"
#include "console/screen.h"
#include "desk/saving.h"
#include "records/table.h"

namespace labdesk {

namespace {

// A full table takes no more entries: the spare slot must stay free for loading.
// Like any refused answer, the refused choice takes the rest of its line with
// it, so answers typed ahead for the entry never run as menu choices.
bool refuse_when_full(Console& con) {
  if (i < kMaxEntered) return false;
  con.in.drop_line();
  con.out.put("The table is full: no more than ");
  con.out.put_int(kMaxEntered);
  con.out.put(" students can be entered\n");
  waitkey(con);
  clearscreen(con);
  return true;
}

// Fills the slot field by field; only the four entered fields are written,
// so the end time and the bytes after each NUL stay as the slot held them.
bool read_student(Console& con, student& s) {
  return ask_word(con, "please type stu NO:\n", s.no) &&
         ask_word(con, "please type stu CLASS:\n", s.klass) &&
         ask_word(con, "please type stu NAME:\n", s.name) &&
         ask_time(con, "please type begin time:\n", s.begin_hour, s.begin_minute);
}

}  // namespace

Flow insert(Console& con) {
  if (refuse_when_full(con)) return Flow::next;
  if (!read_student(con, stu[i])) return Flow::input_ended;
  ++i;
  waitkey(con);
  clearscreen(con);
  return Flow::next;
}

Flow addstu(Console& con) {
  if (refuse_when_full(con)) return Flow::next;
  con.out.put("please in pu student info:\n");
  if (!read_student(con, stu[i])) return Flow::input_ended;
  ++i;
  addrecord(con, i - 1);
  waitkey(con);
  clearscreen(con);
  return Flow::next;
}

}  // namespace labdesk
