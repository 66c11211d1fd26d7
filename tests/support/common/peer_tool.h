// A cross-check against a program or library that scripts/setup.sh installs
// (openssl, python3-gammu, FluidSynth): a machine without it skips the test with
// one message; a CI machine (environment variable CI is "true") has it, so there
// its absence fails the test: a CI run never passes by skipping its peers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace peer_tool {

inline bool under_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace peer_tool

// In a test body: skips with `why`, or fails under CI=true.
#define SKIP_WITHOUT_PEER_TOOL(why)                                                         \
  do {                                                                                      \
    if (peer_tool::under_ci()) FAIL() << why << " (CI=true: scripts/setup.sh installs it)"; \
    GTEST_SKIP() << why;                                                                    \
  } while (0)
