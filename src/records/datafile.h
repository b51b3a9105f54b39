// The data file, jifang.txt in the working directory: records back to back,
// 84 bytes each as laid out in student.h, with no header and no separators.
// The desk only appends to it and only ever reads back its first record.
// Nothing holds it open between operations, and nothing here prints: callers
// tell the attendant what happened. (Menu choice 7, which appends every
// entered record, is the desk's: addfile in desk/saving.h.)
#pragma once

#include "records/student.h"

namespace labdesk {

inline constexpr char kDataFile[] = "jifang.txt";

// Loads the file's first record into the spare slot (stu[i]). A file that is
// missing, may not be written, or is shorter than one record loads nothing,
// and the spare slot keeps what it held.
void loadspare();

// What an append did: either every record is on the disk, or none of them is
// in the file and `error` holds the system's errno code.
struct AppendResult {
  int error = 0;
  bool saved() const { return error == 0; }
};

// Appends `count` records in order, all or nothing: on any failure the file is
// cut back to its old length. A successful append is on the disk before this
// returns.
AppendResult append_records(const student* first, int count);

}  // namespace labdesk
