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

// A copy of the firmware (its module lists, cycles.txt and the sources whose includes the check
// reads) and of the board's hardware-access header, in a folder of its own.
class PlantedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = fs::temp_directory_path() / ("modgraph_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tree_);
    fs::create_directories(tree_ / "board");
    fs::copy(kSource / "firmware", tree_ / "firmware", fs::copy_options::recursive);
    fs::copy(kSource / "board" / "hw", tree_ / "board" / "hw", fs::copy_options::recursive);
    fs::copy_file(kSource / "board" / "CMakeLists.txt", tree_ / "board" / "CMakeLists.txt");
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
  AddModule("DRIV/scratch", "handset_module(scratch drivers USES system)");
  Append("DRIV/rtkgener/CMakeLists.txt", "handset_module(rtkgener kernel USES scratch)\n");
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("cycle of"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" scratch "), std::string::npos) << r.output;
}

TEST_F(PlantedTree, TwoModulesUsingEachOtherAreACycle) {
  AddModule("DRIV/scratcha", "handset_module(scratcha drivers USES scratchb)");
  AddModule("DRIV/scratchb", "handset_module(scratchb drivers USES rtke scratcha)");
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("cycle of 2 modules through scratcha scratchb"), std::string::npos) << r.output;
}

TEST_F(PlantedTree, UsingAModuleThatDoesNotExistStops) {
  AddModule("DRIV/scratch", "handset_module(scratch drivers USES rtke nosuchmodule)");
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

// A module uses only its own layer and those below: a scratch driver that includes the user-interface
// engine's header is refused although no cycle forms.
TEST_F(PlantedTree, ADriverUsingTheEngineStops) {
  AddModule("DRIV/scratch", "handset_module(scratch drivers USES look)");
  fs::create_directories(tree_ / "firmware/DRIV/scratch/srce");
  std::ofstream(tree_ / "firmware/DRIV/scratch/srce/scratch.cpp") << "#include \"lk0look.h\"\n";
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("scratch (drivers) USES look, which stands higher (engine)"), std::string::npos) << r.output;
}

// A USES that no file of the module includes is refused.
TEST_F(PlantedTree, AUseNoFileIncludesStops) {
  AddModule("DRIV/scratch", "handset_module(scratch drivers USES rtke trace)");
  fs::create_directories(tree_ / "firmware/DRIV/scratch/srce");
  std::ofstream(tree_ / "firmware/DRIV/scratch/srce/scratch.cpp") << "#include \"basictypes.h\"\n";
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("scratch USES trace, but no source (srce/, stub/) includes a header of trace"),
            std::string::npos)
      << r.output;
}

// A layer the build does not know is refused.
TEST_F(PlantedTree, AnUnknownLayerStops) {
  AddModule("DRIV/scratch", "handset_module(scratch basement USES rtke)");
  const Result r = Check(tree_);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("names no layer"), std::string::npos) << r.output;
}

}  // namespace
