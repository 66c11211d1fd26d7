// The messaging engine's EMS codec against python3-gammu, an independent TS
// 23.040 implementation: EMS messages that gammu builds (EncodeSMS) parse into
// the expected tags and text; containers that the codec packs decode with
// gammu (DecodePDU, DecodeSMS) to the same parts; tshark's gsm_sms dissector
// finds no malformed element in the packed PDUs. Plus the edges the codec
// guarantees on its own: bounds, malformed elements, more than 12 parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emscodec.h"
#include "emsheap.h"
#include "mg4lib.h"
#include "peer_tool.h"
#include "tshark.h"

namespace {

alignas(8) u8 g_heap[65536];

std::vector<std::string> Run(const std::string& cmd) {
  std::vector<std::string> out;
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    out.push_back(l);
  }
  pclose(f);
  return out;
}

bool HaveGammu() { return !Run("/usr/bin/python3 -c 'import gammu; print(1)' 2>/dev/null").empty(); }

// gammu's SUBMIT PDUs (centre field first, one hexadecimal line each) of EncodeSMS(entries).
std::vector<std::string> GammuEncode(const std::string& entries) {
  const std::string py =
      "import gammu\n"
      "for m in gammu.EncodeSMS({'Entries': " +
      entries +
      "}):\n"
      "  m['SMSC'] = {'Location': 0, 'Number': '+31624000000'}; m['Number'] = '+46708251358'\n"
      "  print(gammu.EncodePDU(m, 'Submit').hex())\n";
  FILE* f = std::fopen("/tmp/emscodec_encode.py", "w");
  if (f == nullptr) return {};
  std::fputs(py.c_str(), f);
  std::fclose(f);
  return Run("/usr/bin/python3 /tmp/emscodec_encode.py 2>&1");
}

std::vector<u8> Hex(const std::string& h) {
  std::vector<u8> v;
  for (size_t i = 0; i + 1 < h.size(); i += 2) v.push_back(static_cast<u8>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return v;
}

std::string ToHex(const u8* b, size_t n) {
  static const char* k = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += k[b[i] >> 4];
    s += k[b[i] & 15];
  }
  return s;
}

// A SUBMIT PDU (centre field first) in the engine's packet layout.
SMS_PACKET ToPacket(const std::string& hex) {
  const std::vector<u8> b = Hex(hex);
  SMS_PACKET p{};
  size_t o = 0;
  const u8 sc = b[o++];
  p.SCAddr.iAddressLen = sc > 0 ? static_cast<u8>(sc - 1) : 0;
  if (sc > 0) {
    p.SCAddr.iAddressType = b[o];
    std::memcpy(p.SCAddr.iAddress, &b[o + 1], sc - 1u);
  }
  o += sc;
  TPDU& t = p.TPDUData;
  t.iHeaderByte1 = b[o++];
  t.iMessRef = b[o++];
  t.iOrigAddrLen = b[o++];
  t.iOrigAddrType = b[o++];
  std::memcpy(t.iOrigAddr, &b[o], (t.iOrigAddrLen + 1u) / 2);
  o += (t.iOrigAddrLen + 1u) / 2;
  t.iPID = b[o++];
  t.iDCS = b[o++];
  const u8 vpf = (t.iHeaderByte1 >> 3) & 3;
  const size_t vp = vpf == 2 ? 1 : vpf == 0 ? 0 : 7;
  std::memcpy(t.iSCTimeStamp, &b[o], vp);
  o += vp;
  t.iUserDataLength = b[o++];
  std::memcpy(t.iUserData, &b[o], b.size() - o);
  return p;
}

