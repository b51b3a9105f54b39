/*
 * Splits asking into print, load and read, so the file load falls between them.
 */
#include "desk/asking.h"

#include "console/dialogue.h"
#include "records/datafile.h"

namespace labdesk {

bool ask_key_loading_spare(Console& con, std::string_view prompt, std::span<char> key) {
  con.out.put(prompt);
  loadspare();
  return answer_word(con, prompt, key);
}

}  // namespace labdesk
