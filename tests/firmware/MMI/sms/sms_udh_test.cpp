// User-data headers of the messages the application shows and sends (3GPP TS 23.040 9.2.3.24),
// their classification, 7-bit packing against python3-gammu's, and the SOS message token.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "peer_tool.h"
#include "smssos.h"
#include "smsudh.h"

namespace sms_udh_test {

using Bytes = std::vector<std::uint8_t>;

// Spaces serve only to group octets in the cases and are dropped first, so a pair may even
// straddle one. An odd digit at the end is ignored, and a pair that does not start with a hex
// digit makes std::stoul throw.
Bytes unhex(const std::string& h) {
  Bytes b;
  std::string d;
  for (char c : h)
    if (c != ' ') d += c;
  for (std::size_t i = 0; i + 1 < d.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoul(d.substr(i, 2), nullptr, 16)));
  return b;
}
// Two lower-case digits an octet, the form Python's bytes.hex() prints, so results compare with
// the tool's output as strings. With n of 0 the pointer is not read and the result is empty.
std::string hex(const std::uint8_t* p, std::size_t n) {
  std::string s;
  char x[3];
  for (std::size_t i = 0; i < n; ++i) std::snprintf(x, sizeof x, "%02x", p[i]), s += x;
  return s;
}

// A packet (a DELIVER in the store's fixed layout) with a first octet, DCS, UDL and user data.
SMS_PACKET packet(std::uint8_t fo, std::uint8_t dcs, std::uint8_t udl, const std::string& ud_hex) {
  SMS_PACKET p;
  // Octets a case leaves out stay 0xFF, so a UDL larger than the data given makes the code under
  // test meet filler, not zeros.
  std::memset(&p, 0xFF, sizeof p);
  p.a_Tpdu[0] = fo;
  p.a_Tpdu[SMS_PACKET_TPDU_PID_AT] = 0;
  p.a_Tpdu[SMS_PACKET_TPDU_DCS_AT] = dcs;
  p.a_Tpdu[SMS_PACKET_TPDU_UDL_AT] = udl;
  const Bytes ud = unhex(ud_hex);
  // The UDL is taken as given and never checked against the data, which lets a case declare 140
  // octets and supply six. The copy has no bound of its own: the caller keeps the data within the
  // packet.
  if (!ud.empty()) std::memcpy(p.a_Tpdu + SMS_PACKET_TPDU_UD_AT, ud.data(), ud.size());
  return p;
}
// 0x44 is 0x04 with TP-UDHI (0x40) added. k_Plain and k_8Bit share a value but go into different
// octets, the first octet and the DCS.
constexpr std::uint8_t k_Udhi = 0x44, k_Plain = 0x04, k_7Bit = 0x00, k_8Bit = 0x04, k_Ucs2 = 0x08;