std::string Utf8(const u16* t, u16 n) {
  std::string s;
  for (u16 i = 0; i < n; ++i) {
    const u16 c = t[i];
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// One tag as the tests compare it: element, base type, position and the one
// parameter that identifies it (format, sound or animation number, picture
// size, data length).
struct TagView {
  u8 iei;
  u8 base;
  u16 position;
  u32 param;
  bool operator==(const TagView& o) const {
    return iei == o.iei && base == o.base && position == o.position && param == o.param;
  }
};
std::ostream& operator<<(std::ostream& os, const TagView& t) {
  return os << "{0x" << std::hex << int(t.iei) << std::dec << ", " << int(t.base) << ", " << t.position << ", "
            << t.param << "}";
}

u32 Param(const EmsTag* t) {
  switch (t->BaseType) {
    case EMS_FTEXT:
      return t->Params.Text.Format | (t->Params.Text.Length << 8);
    case EMS_PREDEF_SOUND:
      return t->Params.Sound.SoundNumber;
    case EMS_PREDEF_ANIM:
      return t->Params.Picture.Number;
    case EMS_PICTURE:
    case EMS_USER_ANIM:
      return t->Params.Picture.Width | (t->Params.Picture.Height << 8) | (t->Params.Picture.Frames << 16);
    case EMS_USER_MELODY:
      return t->Params.Sound.IMelodyLength;
    default:
      return t->Params.Object.Length;
  }
}

std::vector<TagView> Tags(const EMSTagOps* c) {
  std::vector<TagView> v;
  for (const EmsTag* t = c->pHead; t != nullptr; t = t->pNext)
    v.push_back({t->IEI, t->BaseType, t->Position, Param(t)});
  return v;
}

class EmsCodec : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MemMgr_Initialise(g_heap, sizeof g_heap), 1); }
  void TearDown() override { EXPECT_EQ(MemMgr_BytesInBlocks(), 0) << "the codec left blocks behind"; }

  EMSTagOps* Parse(const std::vector<std::string>& hex) {
    packets_.clear();
    for (const std::string& h : hex) packets_.push_back(ToPacket(h));
    std::vector<SMS_PACKET*> ptrs;
    for (SMS_PACKET& p : packets_) ptrs.push_back(&p);
    EMSTagOps* c = nullptr;
    EXPECT_EQ(EMSParser_ParseFromPDUArray(ptrs.data(), static_cast<u8>(ptrs.size()), &c), ENoError);
    return c;
  }

  std::vector<SMS_PACKET> packets_;
};

std::string Checker(int size) {
  std::string rows;
  for (int y = 0; y < size; ++y) {
    std::string r;
    for (int x = 0; x < size; ++x) r += ((x + y) & 1) ? '.' : '#';
    rows += ",b'" + r + "'";
  }
  return "[{'Type':'PictureImage','Width':" + std::to_string(size) + ",'Height':" + std::to_string(size) +
         ",'XPM':[b'" + std::to_string(size) + " " + std::to_string(size) + " 2 1',b'# c Black',b'. c White'" + rows +
         "]}]";
}

