// `handset --keys`: a key script on the whole handset, in simulated time. The
// presses go through the board's key matrix, the keypad driver and the key
// handler to the editor process, whose key events `handset` prints, and on
// to the user interface; a digit at idle opens the user interface's dialler,
// whose editor echoes what is typed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "system_shell.h"
#include "board/lcd.h"
#include "board/sim_card.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "handset_run.h"
#include "kre1text.h"
#include "lk9ind.h"
#include "screen_region.h"
#include "tshark.h"

namespace {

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

std::string read_file(const std::filesystem::path& p) {
  std::string s;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(p.c_str(), "rb"), std::fclose);
  char b[4096];
  for (std::size_t n; f && (n = std::fread(b, 1, sizeof b, f.get())) > 0;) s.append(b, n);
  return s;
}

// The keys go on from the editor process: the first digit passed on at idle opens the user
// interface's dialler with that digit as its text, the next ones are edited into it (an echo after
// each), a short CLEAR takes one back and the long press (a long CANCEL by then) empties the editor.
TEST(KeyScript, DigitsAreEchoedByTheEditorAndALongClearEmptiesIt) {
  const auto log = std::filesystem::path(testing::TempDir()) / ("keys-" + std::to_string(::getpid()) + ".log");
  HandsetRun r = run_handset("--for 6s --keys \"1 2 3 long:CLEAR\" --trace-log " + log.string());
  ASSERT_EQ(r.status, 0) << r.all;
  std::vector<std::string> got;
  for (const auto& l : r.editor) got.push_back(what(l));
  // The first key only wakes the display: 2, passed on at idle, opens the dialler holding "2", 3 is
  // edited into it.
  EXPECT_EQ(got, (std::vector<std::string>{"passed on DIGIT", "opened slot 0", "echo length 2", "echo length 1",
                                           "echo length 0 (cleared)"}))
      << r.all;
  EXPECT_FALSE(read_file(log).empty());
  std::filesystem::remove(log);
}

// A flash image whose stored trace switch is on: a blank flash stores it off, and a PC tool
// switches it on for good in a customer-mode start (the trace reader's trace-store on, then the
// settings section written to flash); every later start of the image has its trace link open.
struct TracedImage {
  std::string image, log;
  explicit TracedImage(const std::string& name) {
    const std::string tmp = testing::TempDir() + "keys-" + name + "-" + std::to_string(::getpid());
    image = tmp + ".img", log = tmp + ".log";
    std::filesystem::remove(image);
    EXPECT_EQ(std::system((handset() + " --no-sim --start-mode customer --for 3s --trace-cmd \"trace-store on\" "
                                       "--trace-cmd \"tat-update 13\" > /dev/null 2>&1")
                              .c_str()),
              0);
  }
  ~TracedImage() {
    std::filesystem::remove(image);
    std::filesystem::remove(log);
  }
  std::string handset() const { return std::string(HANDSET_BINARY_DIR) + "/app/handset --flash " + image; }
  // Runs the handset with the options and the trace log; the log's text.
  std::string run(const std::string& args) const {
    EXPECT_EQ(std::system((handset() + " " + args + " --trace-log " + log + " > /dev/null 2>&1").c_str()), 0) << args;
    return read_file(log);
  }
};

// The editor process's own traces in a log: the texts behind "EDP - ".
std::vector<std::string> EditorTraces(const std::string& text) {
  std::vector<std::string> got;
  for (std::size_t at = 0; (at = text.find("EDP - ", at)) != std::string::npos;) {
    const std::size_t end = text.find('"', at);
    got.push_back(text.substr(at + 6, end - at - 6));
    at = end;
  }
  return got;
}

// The same keys seen in the trace log: with the editor process's application traces asked for,
// the log shows the dialler opened with the digit 2, two key echoes (3, the short CLEAR), then the
// editor cleared.
TEST(KeyScript, TheEditorsEchoesAreInTheTraceLogOfAHandsetWhoseTraceSwitchIsOn) {
  TracedImage t("trace");
  const std::string text = t.run("--for 6s --keys \"1 2 3 long:CLEAR\" --trace-cmd \"appl-on EDP\"");
  EXPECT_EQ(EditorTraces(text),
            (std::vector<std::string>{"init editor 0 type 1 length 1", "echo editor 0 type 1 length 2",
                                      "echo editor 0 type 1 length 1", "echo editor 0 type 1 length 0"}))
      << text;
}

// A PIN change typed in the dialler ("**04*old*new*new#", GSM 02.30) goes to the security
// supervisor, and neither the editor process's nor the security supervisor's traces hold any of
// the codes, as text or as bytes. The system traces of the processes that carry the codes are
// on too: the messages that carried them are in the log, their code octets zeros.
TEST(KeyScript, APinChangeTypedInTheDiallerLeavesNoCodeInTheTraceLog) {
  TracedImage t("codes");
  const std::string text = t.run(
      "--register --pin 1234 --for 12s --keys \"UP * * 0 4 * 1 2 3 4 * 5 6 7 8 * 5 6 7 8 #\" "
      "--trace-cmd \"appl-on EDP\" --trace-cmd \"appl-on SPE\" --trace-cmd \"sys-on SPE 2 2\" "
      "--trace-cmd \"sys-on SAP 2 2\" --trace-cmd \"sys-on HSMC 2 2\"");
  const auto traces = EditorTraces(text);
  ASSERT_FALSE(traces.empty()) << text;
  EXPECT_NE(std::find(traces.begin(), traces.end(), "password string: procedure 13, result 0"), traces.end()) << text;
  // The log's lines holding all the texts.
  auto lines = [&text](std::initializer_list<std::string> parts) { return system_shell::lines_holding(text, parts); };
  // The change as the editor process asks the security supervisor (APPI_SEC_PIN_CHANGE_REQ), the
  // supervisor the SIM access process (MOBI_SAP_PIN_CHANGE_REQ) and that process the card (CHANGE
  // CHV, GSM 11.11 9.2.10: A0 24 00 01 10, old and new code after 3 fill octets), each seen as it is
  // sent and as it is received; and the card's VERIFY CHV of --pin (A0 20 00 01 08).
  EXPECT_EQ(lines({" rx ", "EDP/0 \xE2\x86\x92 SPE/0  0x2620"}), 1u) << text;
  EXPECT_EQ(lines({"SPE/0 \xE2\x86\x92 SAP/0  0x1438"}), 2u) << text;
  EXPECT_EQ(lines({"SAP/0 \xE2\x86\x92 HSMC/0  0x1230", " A0 24 00 01 10 00 00 00 "}), 2u) << text;
  EXPECT_EQ(lines({"SAP/0 \xE2\x86\x92 HSMC/0  0x1230", " A0 20 00 01 08 00 00 00 "}), 2u) << text;
  for (const char* code : {"1234", "5678", "31 32 33 34", "35 36 37 38", "31323334", "35363738"})
    EXPECT_EQ(text.find(code), std::string::npos) << code << "\n" << text;
}

// The IMEI code typed in the dialler of a registered handset is recognised at its final '#'
// and goes to the user interface as action 95 (the look's idle dialler shows the IMEI).
TEST(KeyScript, TheImeiCodeReachesTheUserInterfaceAtItsLastKey) {
  HandsetRun r = run_handset("--register --pin 1234 --for 8s --keys \"UP * # 0 6 #\"");
  ASSERT_EQ(r.status, 0) << r.all;
  std::vector<std::string> got;
  for (const auto& l : r.editor) got.push_back(what(l));
  // UP only wakes the display; '*' opens the dialler holding it, the other four characters of the
  // code are edited into it.
  EXPECT_EQ(got, (std::vector<std::string>{"passed on DIGIT", "opened slot 0", "echo length 2", "echo length 3",
                                           "echo length 4", "echo length 5", "action 95"}))
      << r.all;
}

// A message written by keys on the registered handset: soft key 2 switches the messaging editor from
// letters (a fresh handset's stored input mode) to predictive text, which predicts the words, the
// first one capitalised, and the next-candidate key turns the second into "home". (The look's
// messaging screens and the message's sending are not built: the program opens the editor itself.)
TEST(KeyScript, AMessageIsWrittenWithPredictiveText) {
  HandsetRun r =
      run_handset("--register --pin 1234 --for 10s --keys-editor message --keys \"UP SOFT2 4 6 6 3 # 4 6 6 3 DOWN\"");
  ASSERT_EQ(r.status, 0) << r.all;
  std::vector<std::string> got;
  for (const auto& l : r.editor) got.push_back(what(l));
  ASSERT_FALSE(got.empty()) << r.all;
  EXPECT_EQ(got.front(), "opened slot 0") << r.all;
  EXPECT_NE(std::find(got.begin(), got.end(), "message 'Good'"), got.end()) << r.all;
  EXPECT_NE(std::find(got.begin(), got.end(), "message 'Good good'"), got.end()) << r.all;
  EXPECT_EQ(got.back(), "message 'Good home'") << r.all;
}

