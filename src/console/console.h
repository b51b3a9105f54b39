// The console one desk session talks through: the input it reads, the output
// it prints, and what kind of device each one is.
#pragma once

#include <string_view>

#include "console/streams.h"

namespace labdesk {

class Console {
 public:
  // Standard input, output and error unless other descriptors are given.
  explicit Console(int in_fd = 0, int out_fd = 1, int err_fd = 2);
  // A whole session given in advance; output goes to `out_fd`.
  Console(std::string_view script, int out_fd, int err_fd);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Output out;  // declared before `in`, which flushes it
  Input in;
  const int err_fd;
  const bool input_is_terminal;
  const bool output_is_terminal;
  // Whether the terminal, where there is one, takes and shows UTF-8 (else GBK).
  const bool terminal_is_utf8;
  // The full-width yuan sign: GBK's two bytes, or UTF-8 when standard output
  // is a UTF-8 terminal.
  const std::string_view currency_sign;
};

}  // namespace labdesk