// gammu's EMS messages: the elements arrive as the tags their TS 23.040
// identifiers give, at the positions the elements carry, and the text whole.
TEST_F(EmsCodec, EmsMessagesOfGammuParseIntoTheirTagsAndText) {
  if (!HaveGammu()) SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  struct Case {
    const char* what;
    std::string entries;
    std::string text;
    std::vector<TagView> tags;
  };
  const std::string pic16 = Checker(16), pic32 = Checker(32);
  const std::string anim16 = "[" + pic16.substr(1, pic16.size() - 2) + "]*4";
  const std::string long_text(200, 'B');
  const Case cases[] = {
      // gammu writes a formatting element's start at the end of the text it formats
      // (here 12, not 8); the parser reports the element as written. UCS-2, since
      // gammu's 7-bit EMS text misses the fill bits behind the header.
      {"formatting and a predefined sound",
       "[{'ID':'ConcatenatedTextLong','Buffer':'Hi there'},{'ID':'EMSPredefinedSound','Number':3},"
       "{'ID':'ConcatenatedTextLong','Buffer':'more','Italic':True}], 'Unicode': True",
       "Hi theremore",
       {{0x0B, EMS_PREDEF_SOUND, 8, 3}, {0x0A, EMS_FTEXT, 12, 0x23 | (4 << 8)}}},
      {"predefined animation", "[{'ID':'EMSPredefinedAnimation','Number':2}]", "", {{0x0D, EMS_PREDEF_ANIM, 0, 2}}},
      {"small picture",
       "[{'ID':'EMSFixedBitmap','Bitmap':" + pic16 + "}]",
       "",
       {{0x11, EMS_PICTURE, 0, 16 | 16 << 8 | 1 << 16}}},
      {"large picture",
       "[{'ID':'EMSFixedBitmap','Bitmap':" + pic32 + "}]",
       "",
       {{0x10, EMS_PICTURE, 0, 32 | 32 << 8 | 1 << 16}}},
      {"user animation",
       "[{'ID':'EMSAnimation','Bitmap':" + anim16 + "}]",
       "",
       {{0x0E, EMS_USER_ANIM, 0, 16 | 16 << 8 | 4 << 16}}},
      {"8-bit concatenation", "[{'ID':'ConcatenatedTextLong','Buffer':'" + long_text + "'}]", long_text, {}},
      {"16-bit concatenation", "[{'ID':'ConcatenatedTextLong16bit','Buffer':'" + long_text + "'}]", long_text, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pdus = GammuEncode(c.entries);
    ASSERT_FALSE(pdus.empty()) << c.what;
    for (const std::string& p : pdus)
      ASSERT_EQ(p.find_first_not_of("0123456789abcdef"), std::string::npos) << c.what << ": " << p;
    if (pdus.size() > 1) std::swap(pdus.front(), pdus.back());  // the parts may come in any order
    EMSTagOps* m = Parse(pdus);
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(Utf8(m->pText, m->TextLength), c.text) << c.what;
    EXPECT_EQ(Tags(m), c.tags) << c.what;
    EXPECT_EQ(m->Mode, 0) << c.what;
    EMS_DestroyContainer(m);
  }
}

std::string PacketHex(const SMS_PACKET& p) {
  u8 bytes[200];
  const u16 n = SmsToBytestream(&p, bytes);
  return "00" + ToHex(bytes, n);  // no centre address in front
}

// What gammu reads in PDUs: per PDU "coding|text|part/parts", then per entry of
// DecodeSMS "ID|Number|Bold|Italic|Buffer or picture size".
std::vector<std::string> GammuDecode(const std::vector<std::string>& hex) {
  std::string list;
  for (const std::string& h : hex) list += "'" + h + "',";
  const std::string py =
      "import gammu\n"
      "d = [gammu.DecodePDU(bytes.fromhex(h)) for h in [" +
      list +
      "]]\n"
      "for m in d:\n"
      "  print('PDU|%s|%s|%d/%d' % (m['Coding'], m['Text'], m['UDH']['PartNumber'], m['UDH']['AllParts']))\n"
      "s = gammu.DecodeSMS(d)\n"
      "for e in (s['Entries'] if s else []):\n"
      "  b = e['Bitmap'][0] if e['Bitmap'] else None\n"
      "  extra = '%s/%d' % (b['XPM'][0].decode(), len(e['Bitmap'])) if b else (e['Buffer'] if isinstance(e['Buffer'], "
      "str) else '')\n"
      "  print('%s|%d|%d|%d|%s' % (e['ID'], e['Number'], e['Bold'], e['Italic'], extra))\n";
  FILE* f = std::fopen("/tmp/emscodec_decode.py", "w");
  if (f == nullptr) return {};
  std::fputs(py.c_str(), f);
  std::fclose(f);
  return Run("/usr/bin/python3 /tmp/emscodec_decode.py 2>&1");
}

// A container in PDU mode built tag by tag, as the tag manager hands it over.
class Message {
 public:
  explicit Message(const std::u16string& text, u8 coding = 1) {
    c_ = static_cast<EMSTagOps*>(MemMgr_Allocate(sizeof(EMSTagOps)));
    std::memset(static_cast<void*>(c_), 0, sizeof *c_);
    c_->Coding = coding;
    c_->pText = static_cast<u16*>(MemMgr_Allocate((text.size() + 1) * 2));
    for (size_t i = 0; i < text.size(); ++i) c_->pText[i] = text[i];
    c_->pText[text.size()] = 0;
    c_->TextLength = static_cast<u16>(text.size());
  }
  ~Message() { EMS_DestroyContainer(c_); }
  EmsTag* Add(u8 base, u16 position, u16 data = 0) {
    auto* t = static_cast<EmsTag*>(MemMgr_Allocate(sizeof(EmsTag)));
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->BaseType = base;
    t->Position = position;
    if (data > 0) {
      t->Params.Object.pData = static_cast<u8*>(MemMgr_Allocate(data));
      for (u16 i = 0; i < data; ++i) t->Params.Object.pData[i] = static_cast<u8>(i * 37 + 11);
      t->Params.Object.Length = data;
    }
    InsertTagIntoList(c_, t);
    return t;
  }
  EmsTag* Format(u16 position, u16 length, u8 format) {
    EmsTag* t = Add(EMS_FTEXT, position);
    t->IEI = IEI_TEXT_FORMAT;
    t->Params.Text.Length = length;
    t->Params.Text.Format = format;
    return t;
  }
  EmsTag* Picture(u16 position, u8 w, u8 h, u8 frames = 1) {
    EmsTag* t = Add(frames > 1 ? EMS_USER_ANIM : EMS_PICTURE, position, static_cast<u16>(w * h / 8 * frames));
    t->Params.Picture = {0, frames, 1, w, h, 0, static_cast<u16>(frames > 1 ? 500 : 0), t->Params.Object.pData};
    return t;
  }
  EMSTagOps* operator->() { return c_; }
  EMSTagOps* get() { return c_; }

 private:
  EMSTagOps* c_;
};

std::vector<std::string> Packed(EMSTagOps* c, BUILDMSG* b, u8 forward = 1) {
  std::vector<std::string> hex;
  EXPECT_EQ(EMS_PackWithForwarding(c, b, forward, 1), ENoError);
  for (SMS_PACKET_LIST* p = b->pTpdu; p != nullptr; p = p->next) hex.push_back(PacketHex(p->packet));
  EXPECT_EQ(hex.size(), b->Total);
  return hex;
}

// tshark's gsm_sms (inside an RP-DATA from the handset) on every packed PDU:
// no malformed element, no error.
void ExpectTsharkClean(const std::vector<std::string>& hex, const char* what) {
  if (!tshark::present()) return;
  std::vector<std::vector<u8>> rps;
  for (const std::string& h : hex) {
    const std::vector<u8> tpdu = Hex(h.substr(2));
    std::vector<u8> rp = {0x00, 0x01, 0x00, 0x07, 0x91, 0x13,
                          0x26, 0x04, 0x00, 0x00, 0xF0, static_cast<u8>(tpdu.size())};
    rp.insert(rp.end(), tpdu.begin(), tpdu.end());
    rps.push_back(rp);
  }
  const std::string text = tshark::dissect_all(rps, "gsm_a_rp");
  EXPECT_NE(text.find("GSM SMS TPDU"), std::string::npos) << what << "\n" << text;
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << what << "\n" << text;
  EXPECT_EQ(text.find("Expert Info (Error"), std::string::npos) << what << "\n" << text;
}

std::u16string Repeat(const char* pattern, size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>(pattern[i % std::strlen(pattern)]);
  return s;
}
std::string Narrow(const std::u16string& s) {
  std::string o;
  for (char16_t c : s) o += static_cast<char>(c);
  return o;
}

// Containers packed by the codec read in gammu as the same parts: text, part
// numbers, and the EMS elements (DecodeSMS's entries) in order.
TEST_F(EmsCodec, PackedMessagesDecodeWithGammuToTheSameParts) {
  if (!HaveGammu()) SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  {
    Message m(u"Hello bold world");
    m.Add(EMS_PREDEF_ANIM, 0)->Params.Picture.Number = 7;
    m.Format(6, 4, 0x13);
    m.Add(EMS_PREDEF_SOUND, 11)->Params.Sound.SoundNumber = 5;
    m.Picture(16, 16, 16);
    BUILDMSG b{};
    const std::vector<std::string> hex = Packed(m.get(), &b);
    ASSERT_EQ(hex.size(), 1u);
    EXPECT_EQ(b.pTpdu->packet.TPDUData.iDCS, EMS_CODING_GSM7);
    const std::vector<std::string> g = GammuDecode(hex);
    const std::vector<std::string> want = {"PDU|Default_No_Compression|Hello bold world|-1/-1",
                                           "EMSPredefinedAnimation|7|0|0|",
                                           "ConcatenatedTextLong|4|1|0|Hello bold ",
                                           "EMSPredefinedSound|5|0|0|",
                                           "ConcatenatedTextLong|0|0|0|world",
                                           "EMSFixedBitmap|0|0|0|16 16 2 1/1"};
    EXPECT_EQ(g, want);
    // The header as TS 23.040 lays it out: animation 7 at 0, bold (0x10, default alignment 3)
    // over 6..9, sound 5 at 11, a 16 x 16 picture at 16.
    const std::string udh = hex[0].substr(hex[0].find("000048") + 6, 2 * 16);
    EXPECT_EQ(udh, "300d0200070a030604130b020b051121");
    ExpectTsharkClean(hex, "formatted text with objects");
    FreeSMS_PACKET_LIST(b.pTpdu);
  }
  {
    // 400 characters with a large picture and a user animation: concatenated parts.
    const std::u16string text = Repeat("The quick brown fox jumps over the lazy dog. ", 400);
    Message m(text);
    m.Picture(100, 32, 32);
    m.Picture(250, 16, 16, 4);
    BUILDMSG b{};
    const std::vector<std::string> hex = Packed(m.get(), &b);
    ASSERT_GE(hex.size(), 4u);
    const std::vector<std::string> g = GammuDecode(hex);
    ASSERT_GE(g.size(), hex.size());
    // The parts' texts in order make the message (gammu names the part numbers only of
    // parts whose header holds nothing else; tshark reads them all below).
    std::string joined;
    for (size_t i = 0; i < hex.size(); ++i) {
      const std::string& l = g[i];
      const size_t bar = l.rfind('|');
      joined += l.substr(l.find('|', 4) + 1, bar - l.find('|', 4) - 1);
    }
    EXPECT_EQ(joined, Narrow(text));
    std::vector<std::string> ids;
    for (size_t i = hex.size(); i < g.size(); ++i) ids.push_back(g[i].substr(0, g[i].find('|')));
    EXPECT_NE(std::find(ids.begin(), ids.end(), "EMSFixedBitmap"), ids.end()) << ::testing::PrintToString(g);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "EMSAnimation"), ids.end()) << ::testing::PrintToString(g);
    ExpectTsharkClean(hex, "concatenated with pictures");
    FreeSMS_PACKET_LIST(b.pTpdu);
  }
  {
    // Text outside the default alphabet goes as UCS-2.
    Message m(u"\u041f\u0440\u0438\u0432\u0435\u0442 world");
    m.Format(0, 6, 0x23);
    BUILDMSG b{};
    const std::vector<std::string> hex = Packed(m.get(), &b);
    ASSERT_EQ(hex.size(), 1u);
    EXPECT_EQ(b.pTpdu->packet.TPDUData.iDCS, EMS_CODING_UCS2);
    const std::vector<std::string> g = GammuDecode(hex);
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g[0], "PDU|Unicode_No_Compression|\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 world|-1/-1");
    ExpectTsharkClean(hex, "UCS-2");
    FreeSMS_PACKET_LIST(b.pTpdu);
  }
}

