// The stand-ins built in place of absent modules: exactly the modules whose
// directory holds a stub and no sources, and `handset --stubs` lists them, with
// the stand-ins marked inside built modules and a process an option takes over.
// A built module keeps nothing of its stub (not its steering header either), and
// no code of the tree stands in for another by a weak symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "stubs_in_use.h"

namespace fs = std::filesystem;

namespace {

bool has_sources(const fs::path& dir) {
  if (!fs::is_directory(dir)) return false;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".cpp" || ext == ".c")) return true;
  }
  return false;
}

// The NAME of "handset_module(NAME ...)", or "" when the text declares none.
std::string module_name(const std::string& text) {
  const std::string key = "handset_module(";
  const auto at = text.find(key);
  if (at == std::string::npos) return "";
  const auto begin = at + key.size();
  auto end = begin;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
  return text.substr(begin, end - begin);
}

struct Modules {
  std::set<std::string> stubbed, built;
};

// Every module directory below firmware/ (one with a CMakeLists.txt naming it).
Modules scan() {
  Modules m;
  const fs::path root = fs::path(HANDSET_SOURCE_DIR) / "firmware";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().filename() != "CMakeLists.txt" || e.path().parent_path() == root) continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string name = module_name(text.str());
    if (name.empty()) continue;
    const fs::path dir = e.path().parent_path();
    if (has_sources(dir / "srce")) m.built.insert(name);
    if (has_sources(dir / "stub")) m.stubbed.insert(name);
  }
  return m;
}

std::set<std::string> compiled_list() {
  std::set<std::string> s;
  for (const char* const* p = k_StubsInUse; *p != nullptr; ++p) s.insert(*p);
  return s;
}

}  // namespace

TEST(Stubs, NoModuleHasBothSourcesAndAStub) {
  const Modules m = scan();
  ASSERT_FALSE(m.built.empty());
  for (const auto& name : m.built) EXPECT_EQ(m.stubbed.count(name), 0u) << name << " keeps a stub beside its sources";
}

TEST(Stubs, ABuiltModuleKeepsNoStubDirectory) {
  const fs::path root = fs::path(HANDSET_SOURCE_DIR) / "firmware";
  std::size_t modules = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().filename() != "srce" || !has_sources(e.path())) continue;
    ++modules;
    EXPECT_FALSE(fs::exists(e.path().parent_path() / "stub")) << e.path().parent_path() << " keeps a stub/";
  }
  EXPECT_GT(modules, 0u);
}

TEST(Stubs, NoWeakSymbolInTheTree) {
  // Spelled in pieces so that this file does not find itself.
  const std::string needles[] = {std::string("__attribute__((") + "weak", std::string("#pragma ") + "weak",
                                 std::string("[[gnu::") + "weak"};
  std::size_t files = 0;
  for (const char* top : {"firmware", "app", "board", "platform", "tools", "tests"}) {
    const fs::path dir = fs::path(HANDSET_SOURCE_DIR) / top;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
      ++files;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      for (const std::string& n : needles)
        EXPECT_EQ(text.str().find(n), std::string::npos) << e.path() << " declares a weak symbol";
    }
  }
  EXPECT_GT(files, 100u);
}

TEST(Stubs, TheBuildListsExactlyTheStubbedModules) {
  const Modules m = scan();
  ASSERT_FALSE(m.stubbed.empty());
  EXPECT_EQ(compiled_list(), m.stubbed);
}

// The screen chains the user interface's stand-in layer still provides: the
// rows of its list, read from the source.
std::set<std::string> stubbed_chains() {
  std::set<std::string> s;
  const struct {
    const char* file;
    std::string key;
  } lists[] = {
      {"lkchains.def", "LK_CHAIN("}, {"lkcalled.def", "LK_CALLED_CHAIN("}, {"lkstates.def", "LK_STATE_CHAIN("}};
  for (const auto& l : lists) {
    std::ifstream in(fs::path(HANDSET_SOURCE_DIR) / "firmware/MMI/lookapps/incl" / l.file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(l.key, 0) != 0) continue;
      const auto end = line.find_first_of(",)");
      if (end != std::string::npos) s.insert(line.substr(l.key.size(), end - l.key.size()));
    }
  }
  return s;
}

