#include "web_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Whether node is on PATH, as the script that runs pole.js finds it.
bool node_found() { return std::system("command -v node > /dev/null 2>&1") == 0; }

class web_environment : public testing::Environment {
 public:
  void SetUp() override {
    if (!node_found()) GTEST_SKIP() << "node is not installed (Debian: nodejs): skipped";
    if (::access(POLE_WEB_NODE_JS, R_OK) != 0)
      GTEST_SKIP() << POLE_WEB_NODE_JS << " is missing (the web build did not run): skipped";
  }
};

const testing::Environment* const kRegistered = testing::AddGlobalTestEnvironment(new web_environment);

}  // namespace
