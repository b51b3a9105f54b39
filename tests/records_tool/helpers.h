// What the unit tests of labdesk-records share: the record builder, the
// account of a book with everything a rendering asks, and what an Output
// prints.
#pragma once

#include <algorithm>
#include <string>

#include "captured_output.h"
#include "console/streams.h"
#include "record_builder.h"
#include "records_tool/account/account.h"

namespace labdesk::records_tool {

// The account of what `book` holds, with all a rendering may ask of it, of
// as many files as its stays come from.
inline Account whole_account(StayBook& book) {
  std::size_t files = 1;
  for (const Stay& stay : book.stays()) files = std::max<std::size_t>(files, stay.file + 1);
  return account_of(book, {}, files, kSums | kHours | kAttention | kStudents | kFirstStays);
}

using made::record_of;
using made::Typed;

// What `write` prints through an Output, as a string.
template <typename Write>
std::string printed(Write write) {
  CapturedOutput captured;
  {
    Output out(captured.fd());
    write(out);
    out.flush();
  }
  return captured.text();
}

}  // namespace labdesk::records_tool