// What gammu has no reader for is checked against TS 23.040's layout and read
// back: an iMelody user melody, an extended vCard object running over three
// parts, and objects that may not be forwarded.
TEST_F(EmsCodec, MelodiesExtendedObjectsAndForwardingLockFollowTheLayout) {
  const char* melody = "BEGIN:IMELODY\r\nVERSION:1.2\r\nFORMAT:CLASS1.0\r\nMELODY:c2d2e2\r\nEND:IMELODY\r\n";
  const u16 mlen = static_cast<u16>(std::strlen(melody));
  Message m(u"Tune and card");
  EmsTag* tune = m.Add(EMS_USER_MELODY, 4, mlen);
  std::memcpy(tune->Params.Object.pData, melody, mlen);
  tune->Params.Sound = {255, tune->Params.Object.pData, mlen, nullptr, 0};
  EmsTag* card = m.Add(EMS_VCARD, 13, 300);
  EmsTag* locked = m.Add(EMS_PREDEF_SOUND, 0);
  locked->Params.Sound.SoundNumber = 2;
  locked->Flags = k_EmsFlagNoForward;
  BUILDMSG b{};
  std::vector<std::string> hex = Packed(m.get(), &b);
  ASSERT_GE(hex.size(), 3u);  // 300 octets of card need three parts at least
  EXPECT_FALSE(b.strip);
  const SMS_PACKET& first = b.pTpdu->packet;
  // Part 1: concatenation, the locked sound behind its distribution indicator, the melody.
  const u8* ud = first.TPDUData.iUserData;
  EXPECT_EQ(ud[1], IEI_CONCAT8);
  EXPECT_EQ(ud[4], hex.size());  // parts
  EXPECT_EQ(ud[5], 1);
  const u8 odi[] = {IEI_ODI, 2, 1, 1, IEI_PREDEF_SOUND, 2, 0, 2};
  EXPECT_EQ(std::memcmp(ud + 6, odi, sizeof odi), 0);
  EXPECT_EQ(ud[14], IEI_USER_SOUND);
  EXPECT_EQ(ud[15], mlen + 1);
  EXPECT_EQ(ud[16], 4);
  EXPECT_EQ(std::memcmp(ud + 17, melody, mlen), 0);
  // The card's continuation leads every later part's elements (behind the concatenation).
  for (SMS_PACKET_LIST* p = b.pTpdu->next; p != nullptr; p = p->next)
    EXPECT_EQ(p->packet.TPDUData.iUserData[6], IEI_EXT_OBJECT);
  ExpectTsharkClean(hex, "melody and extended object");
  // Read back: the same objects, the card whole.
  std::vector<SMS_PACKET*> parts;
  for (SMS_PACKET_LIST* p = b.pTpdu; p != nullptr; p = p->next) parts.insert(parts.begin(), &p->packet);
  EMSTagOps* back = nullptr;
  ASSERT_EQ(EMSParser_ParseFromPDUArray(parts.data(), static_cast<u8>(parts.size()), &back), ENoError);
  EXPECT_EQ(Utf8(back->pText, back->TextLength), "Tune and card");
  const std::vector<TagView> want = {{IEI_PREDEF_SOUND, EMS_PREDEF_SOUND, 0, 2},
                                     {IEI_USER_SOUND, EMS_USER_MELODY, 4, mlen},
                                     {IEI_EXT_OBJECT, EMS_VCARD, 13, 300}};
  EXPECT_EQ(Tags(back), want);
  EXPECT_EQ(back->pHead->Flags, k_EmsFlagNoForward);
  const EmsTag* got_card = back->pHead->pNext->pNext;
  ASSERT_NE(got_card, nullptr);
  EXPECT_EQ(std::memcmp(got_card->Params.Object.pData, card->Params.Object.pData, 300), 0);
  EMS_DestroyContainer(back);
  FreeSMS_PACKET_LIST(b.pTpdu);

  // Without forwarding the locked sound stays out.
  BUILDMSG s{};
  hex = Packed(m.get(), &s, 0);
  EXPECT_TRUE(s.strip);
  EXPECT_EQ(hex[0].find("170201010b02"), std::string::npos);
  std::vector<SMS_PACKET*> sparts;
  for (SMS_PACKET_LIST* p = s.pTpdu; p != nullptr; p = p->next) sparts.push_back(&p->packet);
  ASSERT_EQ(EMSParser_ParseFromPDUArray(sparts.data(), static_cast<u8>(sparts.size()), &back), ENoError);
  ASSERT_NE(back->pHead, nullptr);
  EXPECT_EQ(back->pHead->BaseType, EMS_USER_MELODY);
  EMS_DestroyContainer(back);
  FreeSMS_PACKET_LIST(s.pTpdu);
}

