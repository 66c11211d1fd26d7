// The module-graph check that configure runs (cmake/CheckModuleGraph.cmake over
// cmake/modgraph.py), on the tree as it is and on copies of its module lists
// with one planted fault each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = HANDSET_SOURCE_DIR;

struct Result {
  int status;
  std::string output;
};

// Runs the configure-time check over the firmware module lists below `tree`.
Result Check(const fs::path& tree) {
  const fs::path out = fs::temp_directory_path() / ("modgraph_out_" + std::to_string(::getpid()));
  const std::string cmd = "cmake -DHANDSET_SOURCE='" + tree.string() + "' -P '" +
                          (kSource / "cmake" / "CheckModuleGraph.cmake").string() + "' > '" + out.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::stringstream ss;
  ss << std::ifstream(out).rdbuf();
  fs::remove(out);
  // CMake wraps a message's lines: one space for every run of white space.
  std::string text;
  for (char c : ss.str()) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    if (space && (text.empty() || text.back() == ' ')) continue;
    text += space ? ' ' : c;
  }
  return {rc, text};
}

// A copy of every firmware CMakeLists.txt and of firmware/cycles.txt, in a folder of its own.
class PlantedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = fs::temp_directory_path() / ("modgraph_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tree_);
    for (const auto& e : fs::recursive_directory_iterator(kSource / "firmware")) {
      const auto name = e.path().filename();
      if (name != "CMakeLists.txt" && name != "cycles.txt") continue;
      const auto to = tree_ / fs::relative(e.path(), kSource);
      fs::create_directories(to.parent_path());
      fs::copy_file(e.path(), to);
    }
  }
  void TearDown() override { fs::remove_all(tree_); }

  void AddModule(const std::string& dir, const std::string& call) {
    fs::create_directories(tree_ / "firmware" / dir);
    std::ofstream(tree_ / "firmware" / dir / "CMakeLists.txt") << call << "\n";
  }
  void Append(const std::string& file, const std::string& text) {
    std::ofstream(tree_ / "firmware" / file, std::ios::app) << text;
  }
  fs::path tree_;
};

TEST(ModuleGraph, TheTreeAsItIsPasses) {
  const Result r = Check(kSource);
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(PlantedTree, UnchangedCopyPasses) {
  const Result r = Check(tree_);
  EXPECT_EQ(r.status, 0) << r.output;
}

// A scratch module that the kernel uses and that names the system module, which
// stands above everything.
TEST_F(PlantedTree, ScratchModuleNamingAHigherOneIsACycle) {
  AddModule("DRIV/scratch", "handset_module(scratch USES system)");
  Append("DRIV/rtkgener/CMakeLists.txt", "handset_module(rtkgener USES scratch)\n");
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("cycle of"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" scratch "), std::string::npos) << r.output;
}

TEST_F(PlantedTree, TwoModulesUsingEachOtherAreACycle) {
  AddModule("DRIV/scratcha", "handset_module(scratcha USES scratchb)");
  AddModule("DRIV/scratchb", "handset_module(scratchb USES rtke scratcha)");
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("cycle of 2 modules through scratcha scratchb"), std::string::npos) << r.output;
}

TEST_F(PlantedTree, UsingAModuleThatDoesNotExistStops) {
  AddModule("DRIV/scratch", "handset_module(scratch USES rtke nosuchmodule)");
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("module scratch uses nosuchmodule, which is no module"), std::string::npos) << r.output;
}

// The list of cycles still being taken apart only shrinks: a module listed there
// that is in no cycle must come off it.
TEST_F(PlantedTree, ListingAModuleThatIsInNoCycleStops) {
  Append("cycles.txt", "\nrtke\n");
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("rtke is in no cycle any more"), std::string::npos) << r.output;
}

}  // namespace
