// The proactive command scanner on hand-encoded commands (GSM 11.14 6.6, annex D; TLV
// tags from 12): results and decoded objects; each command decoded by tshark's etsi_cat too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stk_hex.h"
#include "stki.h"
#include "tshark.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using stk_test::hex;

// A proactive command: D0, its length (0x81 form above 127), the objects.
Bytes command(const Bytes& objects) {
  // The objects may hold up to 127 octets behind a single length octet; from 128 on, 0x81
  // announces one more. The 241-octet text below shows the long form: 5 octets of details, 4 of
  // identities and 244 of text make 253, so the command opens D0 81 FD.
  Bytes c{0xD0};
  if (objects.size() > 127) c.push_back(0x81);
  c.push_back(static_cast<std::uint8_t>(objects.size()));
  c.insert(c.end(), objects.begin(), objects.end());
  return c;
}
// Joins the objects in the order given. The details have to come first, because the comparison
// with tshark takes the command type from octet 3 of the joined objects (81 03 01 type).
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes o;
  for (const auto& p : parts) o.insert(o.end(), p.begin(), p.end());
  return o;
}
// Command details (number 1), device identities SIM -> display or terminal.
Bytes details(std::uint8_t type, std::uint8_t qualifier = 0) { return {0x81, 0x03, 0x01, type, qualifier}; }
// Commands addressed to the network (83) or the earpiece (03) spell out their identities in the
// table instead.
const Bytes k_ToDisplay = hex("82 02 81 02"), k_ToTerminal = hex("82 02 81 82");

