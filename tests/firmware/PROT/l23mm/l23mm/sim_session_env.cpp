// Every MM test starts with the card session of a card that grants all of
// MM's files (the SIM access process does not run in these tests).
#include <gtest/gtest.h>

#include "mm_rig.h"

namespace {

class SimSessionEnv : public testing::Environment {
 public:
  void SetUp() override { mm_rig::GrantAllSimFiles(); }
};

[[maybe_unused]] testing::Environment* const kEnv = testing::AddGlobalTestEnvironment(new SimSessionEnv);

}  // namespace