// The message written with predictive text goes, with SEND, from the messaging application's
// stand-in through the SMS supervisor to the scripted network's centre once the handset is
// registered: tshark reads the SMS-SUBMIT on the air as "Good home" in the 7-bit default
// alphabet (TP-DCS 0) to the number asked for.
TEST(KeyScript, AMessageWrittenWithPredictiveTextReachesTheCentre) {
  if (!tshark::present()) return;
  const auto dir = std::filesystem::path(testing::TempDir()) / ("keys-sms-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\n"
                                    "subscriber card\n"
                                    "tmsi 0badcafe\n";
  const std::string capture = (dir / "sms.pcap").string();
  HandsetRun r = run_handset("--net " + (dir / "net.txt").string() + " --gsmtap " + capture +
                             " --register --pin 1234 --for 30s --keys-editor message --message-to 1234 --keys "
                             "\"UP SOFT2 4 6 6 3 # 4 6 6 3 DOWN wait:10s SEND\"");
  ASSERT_EQ(r.status, 0) << r.all;
  EXPECT_NE(r.all.find("registration: registered"), std::string::npos) << r.all;
  std::vector<std::string> got;
  for (const auto& l : r.editor) got.push_back(what(l));
  EXPECT_NE(std::find(got.begin(), got.end(), "message 'Good home'"), got.end()) << r.all;
  EXPECT_NE(std::find(got.begin(), got.end(), "sent to 1234"), got.end()) << r.all;
  EXPECT_NE(r.all.find("CAPI_SMS_TRANSMIT_CNF 00 00 00"), std::string::npos) << r.all;
  EXPECT_EQ(tshark::fields(capture, "gsm_a.rp.msg_type == 0x00",
                           "-e gsmtap.uplink -e gsm_sms.tp-da -e gsm_sms.tp-dcs -e gsm_sms.sms_text"),
            std::vector<std::string>{"1\t1234\t0\tGood home"});
  EXPECT_TRUE(tshark::fields(capture, "_ws.malformed || _ws.expert.severity == error", "-e frame.number").empty());
  if (!testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// A word added to the user dictionary while writing a message, and the predictive input mode,
// are kept in the flash across a restart of the handset: after it, the keys 7 9 9 of the added
// word give it at once, without switching to predictive input first. On a blank flash the same
// keys in predictive input find no word.
TEST(KeyScript, AnAddedWordAndThePredictiveModeSurviveARestart) {
  const auto dir = std::filesystem::path(testing::TempDir()) / ("keys-state-" + std::to_string(::getpid()));
  const auto blank = dir.string() + "-blank";
  for (const auto& d : {dir, std::filesystem::path(blank)}) {
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
  }
  auto messages = [](const HandsetRun& r) {
    std::vector<std::string> got;
    for (const auto& l : r.editor) got.push_back(what(l));
    return got;
  };
  // Predictive input, keys of no word, OK: the add-word editor takes "qxz" by multi-tap (a capital
  // first), OK confirms it and the word replaces the keys in the message.
  HandsetRun first = run_handset(
      "--register --pin 1234 --for 14s --keys-editor message --keys \"UP SOFT2 7 9 9 SOFT1 7 7 wait:1.5s 9 9 "
      "wait:1.5s 9 9 9 9 wait:1.5s SOFT1\"",
      dir);
  ASSERT_EQ(first.status, 0) << first.all;
  std::vector<std::string> got = messages(first);
  EXPECT_NE(std::find(got.begin(), got.end(), "add word"), got.end()) << first.all;
  EXPECT_NE(std::find(got.begin(), got.end(), "word 'Qxz'"), got.end()) << first.all;
  EXPECT_NE(std::find(got.begin(), got.end(), "word confirmed"), got.end()) << first.all;
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "message 'Qxz'") << first.all;

  HandsetRun again = run_handset("--register --pin 1234 --for 6s --keys-editor message --keys \"UP 7 9 9\"", dir);
  ASSERT_EQ(again.status, 0) << again.all;
  got = messages(again);
  ASSERT_FALSE(got.empty()) << again.all;
  EXPECT_EQ(got.back(), "message 'Qxz'") << again.all;

  HandsetRun fresh =
      run_handset("--register --pin 1234 --for 6s --keys-editor message --keys \"UP SOFT2 7 9 9\"", blank);
  ASSERT_EQ(fresh.status, 0) << fresh.all;
  got = messages(fresh);
  ASSERT_FALSE(got.empty()) << fresh.all;
  EXPECT_NE(got.back(), "message 'Qxz'") << fresh.all;
  EXPECT_EQ(std::find(got.begin(), got.end(), "add word"), got.end()) << fresh.all;
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(blank);
}

// A popup's watermark on the light skin (the drawn picture wm_KIND at (5, 30), 118 x 72) lies under
// the middle of the text: where the screen shows the watermark's own pixels, they are taken as the
// popup's ground to read the glyphs over it.
constexpr const char *kInfoWatermark = "info", *kQuestionWatermark = "question", *kWarningWatermark = "warning";
void WatermarkAsGround(const char* vp_Watermark, u16 vp_Ground) {
  int w = 0, h = 0;
  const std::vector<u16> wm = look_rig::ArtPixels(std::string("wm_") + vp_Watermark, &w, &h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const u16 c = wm[static_cast<std::size_t>(y) * w + x];
      u16& p = vScreenMem[0][(30 + y) * 128 + 5 + x];
      if (c != 0xF81F && p == c) p = vp_Ground;
    }
}

// The same code shows the handset's IMEI, the card-independent one of its own record: a
// fresh flash holds the test IMEI 001010 01 000001, whose check digit (3GPP TS 23.003, Annex B:
// the Luhn formula) is 4, the same +CGSN gives. The screenshot's report shows "IMEI:" and the 15
// digits on the next line, black on the report's ground (the light skin the handset starts
// with), in the report's text font.
TEST(KeyScript, TheImeiCodeShowsTheImeiReport) {
  std::vector<std::uint16_t> px;
  ASSERT_TRUE(Screenshot("--register --pin 1234 --for 8s --keys \"UP * # 0 6 #\"", &px));
  const std::uint16_t ground = px[100 * 128 + 64];  // the report's ground, below its text
  const u8 font = kreFontIdTable[KRE_FONTSIZE_16 * DSC_NB_FONT_STYLE];
  WatermarkAsGround(kInfoWatermark, ground);
  // The lines of the report's text area (below the title band), each as found at its top.
  EXPECT_EQ(LinesAt(font, u"IMEI:0123456789", 34, 98, DSC_BLACK, ground),
            (std::set<std::string>{"IMEI:", "001010010000014"}));
}

// Whether the screenshot shows an indicator's picture of a step at its place in the bar (its
// magenta pixels are transparent: the bar's ground shows there).
bool ShowsIndicator(const std::vector<std::uint16_t>& px, u8 id, u8 step) {
  const t_IndicatorExtInfo& e = ga_MainIndicatorExtInfo[id];
  const u8* p = e.pictures[step];
  int opaque = 0;
  for (int y = 0; y < e.height; ++y)
    for (int x = 0; x < e.width; ++x) {
      const int i = 2 * (y * e.width + x);
      const std::uint16_t c = static_cast<std::uint16_t>(p[i] | (p[i + 1] << 8));
      if (c == 0xF81F) continue;
      ++opaque;
      if (px[(e.y + y) * 128 + e.x + x] != c) return false;
    }
  return opaque > 0;
}

// The scripted cell of the idle screenshots: MCC 001, MNC 01 at -60 dBm. The subscriber card
// has no name of its own for that network (no PNN, no operator name string), so the idle operator
// line is the network's digits "001 01"; its service-provider name "Test SIM" has the display
// condition 01 (3GPP TS 51.011: the registered network shown too in the home network).
std::filesystem::path IdleNet() {
  const auto net = std::filesystem::path(testing::TempDir()) / ("idle-net-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(net) << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
                        "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\n";
  return net;
}

const std::u16string kIdleLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:";

// The lines the idle text shows in its window of 13 rows at `top` (font 4, black over the wallpaper).
std::set<std::string> IdleWindow(const std::vector<std::uint16_t>& px, int top) {
  return LinesAt(4, kIdleLetters, top, top + 13, 0x0000, px[70 * 128 + 2]);
}

// The handset registered on the scripted cell goes to its idle screen. Registered at home with
// both names to show, the idle text's four lines stand at the top layout's 14, 28, 42 and 56:
// the service-provider name, the operator line (both drawn when the registration brought them),
// the date and the time (black over the wallpaper, the clock starting at 2007-01-01 00:00); the
// idle soft keys "Menu" and "Phonebook" (no missed call, message or cell broadcast), black over
// the wallpaper (under a wallpaper picture the idle soft keys have no band of their own); and the
// indicator bar with six signal bars (RXLEV 50, reported once the cell is camped on) and the full
// battery (the battery manager's level 20).
// The indicator bar of the handset registered on a strong cell (-60 dBm) with a full battery: the
// signal's five bars at x 0 and the full battery at x 113 (the drawn pictures, their magenta letting
// the wallpaper through), and nothing else in the bar. Golden crops of the bar's regions.
TEST(KeyScript, TheRegisteredIdleScreensBarShowsTheSignalAndTheBattery) {
  const auto net = IdleNet();
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(Screenshot("--net " + net.string() + " --register --pin 1234 --battery 4.2V --for 20s", &px, &run));
  std::filesystem::remove(net);
  ASSERT_NE(run.all.find("registration: registered (state 2"), std::string::npos) << run.all;
  const u16 wallpaper = look_rig::ArtPixel("ani_40", 64, 7);  // the default wallpaper under the bar
  EXPECT_EQ(px[7 * 128 + 64], wallpaper);
  const std::string bar = look_rig::Art("ind_rssi_6", 0, 0) + " " + look_rig::Art("ind_battery_4", 113, 0);
  EXPECT_TRUE(look_rig::RegionMatches("idle_bar_signal", wallpaper, bar, 0, 0, 21, 14));
  EXPECT_TRUE(look_rig::RegionMatches("idle_bar_middle", wallpaper, bar, 21, 0, 92, 14));
  EXPECT_TRUE(look_rig::RegionMatches("idle_bar_battery", wallpaper, bar, 113, 0, 15, 14));
}

// The battery's picture as the cell's open-circuit voltage at power-on falls from a full lithium-ion
// cell (4.2 V) to a nearly empty one (3.45 V): at each voltage the bar shows exactly one of the five
// battery pictures, full at 4.2 V, never more bars at a lower voltage, and at most one bar at 3.45 V.
TEST(KeyScript, TheBatteryStepsFallWithTheVoltage) {
  const auto net = IdleNet();
  const char* const volts[] = {"4.2V", "3.9V", "3.75V", "3.65V", "3.55V", "3.45V"};
  std::vector<int> steps;
  for (const char* v : volts) {
    SCOPED_TRACE(v);
    std::vector<std::uint16_t> px;
    ASSERT_TRUE(Screenshot("--net " + net.string() + " --register --pin 1234 --battery " + v + " --for 12s", &px));
    int shown = -1, matches = 0;
    for (int step = 0; step < 5; ++step)
      if (look_rig::ShowsArt("ind_battery_" + std::to_string(step), 113, 0)) shown = step, ++matches;
    EXPECT_EQ(matches, 1);
    steps.push_back(shown);
  }
  std::filesystem::remove(net);
  ASSERT_EQ(steps.size(), std::size(volts));
  EXPECT_EQ(steps.front(), 4) << ::testing::PrintToString(steps);
  for (std::size_t k = 1; k < steps.size(); ++k) EXPECT_LE(steps[k], steps[k - 1]) << ::testing::PrintToString(steps);
  EXPECT_LE(steps.back(), 1) << ::testing::PrintToString(steps);
  EXPECT_GT(steps.front(), steps.back());
}

TEST(KeyScript, TheRegisteredHandsetShowsTheIdleScreen) {
  const auto net = IdleNet();
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(Screenshot("--net " + net.string() + " --register --pin 1234 --for 20s", &px, &run));
  std::filesystem::remove(net);
  EXPECT_NE(run.all.find("registration: registered (state 2"), std::string::npos) << run.all;
  const std::uint16_t wallpaper = px[70 * 128 + 2];
  const std::u16string& letters = kIdleLetters;
  const std::set<std::string> spn = IdleWindow(px, 14), op = IdleWindow(px, 28), date = IdleWindow(px, 42),
                              time = IdleWindow(px, 56);
  // A space is no glyph: "Test SIM" reads "TestSIM", "001 01" reads "00101".
  EXPECT_TRUE(spn.count("TestSIM")) << ::testing::PrintToString(spn);
  EXPECT_TRUE(op.count("00101")) << ::testing::PrintToString(op);
  EXPECT_TRUE(date.count("Mon01Jan07")) << ::testing::PrintToString(date);
  EXPECT_TRUE(time.count("00:00")) << ::testing::PrintToString(time);
  const std::set<std::string> keys = LinesAt(7, letters, 106, 120, 0x0000, wallpaper);
  bool menu = false, phonebook = false;
  for (const std::string& k : keys) {
    menu = menu || k.rfind("Menu", 0) == 0;
    phonebook = phonebook || k.find("Phonebook") != std::string::npos;
  }
  EXPECT_TRUE(menu && phonebook) << ::testing::PrintToString(keys);
  EXPECT_TRUE(ShowsIndicator(px, LK_IND_RSSI, 6));
  EXPECT_TRUE(ShowsIndicator(px, LK_IND_BATTERY, 4));
}

// The idle text's lines on the registered handset against goldens ImageMagick draws from the
// layout's geometry: each line in font 4, black, centred in its window of the full width at its
// top (the top layout's four lines: 14 the service-provider name, 28 the operator line, 56 the
// time), each glyph's pixels as the font holds them, over the wallpaper's colour; the crop is the
// line's 14 rows across the screen (compare -metric AE, 0 pixels apart).
TEST(KeyScript, TheIdleLinesMatchTheirGoldens) {
  const auto net = IdleNet();
  std::vector<std::uint16_t> px;
  ASSERT_TRUE(Screenshot("--net " + net.string() + " --register --pin 1234 --for 20s", &px));
  std::filesystem::remove(net);
  constexpr u8 kFont = 4;
  constexpr int kLineRows = 14;  // the font's height
  const std::uint16_t wallpaper = px[70 * 128 + 2];
  const struct {
    const char* name;
    int top;
    std::u16string text;
  } lines[] = {
      {"idle_spn_line", 14, u"Test SIM"}, {"idle_operator_line", 28, u"001 01"}, {"idle_time_line", 56, u"00:00"}};
  for (const auto& l : lines) {
    SCOPED_TRACE(l.name);
    const int x = (128 - look_rig::TextWidth(kFont, l.text)) / 2;
    EXPECT_TRUE(look_rig::RegionMatches(l.name, wallpaper, look_rig::TextPoints(kFont, l.text, x, l.top, 0x0000), 0,
                                        l.top, 128, kLineRows));
  }
}

// The menu key on the registered handset's idle screen (the first key wakes the display) opens
// the main menu on its centre item;
// Down and Right put the highlight on the last item: the title band reads "9 Settings" and the
// soft-key bar "Select" and "Back".
TEST(KeyScript, TheMenuKeyOpensTheMainMenuAndTheArrowsMoveIt) {
  const auto net = IdleNet();
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(
      Screenshot("--net " + net.string() +
                     " --register --pin 1234 --for 27s --keys \"wait:20s SOFT1 wait:1s SOFT1 wait:1s DOWN RIGHT\"",
                 &px, &run));
  std::filesystem::remove(net);
  // On the light skin the handset starts with, the title is black with a white edge on the band:
  // the edge is taken as band to read the glyphs.
  constexpr std::uint16_t kTitleBand = 0xCE79;
  for (int i = 0; i < 21 * 128; ++i)
    if (vScreenMem[0][i] == 0xFFFF) vScreenMem[0][i] = kTitleBand;
  const std::set<std::string> title = LinesAt(7, kIdleLetters, 0, 10, 0x0000, kTitleBand);
  // A space is no glyph: "9 Settings" reads "9Settings".
  EXPECT_TRUE(title.count("9Settings")) << ::testing::PrintToString(title) << run.all;
  const std::uint16_t bar = px[127 * 128 + 64];
  std::set<std::string> keys = LinesAt(7, kIdleLetters, 106, 120, 0x0000, bar);
  for (const std::string& k : LinesAt(7, kIdleLetters, 106, 120, 0xFFFF, bar)) keys.insert(k);
  bool select = false, back = false;
  for (const std::string& k : keys) {
    select = select || k.find("Select") != std::string::npos;
    back = back || k.find("Back") != std::string::npos;
  }
  EXPECT_TRUE(select && back) << ::testing::PrintToString(keys);
}

// The clock's minute goes on the idle screen: after a simulated minute and more the idle text
// shows 00:01 in its time window (the minute tick draws the text block again, the time alone
// having changed), the operator and date lines staying where they were. The display sleeps by
// then (no key since the start): the key at 70 s wakes it and shows the screen as drawn.
TEST(KeyScript, TheIdleTimeAdvancesWithTheMinute) {
  const auto net = IdleNet();
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(
      Screenshot("--net " + net.string() + " --register --pin 1234 --for 75s --keys \"wait:68s UP\"", &px, &run));
  std::filesystem::remove(net);
  const std::set<std::string> op = IdleWindow(px, 28), date = IdleWindow(px, 42), time = IdleWindow(px, 56);
  EXPECT_TRUE(op.count("00101")) << ::testing::PrintToString(op);
  EXPECT_TRUE(date.count("Mon01Jan07")) << ::testing::PrintToString(date);
  EXPECT_TRUE(time.count("00:01")) << ::testing::PrintToString(time);
  EXPECT_FALSE(time.count("00:00")) << ::testing::PrintToString(time);
}

// A picture of the run read into px and screen 0.
bool ReadShot(const Shot& s, std::vector<std::uint16_t>* px) {
  int w = 0, h = 0;
  if (!board::read_png_rgb565(s.file.string(), &w, &h, px) || w != 128 || h != 128) return false;
  std::memcpy(vScreenMem[0], px->data(), sizeof vScreenMem[0]);
  return true;
}

// While the handset looks for a network its idle operator line reads "Searching" (the first
// line of the three a handset without registration shows, at the top layout's 14), from the
// network supervisor's report that a registration starts; once registered on the scripted cell
// the operator line (28, below the service-provider name) shows the network "001 01" and no
// "Searching" is left. A handset with no network at all shows "Searching" too.
TEST(KeyScript, TheIdleScreenShowsSearchingUntilTheHandsetIsRegistered) {
  const auto net = IdleNet();
  const auto dir = std::filesystem::path(testing::TempDir()) / ("search-" + std::to_string(::getpid()));
  struct Case {
    std::string net;
    bool registers;
  };
  for (const Case& c : {Case{"--net " + net.string(), true}, Case{"", false}}) {
    SCOPED_TRACE(c.net.empty() ? "no network" : "scripted network");
    std::vector<Shot> shots;
    ASSERT_TRUE(ShotsEvery(c.net + " --register --pin 1234 --for 20s", "500ms", &shots, dir));
    std::vector<std::uint16_t> px;
    long searching = -1;
    for (const Shot& s : shots) {
      ASSERT_TRUE(ReadShot(s, &px)) << s.file;
      if (IdleWindow(px, 14).count("Searching")) {
        searching = s.ms;
        break;
      }
    }
    EXPECT_GE(searching, 0) << "no picture shows \"Searching\"";
    ASSERT_TRUE(ReadShot(shots.back(), &px));
    std::set<std::string> text;
    for (int top : {14, 28, 42, 56}) {
      const std::set<std::string> at = IdleWindow(px, top);
      text.insert(at.begin(), at.end());
    }
    EXPECT_FALSE(text.count("Searching")) << ::testing::PrintToString(text);
    if (c.registers) {
      EXPECT_TRUE(IdleWindow(px, 28).count("00101")) << ::testing::PrintToString(text);
    }
    std::filesystem::remove_all(dir);
  }
  std::filesystem::remove(net);
}

// The idle screen is drawn again only when what it shows changes. Registered on the scripted
// cell with no key pressed, the panel's write counter stays the same from one picture to the next
// (a second apart) through the rest of the first minute: nothing the idle screen shows changed,
// and the idle animation waits while the display light is off. The clock's minute changes the
// time line, but the display sleeps: the screen is drawn into screen memory only and the panel's
// counter stays. A key at 72 s lights the display: the whole screen is written, the time reading
// 00:01 where it read 00:00; the idle animation runs again, and the only writes are whole panels
// (128 x 128 pixels: the wake-up's and the frames', one every 1.5 s); once the light has gone out
// again (and the display with it) the counter stays up to the next minute.
TEST(KeyScript, TheIdleScreenIsWrittenAgainOnlyWhenItChanges) {
  const auto net = IdleNet();
  const auto dir = std::filesystem::path(testing::TempDir()) / ("still-" + std::to_string(::getpid()));
  std::vector<Shot> shots;
  ASSERT_TRUE(ShotsEvery("--net " + net.string() + " --register --pin 1234 --for 120s --keys \"wait:70s UP\"", "1s",
                         &shots, dir));
  std::filesystem::remove(net);
  ASSERT_EQ(shots.size(), 120u);
  // shots[i] is the picture at i + 1 seconds. The minute tick comes once the clock, set at the
  // start, has run 60 s: between 60 s and 64 s.
  auto at = [&](long s) { return shots[static_cast<std::size_t>(s - 1)]; };
  std::vector<std::uint16_t> px;
  ASSERT_TRUE(ReadShot(at(30), &px));
  EXPECT_TRUE(IdleWindow(px, 28).count("00101")) << "registered by 30 s";
  EXPECT_TRUE(IdleWindow(px, 56).count("00:00")) << ::testing::PrintToString(IdleWindow(px, 56));
  for (long s = 31; s <= 71; ++s) EXPECT_EQ(at(s).written, at(30).written) << "written again at " << s << " s";
  ASSERT_TRUE(ReadShot(at(74), &px));
  EXPECT_TRUE(IdleWindow(px, 56).count("00:01")) << ::testing::PrintToString(IdleWindow(px, 56));
  constexpr unsigned long long kFrame = 128 * 128;
  EXPECT_GT(at(90).written, at(71).written) << "the idle animation runs with the light";
  for (long s = 72; s <= 90; ++s) EXPECT_EQ((at(s).written - at(s - 1).written) % kFrame, 0u) << "at " << s << " s";
  for (long s = 91; s <= 120; ++s) EXPECT_EQ(at(s).written, at(90).written) << "written again at " << s << " s";
  std::filesystem::remove_all(dir);
}

// The soft-key lines of a screenshot (font 7): a menu's black on its soft-key band (the light
// skin), the idle screen's black over the wallpaper (under a wallpaper picture they have no band
// of their own).
std::set<std::string> SoftKeys(const std::vector<std::uint16_t>& px) {
  return LinesAt(7, kIdleLetters, 106, 120, 0x0000, px[127 * 128 + 64]);
}
std::set<std::string> IdleSoftKeys(const std::vector<std::uint16_t>& px) {
  return LinesAt(7, kIdleLetters, 106, 120, 0x0000, px[70 * 128 + 2]);
}
bool HasKey(const std::set<std::string>& keys, const std::string& word) {
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return k.find(word) != std::string::npos; });
}

// The main menu opened by the left soft key and left by the right one ("Back") gives the idle
// screen back whole: its date and time lines (the clock from 2007-01-01 00:00, black over the
// wallpaper) and the idle soft keys "Menu" and "Phonebook", not the wallpaper alone, also after
// the idle animation's next frames (drawn every 1.5 s once the idle screen has started again).
TEST(KeyScript, TheIdleScreenComesBackWholeAfterTheMainMenu) {
  // UP wakes the sleeping display (its press goes no further); the menu is up from 3.4 s to 5.7 s.
  const std::string keys = " --keys \"UP wait:1s SOFT1 wait:2s SOFT2\"";
  std::vector<std::uint16_t> px;
  ASSERT_TRUE(Screenshot("--for 4.5s" + keys, &px));
  const std::set<std::string> menu = SoftKeys(px);
  EXPECT_TRUE(HasKey(menu, "Select") && HasKey(menu, "Back")) << ::testing::PrintToString(menu);
  ASSERT_TRUE(Screenshot("--for 10s" + keys, &px));
  std::set<std::string> text;
  for (int top : {14, 28, 42, 56}) {
    const std::set<std::string> at = IdleWindow(px, top);
    text.insert(at.begin(), at.end());
  }
  EXPECT_TRUE(text.count("Mon01Jan07")) << ::testing::PrintToString(text);
  EXPECT_TRUE(text.count("00:00")) << ::testing::PrintToString(text);
  const std::set<std::string> idle = IdleSoftKeys(px);
  EXPECT_TRUE(HasKey(idle, "Menu") && HasKey(idle, "Phonebook")) << ::testing::PrintToString(idle);
  EXPECT_FALSE(HasKey(idle, "Select")) << ::testing::PrintToString(idle);
  EXPECT_FALSE(HasKey(SoftKeys(px), "Select")) << "the menu's soft-key band is gone";
}

// The key lock on the whole handset. A long star at idle opens the look's dialler, whose long star is
// a pause 'P' alone: the key-lock question "Lock keypad?" comes up (black on the popup's ground);
// its left soft key locks the keypad and the environment manager hears of it (MOBI_ENV_KEYLOCK_IND,
// 1). Under the lock the digits reach the user interface (its key reports in the trace log) but
// open no dialler (the look asks the editor process for no editor after the first), and the third
// digit of 1 1 2 completes the emergency number: the look tells the environment manager of the key
// lock again and opens the emergency window, whose timer (look timer 68, 542 ticks: 5 s) has not
// expired 3.5 s after the third digit and has 6 s after it. Without the lock (the question left by
// its right soft key) the first digit opens the dialler again.
TEST(KeyScript, TheKeyLockTakesTheEmergencyNumberAndItsWindowCloses) {
  std::vector<std::uint16_t> px;
  ASSERT_TRUE(Screenshot("--register --pin 1234 --for 5s --keys \"UP long:*\"", &px));
  const std::uint16_t ground = px[64 * 128 + 8];  // the popup's ground, left of the question
  const u8 font = kreFontIdTable[KRE_FONTSIZE_16 * DSC_NB_FONT_STYLE];
  WatermarkAsGround(kQuestionWatermark, ground);
  EXPECT_TRUE(LinesAt(font, u"Lockeypad?", 30, 100, DSC_BLACK, ground).count("Lockkeypad?"));

  TracedImage t("keylock");
  struct Lines {
    int editors = 0;      // the look's editor requests (APPI_EDP_INIT_EDITOR_REQ)
    int keylock = 0;      // MOBI_ENV_KEYLOCK_IND with the lock on
    bool closed = false;  // TIMER_KEYLOCK_SOS expired after the emergency number
  };
  auto lines = [](const std::string& text) {
    Lines l;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = text.substr(from, end - from);
      if (line.find("MMI/0 \xE2\x86\x92 EDP/0  0x3718") != std::string::npos) ++l.editors;
      if (line.find("MMI/0 \xE2\x86\x92 ENV/0  0x0A29") != std::string::npos && line.size() >= 2 &&
          line.substr(line.size() - 2) == "01")
        ++l.keylock;
      if (l.keylock > 1 && line.find("0x3344") != std::string::npos && line.find("expired") != std::string::npos)
        l.closed = true;
    }
    return l;
  };
  // The third digit is pressed at 6.23 s: the window ends 5 s later.
  const std::string keys = " --keys \"UP long:* SOFT1 wait:1s 1 1 2\" --trace-cmd \"sys-on MMI 2 2\"";
  const Lines open = lines(t.run("--register --pin 1234 --for 9.75s" + keys));
  EXPECT_EQ(open.editors, 1);  // the dialler of the long star; none under the lock
  EXPECT_EQ(open.keylock, 2);  // locked, then the emergency number
  EXPECT_FALSE(open.closed);
  const Lines closed = lines(t.run("--register --pin 1234 --for 12.25s" + keys));
  EXPECT_EQ(closed.keylock, 2);
  EXPECT_TRUE(closed.closed);
  const Lines unlocked =
      lines(t.run("--register --pin 1234 --for 9s --keys \"UP long:* SOFT2 "
                  "wait:1s 1\" --trace-cmd \"sys-on MMI 2 2\""));
  EXPECT_EQ(unlocked.editors, 2);  // the digit opens the dialler
  EXPECT_EQ(unlocked.keylock, 0);
}