// Each row is scanned for its result, two rows are scanned again for the objects kept, and the
// rows the scanner accepts are then compared with tshark's reading.
TEST(StkDecode, ResultsAndObjectsOfHandEncodedCommands) {
  // F1 is 241: the coding scheme octet 04 and 240 characters. The length checked further down
  // therefore counts the coding octet too.
  Bytes text241{0x8D, 0x81, 0xF1, 0x04};
  text241.insert(text241.end(), 240, 'A');
  // The same 241 octets with a correct length in the two-octet form 82 00 F1: the form alone is
  // what the scanner refuses.
  Bytes bad_length{0x8D, 0x82, 0x00, 0xF1, 0x04};
  bad_length.insert(bad_length.end(), 240, 'A');
  Bytes items;
  for (int i = 1; i <= 62; ++i) items.insert(items.end(), {0x8F, 0x02, static_cast<std::uint8_t>(i), 'x'});
  struct Case {
    const char* what;
    // The whole command from D0 on. Two rows write their length by hand to tell two overruns
    // apart: an object of 9 octets with 2 left in its parent gives 0x32, while a parent announcing
    // 32 octets with 9 delivered gives 0x36.
    Bytes cmd;
    // General result: 00 performed, 01 performed with partial comprehension, 31 type not
    // understood, 32 data not understood, 36 required values missing.
    std::uint8_t result;
  } cases[] = {
      {"DISPLAY TEXT", command(cat({details(0x21), k_ToDisplay, hex("8D 06 04 48 65 6C 6C 6F")})), 0x00},
      {"unknown object, comprehension not required, between text and icon",
       command(cat({details(0x21), k_ToDisplay, hex("8D 03 04 48 69 3F 01 00 9E 02 00 01")})), 0x01},
      {"unknown object with comprehension required",
       command(cat({details(0x21), k_ToDisplay, hex("8D 03 04 48 69 BF 01 00")})), 0x32},
      {"GET INPUT without response length", command(cat({details(0x23), k_ToTerminal, hex("8D 03 04 48 69")})), 0x36},
      {"a 241-octet text (length 81 F1)", command(cat({details(0x21), k_ToDisplay, text241})), 0x00},
      {"a length field 82", command(cat({details(0x21), k_ToDisplay, bad_length})), 0x32},
      {"an object running past its parent", hex("D0 0D 81 03 01 21 00 82 02 81 02 8D 09 04 48"), 0x32},
      {"the command's length beyond what was fetched", hex("D0 20 81 03 01 21 00 82 02 81 02"), 0x36},
      {"unknown command type", command(cat({details(0x70), k_ToTerminal})), 0x31},
      {"62 items", command(cat({details(0x25), k_ToTerminal, hex("85 01 4D"), items})), 0x32},
      {"no device identities", command(details(0x02)), 0x36},
      // Every command type once, with its minimum objects.
      {"REFRESH", command(cat({details(0x01, 0x01), k_ToTerminal, hex("92 07 01 3F 00 7F 20 6F 3C")})), 0x00},
      {"MORE TIME", command(cat({details(0x02), k_ToTerminal})), 0x00},
      {"POLL INTERVAL", command(cat({details(0x03), k_ToTerminal, hex("84 02 01 14")})), 0x00},
      {"POLLING OFF", command(cat({details(0x04), k_ToTerminal})), 0x00},
      {"SET UP EVENT LIST", command(cat({details(0x05), k_ToTerminal, hex("99 01 04")})), 0x00},
      {"SET UP CALL", command(cat({details(0x10), hex("82 02 81 83"), hex("86 03 81 21 43")})), 0x00},
      {"SEND SS", command(cat({details(0x11), hex("82 02 81 83"), hex("89 04 FF 2A A1 F3")})), 0x00},
      {"SEND USSD", command(cat({details(0x12), hex("82 02 81 83"), hex("8A 03 F0 31 D9")})), 0x00},
      {"SEND SHORT MESSAGE", command(cat({details(0x13), hex("82 02 81 83"), hex("8B 09 01 00 02 91 10 00 00 01 41")})),
       0x00},
      {"SEND DTMF", command(cat({details(0x14), hex("82 02 81 83"), hex("AC 02 21 43")})), 0x00},
      {"LAUNCH BROWSER", command(cat({details(0x15), k_ToTerminal, hex("B1 00")})), 0x00},
      {"PLAY TONE", command(cat({details(0x20), hex("82 02 81 03"), hex("8E 01 01")})), 0x00},
      {"GET INKEY", command(cat({details(0x22), k_ToTerminal, hex("8D 03 04 59 3F")})), 0x00},
      {"GET INPUT", command(cat({details(0x23), k_ToTerminal, hex("8D 03 04 48 69 91 02 01 05")})), 0x00},
      {"SELECT ITEM", command(cat({details(0x24), k_ToTerminal, hex("8F 02 01 41")})), 0x00},
      {"SET UP MENU", command(cat({details(0x25), k_ToTerminal, hex("85 01 4D 8F 02 01 41")})), 0x00},
      {"PROVIDE LOCAL INFORMATION", command(cat({details(0x26), k_ToTerminal})), 0x00},
      {"TIMER MANAGEMENT", command(cat({details(0x27), k_ToTerminal, hex("A4 01 01 A5 03 00 10 03")})), 0x00},
      {"SET UP IDLE MODE TEXT", command(cat({details(0x28), k_ToTerminal, hex("8D 03 04 48 69")})), 0x00},
      {"LANGUAGE NOTIFICATION", command(cat({details(0x35, 0x01), k_ToTerminal, hex("AD 02 65 6E")})), 0x00},
  };
  std::vector<Bytes> well_formed;
  for (const auto& c : cases) {
    t_stk_Command d{};
    EXPECT_EQ(stk4_1ScanSimCommand(c.cmd.data(), static_cast<u16>(c.cmd.size()), &d), c.result) << c.what;
    // tshark's etsi_cat reads the objects inside the BER-TLV.
    const std::size_t skip = c.cmd[1] == 0x81 ? 3 : 2;
    // Refused commands stay out, as tshark may rightly call them malformed. The outer tag and
    // length go (2 octets, or 3 with 0x81), which puts the command type at index 3.
    if (c.result <= 1) well_formed.emplace_back(c.cmd.begin() + skip, c.cmd.end());
  }
  // The icon after the skipped object is still found.
  const Bytes& partial = cases[1].cmd;
  // This row and the 241-octet one are picked by position, so a row inserted above them changes
  // what is checked here.
  t_stk_Command d{};
  ASSERT_EQ(stk4_1ScanSimCommand(partial.data(), static_cast<u16>(partial.size()), &d), 0x01);
  EXPECT_TRUE(d.s_Icon.v_Present);
  // Offsets count from the D0 octet and point at an object's value. Here the icon's value 00 01
  // lies at 21 and 22, and the second octet is the icon identifier.
  EXPECT_EQ(partial[d.s_Icon.v_Offset + 1], 0x01);
  // The 241-octet text.
  ASSERT_EQ(stk4_1ScanSimCommand(cases[4].cmd.data(), static_cast<u16>(cases[4].cmd.size()), &d), 0x00);
  EXPECT_EQ(d.s_Text.v_Length, 241);
  // Without tshark the test ends here, with the scanner's own checks done.
  if (!tshark::present()) return;
  const std::string out =
      tshark::read_pdus(well_formed, "etsi_cat", "-T fields -e etsi_cat.comp_tlv.cmd_type -e _ws.malformed");
  std::vector<std::string> types;
  std::size_t from = 0;
  // One line per command, its two fields separated by a tab; text after the last newline is not
  // counted.
  for (std::size_t at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
    types.push_back(out.substr(from, at - from));
  // Fatal, because the loop pairs line i with command i.
  ASSERT_EQ(types.size(), well_formed.size()) << out;
  for (std::size_t i = 0; i < types.size(); ++i) {
    // Base 0 lets stoul take the type in hexadecimal with 0x or in decimal.
    EXPECT_EQ(std::stoul(types[i].substr(0, types[i].find('\t')), nullptr, 0), well_formed[i][3]) << types[i];
    EXPECT_EQ(types[i].find('\t') == std::string::npos ? std::string() : types[i].substr(types[i].find('\t') + 1), "")
        << "malformed: " << types[i];
  }
}

TEST(StkDecode, PackedTextAndPollingPeriod) {
  // "Hello" packed in the GSM default alphabet (GSM 03.38 6.1.2.1.1): C8 32 9B FD 06.
  const Bytes v = hex("00 C8 32 9B FD 06");
  t_stk_Text t{};
  // The leading 00 is the coding scheme for packed 7-bit text; the five octets after it hold five
  // characters of 7 bits, and the decoded length leaves the coding octet out.
  stk4_7CodingStructuredString(v.data(), static_cast<u16>(v.size()), &t, 161);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.a_Text), t.v_Length), "Hello");
  // POLL INTERVAL: 2 s is answered 3.4 s (unit 2 tenths, 34) and polled every 239 ticks; 30 s
  // gives (300 * 100000 / 4615 / 2 + 1) - 131 ticks.
  struct {
    std::uint8_t unit, interval;
    std::uint32_t ticks;
    // The duration reported back to the card, which differs from the request when the period is
    // raised: 2 s by the formula would be 217 - 131 = 86 ticks, but 239 is expected, and seconds
    // become tenths. For 30 s the integer divisions give 6500, then 3250, so 3120 ticks, and the
    // request is reported unchanged.
    std::uint8_t rep_unit, rep_interval;
  } cases[] = {{1, 2, 239, 2, 34}, {2, 20, 239, 2, 34}, {1, 30, 3250 + 1 - 131, 1, 30}, {0, 1, 6500 + 1 - 131, 0, 1}};
  for (const auto& c : cases) {
    u32 ticks = 0;
    u8 ru = 0, ri = 0;
    stk4_11DurationToTicks(c.unit, c.interval, &ticks, &ru, &ri);
    // The casts print the octets as numbers, not as characters.
    EXPECT_EQ(ticks, c.ticks) << int(c.unit) << "/" << int(c.interval);
    EXPECT_EQ(ru, c.rep_unit);
    EXPECT_EQ(ri, c.rep_interval);
  }
}

}  // namespace