// A part in the engine's layout with 8-bit user data (header, then text).
SMS_PACKET Raw(const std::vector<u8>& udh, const std::string& text, u8 dcs = 0x04) {
  SMS_PACKET p{};
  p.TPDUData.iHeaderByte1 = udh.empty() ? 0x00 : 0x40;  // SMS-DELIVER
  p.TPDUData.iDCS = dcs;
  size_t o = 0;
  if (!udh.empty()) {
    p.TPDUData.iUserData[o++] = static_cast<u8>(udh.size());
    for (u8 b : udh) p.TPDUData.iUserData[o++] = b;
  }
  for (char c : text) p.TPDUData.iUserData[o++] = static_cast<u8>(c);
  p.TPDUData.iUserDataLength = static_cast<u8>(o);
  return p;
}

// Elements whose length is impossible are dropped, unknown ones kept whole, an
// element running past the header ends it, and a user-data length past the 140
// octets a part holds is cut there.
TEST_F(EmsCodec, MalformedAndUnknownElementsAreDroppedOrKept) {
  struct Case {
    const char* what;
    std::vector<u8> udh;
    std::vector<TagView> tags;
  };
  const Case cases[] = {
      {"predefined sound of 3 octets", {0x0B, 3, 0, 1, 2}, {}},
      {"small picture one octet short",
       [] {
         std::vector<u8> v = {0x11, 32, 0};
         v.resize(2 + 32, 0xAA);
         return v;
       }(),
       {}},
      {"variable picture whose size disagrees", {0x12, 5, 0, 1, 3, 0xFF, 0xFF}, {}},
      {"unknown element kept",
       {0x24, 3, 9, 8, 7, 0x0B, 2, 1, 4},
       {{0x24, EMS_NOT_A_TAG, 0, 3}, {0x0B, EMS_PREDEF_SOUND, 1, 4}}},
      {"element reaching past the header", {0x0B, 2, 0, 1, 0x0D, 9, 0, 1}, {{0x0B, EMS_PREDEF_SOUND, 0, 1}}},
      {"extended object announcing more than it brings", {0x14, 9, 1, 0, 50, 0, 0x09, 0, 0, 'B', 'E'}, {}},
  };
  for (const Case& c : cases) {
    SMS_PACKET p = Raw(c.udh, "Hello");
    SMS_PACKET* one = &p;
    EMSTagOps* m = nullptr;
    ASSERT_EQ(EMSParser_ParseFromPDUArray(&one, 1, &m), ENoError) << c.what;
    EXPECT_EQ(Utf8(m->pText, m->TextLength), "Hello") << c.what;
    EXPECT_EQ(Tags(m), c.tags) << c.what;
    EMS_DestroyContainer(m);
  }
  // A header longer than the user data: nothing of that part.
  SMS_PACKET bad = Raw({0x0B, 2, 0, 1}, "Hi");
  bad.TPDUData.iUserData[0] = 200;
  SMS_PACKET* one = &bad;
  EMSTagOps* m = nullptr;
  ASSERT_EQ(EMSParser_ParseFromPDUArray(&one, 1, &m), ENoError);
  EXPECT_EQ(m->TextLength, 0);
  EXPECT_EQ(m->pHead, nullptr);
  EMS_DestroyContainer(m);
  // A user-data length of 255 octets reads the 140 the part holds.
  SMS_PACKET big = Raw({}, std::string(140, 'x'));
  big.TPDUData.iUserDataLength = 255;
  one = &big;
  ASSERT_EQ(EMSParser_ParseFromPDUArray(&one, 1, &m), ENoError);
  EXPECT_EQ(m->TextLength, 140);
  EMS_DestroyContainer(m);
  EXPECT_EQ(EMSParser_ParseFromPDUArray(&one, 0, &m), EBadArgument);
  EXPECT_EQ(EMSParser_ParseFromPDUArray(&one, 1, nullptr), ENullsForbidden);
}

