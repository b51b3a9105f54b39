// The one way the unit tests catch what code writes to a descriptor: a
// temporary file, read back whole.
#pragma once

#include <cstdio>
#include <string>

namespace labdesk {

class CapturedOutput {
 public:
  CapturedOutput() : file_(std::tmpfile()) {}
  ~CapturedOutput() { std::fclose(file_); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  int fd() const { return fileno(file_); }

  // All that was written so far.
  std::string text() const {
    std::fflush(file_);
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  std::FILE* file_;
};

}  // namespace labdesk