// The display light under the key lock on the whole handset (locked as above): each key asks the
// cyclic process (MOBI_CYC_ACTIVE_MAINLIGHT_REQ, 0x0910: active and dim times in milliseconds, u32
// each, low octet first) for the idle state's short light, 3 s lit and 5 s dimmed; without the lock
// (the question left by its right soft key) the keys ask for the settings' 10 s and 5 s.
TEST(KeyScript, TheDisplayLightIsShortUnderTheKeyLock) {
  TracedImage t("keylock-light");
  const struct {
    const char* name;
    const char* answer;  // the key-lock question's soft key
    const char* body;    // every light request from the question's answer on
  } cases[] = {
      {"locked", "SOFT1", "B8 0B 00 00 88 13 00 00"},
      {"not locked", "SOFT2", "10 27 00 00 88 13 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = t.run("--register --pin 1234 --for 30s --keys \"UP long:* " + std::string(c.answer) +
                                  " wait:20s 5 wait:1s 5\" --trace-cmd \"sys-on MMI 2 2\"");
    // The light requests of the digits: after the cyclic process's report that the light has gone out
    // in the pause (MOBI_CYC_MAINLIGHT_STATUS_IND, 0x0AAB).
    std::vector<std::string> requests;
    bool out = false;
    std::size_t from = 0;
    for (std::size_t end; (end = log.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = log.substr(from, end - from);
      out = out || line.find("CYC/0 \xE2\x86\x92 MMI/0  0x0AAB") != std::string::npos;
      if (out && line.find("MMI/0 \xE2\x86\x92 CYC/0  0x0910") != std::string::npos)
        requests.push_back(line.substr(line.rfind("body bytes") + 12));
    }
    ASSERT_GE(requests.size(), 2u) << log;
    for (const std::string& r : requests) EXPECT_EQ(r, c.body);
  }
}

// The key lock's screens on the whole handset (locked as above, from 4.1 s). The reports come with
// the title "Information" and their text in black on the report's ground: a digit that begins no
// emergency number gives "Keypad locked", the unlock soft key "Press * to unlock". The emergency
// number 1 1 2 (its last digit at 6.23 s) brings the access application's confirmation "Emergency
// call" with "Yes" and "No" once the report its digits gave has gone (2 s), inside the 5 s window.
// Digits typed on past the window keep their report up until the window has closed: the number
// then brings no offer, and the locked idle screen ("Unlock") comes back.
struct KeylockScreen {
  std::string title;           // the popup's title band (white)
  std::set<std::string> text;  // the popup's text lines (black on its ground)
  std::set<std::string> keys;  // the soft-key lines of the popup's band or of the idle screen
};
KeylockScreen ReadKeylockScreen(const std::vector<std::uint16_t>& px) {
  KeylockScreen s;
  const u8 font = kreFontIdTable[KRE_FONTSIZE_16 * DSC_NB_FONT_STYLE];
  const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz*";
  // The title: white with a black edge on the popup's title band, the edge taken as band.
  const std::uint16_t band = px[10 * 128 + 64];
  for (int i = 0; i < 30 * 128; ++i)
    if (vScreenMem[0][i] == DSC_BLACK) vScreenMem[0][i] = band;
  for (const std::string& l : LinesAt(7, letters, 8, 28, DSC_WHITE, band)) s.title += l;
  // The text, black on the popup's ground with the watermark taken as ground.
  const std::uint16_t ground = px[34 * 128 + 64];
  WatermarkAsGround(kInfoWatermark, ground);
  WatermarkAsGround(kQuestionWatermark, ground);
  s.text = LinesAt(font, letters, 30, 94, DSC_BLACK, ground);
  // The soft keys: dark grey on a confirmation's grey band (font 4), or the idle screen's.
  constexpr std::uint16_t kConfirmBand = 0x8410, kConfirmKeys = 0x4A49;
  for (const std::string& k : LinesAt(4, kIdleLetters, 94, 114, kConfirmKeys, kConfirmBand)) s.keys.insert(k);
  for (const std::string& k : IdleSoftKeys(px)) s.keys.insert(k);
  return s;
}

TEST(KeyScript, TheKeyLockShowsItsReportsAndTheEmergencyOffer) {
  const std::string lock = "--register --pin 1234 --keys \"UP long:* SOFT1 wait:1s ";
  const struct {
    const char* name;
    std::string args;
    const char* title;
    std::set<std::string> text;
    const char* key;  // a soft key shown
  } cases[] = {
      {"a digit of no emergency number", "--for 6s " + lock + "5\"", "Information", {"Keypadlocked"}, nullptr},
      {"the unlock soft key", "--for 6s " + lock + "SOFT1\"", "Information", {"Press*tounlock"}, nullptr},
      {"the report gone, the lock kept", "--for 8.5s " + lock + "5\"", "", {}, "Unlock"},
      {"1 1 2: the emergency offer", "--for 9.5s " + lock + "1 1 2\"", "Confirm", {"Emergencycall"}, "Yes"},
      {"digits past the window: their report",
       "--for 12.5s " + lock + "1 1 2 wait:1.5s 5 wait:1.5s 5 wait:1.5s 5\"",
       "Information",
       {"Keypadlocked"},
       nullptr},
      {"digits past the window: no offer",
       "--for 15s " + lock + "1 1 2 wait:1.5s 5 wait:1.5s 5 wait:1.5s 5\"",
       "",
       {},
       "Unlock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> px;
    ASSERT_TRUE(Screenshot(c.args, &px));
    const KeylockScreen s = ReadKeylockScreen(px);
    if (c.title[0] != '\0') {
      EXPECT_EQ(s.title, c.title);
    }
    for (const std::string& line : c.text) EXPECT_TRUE(s.text.count(line)) << ::testing::PrintToString(s.text);
    if (c.key != nullptr) {
      EXPECT_TRUE(HasKey(s.keys, c.key)) << ::testing::PrintToString(s.keys);
    }
    if (std::string(c.name) == "1 1 2: the emergency offer") {
      EXPECT_TRUE(HasKey(s.keys, "No")) << ::testing::PrintToString(s.keys);
    }
    if (c.key != nullptr && std::string(c.key) == "Unlock") {
      EXPECT_FALSE(HasKey(s.keys, "Yes")) << ::testing::PrintToString(s.keys);
      EXPECT_FALSE(HasKey(s.keys, "Menu")) << ::testing::PrintToString(s.keys);
    }
  }
}

// The star key during either report unlocks the keypad: the idle screen offers "Menu" again and a
// digit opens the dialler (its editor opened); the star key after the report has gone is one more
// refused key, and the lock stays on.
TEST(KeyScript, TheStarKeyDuringAKeyLockReportUnlocks) {
  const struct {
    const char* name;
    const char* keys;
    bool unlocked;
  } cases[] = {
      {"star during the refused-key report", "5 *", true},
      {"star during the unlock report", "SOFT1 *", true},
      {"star after the report", "5 wait:3s *", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> px;
    HandsetRun run;
    ASSERT_TRUE(Screenshot(
        std::string("--register --pin 1234 --for 12s --keys \"UP long:* SOFT1 wait:1s ") + c.keys + " wait:3s\"", &px,
        &run));
    const KeylockScreen s = ReadKeylockScreen(px);
    EXPECT_EQ(HasKey(s.keys, "Menu"), c.unlocked) << ::testing::PrintToString(s.keys);
    EXPECT_EQ(HasKey(s.keys, "Unlock"), !c.unlocked) << ::testing::PrintToString(s.keys);
  }
}

// The emergency offer's keys on the handset registered on the scripted cell (keys from 12 s): Yes,
// SEND or the internal key has the call supervisor set up the emergency call, which the network sees
// as EMERGENCY SETUP (3GPP TS 24.008 9.3.8, message type 0x0E) on the uplink and no SETUP; No or END
// leaves the offer: nothing is sent and the locked idle screen ("Unlock") comes back.
TEST(KeyScript, TheKeyLocksEmergencyOfferCallsOnYesAndKeepsTheLockOnNo) {
  if (!tshark::present()) GTEST_SKIP() << "tshark not installed";
  const auto net = IdleNet();
  const struct {
    const char* key;
    bool calls;
  } cases[] = {{"SOFT1", true}, {"SEND", true}, {"SOFT2", false}, {"END", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string capture = testing::TempDir() + "keys-sos-" + std::to_string(::getpid()) + ".pcap";
    std::vector<std::uint16_t> px;
    HandsetRun r;
    ASSERT_TRUE(Screenshot("--net " + net.string() + " --gsmtap " + capture +
                               " --register --pin 1234 --for 24s --keys \"wait:12s UP long:* SOFT1 wait:1s 1 1 2 "
                               "wait:3s " +
                               c.key + " wait:2s\"",
                           &px, &r));
    EXPECT_NE(r.all.find("registration: registered"), std::string::npos) << r.all;
    const std::vector<std::string> cc =
        tshark::fields(capture, "gsm_a.dtap.msg_cc_type == 0x0e || gsm_a.dtap.msg_cc_type == 0x05",
                       "-e gsmtap.uplink -e gsm_a.dtap.msg_cc_type");
    if (c.calls) {
      EXPECT_EQ(cc, std::vector<std::string>{"1\t0x0e"}) << r.all;
      EXPECT_NE(r.all.find("(emergency)"), std::string::npos) << r.all;
    } else {
      EXPECT_TRUE(cc.empty()) << r.all;
      EXPECT_EQ(r.all.find("call: "), std::string::npos) << r.all;
      const KeylockScreen s = ReadKeylockScreen(px);
      EXPECT_TRUE(HasKey(s.keys, "Unlock")) << ::testing::PrintToString(s.keys);
      EXPECT_FALSE(HasKey(s.keys, "Yes")) << ::testing::PrintToString(s.keys);
    }
    std::filesystem::remove(capture);
  }
  std::filesystem::remove(net);
}

// The user interface's idle dialler on the handset registered on the scripted cell (keys from 14 s,
// once registered; UP wakes the display). A long press on the last digit of a number of four digits
// or more calls it, and so does SEND: the call supervisor sets the call up and tshark reads the
// SETUP's called number on the air (3GPP TS 24.008 9.3.23); with a '*' in the number the long press
// calls nothing; a long '1' or '2' alone (the voice mailbox, speed dial 2, the
// phonebook's chains) calls nothing and the dialler is gone: the next digit opens it again; a long
// press on the third digit calls nothing and the next digit joins the number. A number at the dialler's 128 digits
// takes no more: each digit past it is passed on, refused, and the number stays (no second dialler opens, the handset
// runs on).
// The test card with numbers to dial without typing them: EF ADN record 2 "Two" 0123456 (GSM 11.11
// 10.5.1: 14 octets of name, the BCD number's length with its TON/NPI octet 0x81, ten BCD octets,
// CCP and EXT unused) and the CPHS mailbox numbers (EF 6F17, CPHS phase 2 with its information
// file 6F16) whose first record is "VM" 0999. The card's profile is the handset's default one, as a
// first run writes it into its state directory.
std::filesystem::path NumbersSim() {
  const auto dir = std::filesystem::path(testing::TempDir()) / ("numbers-sim-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_EQ(std::system((std::string(HANDSET_BINARY_DIR) + "/app/handset --state " + dir.string() +
                         " --for 1s > /dev/null 2>&1")
                            .c_str()),
            0);
  std::ifstream in(dir / "sim.txt");
  std::string text, line;
  const std::string ff28(56, 'f');
  const std::string adn2 = "54776f" + std::string(22, 'f') + "0581103254f6" + std::string(16, 'f');
  const std::string mbox1 = "564d" + std::string(24, 'f') + "03819099" + std::string(20, 'f');
  const std::string ac = " read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm";
  while (std::getline(in, line)) {
    if (line.rfind("ef 3f00/7f10/6f3a ", 0) == 0) {
      const std::size_t data = line.find("data=") + 5;
      line.replace(data + 56, 56, adn2);
    }
    text += line + "\n";
  }
  text +=
      "ef 3f00/7f20/6f16 transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=02ff0f\n";
  text += "ef 3f00/7f20/6f17 linear 28" + ac + " data=" + mbox1 + ff28 + "\n";
  std::filesystem::remove_all(dir);
  const auto sim = std::filesystem::path(testing::TempDir()) / ("numbers-sim-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(sim) << text;
  return sim;
}

TEST(KeyScript, TheIdleDiallerCallsANumberByALongPressOnItsLastDigit) {
  if (!tshark::present()) GTEST_SKIP() << "tshark not installed";
  std::string full;
  for (int i = 0; i < 132; ++i) full += std::to_string(i % 10) + " ";
  struct Case {
    const char* name;
    std::string keys;
    const char* called;  // the SETUP's called number; null: no call
    int opened;          // the dialler's openings
    std::string last;    // the last editor line
  } cases[] = {
      {"0123, long 3", "0 1 2 long:3", "0123", 1, "echo length 4"},
      {"0123 and SEND", "0 1 2 3 SEND", "0123", 1, "passed on SEND"},
      {"a star in the number, long 3", "0 * 2 long:3", nullptr, 1, "echo length 4"},
      {"a long 1 alone: the voice mailbox", "long:1", "0999", 1, "echo length 1"},
      {"a long 2 alone: speed dial 2", "long:2", "0123456", 1, "echo length 1"},
      {"a long 3 alone: an empty record", "long:3 5", nullptr, 2, "opened slot 0"},
      {"three digits", "0 1 long:2 5", nullptr, 1, "echo length 4"},
      {"132 digits", full, nullptr, 1, "passed on DIGIT"},
  };
  const auto net = IdleNet();
  const auto numbers = NumbersSim();
  const auto sim = std::filesystem::path(testing::TempDir()) / ("keys-dial-sim-" + std::to_string(::getpid()) + ".txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string capture = testing::TempDir() + "keys-dial-" + std::to_string(::getpid()) + ".pcap";
    std::filesystem::copy_file(numbers, sim, std::filesystem::copy_options::overwrite_existing);
    HandsetRun r = run_handset("--net " + net.string() + " --sim " + sim.string() + " --gsmtap " + capture +
                               " --register --pin 1234 --for 75s --keys \"wait:12s UP " + c.keys + " wait:3s\"");
    ASSERT_EQ(r.status, 0) << r.all;
    std::vector<std::string> got;
    for (const auto& l : r.editor) got.push_back(what(l));
    ASSERT_FALSE(got.empty()) << r.all;
    EXPECT_EQ(std::count(got.begin(), got.end(), "opened slot 0"), c.opened) << r.all;
    EXPECT_EQ(got.back(), c.last) << r.all;
    const std::vector<std::string> called =
        tshark::fields(capture, "gsm_a.dtap.msg_cc_type == 0x05", "-e gsmtap.uplink -e gsm_a.dtap.cld_party_bcd_num");
    if (c.called != nullptr) {
      EXPECT_EQ(called, std::vector<std::string>{std::string("1\t") + c.called});
      EXPECT_NE(r.all.find("s set up, call id 1"), std::string::npos) << r.all;
      EXPECT_NE(r.all.find("s alerting"), std::string::npos) << r.all;
    } else {
      EXPECT_TRUE(called.empty()) << r.all;
      EXPECT_EQ(r.all.find("call: "), std::string::npos) << r.all;
    }
    if (c.keys == full) {
      EXPECT_NE(std::find(got.begin(), got.end(), "echo length 128"), got.end()) << r.all;
      EXPECT_EQ(std::find(got.begin(), got.end(), "echo length 129"), got.end()) << r.all;
    }
    EXPECT_EQ(r.all.find("handset: switched off"), std::string::npos) << r.all;
    std::filesystem::remove(capture);
  }
  std::filesystem::remove(net);
  std::filesystem::remove(numbers);
  std::filesystem::remove(sim);
}

// Record n (from 1) of the card profile's EF ADN, in hex; empty when the file or record is missing.
std::string AdnRecord(const std::filesystem::path& sim, int n) {
  std::ifstream in(sim);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ef 3f00/7f10/6f3a ", 0) != 0) continue;
    const std::size_t data = line.find("data=");
    if (data == std::string::npos) return {};
    const std::string hex = line.substr(
        data + 5, line.find(' ', data) == std::string::npos ? std::string::npos : line.find(' ', data) - data - 5);
    const std::size_t at = static_cast<std::size_t>(n - 1) * 56;
    return at + 56 <= hex.size() ? hex.substr(at, 56) : std::string{};
  }
  return {};
}

// The dialler's left soft key ("Save") or the internal key saves the typed number into the card's
// phonebook: the name editor "Enter name" opens (multi-tap letters, a pause between two letters
// of the same key), its OK writes the first free EF ADN record through the directory supervisor.
// The record as 3GPP TS 51.011 10.5.1 (the test card's records are 28 octets: 14 of alpha
// identifier in the GSM default alphabet padded with 0xFF, the length of the BCD number with its
// TON/NPI octet, TON/NPI 0x81 (unknown, ISDN), ten octets of BCD digits low half first padded
// with 0xF, CCP and EXT unused). An empty name keeps the number alone; back in the name editor
// saves nothing; a number of 41 digits is "Number too long"; a card whose records are all used is
// "Memory full" and stays as it was.
TEST(KeyScript, TheIdleDiallerSavesATypedNumberWithItsNameInTheCardsPhonebook) {
  const std::string empty(56, 'f');
  const std::string anna = "416e6e61" + std::string(20, 'f') + "0581103254f6" + std::string(16, 'f');
  const std::string two = "54776f" + std::string(22, 'f') + "0581103254f6" + std::string(16, 'f');
  std::string digits41;
  for (int i = 0; i < 41; ++i) digits41 += std::to_string(i % 10) + " ";
  const std::string name = " wait:2s 2 wait:2s 6 6 wait:2s 6 6 wait:2s 2 wait:1s ";  // "Anna"
  struct Case {
    const char* name;
    std::string keys;
    bool full;          // every ADN record of the card used
    std::string first;  // EF ADN record 1 afterwards
  } cases[] = {
      {"0123456, Save, Anna, OK", "0 1 2 3 4 5 6 SOFT1" + name + "SOFT1", false, anna},
      {"no name", "0 1 2 3 4 5 6 SOFT1 wait:2s SOFT1", false,
       std::string(28, 'f') + "0581103254f6" + std::string(16, 'f')},
      {"987 by the internal key", "9 8 7 INT wait:2s INT", false,
       std::string(28, 'f') + "038189f7" + std::string(20, 'f')},
      {"back in the name editor", "0 1 2 SOFT1" + name + "SOFT2", false, empty},
      {"41 digits", digits41 + "SOFT1 wait:2s SOFT1", false, empty},
      {"the card's phonebook full", "0 1 2 SOFT1" + name + "SOFT1", true, two},
  };
  const auto sim = std::filesystem::path(testing::TempDir()) / ("keys-save-sim-" + std::to_string(::getpid()) + ".txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string profile = board::SimFiles::default_profile();
    if (c.full) {
      const std::size_t line = profile.find("ef 3f00/7f10/6f3a ");
      ASSERT_NE(line, std::string::npos);
      const std::size_t data = profile.find("data=", line) + 5;
      const std::size_t end = profile.find_first_of(" \n", data);
      std::string records;
      while (records.size() < end - data) records += two;
      profile.replace(data, end - data, records.substr(0, end - data));
    }
    std::ofstream(sim) << profile;
    ASSERT_EQ(AdnRecord(sim, 1), c.full ? two : empty);
    HandsetRun r = run_handset("--sim " + sim.string() + " --register --pin 1234 --for 60s --keys \"wait:12s UP " +
                               c.keys + " wait:3s\"");
    ASSERT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(AdnRecord(sim, 1), c.first) << r.all;
    EXPECT_EQ(AdnRecord(sim, 2), c.full ? two : empty) << r.all;
    EXPECT_EQ(r.all.find("handset: switched off"), std::string::npos) << r.all;
  }
  std::filesystem::remove(sim);
}

// A dial string that is no number to call is refused before anything is set up: 41 digits
// (without '+', at most 40) and SEND show the warning "Check number" (black on the report's ground,
// the report's text font), and no call is asked of the call supervisor.
TEST(KeyScript, TheIdleDiallerRefusesANumberTooLongToCallWithCheckNumber) {
  std::string digits41;
  for (int i = 0; i < 41; ++i) digits41 += std::to_string(i % 10) + " ";
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(
      Screenshot("--register --pin 1234 --for 30s --keys \"wait:12s UP " + digits41 + "SEND wait:500ms\"", &px, &run));
  EXPECT_NE(run.all.find("passed on SEND"), std::string::npos) << run.all;
  EXPECT_EQ(run.all.find("call: "), std::string::npos) << run.all;
  const std::uint16_t ground = px[100 * 128 + 64];  // the report's ground, below its text
  // The warning's sign under the text.
  ASSERT_EQ(px[80 * 128 + 64], look_rig::ArtPixel("wm_warning", 64 - 5, 80 - 30));
  ASSERT_NE(px[80 * 128 + 64], ground);
  const u8 font = kreFontIdTable[KRE_FONTSIZE_16 * DSC_NB_FONT_STYLE];
  WatermarkAsGround(kWarningWatermark, ground);
  EXPECT_TRUE(LinesAt(font, u"Checknumber", 34, 98, DSC_BLACK, ground).count("Checknumber"))
      << ::testing::PrintToString(LinesAt(font, u"Checknumber", 34, 98, DSC_BLACK, ground));
}

// While digits are typed in the dialler the display light runs from the last key: it stays lit as
// long as keys come within its 10 s of light and 5 s of dimming (the settings' defaults), each key
// passed on; 14.4 s after a key the next is still typed, 16.4 s after one the display is dark and
// the key only wakes it (simulated time, key repeats of 4.37 s).
TEST(KeyScript, TheDisplayLightRunsFromTheLastKeyWhileTyping) {
  HandsetRun r = run_handset(
      "--register --pin 1234 --for 70s --keys \"wait:8s UP 1 wait:4s 2 wait:4s 3 wait:4s 4 wait:4s 5 wait:4s 6 "
      "wait:14s 7 wait:16s 8\"");
  ASSERT_EQ(r.status, 0) << r.all;
  std::vector<std::string> woken, echoes;
  for (const auto& l : r.keys)
    if (what(l) == "(display woken, key not passed on)") woken.push_back(l.substr(4, l.find(" s ") - 4));
  for (const auto& l : r.editor)
    if (what(l).rfind("echo length", 0) == 0) echoes.push_back(what(l));
  auto trim = [](std::string t) { return t.substr(t.find_first_not_of(' ')); };
  ASSERT_EQ(woken.size(), 2u) << r.all;
  EXPECT_EQ(trim(woken[0]), "10.000") << "UP wakes the dark display";
  EXPECT_EQ(trim(woken[1]), "62.960") << "16.37 s after the last key the display is dark";
  EXPECT_EQ(echoes, (std::vector<std::string>{"echo length 2", "echo length 3", "echo length 4", "echo length 5",
                                              "echo length 6", "echo length 7"}))
      << r.all;
}

// Keys in the main menu's grid and in a menu's list (Messages) restart the display light as the
// dialler's do: with keys 4.37 s apart for 30 s the display stays lit and each key is passed on;
// 14.4 s after the last the next is still passed on, 16.4 s after one the display is dark (the
// settings' 10 s of light and 5 s of dimming) and the key only wakes it. The menu stays on the
// screen throughout: its title at the end, the highlight back on the item it opened on.
TEST(KeyScript, KeysInMenusAndListsKeepTheDisplayLit) {
  const struct {
    const char* name;
    const char* open;   // the keys that open the menu, from the idle screen
    const char* title;  // the menu's title at the end (a space is no glyph)
  } cases[] = {
      {"main menu", "SOFT1", "5Messages"},
      {"the Messages list", "SOFT1 wait:1s SOFT1", "Messages"},
  };
  // Down and up in turn: the highlight ends where it started (the grid's centre item, the list's first).
  const std::string moves =
      "wait:4s DOWN wait:4s UP wait:4s DOWN wait:4s UP wait:4s DOWN wait:4s UP "
      "wait:4s DOWN wait:14s UP wait:16s DOWN";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> px;
    HandsetRun r;
    ASSERT_TRUE(Screenshot(
        "--register --pin 1234 --for 80s --keys \"wait:8s UP " + std::string(c.open) + " " + moves + " wait:1s\"", &px,
        &r));
    std::vector<double> woken, pressed;
    for (const auto& l : r.keys) {
      const double at = std::stod(l.substr(4, l.find(" s ") - 4));
      if (what(l) == "(display woken, key not passed on)") woken.push_back(at);
      if (what(l).rfind("pressed", 0) == 0) pressed.push_back(at);
    }
    ASSERT_EQ(woken.size(), 2u) << r.all;
    EXPECT_DOUBLE_EQ(woken[0], 10.0) << "UP wakes the dark display";
    // Every key between the two is passed on, 30 s and more of them.
    ASSERT_GE(pressed.size(), 9u) << r.all;
    EXPECT_GT(pressed[pressed.size() - 2] - pressed.front(), 30.0) << r.all;
    EXPECT_NEAR(pressed.back() - pressed[pressed.size() - 2], 14.37, 0.01) << r.all;
    EXPECT_NEAR(woken[1] - pressed.back(), 16.37, 0.01) << "the display dark the light's time after the last key";
    EXPECT_EQ(std::count_if(r.editor.begin(), r.editor.end(),
                            [](const std::string& l) { return what(l).rfind("passed on", 0) == 0; }),
              static_cast<long>(pressed.size()))
        << r.all;
    // The title band's colour: the most common in its rows. The title is read white on it, then
    // black with a white edge (the edge taken as band).
    std::map<std::uint16_t, int> colours;
    for (int i = 0; i < 20 * 128; ++i) ++colours[px[i]];
    const std::uint16_t band =
        std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    std::set<std::string> title = LinesAt(7, kIdleLetters, 0, 10, 0xFFFF, band);
    for (int i = 0; i < 21 * 128; ++i)
      if (vScreenMem[0][i] == 0xFFFF) vScreenMem[0][i] = band;
    for (const std::string& t : LinesAt(7, kIdleLetters, 0, 10, 0x0000, band)) title.insert(t);
    EXPECT_TRUE(title.count(c.title)) << ::testing::PrintToString(title);
  }
}

// An incoming speech call on the scripted network (the caller 5551234, paged at 20 s) on the
// registered handset: the user interface's call application takes the offer and the call rings;
// its screen shows the caller's number (white, in the 16-pixel font, rows 45-75) over the soft
// keys "Accept" and "Reject". END rejects it: the handset releases the call (its DISCONNECT
// answered with RELEASE, 3GPP TS 24.008 5.4.3) and the idle screen that comes back counts a missed
// call: "1 Missed call" in its information line and "View" on the right soft key, "2 Missed calls"
// after a second call rejected. SEND answers it (CONNECT) and the call's screen offers "End".
TEST(KeyScript, AnIncomingCallShowsItsCallerAndIsAnsweredOrRejectedByKeys) {
  const auto net = std::filesystem::path(testing::TempDir()) / ("mt-net-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(net) << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
                        "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\nmt-call at=20 from=5551234\n";
  const std::string args = "--net " + net.string() + " --register --pin 1234 ";
  // Both inks of the soft-key bar's texts, on its own colour.
  auto bar_keys = [](const std::vector<std::uint16_t>& px) {
    std::set<std::string> keys = LinesAt(7, kIdleLetters, 106, 120, 0x0000, px[127 * 128 + 64]);
    for (const std::string& k : LinesAt(7, kIdleLetters, 106, 120, 0xFFFF, px[127 * 128 + 64])) keys.insert(k);
    return keys;
  };
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(Screenshot(args + "--for 27s", &px, &run));
  EXPECT_NE(run.all.find("s incoming, call id 1"), std::string::npos) << run.all;
  EXPECT_NE(run.all.find("s ringing"), std::string::npos) << run.all;
  // The caller's number alone on the caller lines (font 7, black on white as the light skin shows
  // them: grey on its ground).
  EXPECT_TRUE(LinesAt(7, u"0123456789", 74, 110, DSC_GREY, px[80 * 128 + 2]).count("5551234"))
      << ::testing::PrintToString(LinesAt(7, u"0123456789", 74, 110, DSC_GREY, px[80 * 128 + 2]));
  const std::set<std::string> ringing = bar_keys(px);
  EXPECT_TRUE(HasKey(ringing, "Accept") && HasKey(ringing, "Reject")) << ::testing::PrintToString(ringing);

  const struct {
    const char* key;
    const char* heard;  // the call supervisor's line
    const char* soft;   // a soft key of the screen that follows
  } cases[] = {{"END", "s cleared by the handset", "View"}, {"SEND", "s connected", "End"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // UP wakes the display; the key at 27.4 s.
    ASSERT_TRUE(Screenshot(args + "--for 32s --keys \"wait:26s UP wait:1s " + c.key + "\"", &px, &run));
    EXPECT_NE(run.all.find(c.heard), std::string::npos) << run.all;
    EXPECT_EQ(run.all.find("released by the network"), std::string::npos) << run.all;
    const std::set<std::string> keys = bar_keys(px);
    std::set<std::string> idle_keys = IdleSoftKeys(px);
    idle_keys.insert(keys.begin(), keys.end());
    EXPECT_TRUE(HasKey(idle_keys, c.soft)) << ::testing::PrintToString(idle_keys);
    if (std::string(c.key) == "END") {
      const std::set<std::string> info = LinesAt(4, kIdleLetters, 56, 100, 0x0000, px[70 * 128 + 2]);
      EXPECT_TRUE(info.count("1Missedcall")) << ::testing::PrintToString(info);
    }
  }
  // A second call (paged at 40 s) rejected too: the line counts both, "2 Missed calls".
  std::ofstream(net, std::ios::app) << "mt-call at=40 from=5551234\n";
  ASSERT_TRUE(Screenshot(args + "--for 54s --keys \"wait:26s UP wait:1s END wait:18s UP wait:1s END\"", &px, &run));
  const std::set<std::string> info = LinesAt(4, kIdleLetters, 56, 100, 0x0000, px[70 * 128 + 2]);
  EXPECT_TRUE(info.count("2Missedcalls")) << ::testing::PrintToString(info) << run.all;
  std::filesystem::remove(net);
}

// Two short messages (kept as received, still to be read) and then three calls nobody answers
// (each caller gives up 5 s after the ringing starts: the network clears the call, DISCONNECT 16)
// on the registered handset. Its idle screen in the top layout with the service-provider name (four
// lines at 14, 28, 42 and 56) puts the two information lines at 84 and 98, the first of them lowest:
// "3 Missed calls" at 98, "2 New SMS" at 84 (the count of the messages the store keeps to be read),
// and the right soft key "View" (a missed call pending).
TEST(KeyScript, MissedCallsAndUnreadMessagesTakeTheInformationLines) {
  const auto net = std::filesystem::path(testing::TempDir()) / ("info-net-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(net) << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
                        "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\n"
                        "mt-sms at=14 from=5557777 text=Hello one\nmt-sms at=16 from=5557778 text=Hello two\n"
                        "mt-call at=20 from=5551234 ring=5\nmt-call at=30 from=5551234 ring=5\n"
                        "mt-call at=40 from=5551234 ring=5\n";
  std::vector<std::uint16_t> px;
  HandsetRun run;
  // UP at 70 s wakes the display (the key goes no further).
  ASSERT_TRUE(
      Screenshot("--net " + net.string() + " --register --pin 1234 --for 75s --keys \"wait:70s UP\"", &px, &run));
  std::filesystem::remove(net);
  std::size_t given_up = 0;
  for (std::size_t at = run.all.find("the caller gives up"); at != std::string::npos;
       at = run.all.find("the caller gives up", at + 1))
    ++given_up;
  EXPECT_EQ(given_up, 3u) << run.all;
  EXPECT_TRUE(IdleWindow(px, 14).count("TestSIM")) << ::testing::PrintToString(IdleWindow(px, 14));
  EXPECT_TRUE(IdleWindow(px, 56).count("00:01")) << ::testing::PrintToString(IdleWindow(px, 56));
  EXPECT_TRUE(IdleWindow(px, 84).count("2NewSMS")) << ::testing::PrintToString(IdleWindow(px, 84));
  EXPECT_TRUE(IdleWindow(px, 98).count("3Missedcalls")) << ::testing::PrintToString(IdleWindow(px, 98));
  EXPECT_TRUE(HasKey(IdleSoftKeys(px), "View")) << ::testing::PrintToString(IdleSoftKeys(px));
}

// The panel's write counts of --screenshot-every: "screenshot NAME: N pixels written", by the
// picture's time in milliseconds.
std::map<long, unsigned long long> PixelsWritten(const std::string& out) {
  std::map<long, unsigned long long> m;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    long ms = 0;
    unsigned n = 0;
    unsigned long long px = 0;
    if (std::sscanf(line.c_str(), "screenshot screen-%5u-%ldms.png: %llu pixels written", &n, &ms, &px) == 3)
      m[ms] = px;
  }
  return m;
}

// The clock's minutes while the display sleeps (its light off since about 27 s on the idle screen)
// write nothing to the panel: the idle screen is drawn into screen memory only, so the panel's
// count stays the same from 40 s to 124 s over the minutes at 60 and 120 s. The key that wakes
// the display (UP at 125 s) refreshes the screen, which shows the idle screen current: the time
// line "00:02". With the FM radio off there is no information line (no channel at 84 or 98).
TEST(KeyScript, TheMinutesOfASleepingDisplayReachThePanelOnlyWhenItWakes) {
  const auto net = IdleNet();
  const auto dir = std::filesystem::path(testing::TempDir()) / ("sleep-shots-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  HandsetRun run = run_handset("--net " + net.string() + " --register --pin 1234 --for 130s --keys \"wait:125s UP\" " +
                               "--screenshot-every 1s " + dir.string());
  std::filesystem::remove(net);
  ASSERT_EQ(run.status, 0) << run.all;
  const std::map<long, unsigned long long> written = PixelsWritten(run.all);
  ASSERT_TRUE(written.count(40000) && written.count(124000) && written.count(130000)) << run.all;
  EXPECT_EQ(written.at(124000), written.at(40000)) << "the minutes at 60 and 120 s drew on the sleeping panel";
  EXPECT_GE(written.at(130000) - written.at(124000), 128u * 128u) << "the wake-up refreshes the whole screen";
  std::vector<std::uint16_t> px;
  int w = 0, h = 0;
  std::string err;
  const auto last = dir / "screen-00129-0000130000ms.png";
  ASSERT_TRUE(board::read_png_rgb565(last.string(), &w, &h, &px, &err)) << err;
  std::filesystem::remove_all(dir);
  ASSERT_EQ(w * h, 128 * 128);
  std::memcpy(vScreenMem[0], px.data(), sizeof vScreenMem[0]);
  EXPECT_TRUE(IdleWindow(px, 56).count("00:02")) << ::testing::PrintToString(IdleWindow(px, 56));
  EXPECT_TRUE(IdleWindow(px, 84).empty()) << ::testing::PrintToString(IdleWindow(px, 84));
  EXPECT_TRUE(IdleWindow(px, 98).empty()) << ::testing::PrintToString(IdleWindow(px, 98));
}

// Without a network the idle screen shows the date and time lines and no information line: the FM
// radio is off at the start (no channel line "87.50MHz" at 84 or 98).
TEST(KeyScript, WithoutANetworkTheIdleScreenShowsNoRadioChannel) {
  std::vector<std::uint16_t> px;
  ASSERT_TRUE(Screenshot("--for 20s", &px));
  EXPECT_TRUE(IdleWindow(px, 28).count("Mon01Jan07")) << ::testing::PrintToString(IdleWindow(px, 28));
  EXPECT_TRUE(IdleWindow(px, 42).count("00:00")) << ::testing::PrintToString(IdleWindow(px, 42));
  EXPECT_TRUE(IdleWindow(px, 84).empty()) << ::testing::PrintToString(IdleWindow(px, 84));
  EXPECT_TRUE(IdleWindow(px, 98).empty()) << ::testing::PrintToString(IdleWindow(px, 98));
}

// The morning call set with --alarm rings at its minute of the handset's clock (which starts at
// 00:00 at power-on): at 60 s the alarm screen ("Morning call", the set time in its box, Confirm
// and Snooze). An incoming call of the scripted network during it shows the ringing screen with
// the caller; END rejects it, the network clears it (DISCONNECT with cause 17, user busy,
// 3GPP TS 24.008 10.5.4.11), and the alarm screen comes back, which Confirm then ends (the idle
// screen with the call as missed).
TEST(KeyScript, AnIncomingCallDuringTheRingingAlarmShowsTheCallThenTheAlarmReturns) {
  const auto net = std::filesystem::path(testing::TempDir()) / ("alarm-net-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(net) << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
                        "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\nmt-call at=64 from=5551234\n";
  const std::string args = "--net " + net.string() + " --register --pin 1234 --alarm 00:01 ";
  constexpr std::uint16_t kTitleBand = 0xCE79;  // the light skin's title band
  // Both inks of the soft-key bar's texts, on its own colour.
  auto bar_keys = [](const std::vector<std::uint16_t>& px) {
    std::set<std::string> keys = LinesAt(7, kIdleLetters, 106, 120, 0x0000, px[127 * 128 + 64]);
    for (const std::string& k : LinesAt(7, kIdleLetters, 106, 120, 0xFFFF, px[127 * 128 + 64])) keys.insert(k);
    return keys;
  };
  // The title: black with a white edge on the band, the edge taken as band.
  auto title = [&]() {
    for (int i = 0; i < 21 * 128; ++i)
      if (vScreenMem[0][i] == 0xFFFF) vScreenMem[0][i] = kTitleBand;
    return LinesAt(7, kIdleLetters, 0, 10, 0x0000, kTitleBand);
  };
  auto alarm_time = [](const std::vector<std::uint16_t>& px) {
    constexpr u8 kTimeFont = 16;  // the alarm's time in its box: black with a white edge, the edge taken as ground
    const std::uint16_t ground = px[105 * 128 + 10];
    for (int i = 74 * 128; i < 106 * 128; ++i)
      if (vScreenMem[0][i] == 0xFFFF) vScreenMem[0][i] = ground;
    return LinesAt(kTimeFont, u"0123456789:", 74, 100, 0x0000, ground);
  };
  std::vector<std::uint16_t> px;
  HandsetRun run;

  // A second before the minute: no alarm yet.
  ASSERT_TRUE(Screenshot(args + "--for 59s", &px, &run));
  EXPECT_NE(run.all.find("alarm: 00:01 set at"), std::string::npos) << run.all;
  EXPECT_FALSE(title().count("Morningcall")) << run.all;

  ASSERT_TRUE(Screenshot(args + "--for 63s", &px, &run));
  EXPECT_TRUE(title().count("Morningcall")) << ::testing::PrintToString(title()) << run.all;
  EXPECT_TRUE(alarm_time(px).count("00:01")) << ::testing::PrintToString(alarm_time(px));
  const std::set<std::string> alarm_keys = bar_keys(px);
  EXPECT_TRUE(HasKey(alarm_keys, "Confirm") && HasKey(alarm_keys, "Snooze")) << ::testing::PrintToString(alarm_keys);

  // The call (paged at 64 s) rings over the alarm: the caller's number black on its line's white box.
  ASSERT_TRUE(Screenshot(args + "--for 70s", &px, &run));
  EXPECT_NE(run.all.find("s incoming, call id 1"), std::string::npos) << run.all;
  EXPECT_NE(run.all.find("s ringing"), std::string::npos) << run.all;
  EXPECT_TRUE(LinesAt(7, u"0123456789", 74, 110, DSC_GREY, px[80 * 128 + 2]).count("5551234"))
      << ::testing::PrintToString(LinesAt(7, u"0123456789", 74, 110, DSC_GREY, px[80 * 128 + 2]));
  const std::set<std::string> ringing = bar_keys(px);
  EXPECT_TRUE(HasKey(ringing, "Accept") && HasKey(ringing, "Reject")) << ::testing::PrintToString(ringing);
  EXPECT_FALSE(title().count("Morningcall"));

  // END at 69.4 s (UP wakes the display first) rejects it; the alarm screen is back.
  const std::string reject = "wait:66s UP wait:1s END";
  ASSERT_TRUE(Screenshot(args + "--for 72s --keys \"" + reject + "\"", &px, &run));
  EXPECT_NE(run.all.find("s cleared by the handset"), std::string::npos) << run.all;
  EXPECT_NE(run.all.find("DISCONNECT cause=17"), std::string::npos) << run.all;
  EXPECT_EQ(run.all.find("released by the network"), std::string::npos) << run.all;
  EXPECT_TRUE(title().count("Morningcall")) << ::testing::PrintToString(title()) << run.all;
  EXPECT_TRUE(alarm_time(px).count("00:01")) << ::testing::PrintToString(alarm_time(px));
  const std::set<std::string> back_keys = bar_keys(px);
  EXPECT_TRUE(HasKey(back_keys, "Confirm") && HasKey(back_keys, "Snooze") && !HasKey(back_keys, "Accept"))
      << ::testing::PrintToString(back_keys);

  // Confirm ends it: the idle screen, the rejected call counted as missed.
  ASSERT_TRUE(Screenshot(args + "--for 75s --keys \"" + reject + " wait:3s SOFT1\"", &px, &run));
  EXPECT_FALSE(title().count("Morningcall")) << run.all;
  std::set<std::string> idle_keys = IdleSoftKeys(px);
  for (const std::string& k : bar_keys(px)) idle_keys.insert(k);
  EXPECT_TRUE(HasKey(idle_keys, "View")) << ::testing::PrintToString(idle_keys);
  const std::set<std::string> info = LinesAt(4, kIdleLetters, 56, 100, 0x0000, px[70 * 128 + 2]);
  EXPECT_TRUE(info.count("1Missedcall")) << ::testing::PrintToString(info);
  std::filesystem::remove(net);
}

// An alarm time is HH:MM of a day: anything else is refused before the start.
TEST(KeyScript, AnAlarmTimeOutsideTheDayIsRefused) {
  for (const char* v : {"24:00", "07:60", "7:00", "07:00:00", "0a:00", "-1:00", ""}) {
    HandsetRun r = run_handset(std::string("--for 1s --alarm \"") + v + "\"");
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << v;
    EXPECT_NE(r.all.find("--alarm"), std::string::npos) << r.all;
  }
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

namespace {
// The most frequent colour of a band of screen 0 (rows top..top+h, columns 18..100: right of a
// list's icons) that is not the paper: the text's ink.
std::uint16_t InkOf(int top, int h, std::uint16_t paper) {
  std::map<std::uint16_t, int> n;
  for (int y = top; y < top + h; ++y)
    for (int x = 18; x < 100; ++x)
      if (vScreenMem[0][y * 128 + x] != paper) ++n[vScreenMem[0][y * 128 + x]];
  std::uint16_t best = paper;
  int most = 0;
  for (const auto& [c, k] : n)
    if (k > most) best = c, most = k;
  return best;
}
// A number saved from the dialler names its messages: 0123456 saved as "Anna" (the dialler's "Save",
// the name by multi-tap, OK) goes into the card's EF ADN record 1; a message from 0123456 arriving
// afterwards shows "Anna" in the inbox (the directory supervisor finds the name for the number).
TEST(KeyScript, ANumberSavedFromTheDiallerNamesItsSenderInTheInbox) {
  const auto dir = std::filesystem::path(testing::TempDir()) / ("saved-inbox-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "sim.txt") << board::SimFiles::default_profile();
  std::ofstream(dir / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
                                    "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\n"
                                    "mt-sms at=32 from=0123456 text=Hello\n";
  // Saved by 28 s; the display dark again by 48 s, when the first key only wakes it; then the main
  // menu, Messages, Text messages, down to the inbox, opened.
  const std::string keys =
      "wait:12s UP 0 1 2 3 4 5 6 SOFT1 wait:2s 2 wait:2s 6 6 wait:2s 6 6 wait:2s 2 wait:1s SOFT1 wait:20s "
      "SOFT1 wait:1s SOFT1 wait:1s SOFT1 wait:1s SOFT1 wait:1s DOWN wait:1s SOFT1 wait:2s";
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(Screenshot("--sim " + (dir / "sim.txt").string() + " --net " + (dir / "net.txt").string() +
                             " --register --pin 1234 --for 60s --keys \"" + keys + "\"",
                         &px, &run));
  EXPECT_EQ(AdnRecord(dir / "sim.txt", 1), "416e6e61" + std::string(20, 'f') + "0581103254f6" + std::string(16, 'f'))
      << run.all;
  std::filesystem::remove_all(dir);
  ASSERT_NE(run.all.find("sms: received tpdu"), std::string::npos) << run.all;
  const int top = 21;                                     // the inbox's first row
  const std::uint16_t paper = px[(top + 2) * 128 + 110];  // right of the row's icon
  const std::set<std::string> row = LinesAt(7, kIdleLetters, top, top + 18, InkOf(top + 2, 13, paper), paper);
  EXPECT_TRUE(row.count("Anna")) << ::testing::PrintToString(row) << run.all;
}

}  // namespace

// Three messages from the scripted network, two from 1234 (the card's phonebook holds it as
// "Anna", ADN record 1) and one from 5678 (in no phonebook), each kept on the card. The keys open
// the main menu, Messages, Text messages and its Inbox: the inbox lists the newest first, the
// rows of 1234 showing the name the directory supervisor found for the number, the other row
// the number itself. The look-ups (the card's phonebook, then the handset's for 5678) have all
// been answered: Down then moves the highlight to the second row.
TEST(KeyScript, TheInboxShowsThePhonebookNameOfAStoredSenderAndTheNumberOfAnother) {
  const auto dir = std::filesystem::path(testing::TempDir()) / ("inbox-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The test card with ADN record 1: "Anna" (14 octets of name), 1234 (length 3, TON/NPI 0x81,
  // BCD 21 43), no capability, no extension (3GPP TS 51.011 10.5.1).
  std::string profile = board::SimFiles::default_profile();
  const std::string adn = "ef 3f00/7f10/6f3a ";
  const auto line = profile.find(adn);
  ASSERT_NE(line, std::string::npos);
  const auto data = profile.find("data=", line) + 5;
  const std::string record = "416e6e61" + std::string(20, 'f') + "03812143" + std::string(16, 'f') + "ffff";
  ASSERT_EQ(record.size(), 56u);
  profile.replace(data, record.size(), record);
  std::ofstream(dir / "sim.txt") << profile;
  std::ofstream(dir / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
                                    "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\n"
                                    "mt-sms at=12 from=1234 text=First\nmt-sms at=14 from=5678 text=Second\n"
                                    "mt-sms at=16 from=1234 text=Third\n";
  std::vector<std::uint16_t> px;
  HandsetRun run;
  ASSERT_TRUE(Screenshot("--sim " + (dir / "sim.txt").string() + " --net " + (dir / "net.txt").string() +
                             " --register --pin 1234 --for 35s --keys \"wait:22s SOFT1 wait:1s SOFT1 wait:1s SOFT1"
                             " wait:1s SOFT1 wait:1s DOWN wait:1s SOFT1 wait:2s DOWN wait:1s\"",
                         &px, &run));
  std::filesystem::remove_all(dir);
  std::size_t received = 0;
  for (std::size_t at = 0; (at = run.all.find("sms: received tpdu", at)) != std::string::npos; ++at) ++received;
  ASSERT_GE(received, 3u) << run.all;
  // The list's rows, 18 pixels each from y 21: the newest message first.
  const std::u16string letters = kIdleLetters;
  std::vector<std::set<std::string>> rows;
  std::vector<std::uint16_t> papers;
  for (int r = 0; r < 3; ++r) {
    const int top = 21 + 18 * r;
    const std::uint16_t paper = px[(top + 2) * 128 + 110];
    papers.push_back(paper);
    rows.push_back(LinesAt(7, letters, top, top + 18, InkOf(top + 2, 13, paper), paper));
  }
  // The second row is the active one (its own paper), the others the list's.
  EXPECT_EQ(papers[0], papers[2]);
  EXPECT_NE(papers[1], papers[0]);
  EXPECT_TRUE(rows[0].count("Anna")) << ::testing::PrintToString(rows[0]) << run.all;
  EXPECT_TRUE(rows[1].count("5678")) << ::testing::PrintToString(rows[1]);
  EXPECT_TRUE(rows[2].count("Anna")) << ::testing::PrintToString(rows[2]);
}

namespace {
// An EF SMS record of 176 octets (3GPP TS 51.011 10.5.3): the status octet, the centre
// (+123456 as 04 91 21 43 65) and a TPDU (3GPP TS 23.040 9.2.2), the rest 0xFF.
std::string SmsRecord(const std::string& vp_StatusAndTpdu) {
  const std::string r = vp_StatusAndTpdu.substr(0, 2) + "0491214365" + vp_StatusAndTpdu.substr(2);
  return r + std::string(2 * 176 - r.size(), 'f');
}
// The status octets of the card's EF SMS records in a profile.
std::vector<std::string> SmsStatuses(const std::filesystem::path& vp_Profile) {
  std::ifstream f(vp_Profile);
  std::string line;
  std::vector<std::string> out;
  while (std::getline(f, line)) {
    if (line.rfind("ef 3f00/7f10/6f3c ", 0) != 0) continue;
    const std::string data = line.substr(line.find("data=") + 5);
    for (std::size_t at = 0; at + 2 <= data.size(); at += 2 * 176) out.push_back(data.substr(at, 2));
  }
  return out;
}
}  // namespace

// Messages kept before the start, and the view that marks one read where it is kept. The card's
// EF SMS holds two records, both used: record 1 a message to be read (status 3) from 1234
// ("Anna" in the card's phonebook), "Early", stamped 01/12/26 09:00:00; record 2 a message sent
// (status 5) to 5678, "Sent". The card being full, "Later" from 5678 goes to the handset's store.
// 1. The inbox: its title "Inbox", the newest ("Later", 5678) first, both with the unread
//    envelope; Down and the centre key open "Anna": the view shows the sender, the time stamp and
//    the text under "Options" and "Back", and the card's record 1 is then read (status 1); the
//    view's Back returns to the list at "Anna", now with the open envelope.
// 2. Started again: both messages are in the inbox without any from the network, "Later" still
//    unread first, "Anna" read (the open envelope); the centre key opens "Later".
//    Left and Right in the view step to the previous and the next message, wrapping.
// 3. Started again: "Later" is read as well (the handset's store kept its status); the outbox lists
//    the sent message with the open envelope and opens it.
TEST(KeyScript, MessagesKeptBeforeTheStartAreListedAndAViewedOneStaysRead) {
  const auto dir = std::filesystem::path(testing::TempDir()) / ("boxes-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string profile = board::SimFiles::default_profile();
  {  // ADN record 1: "Anna", 1234
    const auto line = profile.find("ef 3f00/7f10/6f3a ");
    ASSERT_NE(line, std::string::npos);
    const auto data = profile.find("data=", line) + 5;
    const std::string record = "416e6e61" + std::string(20, 'f') + "03812143" + std::string(16, 'f') + "ffff";
    profile.replace(data, record.size(), record);
  }
  {  // EF SMS: two records, both used. "Early" and "Sent" in GSM 7-bit (3GPP TS 23.038 6.1.2.1).
    const auto line = profile.find("ef 3f00/7f10/6f3c ");
    ASSERT_NE(line, std::string::npos);
    const auto data = profile.find("data=", line) + 5;
    const auto end = profile.find('\n', data);
    const std::string records = SmsRecord(
                                    "03"
                                    "040481214300006221109000000005c5b09c9d07") +
                                SmsRecord(
                                    "05"
                                    "0100048165870000"
                                    "04d3b29b0e");
    profile.replace(data, end - data, records);
  }
  const auto sim = dir / "sim.txt";
  std::ofstream(sim) << profile;
  const std::string cell =
      "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n"
      "rand 00112233445566778899aabbccddeeff\ntmsi 0badcafe\n";
  std::ofstream(dir / "net1.txt") << cell << "mt-sms at=12 from=5678 text=Later\n";
  std::ofstream(dir / "net.txt") << cell;
  const auto state = dir / "state";
  std::filesystem::create_directories(state);
  // The screen is taken a second or two after the last key (before the display light goes out).
  auto args = [&](const char* net, const std::string& keys, const char* until = "35s") {
    return "--sim " + sim.string() + " --net " + (dir / net).string() + " --register --pin 1234 --for " + until +
           " --keys \"" + keys + "\"";
  };
  // Main menu, Messages, Text messages, then its Inbox (one Down) or its Outbox (two).
  const std::string to_inbox =
      "wait:22s SOFT1 wait:1s SOFT1 wait:1s SOFT1 wait:1s SOFT1 wait:1s DOWN wait:1s SOFT1 wait:3s";
  const std::string to_outbox =
      "wait:22s SOFT1 wait:1s SOFT1 wait:1s SOFT1 wait:1s SOFT1 wait:1s DOWN wait:1s DOWN wait:1s SOFT1 wait:3s";
  // The row icons' pixel (8, 12): the drawn closed and open envelopes (ICON_SMS_ENVELOPE_ICON_CLOSE, _OPEN).
  const std::uint16_t closed = look_rig::ArtPixel("sms_envelope_icon_close", 8, 12),
                      open = look_rig::ArtPixel("sms_envelope_icon_open", 8, 12);
  ASSERT_NE(closed, open);
  constexpr std::uint16_t kTitleBand = 0xCE79;  // the light skin's title band
  auto title = [&]() {
    for (int i = 0; i < 21 * 128; ++i)
      if (vScreenMem[0][i] == 0xFFFF) vScreenMem[0][i] = kTitleBand;
    return LinesAt(7, kIdleLetters, 0, 10, 0x0000, kTitleBand);
  };
  // A row of the list: its text and its icon's pixel (8, 12) (the icon at the row's left, 16 x 16).
  auto row = [](const std::vector<std::uint16_t>& px, int r) {
    const int top = 21 + 18 * r;
    const std::uint16_t paper = px[(top + 2) * 128 + 110];
    return std::make_pair(LinesAt(7, kIdleLetters, top, top + 18, InkOf(top + 2, 13, paper), paper),
                          px[(top + 12) * 128 + 8]);
  };
  // The view's lines over the list area.
  auto view = [](const std::vector<std::uint16_t>& px) {
    const std::uint16_t paper = px[100 * 128 + 120];
    return LinesAt(7, kIdleLetters + u"/", 21, 100, InkOf(22, 75, paper), paper);
  };
  std::vector<std::uint16_t> px;
  HandsetRun run;
  // The idle screen's count of messages still to be read, with the display lit by a key (UP wakes
  // it and goes no further).
  auto idle_unread = [&](const char* net) {
    EXPECT_TRUE(Screenshot("--sim " + sim.string() + " --net " + (dir / net).string() +
                               " --register --pin 1234 --for 24s --keys \"wait:18s UP\"",
                           &px, &run, state));
    return IdleWindow(px, 84);
  };

  // 0. At the start the card's message still to be read is counted on the idle screen.
  EXPECT_TRUE(idle_unread("net.txt").count("1NewSMS")) << ::testing::PrintToString(IdleWindow(px, 84)) << run.all;

  // 1. The inbox, then "Anna" opened.
  ASSERT_TRUE(Screenshot(args("net1.txt", to_inbox), &px, &run, state));
  EXPECT_TRUE(title().count("Inbox")) << ::testing::PrintToString(title()) << run.all;
  auto [later, later_icon] = row(px, 0);
  auto [anna, anna_icon] = row(px, 1);
  EXPECT_TRUE(later.count("5678")) << ::testing::PrintToString(later) << run.all;
  EXPECT_TRUE(anna.count("Anna")) << ::testing::PrintToString(anna);
  EXPECT_EQ(later_icon, closed);
  EXPECT_EQ(anna_icon, closed);
  EXPECT_EQ(SmsStatuses(sim), (std::vector<std::string>{"03", "05"}));
  // The view among the pictures taken every half second, then the list the view's Back returns to.
  const auto shots = dir / "shots";
  std::filesystem::create_directories(shots);
  ASSERT_TRUE(Screenshot(args("net.txt", to_inbox + " DOWN wait:1s INT wait:2s SOFT2 wait:1s", "39s") +
                             " --screenshot-every 500ms " + shots.string(),
                         &px, &run, state));
  // Back at "Anna", the second row highlighted, its envelope open at once.
  EXPECT_EQ(row(px, 0).second, closed) << run.all;
  EXPECT_EQ(row(px, 1).second, open);
  EXPECT_NE(px[(21 + 2) * 128 + 110], px[(21 + 18 + 2) * 128 + 110]);
  EXPECT_EQ(SmsStatuses(sim), (std::vector<std::string>{"01", "05"}));
  std::set<std::string> shown, keys;
  for (const auto& f : std::filesystem::directory_iterator(shots)) {
    std::vector<std::uint16_t> p;
    int w = 0, h = 0;
    std::string err;
    ASSERT_TRUE(board::read_png_rgb565(f.path().string(), &w, &h, &p, &err)) << err;
    ASSERT_EQ(p.size(), 128u * 128u);
    std::memcpy(vScreenMem[0], p.data(), sizeof vScreenMem[0]);
    const std::set<std::string> v = view(p);
    if (!v.count("Early")) continue;
    shown = v;
    keys = SoftKeys(p);
  }
  EXPECT_TRUE(shown.count("Anna")) << ::testing::PrintToString(shown) << run.all;
  EXPECT_TRUE(shown.count("01/12/2609:00:00")) << ::testing::PrintToString(shown);  // the space is not read
  EXPECT_TRUE(HasKey(keys, "Options") && HasKey(keys, "Back")) << ::testing::PrintToString(keys);

  // 2. Started again: both listed without the network, "Anna" read; "Later" opened.
  ASSERT_TRUE(Screenshot(args("net.txt", to_inbox), &px, &run, state));
  std::tie(later, later_icon) = row(px, 0);
  std::tie(anna, anna_icon) = row(px, 1);
  EXPECT_TRUE(later.count("5678")) << ::testing::PrintToString(later) << run.all;
  EXPECT_TRUE(anna.count("Anna")) << ::testing::PrintToString(anna);
  EXPECT_EQ(later_icon, closed);
  EXPECT_EQ(anna_icon, open);
  ASSERT_TRUE(Screenshot(args("net.txt", to_inbox + " INT wait:2s", "37s"), &px, &run, state));
  shown = view(px);
  EXPECT_TRUE(shown.count("5678") && shown.count("Later")) << ::testing::PrintToString(shown) << run.all;

  // Left and Right in the view open the previous and the next message, from the first to the last
  // and back.
  struct Step {
    const char* keys;
    const char* until;
    const char* text;
  };
  for (const Step& st : {Step{"RIGHT", "38s", "Early"}, Step{"LEFT", "38s", "Early"},
                         Step{"RIGHT wait:500ms RIGHT", "38.5s", "Later"}}) {
    ASSERT_TRUE(
        Screenshot(args("net.txt", to_inbox + " INT wait:2s " + st.keys + " wait:1s", st.until), &px, &run, state));
    shown = view(px);
    EXPECT_TRUE(shown.count(st.text)) << st.keys << ": " << ::testing::PrintToString(shown) << run.all;
  }

  // 3. Both read (no count left on the idle screen); the outbox's sent message.
  EXPECT_TRUE(idle_unread("net.txt").empty()) << ::testing::PrintToString(IdleWindow(px, 84)) << run.all;
  ASSERT_TRUE(Screenshot(args("net.txt", to_inbox), &px, &run, state));
  EXPECT_EQ(row(px, 0).second, open) << run.all;
  EXPECT_EQ(row(px, 1).second, open);
  ASSERT_TRUE(Screenshot(args("net.txt", to_outbox, "36s"), &px, &run, state));
  EXPECT_TRUE(title().count("Outbox")) << ::testing::PrintToString(title()) << run.all;
  const auto [sent, sent_icon] = row(px, 0);
  EXPECT_TRUE(sent.count("5678")) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent_icon, open);
  ASSERT_TRUE(Screenshot(args("net.txt", to_outbox + " INT wait:2s", "38s"), &px, &run, state));
  shown = view(px);
  EXPECT_TRUE(shown.count("Sent")) << ::testing::PrintToString(shown) << run.all;
  std::filesystem::remove_all(dir);
}

namespace {
// The handset's call control messages on the air as tshark reads them: uplink, message type, cause.
std::vector<std::string> CallMessages(const std::string& capture) {
  return tshark::fields(capture, "gsm_a.dtap.msg_cc_type",
                        "-e gsmtap.uplink -e gsm_a.dtap.msg_cc_type -e gsm_a.dtap.cause");
}
}  // namespace

// A call dialled with the keys on the registered handset: UP wakes the display, the digits and SEND
// set it up (SETUP to 1234567, GSM 04.08 9.3.23), the calling screen shows the number (font 7, grey
// on the light skin's ground) with "End", and END clears it (DISCONNECT from the handset, cause 16
// normal clearing) with "Call ended". A call coming in and rejected with END while it rings is
// cleared with cause 17, user busy (3GPP TS 24.008 5.4.2).
TEST(KeyScript, ACallDialledByKeysIsEndedByEndAndARingingCallIsRejectedByEnd) {
  if (!tshark::present()) return;
  const auto dir = std::filesystem::path(testing::TempDir()) / ("keycall-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string cell = "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\ntmsi 0badcafe\n";
  std::ofstream(dir / "mo.txt") << cell;
  std::ofstream(dir / "mt.txt") << cell << "mt-call at=20 from=5551234\n";
  const std::string dial = "wait:17s UP wait:1s 1 2 3 4 5 6 7 SEND";
  std::vector<std::uint16_t> px;
  HandsetRun run;

  // The call connected (the network answers after 2 s): its screen at 27 s.
  ASSERT_TRUE(Screenshot(
      "--net " + (dir / "mo.txt").string() + " --register --pin 1234 --for 27s --keys \"" + dial + "\"", &px, &run));
  EXPECT_NE(run.all.find("s connected"), std::string::npos) << run.all;
  EXPECT_TRUE(LinesAt(7, u"0123456789", 70, 110, DSC_GREY, px[80 * 128 + 2]).count("1234567"))
      << ::testing::PrintToString(LinesAt(7, u"0123456789", 70, 110, DSC_GREY, px[80 * 128 + 2]));
  EXPECT_TRUE(LinesAt(7, kIdleLetters, 106, 120, 0x0000, px[127 * 128 + 64]).count("End"))
      << ::testing::PrintToString(LinesAt(7, kIdleLetters, 106, 120, 0x0000, px[127 * 128 + 64]));

  // Ended by END at about 31.5 s: the clearing on the air, "Call ended" on the screen for 2 s.
  const std::string mo = (dir / "mo.pcap").string();
  ASSERT_TRUE(Screenshot("--net " + (dir / "mo.txt").string() + " --register --pin 1234 --for 32300ms --gsmtap " + mo +
                             " --keys \"" + dial + " wait:8s END\"",
                         &px, &run));
  EXPECT_NE(run.all.find("s cleared by the handset"), std::string::npos) << run.all;
  EXPECT_EQ(tshark::fields(mo, "gsm_a.dtap.msg_cc_type == 0x05", "-e gsmtap.uplink -e gsm_a.dtap.cld_party_bcd_num"),
            std::vector<std::string>{"1\t1234567"});
  const std::vector<std::string> mo_msgs = CallMessages(mo);
  const auto disc = std::find(mo_msgs.begin(), mo_msgs.end(), "1\t0x25\t0x10");
  EXPECT_NE(disc, mo_msgs.end()) << ::testing::PrintToString(mo_msgs);
  EXPECT_EQ(std::find(mo_msgs.begin(), mo_msgs.end(), "1\t0x05\t") - mo_msgs.begin(), 0) << "SETUP first";
  // The report's text, black over its box and over the picture in the box's middle: the glyphs'
  // ink, letter after letter at their advances, wherever the line stands (whatever the ground).
  const auto shown = [&px](const std::u16string& text) {
    for (int top = 40; top < 90; ++top)
      for (int x0 = 0; x0 < 128; ++x0) {
        int x = x0;
        bool all = true;
        for (char16_t ch : text) {
          const look_rig::GlyphInk g = look_rig::InkOf(7, ch);
          for (const auto& [dx, dy] : g.ink) {
            const int px_x = x + dx, px_y = top + dy;
            if (px_x >= 128 || px_y >= 128 || px[px_y * 128 + px_x] != 0x0000) {
              all = false;
              break;
            }
          }
          if (!all) break;
          x += g.width;
        }
        if (all) return true;
      }
    return false;
  };
  const bool ended = shown(u"Call ended");
  EXPECT_FALSE(shown(u"Call failed")) << "the search tells one text from another";
  EXPECT_TRUE(ended) << "\"Call ended\" on the screen";

  // Rejected while it rings (UP wakes the display, END at about 27 s).
  const std::string mt = (dir / "mt.pcap").string();
  ASSERT_TRUE(Screenshot("--net " + (dir / "mt.txt").string() + " --register --pin 1234 --for 30s --gsmtap " + mt +
                             " --keys \"wait:24s UP wait:1s END\"",
                         &px, &run));
  EXPECT_NE(run.all.find("s cleared by the handset"), std::string::npos) << run.all;
  const std::vector<std::string> mt_msgs = CallMessages(mt);
  EXPECT_NE(std::find(mt_msgs.begin(), mt_msgs.end(), "0\t0x05\t"), mt_msgs.end()) << ::testing::PrintToString(mt_msgs);
  EXPECT_NE(std::find(mt_msgs.begin(), mt_msgs.end(), "1\t0x25\t0x11"), mt_msgs.end())
      << ::testing::PrintToString(mt_msgs);
  std::filesystem::remove_all(dir);
}