// A message of 14 parts (a sender may announce more than the 12 a message holds):
// the first 12 by sequence number are read, the rest is absent.
TEST_F(EmsCodec, AMessageOfMoreThanTwelvePartsKeepsItsFirstTwelve) {
  std::vector<SMS_PACKET> parts;
  for (u8 i = 1; i <= 14; ++i)
    parts.push_back(Raw({0x00, 3, 0x42, 14, i}, std::string(1, static_cast<char>('a' + i - 1))));
  std::vector<SMS_PACKET*> ptrs;
  for (SMS_PACKET& p : parts) ptrs.push_back(&p);
  std::reverse(ptrs.begin(), ptrs.begin() + 12);  // the first twelve given in reverse
  EMSTagOps* m = nullptr;
  ASSERT_EQ(EMSParser_ParseFromPDUArray(ptrs.data(), static_cast<u8>(ptrs.size()), &m), ENoError);
  EXPECT_EQ(Utf8(m->pText, m->TextLength), "abcdefghijkl");
  EMS_DestroyContainer(m);
}

// Packing limits: at most 12 parts; an empty message is one empty part; a
// container in viewer/editor mode is refused; every part within 140 octets.
TEST_F(EmsCodec, PackingStaysWithinTwelvePartsOfOneHundredFortyOctets) {
  {
    Message m(Repeat("x", 12 * 153 + 1));
    BUILDMSG b{};
    EXPECT_EQ(EMS_Packer(m.get(), &b), ENotEnoughSpaceForSMS);
    EXPECT_EQ(b.pTpdu, nullptr);
  }
  {
    Message m(Repeat("x", 12 * 153));
    BUILDMSG b{};
    ASSERT_EQ(EMS_Packer(m.get(), &b), ENoError);
    EXPECT_EQ(b.Total, 12);
    u8 bytes[200];
    for (SMS_PACKET_LIST* p = b.pTpdu; p != nullptr; p = p->next) {
      EXPECT_EQ(p->packet.TPDUData.iUserDataLength, 160);
      EXPECT_GT(SmsToBytestream(&p->packet, bytes), 0);
    }
    FreeSMS_PACKET_LIST(b.pTpdu);
  }
  {
    Message m(u"");
    BUILDMSG b{};
    ASSERT_EQ(EMS_Packer(m.get(), &b), ENoError);
    EXPECT_EQ(b.Total, 1);
    EXPECT_EQ(b.pTpdu->packet.TPDUData.iUserDataLength, 0);
    FreeSMS_PACKET_LIST(b.pTpdu);
    m->Mode = 1;
    EXPECT_EQ(EMS_Packer(m.get(), &b), EBadArgument);
    m->Mode = 0;
  }
}

