// `handset --keys`: a key script on the whole handset, in simulated time. The
// presses go through the board's key matrix, the keypad driver and the key
// handler to the editor process, whose key events `handset` prints.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct HandsetRun {
  int status;
  std::vector<std::string> keys;  // the "key ..." lines
  std::string all;
};

HandsetRun run_handset(const std::string& args) {
  auto image = std::filesystem::path(testing::TempDir()) / ("keys-" + std::to_string(::getpid()) + ".img");
  std::filesystem::remove(image);
  std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --flash " + image.string() + " " + args + " 2>&1";
  HandsetRun r{};
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  char line[512];
  while (p && std::fgets(line, sizeof(line), p.get())) {
    std::string s(line);
    r.all += s;
    if (s.rfind("key ", 0) == 0) r.keys.push_back(s.substr(0, s.size() - 1));
  }
  r.status = pclose(p.release());
  std::filesystem::remove(image);
  return r;
}

// The words after the time: "pressed   DIGIT 2" -> "pressed DIGIT 2".
std::string what(const std::string& line) {
  std::string rest = line.substr(line.find(" s ") + 3);
  std::string out, word;
  for (char c : rest + " ") {
    if (c == ' ') {
      if (!word.empty()) out += (out.empty() ? "" : " ") + word;
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

TEST(KeyScript, PressesReachTheEditorProcessWithShortAndLongReports) {
  HandsetRun r = run_handset("--for 8s --keys \"1 2 3 SEND wait:1s long:CLEAR\"");
  ASSERT_EQ(r.status, 0) << r.all;
  std::vector<std::string> got;
  for (const auto& l : r.keys) got.push_back(what(l));
  // The first press wakes the display (the light is off at start); the rest are passed on.
  EXPECT_EQ(got, (std::vector<std::string>{"(display woken, key not passed on)", "pressed DIGIT 2", "short DIGIT 2",
                                           "pressed DIGIT 3", "short DIGIT 3", "pressed SEND", "short SEND",
                                           "pressed CLEAR", "short CLEAR", "long CANCEL"}))
      << r.all;
}

TEST(KeyScript, EndIsTheOnKeyAndHeldLongSwitchesTheHandsetOff) {
  // The user interface is not built: the switch-off ends by the 60 s guard.
  HandsetRun r = run_handset("--for 80s --keys \"5 END wait:1s long:END\"");
  ASSERT_EQ(r.status, 0) << r.all;
  std::vector<std::string> got;
  for (const auto& l : r.keys) got.push_back(what(l));
  // A short END is a key like the others; held, it is the power key: no long report, the handset switches off.
  EXPECT_EQ(got, (std::vector<std::string>{"(display woken, key not passed on)", "pressed END", "short END",
                                           "pressed END", "short END"}))
      << r.all;
  EXPECT_NE(r.all.find("handset: switched off"), std::string::npos) << r.all;
}

TEST(KeyScript, SameScriptSameRun) {
  HandsetRun a = run_handset("--for 6s --keys \"5 wait:300ms long:UP\" --keys \"#\"");
  HandsetRun b = run_handset("--for 6s --keys \"5 wait:300ms long:UP\" --keys \"#\"");
  ASSERT_EQ(a.status, 0) << a.all;
  EXPECT_EQ(a.keys, b.keys);
  EXPECT_FALSE(a.keys.empty());
}

TEST(KeyScript, UnknownKeyOrStepIsRefusedBeforeTheStart) {
  // A wait is a duration as --for takes it: finite, decimal, and the waits
  // end within simulated time the clock can count.
  for (const char* script : {"1 NOSUCHKEY", "hold:5", "wait:soon", "wait:inf", "wait:nan", "wait:0x10s", "wait:-1s",
                             "wait:1e300min", "wait:600000000s wait:600000000s"}) {
    HandsetRun r = run_handset(std::string("--for 1s --keys \"") + script + "\"");
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << script;
    EXPECT_NE(r.all.find("--keys"), std::string::npos) << r.all;
  }
}

}  // namespace
