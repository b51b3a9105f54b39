// The data file, jifang.txt in the working directory: records back to back,
// 84 bytes each as laid out in student.h, with no header and no separators.
// The desk only appends to it and only ever reads back its first record.
// Nothing holds it open between operations.
#pragma once

#include "console/console.h"
#include "records/student.h"

namespace labdesk {

inline constexpr char kDataFile[] = "jifang.txt";

// Loads the file's first record into the spare slot (stu[i]). A file that is
// missing, may not be written, or is shorter than one record loads nothing,
// and the spare slot keeps what it held.
void loadspare();

// Appends `count` records, all or nothing: on any failure the file is cut
// back to its old length. A successful append is on the disk before this
// returns. Returns 0 or the errno code of the failure.
int append_records(const student* first, int count);

// Appends slot `slot` and prints an empty line (after a line naming the file
// and the reason, when the append failed).
void addrecord(Console& con, int slot);

// Menu choice 7: appends every record entered in this run, in slot order,
// each time it is chosen, and returns to the menu without a pause.
Flow addfile(Console& con);

}  // namespace labdesk
