// The question that begins a walk of the table: a student's key, asked for
// before the data file's first record is loaded into the spare slot.
#pragma once

#include <span>
#include <string_view>

#include "console/console.h"

namespace labdesk {

// Prints `prompt`, loads the spare slot, then reads the key into `key`, in
// that order, and not as ask_word does, which prints and reads in one step:
// the file's first record is loaded once the question is asked and before
// the key is taken, as the desk has always done it, so the walk sees the
// file as it stood when the attendant was asked. False when the input ended.
bool ask_key_loading_spare(Console& con, std::string_view prompt, std::span<char> key);

}  // namespace labdesk
