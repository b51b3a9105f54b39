// A fixture that runs each test in a fresh working directory of its own, since
// the desk keeps jifang.txt in the working directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace labdesk {

class InScratchDir : public testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    char pattern[] = "/tmp/labdesk-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path old_dir_, dir_;
};

}  // namespace labdesk