TEST_F(EmsCodec, CodingTableAndKeptPdusAndTheEngineStart) {
  EXPECT_EQ(EMS_CodingToDcs(EMS_CODING_GSM7_ALT), 0x00);
  EXPECT_EQ(EMS_CodingToDcs(EMS_CODING_UCS2), 0x08);
  struct Case {
    u8 dcs;
    u8 alphabet;
  };
  // TS 23.038 clause 4.
  for (const Case& c : {Case{0x00, EMS_ALPHABET_GSM7}, Case{0x08, EMS_ALPHABET_UCS2}, Case{0x04, EMS_ALPHABET_8BIT},
                        Case{0x11, EMS_ALPHABET_GSM7}, Case{0x19, EMS_ALPHABET_UCS2}, Case{0x24, EMS_ALPHABET_8BIT},
                        Case{0xC8, EMS_ALPHABET_GSM7}, Case{0xE0, EMS_ALPHABET_UCS2}, Case{0xF4, EMS_ALPHABET_8BIT},
                        Case{0xF1, EMS_ALPHABET_GSM7}}) {
    EXPECT_EQ(EMS_DcsAlphabet(c.dcs), c.alphabet) << int(c.dcs);
  }
  PDU_ASM_Reset();
  SMS_PACKET p = Raw({}, "x");
  for (int i = 0; i < 12; ++i) EXPECT_EQ(PDU_ASM_StoreSMSPacket(&p, 1), ENoError);
  EXPECT_EQ(PDU_ASM_StoreSMSPacket(&p, 1), ENoMoreSlots);
  EXPECT_EQ(PDU_ASM_Count(), 12);
  EXPECT_EQ(PDU_ASM_StoreSMSPacket(&p, 0), ENoError);
  EXPECT_EQ(PDU_ASM_Count(), 1);
  PDU_ASM_Reset();

  static u8 heap[k_Mg4EngineHeapSize];
  EXPECT_EQ(DVT_TracePostMessage(1, V3_EMG4_FileOpDone, 0), V3_ENotInitialised);
  ASSERT_EQ(DAL_ApplicationInitialise(heap, k_Mg4EngineHeapSize), V3_ENoError);
  EXPECT_EQ(DVT_TracePostMessage(1, V3_EMG4_FileOpDone, 7), V3_ENoError);
  V3_POSTED_EVENT e{};
  ASSERT_TRUE(DVT_TakePostedMessage(&e));
  EXPECT_EQ(e.event, V3_EMG4_FileOpDone);
  EXPECT_EQ(e.data, 7u);
  EXPECT_FALSE(DVT_TakePostedMessage(&e));
  DAL_ApplicationUnInitialise();
  EXPECT_FALSE(DAL_ApplicationIsRunning());
}

}  // namespace
