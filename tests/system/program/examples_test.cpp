// The sample network files of examples/, each run with the command its header gives: every one
// runs to its end with its scenario's outcome, so the README's first steps work as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_rig.h"

namespace {

using program_test::Result;

// `name` becomes the test's suffix, so it must be unique in the table and hold only letters,
// digits and underscores.
struct Example {
  const char* name;
  const char* file;
  std::vector<std::string> args;
  std::vector<std::string> outcome;  // texts of the run's output, in this order
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Example;
// without it a parameter prints as raw bytes.
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

const Example kExamples[] = {
    {"first_run_call",
     "net.txt",
     {"--register", "--pin", "1234", "--for", "60s", "--call", "1234567", "--hangup", "10"},
     {"registration: registered (state 2", "call to 1234567 asked", "s connected", "cleared by the handset",
      "  SETUP ti=0"}},
    {"incoming_call",
     "call.txt",
     {"--register", "--pin", "1234", "--for", "60s", "--answer"},
     {"registration: registered (state 2", "incoming, call id 1", "s connected", "released by the network"}},
    {"messages_both_ways",
     "sms.txt",
     {"--register", "--pin", "1234", "--for", "60s", "--sms", "1234:hello"},
     {"registration: registered (state 2", "sms: ", "sent", "sms: received tpdu", "CP-DATA RP-ACK",
      "text=See you at 8"}},
    {"packet_data",
     "gprs.txt",
     {"--register", "--gprs", "--pin", "1234", "--for", "60s", "--dcm-test", "gprs:apn=internet", "--ping", "5,100"},
     {"packet service available (GPRS attached)", "address 192.0.2.10", "sent 500 received 500 octets",
      "dcm-test: 1 CNF, 0 ERR"}},
};

class Examples : public testing::TestWithParam<Example> {};

TEST_P(Examples, RunsToItsScenariosOutcome) {
  const Example& e = GetParam();
  program_test::WorkDir dir;
  // The network file is located from the source tree, so the path does not depend on the directory
  // the test runs in.
  std::vector<std::string> args = {"--net", std::string(HANDSET_SOURCE_DIR) + "/examples/" + e.file};
  args.insert(args.end(), e.args.begin(), e.args.end());
  const Result r = program_test::run(dir, "app/handset", args);
  ASSERT_EQ(r.code, 0) << r.err;
  // Search cursor that enforces the order: a match of the 11-character "s connected" at offset 40
  // moves it to 51, so the next text must begin there or later.
  std::size_t at = 0;
  for (const std::string& text : e.outcome) {
    const std::size_t found = r.out.find(text, at);
    // Has to stop the test here, since adding a length to npos would wrap the cursor round to a
    // small offset.
    ASSERT_NE(found, std::string::npos) << "'" << text << "' after offset " << at << "\n" << r.out;
    at = found + text.size();
  }
  // Searches the whole output, including what follows the last expected text.
  EXPECT_EQ(r.out.find("restart"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Shipped, Examples, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& i) { return std::string(i.param.name); });

}  // namespace