// The stand-ins marked inside built modules ("// handset --stubs: MODULE: what" in a source of
// srce/ or incl/), each with the module whose directory holds the file.
struct Mark {
  std::string text, module_of_file;
  fs::path file;
};
std::vector<Mark> marks_in_built_modules() {
  std::vector<Mark> out;
  const std::string key = "// handset --stubs: ";
  const fs::path root = fs::path(HANDSET_SOURCE_DIR) / "firmware";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto ext = e.path().extension();
    const std::string part = e.path().parent_path().filename().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h") || (part != "srce" && part != "incl")) continue;
    std::ifstream cm(e.path().parent_path().parent_path() / "CMakeLists.txt");
    std::stringstream cm_text;
    cm_text << cm.rdbuf();
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key, 0) == 0) out.push_back({line.substr(key.size()), module_name(cm_text.str()), e.path()});
  }
  return out;
}

std::vector<std::string> handset_lines(const std::string& options) {
  const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset " + options;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::vector<std::string> lines;
  if (!p) return lines;
  char line[256];
  while (std::fgets(line, sizeof line, p.get())) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    lines.push_back(s);
  }
  return lines;
}

TEST(Stubs, EachStandInsideABuiltModuleNamesItsModule) {
  const std::vector<Mark> marks = marks_in_built_modules();
  ASSERT_FALSE(marks.empty());
  for (const Mark& m : marks) {
    EXPECT_EQ(m.text.substr(0, m.text.find(':')), m.module_of_file) << m.file;
    EXPECT_EQ(m.text.find(';'), std::string::npos) << m.file << ": a list separator in the mark";
  }
}

TEST(Stubs, HandsetPrintsTheList) {
  std::set<std::string> printed;
  for (const std::string& s : handset_lines("--stubs")) EXPECT_TRUE(printed.insert(s).second) << s << " printed twice";
  std::set<std::string> expected = scan().stubbed;
  const std::set<std::string> chains = stubbed_chains();
  ASSERT_FALSE(chains.empty());
  expected.insert(chains.begin(), chains.end());
  for (const Mark& m : marks_in_built_modules()) expected.insert(m.text);
  EXPECT_EQ(printed, expected);
  // The stand-ins inside built modules that ship: the NAND file server and its interface
  // process, the GPRS short-message process, the user interface's answers to the AT parser
  // (its command rows and its message answers) and the look's own neutral answer.
  for (const char* prefix : {"tfs: the NAND file server", "l23sms: the GPRS short-message process (25",
                             "atpi: the user interface's start state", "atpctm: the user interface's answers",
                             "look: the idle-menu query"}) {
    const bool found =
        std::any_of(printed.begin(), printed.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    EXPECT_TRUE(found) << prefix;
  }
  // No option takes a process over here.
  EXPECT_EQ(printed.count("dcm: process 49 (DCM) taken over by the --pdp-tun relay"), 0u);
  // The look runs as itself: neither it nor its process's stand-in is listed.
  EXPECT_EQ(printed.count("look"), 0u);
  EXPECT_EQ(printed.count("mcc_lk_Popup_keypad_locked"), 0u);  // the engine's own chain is built
  EXPECT_EQ(printed.count("mcc_lk_idle_screen"), 0u);
  EXPECT_EQ(printed.count("mcc_lk_main_menu"), 0u);
  EXPECT_EQ(printed.count("mcc_net_disp_plmn"), 1u);  // called by the idle chain, still a stand-in
}

// What an option plays or takes over is listed after the rest, one line per option, naming the
// process whose place it uses: --pdp-tun's relay in the data call manager's place, the options that
// play an application or the user interface from a placeholder (nothing is opened or started: the
// list ends the run first).
TEST(Stubs, WhatTheOptionsGivenPlayIsListedAfterTheRest) {
  const std::vector<std::string> plain = handset_lines("--stubs");
  ASSERT_FALSE(plain.empty());
  const struct {
    const char* options;
    std::vector<std::string> starts;  // the added lines' beginnings, in order
  } cases[] = {
      {"--pdp-tun hs0", {"dcm: process 49 (DCM) taken over by the --pdp-tun relay"}},
      {"--dcm-test gprs:apn=internet", {"--dcm-test: "}},
      {"--dcm-test gprs:apn=internet --ping 3,100", {"--dcm-test: ", "--ping, --udp, "}},
      {"--csd-test 123", {"--csd-test: "}},
      {"--register", {"--register: "}},
      {"--stk-auto", {"--stk-auto: "}},
      {"--alarm 07:30", {"--alarm: "}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = handset_lines(std::string("--stubs ") + c.options);
    ASSERT_EQ(lines.size(), plain.size() + c.starts.size()) << c.options;
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), lines.begin())) << c.options;
    for (std::size_t k = 0; k < c.starts.size(); ++k) {
      const std::string& line = lines[plain.size() + k];
      EXPECT_EQ(line.rfind(c.starts[k], 0), 0u) << c.options << ": " << line;
      EXPECT_NE(line.find("process "), std::string::npos) << line;
    }
  }
}