TEST(Udh, MessagesAreClassifiedByTheirHeaderAndText) {
  struct Case {
    const char* what;
    SMS_PACKET p;
    // The UDL counts septets for 7-bit text and octets otherwise: the 18 packed characters of the
    // callback URL take 126 bits, so 16 octets, under a UDL of 18. The header's length octet does
    // not count itself, so a header of 6 needs 7 octets and is refused under a UDL of 6; the
    // message then counts as normal and is shown.
    std::uint8_t type;
    bool shown;
  } k_Cases[] = {
      {"plain text", packet(k_Plain, k_8Bit, 2, "4869"), SMS_TYPE_NORMAL, true},
      {"an element overrunning its header: no header", packet(k_Udhi, k_8Bit, 7, "04 05 04 1581 4869"), SMS_TYPE_NORMAL,
       true},
      {"concatenation and a voice-mail indication", packet(k_Udhi, k_8Bit, 12, "09 00 03 2a 02 01 01 02 00 05 4869"),
       SMS_TYPE_WAIT_IND_BY_UDH, true},
      {"a fax indication is no voice mail", packet(k_Udhi, k_8Bit, 6, "03 01 02 01 05 48"), SMS_TYPE_NORMAL, true},
      {"port 5505 (ring tone)", packet(k_Udhi, k_8Bit, 9, "06 05 04 1581 1581 4869"), SMS_TYPE_SMT_RINGTONE, false},
      {"port 5506 8-bit form is no port (5506 needs 16 bits)", packet(k_Udhi, k_8Bit, 6, "04 04 02 c2 c2 48"),
       SMS_TYPE_NORMAL, true},
      {"port 2948 (WAP push)", packet(k_Udhi, k_8Bit, 8, "06 05 04 0b84 23f0 01"), SMS_TYPE_WAP_PUSH_WITH_DATA, false},
      {"port 5514 (picture)", packet(k_Udhi, k_8Bit, 8, "06 05 04 158a 158a 00"), SMS_TYPE_SMT_PICTURE, false},
      {"the SOS ports", packet(k_Udhi, k_8Bit, 9, "06 02 04 82a6 82a7 4869"), SMS_TYPE_NORMAL, true},
      {"the SOS ports in element 5", packet(k_Udhi, k_8Bit, 9, "06 05 04 82a6 82a7 4869"), SMS_TYPE_SOS_MSG, true},
      {"a header of 150 octets in 140", packet(k_Udhi, k_8Bit, 140, "96 05 04 1581 1581"), SMS_TYPE_NORMAL, true},
      {"a header reaching the user data's length", packet(k_Udhi, k_8Bit, 6, "06 05 04 1581 1581"), SMS_TYPE_NORMAL,
       true},
      // "//CBURL http://x.y" packed (3GPP TS 23.038 6.1.2.1.1).
      {"a callback URL in 7-bit text", packet(k_Plain, k_7Bit, 18, "afd75058953241683a1dae7bbdf0ae3c"),
       SMS_TYPE_CALLBACK_URL, false},
      {"a callback URL in 8-bit text", packet(k_Plain, k_8Bit, 8, "2f2f4342 55524c20"), SMS_TYPE_CALLBACK_URL, false},
      {"a callback URL in UCS-2 after a header",
       packet(k_Udhi, k_Ucs2, 21, "04 00 03 01 01 002f 002f 0043 0042 0055 0052 004c 0020"), SMS_TYPE_CALLBACK_URL,
       false},
  };
  for (const Case& c : k_Cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sms2_35DecodeMessageType(&c.p), c.type);
    EXPECT_EQ(sms2_36CheckCompatibleMessage(&c.p), c.shown);
    // Read after both calls, so the global must still hold the type once the compatibility check
    // has run.
    EXPECT_EQ(gv_SmsMsgType, c.type);
  }
}

TEST(Udh, HeadersParseWithinTheirLength) {
  t_SmsUdhDecode h;
  // Length 6, then element 08 with four octets: the reference 0x1234 high octet first, three
  // parts, this one the second. The last two octets are text.
  const Bytes c16 = unhex("06 08 04 1234 03 02 4869");
  ASSERT_TRUE(sms_ParseHeader(c16.data(), static_cast<u16>(c16.size()), &h));
  EXPECT_EQ(h.flags, SMS_UDH_CONCAT16);
  EXPECT_EQ(h.reference_number, 0x1234);
  EXPECT_EQ(h.max_of_fragments, 3);
  EXPECT_EQ(h.sequence_number, 2);
  // The element claims four octets, but a header of 5 leaves three after the element's own two.
  const Bytes over = unhex("05 00 04 01 02 03");
  EXPECT_FALSE(sms_ParseHeader(over.data(), static_cast<u16>(over.size()), &h));
  // The struct still holds the concatenation flag of the successful parse above, so zeros here
  // mean that a refused header clears the result and leaves no stale values.
  EXPECT_EQ(h.port_number, 0);
  EXPECT_EQ(h.flags, 0);
  // The boundary is 140: with the length octet such a header takes 141 octets, one more than there
  // are.
  Bytes big(140, 0);
  // A header as long as the user data, or longer (UDHL 141 to 160 and beyond), is refused.
  for (std::uint8_t udhl : {140, 141, 160, 200}) {
    big[0] = udhl;
    EXPECT_FALSE(sms_ParseHeader(big.data(), static_cast<u16>(big.size()), &h)) << int{udhl};
  }
}

