/*
 * Looks students up by number, class or name with one shared walk of the table. Each menu choice
 * passes find a constant Lookup that supplies the prompt, the field to compare, the begin-time
 * label and the pausing style. The walk answers for each slot, with the record or the not-found
 * line, and does not stop at a match.
 */
#include "desk/lookups.h"

#include "console/reads.h"
#include "console/screen.h"
#include "desk/asking.h"
#include "records/table.h"

namespace labdesk {

namespace {

struct Lookup {
  std::string_view prompt;
  std::string_view (*field)(const student&);
  std::string_view begin_label;
  // True shows one slot per screen; false lists them together and pauses once after the last.
  bool pause_after_each_slot;
};

constexpr Lookup kByNumber{"please inpu No:", [](const student& s) { return text(s.no); },
                           "Begin time is:", true};
// The class lookup's begin-time line has never had a colon after "is".
constexpr Lookup kByClass{"please inpu Class:", [](const student& s) { return text(s.klass); },
                          "Begin time is", false};
constexpr Lookup kByName{"please inpu Name:", [](const student& s) { return text(s.name); },
                         "Begin time is:", false};

void print_record(Output& out, const student& s, std::string_view begin_label) {
  out.put("The NO IS:");
  out.put(text(s.no));
  out.put("\nThe CLASS IS:");
  out.put(text(s.klass));
  out.put("\nThe NAME IS:");
  out.put(text(s.name));
  out.put('\n');
  out.put(begin_label);
  out.put_int(s.begin_hour);
  out.put(':');
  out.put_int(s.begin_minute);
  out.put('\n');
}

Flow find(Console& con, const Lookup& by) {
  char key[kKeySize] = {};
  if (!ask_key_loading_spare(con, by.prompt, key)) return Flow::input_ended;
  // The bound includes slot i, the spare one after the entered students: with i at 2, slots 0, 1
  // and 2 are compared.
  for (int slot = 0; slot <= i; ++slot) {
    if (by.field(stu[slot]) == text(key)) {
      print_record(con.out, stu[slot], by.begin_label);
    } else {
      con.out.put("Can not find this person\n");
    }
    if (by.pause_after_each_slot) {
      waitkey(con);
      clearscreen(con);
    }
  }
  if (!by.pause_after_each_slot) {
    waitkey(con);
    clearscreen(con);
  }
  return Flow::next;
}

}  // namespace

Flow findNO(Console& con) { return find(con, kByNumber); }
Flow findCLASS(Console& con) { return find(con, kByClass); }
Flow findNAME(Console& con) { return find(con, kByName); }

}  // namespace labdesk
