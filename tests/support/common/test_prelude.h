// The system and GoogleTest headers that the case files of the test programs
// start with. They are compiled once per build tree into a precompiled header
// that every test program reuses (tests/CMakeLists.txt): parsing GoogleTest and
// the standard library again in each of the ~270 case files was about a third
// of the tests' build. Only headers from outside the project belong here, so a
// change to the handset's code never rebuilds it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>