TEST(Udh, HeadersAreBuiltInTheStandardsForm) {
  struct Case {
    const char* what;
    u16 dst, src;
    std::uint8_t total, seq, ref;
    // Room counts the length octet too. 8-bit ports and a part take 1 + 4 + 5 = 10 octets, so 9 is
    // one short; 16-bit ports alone take 7, so 6 is refused.
    u16 room;
    // An empty string expects a returned length of 0: when the part does not fit, the ports are
    // not written alone either.
    const char* want;
  } k_Cases[] = {
      {"16-bit ports", 2948, 9200, 1, 1, 0, 140, "06 05 04 0b84 23f0"},
      {"8-bit ports", 5, 6, 1, 1, 0, 140, "04 04 02 05 06"},
      {"16-bit ports and a part", 2948, 9200, 2, 1, 0x92, 140, "0b 05 04 0b84 23f0 00 03 92 02 01"},
      {"8-bit ports and a part", 5, 6, 3, 3, 7, 140, "09 04 02 05 06 00 03 07 03 03"},
      {"no room for the part", 5, 6, 3, 3, 7, 9, ""},
      {"no room for 16-bit ports", 2948, 9200, 1, 1, 0, 6, ""},
      {"no room at all", 5, 6, 1, 1, 0, 1, ""},
  };
  for (const Case& c : k_Cases) {
    SCOPED_TRACE(c.what);
    t_SmsUdhDecode h;
    std::memset(&h, 0, sizeof h);
    h.port_number = c.dst;
    h.originator_port_number = c.src;
    // A total of 1 gives no concatenation element; from 2 up, element 00 follows the ports. The
    // port element is 05 for ports above 255 in these cases and 04 for small ones.
    h.max_of_fragments = c.total;
    h.sequence_number = c.seq;
    h.reference_number = c.ref;
    std::uint8_t buf[140];
    const u8 n = sms3_100WriteDataHeader(buf, c.room, &h);
    // Only the n octets reported are compared, since the buffer is not initialised. Both
    // temporaries from unhex live until the end of this expression, so the pointer stays valid.
    EXPECT_EQ(hex(buf, n), hex(unhex(c.want).data(), unhex(c.want).size()));
  }
}

// python3-gammu's output of a Python snippet, one line a value.
std::string gammu(const std::string& py) {
  // The snippet sits inside a double-quoted shell argument, so it must hold no double quote,
  // dollar sign or backtick. Errors go to /dev/null and the exit status is not looked at: a
  // failing snippet shows only as missing output, which the callers must check for.
  std::string out;
  FILE* f = popen(("/usr/bin/python3 -c \"import gammu\n" + py + "\" 2>/dev/null").c_str(), "r");
  if (f == nullptr) return out;
  char line[2048];
  while (std::fgets(line, sizeof line, f) != nullptr) out += line;
  pclose(f);
  return out;
}
bool gammu_present() { return std::system("/usr/bin/python3 -c 'import gammu' >/dev/null 2>&1") == 0; }

