// The dialogue around the reads: a prompt, an answer, and what happens when
// the answer is refused. The rest of its line is dropped, the attendant is told
// why when that is not plain, the prompt is printed again and the read is made
// again, until an answer fits or the input ends.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

namespace labdesk {

// Reads a word into `field` after `prompt` has been printed (the caller prints
// it, for when something must happen between the prompt and the read). False
// when the input ended.
bool answer_word(Console& con, std::string_view prompt, std::span<char> field);

// Prints `prompt`, then as answer_word.
bool ask_word(Console& con, std::string_view prompt, std::span<char> field);

// Prints `prompt`, then reads a time into `hour` and `minute`. False when the
// input ended.
bool ask_time(Console& con, std::string_view prompt, std::int32_t& hour, std::int32_t& minute);

}  // namespace labdesk