// The parts of a long ring tone (8-bit data to port 5505 from port 0) and of a long text
// (7-bit, concatenated), as python3-gammu's EncodeSMS makes them: our headers for the same
// ports and parts are its headers, and our 7-bit text after its header is its user data.
TEST(Udh, HeadersAndSevenBitTextEqualThePduToolsForTheSameParts) {
  if (!gammu_present()) SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  const std::string mms = gammu(
      "n = {'Type': 'Note', 'Note': 'C', 'Duration': '1_4', 'DurationSpec': 'NoSpecialDuration', 'Scale': 880, "
      "'Style': 'Natural', 'Tempo': 120, 'Value': 0}\n"
      "for m in gammu.EncodeSMS({'Class': 1, 'Entries': [{'ID': 'NokiaRingtoneLong', 'Ringtone': {'Name': 'Test', "
      "'Notes': [n] * 250}}]}): print(m['UDH']['Text'].hex())");
  std::vector<std::string> udhs;
  // Each line ends at its newline; text after the last newline is dropped.
  for (std::size_t at = 0, nl; (nl = mms.find('\n', at)) != std::string::npos; at = nl + 1)
    udhs.push_back(mms.substr(at, nl - at));
  // Without this a failed tool run would leave the loop below with nothing to compare, and the
  // test would pass.
  ASSERT_GE(udhs.size(), 2u) << mms;
  for (const std::string& u : udhs) {
    SCOPED_TRACE(u);
    const Bytes want = unhex(u);
    // One length octet, six for the 16-bit ports (05 04 and two ports) and five for the part (00
    // 03, reference, total, number). This layout puts the last three at 9, 10 and 11, where they
    // are read below.
    ASSERT_EQ(want.size(), 12u);
    t_SmsUdhDecode h;
    std::memset(&h, 0, sizeof h);
    h.port_number = 5505;  // the ring tone port, from port 0
    h.originator_port_number = 0;
    // The tool chooses the reference, so it is taken from its header and not expected as a fixed
    // number.
    h.reference_number = want[9];
    h.max_of_fragments = want[10];
    h.sequence_number = want[11];
    std::uint8_t buf[140];
    const u8 n = sms3_100WriteDataHeader(buf, sizeof buf, &h);
    EXPECT_EQ(hex(buf, n), u);
  }
  // More than the 160 septets of one message, so it needs two parts. All characters are alike, so
  // the start of the text can stand for the content of either part.
  const std::string text(170, 'A');
  const std::string parts = gammu(
      "for m in gammu.EncodeSMS({'Class': -1, 'Entries': [{'ID': 'ConcatenatedTextLong', 'Buffer': '" + text +
      "'}]}):\n p = gammu.EncodePDU(dict(m, SMSC={'Location': 0, 'Number': '+31624000000'}, Number='+46708251358'))\n"
      " print(m['UDH']['Text'].hex(), len(m['Text']), p.hex())");
  std::size_t done = 0;
  for (std::size_t at = 0, nl; (nl = parts.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string line = parts.substr(at, nl - at);
    SCOPED_TRACE(line);
    // The widths in the scan format are one less than these sizes, for the closing zero. A PDU of
    // 22 octets before the user data and 140 in it takes 324 digits.
    char udh_hex[64] = {}, pdu_hex[400] = {};
    unsigned chars = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%63s %u %399s", udh_hex, &chars, pdu_hex), 3);
    const Bytes udh = unhex(udh_hex), pdu = unhex(pdu_hex);
    // The PDU: centre field (8), first octet, reference, destination (8), PID, DCS, the relative
    // validity period (first octet 0x51), UDL, UD.
    ASSERT_EQ(pdu[8], 0x51);
    // The last of the four octets before the user data is the UDL, hence the index one lower
    // below.
    const std::size_t ud_at = 8 + 1 + 1 + 8 + 4;
    const std::uint8_t udl = pdu[ud_at - 1];
    std::uint8_t ud[140] = {};
    std::memcpy(ud, udh.data(), udh.size());
    std::uint8_t septets[160];
    const u16 n = sms_AsciiToGsm(text.data(), static_cast<u16>(chars), septets, sizeof septets);
    // Text starts at the next septet boundary after the header: six octets are 48 bits, so (48 +
    // 6) / 7 = 7 septets and one fill bit. A full part then carries 160 - 7 = 153 characters,
    // leaving 17 for the second.
    const u16 first = static_cast<u16>((udh.size() * 8 + 6) / 7);
    // The UDL of 7-bit data counts the header's septets as well as the text's.
    EXPECT_EQ(first + n, udl);
    // The header must be in the buffer already. The count returned covers it too, as the whole
    // user data is compared.
    const u16 octets = sms_Pack7Bit(septets, n, ud, first);
    EXPECT_EQ(hex(ud, octets), hex(pdu.data() + ud_at, pdu.size() - ud_at));
    ++done;
  }
  // Guards against an empty tool output, which would skip every check above.
  EXPECT_EQ(done, 2u);
}

// Texts the handset composes, as a PDU tool reads them back: 7-bit when every character is of the
// default alphabet, UCS-2 otherwise, and behind the SOS header.
TEST(Udh, ComposedTextsReadBackAsThePduToolDecodesThem) {
  if (!gammu_present()) SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  struct Case {
    const char* what;
    std::string text;
    bool sos;
    std::uint8_t dcs;
  } k_Cases[] = {
      {"7-bit", "See you at 8 {ok}", false, 0x00},
      {"UCS-2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", false, 0x08},
      {"SOS, 7-bit", "Help! Please call me. I am in an emergency.", true, 0x00},
      {"SOS, UCS-2", "Help \xE2\x82\xAC", true, 0x08},
  };
  for (const Case& c : k_Cases) {
    SCOPED_TRACE(c.what);
    // 0xFF is no expected DCS, so an encoder that does not set it fails the next check.
    std::uint8_t ud[140], dcs = 0xFF, udl = 0;
    if (c.sos)
      sms3_153EncodeSOSMsg(c.text.c_str(), ud, &dcs, &udl);
    else
      sms3_152EncodeNormalSms(c.text.c_str(), ud, &dcs, &udl);
    EXPECT_EQ(dcs, c.dcs);
    // Septets are rounded up to whole octets. "See you at 8 {ok}" has 17 characters, but each
    // brace takes an escape and a second septet: 19 septets, 133 bits, 17 octets.
    const std::size_t octets = dcs == 0 ? (udl * 7u + 7u) / 8u : udl;
    // A DELIVER of that user data from +31641600986 (TP-UDHI for the SOS header). The tool pads
    // its text with NULs for the escaped characters' second septets: they are no text.
    const std::string pdu = std::string("07911326040000f0") + (c.sos ? "44" : "04") + "0b911346610089f600" +
                            hex(&dcs, 1) + "20806291731408" + hex(&udl, 1) + hex(ud, octets);
    const std::string out = gammu("d = gammu.DecodePDU(bytes.fromhex('" + pdu +
                                  "'))\nprint(d['UDH']['Text'].hex())\nprint(d['Text'].rstrip(chr(0)))");
    // The header is printed first, so a text without one comes back behind an empty line.
    EXPECT_EQ(out, std::string(c.sos ? "06020482a682a7" : "") + "\n" + c.text + "\n") << pdu;
  }
}

TEST(Udh, SosHeaderIsFoundElementByElementWithinTheHeader) {
  struct Case {
    const char* what;
    const char* ud;  // TP-UDL, then the header's length and elements
    // Element 02 is accepted here, whereas sms2_35DecodeMessageType gives the same header
    // SMS_TYPE_NORMAL and reports SMS_TYPE_SOS_MSG for element 05. In the last case the element
    // needs six octets and the header's length allows five.
    bool sos;
  } k_Cases[] = {
      {"alone", "09 06 02 04 82a6 82a7 4869", true},
      {"after a concatenation element", "0e 0b 00 03 01 02 01 02 04 82a6 82a7 48", true},
      {"other ports", "09 06 02 04 82a6 82a8 4869", false},
      {"cut by its header's length", "09 05 02 04 82a6 82a7 4869", false},
  };
  for (const Case& c : k_Cases) {
    SCOPED_TRACE(c.what);
    const Bytes b = unhex(c.ud);
    EXPECT_EQ(sms3_185CheckSOSMsg2(b.data(), static_cast<u16>(b.size())), c.sos);
  }
  std::uint8_t h[8] = {};
  ASSERT_EQ(sms3_155WriteSosMsgDataHeader(h), 7);
  EXPECT_EQ(hex(h, 7), "06020482a682a7");
  // This check starts at the header's length, while sms3_185CheckSOSMsg2 above starts at the UDL
  // one octet earlier.
  EXPECT_TRUE(sms_IsSosHeader(h, 7));
}

// A token counts only behind this text: the same token after "Hello" is refused below.
const std::string k_Help = "Help! Please call me. I am in an emergency.";

std::string token_at(const char* date) {
  // One buffer serves both ways: the date goes in and the token replaces it, so it must have the
  // token's size and be writable.
  char t[SOS_TOKEN_TEXT_SIZE + 4] = {};
  std::snprintf(t, sizeof t, "%s", date);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns one.
  EXPECT_EQ(SOS_password(t, nullptr, SOS_MODE_GENERATE), 1);
  return t;
}

TEST(SosToken, ATokenMadeAtADateChecksAsRecentWithinItsWindow) {
  // Dates are two digits each of year, month, day and hour: 29 December 2026, 23:00.
  const std::string token = token_at("26122923");
  ASSERT_EQ(token.size(), 12u);
  EXPECT_EQ(token.substr(0, 2), " (");
  EXPECT_EQ(token.substr(10), ") ");
  const std::string text = k_Help + token;
  struct Case {
    const char* now;
    // Characters after the token. With "4" the token still counts as recent five hours on, where
    // without it three hours are too many.
    const char* tail;
    // The hour alone does not decide: 01:00 is recent on the next day but not on the token's own
    // day, 22 hours earlier.
    int result;
  } k_Cases[] = {
      {"26122923", "", SOS_RESULT_RECENT},  {"26123001", "", SOS_RESULT_RECENT},  // 23:00 and 01:00 the next day
      {"26123002", "", SOS_RESULT_FORMED},  {"26122901", "", SOS_RESULT_FORMED},  // three hours, the same day's 01:00
      {"26122922", "", SOS_RESULT_RECENT},  {"26122821", "", SOS_RESULT_FORMED},  // a clock behind, a day behind
      {"27122923", "", SOS_RESULT_FORMED},                                        // a year later
      {"26123004", "4", SOS_RESULT_RECENT},                                       // a widened window
  };
  for (const Case& c : k_Cases) {
    SCOPED_TRACE(c.now);
    char now[16];
    std::snprintf(now, sizeof now, "%s", c.now);
    EXPECT_EQ(SOS_password(now, (text + c.tail).c_str(), SOS_MODE_CHECK_DATE), c.result);
  }
  // Checking the form needs no date, so null is allowed here.
  EXPECT_EQ(SOS_password(nullptr, text.c_str(), SOS_MODE_CHECK_FORM), SOS_RESULT_FORMED);
  EXPECT_EQ(lk_check_sospassword(text.c_str(), SOS_MODE_CHECK_FORM), 1);
}

TEST(SosToken, MalformedTokensAndDatesGiveNone) {
  const std::string token = token_at("26010108");
  const std::string text = k_Help + token;
  ASSERT_EQ(lk_check_sospassword(text.c_str(), SOS_MODE_CHECK_FORM), 1);
  // Positions 2 to 9 are the eight characters between the parentheses; each is spoiled in turn in
  // a fresh copy, so every one must be checked.
  for (std::size_t i = 2; i < 10; ++i) {
    std::string bad = text;
    bad[k_Help.size() + i] = '*';  // no character of the alphabet
    EXPECT_EQ(SOS_password(nullptr, bad.c_str(), SOS_MODE_CHECK_FORM), 0) << i;
  }
  EXPECT_EQ(lk_check_sospassword(k_Help.c_str(), SOS_MODE_CHECK_FORM), 0) << "no parenthesis";
  EXPECT_EQ(lk_check_sospassword(("Hello" + token).c_str(), SOS_MODE_CHECK_FORM), 0) << "no help text";
  EXPECT_EQ(SOS_password(nullptr, (k_Help + " (Qm7K)").c_str(), SOS_MODE_CHECK_FORM), 0) << "too short";
  // One digit short, one too many, a letter, and nothing at all. A refused date must leave the
  // buffer untouched.
  for (const char* date : {"2612292", "261229231", "2612292x", ""}) {
    char t[SOS_TOKEN_TEXT_SIZE + 4] = {};
    std::snprintf(t, sizeof t, "%s", date);
    EXPECT_EQ(SOS_password(t, nullptr, SOS_MODE_GENERATE), 0) << date;
    EXPECT_STREQ(t, date) << "nothing written";
  }
  // The text passes the form check above, so the 0 comes from the mode.
  EXPECT_EQ(SOS_password(nullptr, text.c_str(), 3), 0);
}

TEST(SosToken, DayCountFromTheBaseDate) {
  struct Case {
    const char* date;
    // The base date 1 January 2000 counts as day 1, which leaves 0 for an invalid date. 1 March
    // 2000 is 31 + 29 + 1 = 61 because 2000 is a leap year; 29 February 2001 does not exist and
    // gives 0.
    int days;
  } k_Cases[] = {{"000101", 1}, {"000301", 61}, {"010101", 367}, {"001231", 366}, {"001301", 0},
                 {"010229", 0}, {"000229", 60}, {"000100", 0},   {"0001", 0},     {"aabbcc", 0}};
  for (const Case& c : k_Cases) EXPECT_EQ(totalDay(c.date), c.days) << c.date;
}

// An SOS text read from a packet, 8-bit and UCS-2: the token recognised after the help text.
TEST(SosToken, SosTextsAreRecognisedInEveryAlphabet) {
  const std::string text = k_Help + token_at("26062512");
  SMS_PACKET eight = packet(k_Plain, k_8Bit, static_cast<std::uint8_t>(text.size()), "");
  std::memcpy(eight.a_Tpdu + SMS_PACKET_TPDU_UD_AT, text.data(), text.size());
  std::string ucs2_hex;
  // Every character is ASCII, so a zero octet in front makes it UCS-2, high octet first.
  for (char ch : text) ucs2_hex += "00" + hex(reinterpret_cast<const std::uint8_t*>(&ch), 1);
  // UCS-2 holds at most 70 characters: the help text and token fit.
  ASSERT_LE(text.size() * 2, 140u);
  SMS_PACKET ucs2 = packet(k_Plain, k_Ucs2, static_cast<std::uint8_t>(text.size() * 2), ucs2_hex);
  SMS_PACKET plain = packet(k_Plain, k_8Bit, 5, "48656c6c6f");
  EXPECT_TRUE(sms2_33DecodeMessageCheckSOS(&eight));
  EXPECT_TRUE(sms2_33DecodeMessageCheckSOS(&ucs2));
  EXPECT_FALSE(sms2_33DecodeMessageCheckSOS(&plain));
}

}  // namespace sms_udh_test
