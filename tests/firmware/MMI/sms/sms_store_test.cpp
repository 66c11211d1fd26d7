// The handset's message store on a booted handset with its file volume: the file
// "/app/sms.dat" after each sequence of operations, byte for byte, against slots laid out by
// hand (status, centre field, first octet, reference, address, PID, DCS, time, UDL, user data,
// report fields, "DEADBEEF"); every stored DELIVER read back by python3-gammu and by tshark's
// gsm_sms dissector; and a file layer that fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "file_rig.h"
#include "gfl.h"
#include "peer_tool.h"
#include "smsstore.h"
#include "smsudh.h"
#include "spmcodec.h"
#include "tfs.h"
#include "tshark.h"

namespace sms_store_test {

using Bytes = std::vector<std::uint8_t>;

Bytes unhex(const std::string& h) {
  Bytes b;
  std::string d;
  for (char c : h)
    if (c != ' ') d += c;
  for (std::size_t i = 0; i + 1 < d.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoul(d.substr(i, 2), nullptr, 16)));
  return b;
}
std::string hex(const Bytes& b) {
  std::string s;
  char x[3];
  for (std::uint8_t v : b) std::snprintf(x, sizeof x, "%02X", v), s += x;
  return s;
}

// A DELIVER as the network brings it (3GPP TS 27.005's example "How are you?" from
// +31641600986 through the centre +31624000000): centre field, then the TPDU, whose PID, centre
// and originator a case may change.
struct Deliver {
  std::string sca = "07911326040000F0", oa = "0B911346610089F6", pid = "00", text_ud = "0CC8F71D14969741F977FD07";
  std::string pdu() const { return sca + "04" + oa + pid + "00" + "20806291731408" + text_ud; }
};
const char* k_Scts = "20806291731408";
const char* k_OtherSca = "07911326040000F1";  // +31624000001

// The slot a received DELIVER takes (the layout of the slot, field by field).
Bytes slot_of(std::uint8_t status, const Deliver& d) {
  Bytes s(SMS_ME_SLOT_SIZE, 0xFF);
  s[0] = 0;
  s[1] = status;
  const Bytes sca = unhex(d.sca), oa = unhex(d.oa), ud = unhex(d.text_ud.substr(2));
  std::copy(sca.begin(), sca.end(), s.begin() + 2);
  s[14] = 0x04;  // first octet: DELIVER, no more messages to send
  std::copy(oa.begin(), oa.end(), s.begin() + 16);
  s[28] = unhex(d.pid)[0];
  s[29] = 0x00;
  const Bytes t = unhex(k_Scts);
  std::copy(t.begin(), t.end(), s.begin() + 30);
  s[37] = unhex(d.text_ud.substr(0, 2))[0];
  std::copy(ud.begin(), ud.end(), s.begin() + 38);
  std::fill(s.begin() + 178, s.begin() + 187, 0);  // TP-DT, TP-ST, TP-PI: none
  std::memcpy(s.data() + 190, "DEADBEEF", 8);
  return s;
}
Bytes empty_file() { return Bytes(SMS_ME_FILE_SIZE, 0xFF); }
void put_slot(Bytes& file, unsigned n, const Bytes& slot) {
  std::copy(slot.begin(), slot.end(), file.begin() + n * 198);
}
Bytes slot_at(const Bytes& file, unsigned n) { return Bytes(file.begin() + n * 198, file.begin() + (n + 1) * 198); }

// The supervisor's indication of a received DELIVER (its decoded form).
t_spm_AppiReceiveMsgInd indication(const Deliver& d) {
  Bytes rec = unhex(d.pdu());
  rec.insert(rec.begin(), 3);
  rec.resize(SPM_PDU_SIZE, 0xFF);
  t_spm_Sms m;
  EXPECT_EQ(spm2_2DecodeStatusLed(rec.data(), static_cast<u16>(rec.size()), &m), SPM_OK) << d.pdu();
  t_spm_AppiReceiveMsgInd ind;
  std::memset(&ind, 0, sizeof ind);
  ind.v_ExtendedMsg = SPM_EXT_HANDSET;
  ind.v_MessageStatus = 3;
  ind.s_ServCentAdd = m.s_ServCentAdd;
  ind.u_MsgTPDU = m.u_SmsTPDU.u_MsgTPDU;
  return ind;
}

// A slot's DELIVER as a PDU a tool reads: the centre field, then the TPDU (first octet, the
// originator over its own length, PID, DCS, time stamp, UDL and the user data it covers).
Bytes wire_pdu(const Bytes& s) {
  Bytes p(s.begin() + 2, s.begin() + 3 + s[2]);
  p.push_back(s[14]);
  p.insert(p.end(), s.begin() + 16, s.begin() + 16 + 2 + (s[16] + 1) / 2);
  p.insert(p.end(), s.begin() + 28, s.begin() + 38);
  p.insert(p.end(), s.begin() + 38, s.begin() + 38 + (s[37] * 7 + 7) / 8);
  return p;
}

std::string gammu_decoded(const Bytes& pdu) {
  std::string out;
  FILE* f = popen(("/usr/bin/python3 -c \"import gammu; d = gammu.DecodePDU(bytes.fromhex('" + hex(pdu) +
                   "')); print(d['Number']); print(d['SMSC']['Number']); print(d['Text'])\" 2>/dev/null")
                      .c_str(),
                  "r");
  if (f == nullptr) return out;
  char line[512];
  while (std::fgets(line, sizeof line, f) != nullptr) out += line;
  pclose(f);
  return out;
}
bool gammu_present() { return std::system("/usr/bin/python3 -c 'import gammu' >/dev/null 2>&1") == 0; }

// tshark's gsm_sms fields of a DELIVER carried in an RP-DATA from the network (GSM 04.11 7.3.1.1).
std::string tshark_fields(const Bytes& pdu) {
  const std::uint8_t sc = pdu[0];
  Bytes rp = {0x01, 0x01};
  rp.insert(rp.end(), pdu.begin(), pdu.begin() + 1 + sc);
  rp.push_back(0x00);
  rp.push_back(static_cast<std::uint8_t>(pdu.size() - 1 - sc));
  rp.insert(rp.end(), pdu.begin() + 1 + sc, pdu.end());
  std::string out =
      tshark::read_pdus({rp}, "gsm_a_rp", "-T fields -e gsm_sms.tp-mti -e gsm_sms.tp-oa -e gsm_sms.sms_text");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class Store : public ::testing::Test {
 protected:
  file_rig::Rig rig;
  void SetUp() override { ASSERT_TRUE(rig.volume_ready()); }

  // Runs fn in a task (as the store's callers do) until it returns, in simulated time: a step of
  // many flash operations (a volume filled, its space collected) may take minutes of it.
  void in_task(const std::function<void()>& fn) {
    bool done = false;
    rig.call_in(file_rig::kCaller, [&] {
      fn();
      done = true;
    });
    for (int i = 0; i < 400 && !done; ++i) rig.settle();
    for (int i = 0; i < 600 && !done; ++i) rig.settle_long();
    ASSERT_TRUE(done);
  }
  // The file as the volume holds it ("missing": empty).
  Bytes file() {
    Bytes b;
    in_task([&] {
      t_gfl_FILE* f = gfl02_02Fopen(TFS3FsFiles[TFS_SMS_FILE], "rb");
      if (f == nullptr) return;
      b.resize(SMS_ME_FILE_SIZE + 10);
      const t_gfl_size_t n = gfl02_03Fread(b.data(), 1, static_cast<t_gfl_size_t>(b.size()), f);
      b.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      gfl02_01Fclose(f);
    });
    return b;
  }
  void put_file(const Bytes& b) {
    in_task([&] { ASSERT_EQ(tfsWriteOneFile(TFS_SMS_FILE, b.data(), static_cast<u32>(b.size())), 0); });
  }
  void load() {
    in_task([] {
      sms_me_Reset();
      sms1_3MeInit();
    });
    ASSERT_TRUE(sms3_72InitDone());
  }
  t_sms_MeResult receive(const Deliver& d, u16* slot = nullptr, bool* replaced = nullptr) {
    t_sms_MeResult r = SMS_ME_REFUSED;
    const t_spm_AppiReceiveMsgInd ind = indication(d);
    u16 s = 0;
    bool rep = false;
    in_task([&] { r = sms3_50ReceiveNewMsg(ind, &s, &rep); });
    if (slot != nullptr) *slot = s;
    if (replaced != nullptr) *replaced = rep;
    return r;
  }
};

TEST_F(Store, AMissingFileLoadsEmptyAndIsWrittenAsOneHundredFreeSlots) {
  EXPECT_TRUE(file().empty()) << "no file before the load";
  load();
  EXPECT_EQ(file(), empty_file());
  EXPECT_EQ(sms2_6GetNumOfMeFreeSlot(), 100);
  EXPECT_EQ(sms2_55GetSmsDataFileSize(), 19800);
}

// Receptions after a given file: the file afterwards, slot by slot.
TEST_F(Store, ReceptionsGoToTheFirstFreeSlotAndReplaceOnlyTheSameKindSenderAndCentre) {
  Deliver plain, r41, r42, other_sc, no_oa;
  r41.pid = "41";
  r41.text_ud = "03C8F71D";  // "How"
  r42.pid = "42";
  other_sc = r41;
  other_sc.sca = k_OtherSca;
  no_oa.oa = "0081";
  no_oa.pid = "41";
  struct Case {
    const char* what;
    std::vector<Deliver> stored;  // in slots 0, 1 ... (status 1)
    Deliver received;
    unsigned slot;
    bool replaced;
  } k_Cases[] = {
      {"a plain message into an empty store", {}, plain, 0, false},
      {"a plain message after two", {plain, plain}, plain, 2, false},
      {"PID 0x41 over the stored PID 0x41 of the same originator and centre", {plain, r41}, r41, 1, true},
      {"PID 0x42 is another kind: a new message", {r41}, r42, 1, false},
      {"another centre: a new message", {r41}, other_sc, 1, false},
      {"an empty originator replaces nothing", {no_oa}, no_oa, 1, false},
  };
  for (const Case& c : k_Cases) {
    SCOPED_TRACE(c.what);
    Bytes before = empty_file();
    for (unsigned i = 0; i < c.stored.size(); ++i) put_slot(before, i, slot_of(1, c.stored[i]));
    put_file(before);
    load();
    u16 slot = 0xFFFF;
    bool replaced = !c.replaced;
    ASSERT_EQ(receive(c.received, &slot, &replaced), SMS_ME_OK);
    EXPECT_EQ(slot, c.slot);
    EXPECT_EQ(replaced, c.replaced);
    Bytes want = before;
    put_slot(want, c.slot, slot_of(3, c.received));
    EXPECT_EQ(file(), want);
    EXPECT_EQ(ga_sms_MeStatus[c.slot], 3);
    EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), c.stored.size() + (c.replaced ? 0 : 1));
  }
}

TEST_F(Store, StoredDeliversReadBackAsTheNetworkSentThem) {
  if (!tshark::present()) return;
  if (!gammu_present()) SKIP_WITHOUT_PEER_TOOL("python3-gammu not installed");
  load();
  Deliver plain, replace;
  replace.pid = "41";
  ASSERT_EQ(receive(plain), SMS_ME_OK);
  ASSERT_EQ(receive(replace), SMS_ME_OK);
  const Bytes f = file();
  ASSERT_EQ(f.size(), 19800u);
  for (unsigned n : {0u, 1u}) {
    SCOPED_TRACE(n);
    const Bytes pdu = wire_pdu(slot_at(f, n));
    EXPECT_EQ(gammu_decoded(pdu), "+31641600986\n+31624000000\nHow are you?\n") << hex(pdu);
    EXPECT_EQ(tshark_fields(pdu), "0\t31641600986\tHow are you?") << hex(pdu);
  }
}

TEST_F(Store, SlotsThatAreNoMessagesAreFreeAndTheStatusHighOctetIsIgnored) {
  Deliver d;
  Bytes before = empty_file();
  Bytes bad_marker = slot_of(3, d), bad_status = slot_of(4, d), high = slot_of(1, d);
  bad_marker[197] = 'X';
  high[0] = 0x01;  // 0x0103 would be read as 0x03 by a reader of the low octet only: status 1 here
  put_slot(before, 0, bad_marker);
  put_slot(before, 1, bad_status);
  put_slot(before, 2, high);
  put_file(before);
  load();
  EXPECT_EQ(ga_sms_MeStatus[0], 0);
  EXPECT_EQ(ga_sms_MeStatus[1], 0);
  EXPECT_EQ(ga_sms_MeStatus[2], 1);
  // The next message takes the first of them.
  u16 slot = 0xFFFF;
  ASSERT_EQ(receive(d, &slot), SMS_ME_OK);
  EXPECT_EQ(slot, 0);
  Bytes want = before;
  put_slot(want, 0, slot_of(3, d));
  EXPECT_EQ(file(), want);
}

TEST_F(Store, TheLastSlotIsNinetyNineAndAFullStoreKeepsNothing) {
  Deliver d;
  Bytes before = empty_file();
  for (unsigned i = 0; i < 99; ++i) put_slot(before, i, slot_of(1, d));
  put_file(before);
  load();
  u16 slot = 0;
  ASSERT_EQ(receive(d, &slot), SMS_ME_OK);
  EXPECT_EQ(slot, 99);
  EXPECT_TRUE(sms2_5IsMeMemoryFull());
  const Bytes full = file();
  EXPECT_EQ(receive(d, &slot), SMS_ME_FULL);
  EXPECT_EQ(slot, SMS_ME_NO_SLOT);
  EXPECT_EQ(file(), full);
}

// A packet of the editor (a SUBMIT to +46708251358, "hellohello", 3GPP TS 27.005's example).
SMS_PACKET submit_packet(std::uint8_t part, std::uint8_t parts) {
  SMS_PACKET p;
  std::memset(&p, 0xFF, sizeof p);
  const Bytes t = unhex("41 00 0B 91 64 07 28 15 53 F8 FF FF FF FF 00 00 00 00 00 00 00 00 00 11");
  std::memcpy(p.a_Tpdu, t.data(), t.size());
  const Bytes ud = unhex("05 00 03 2A");
  std::memcpy(p.a_Tpdu + 24, ud.data(), ud.size());
  p.a_Tpdu[28] = parts;
  p.a_Tpdu[29] = part;
  return p;
}

TEST_F(Store, AMessageOfMorePartsThanFreeSlotsIsNotSavedAtAll) {
  Deliver d;
  Bytes before = empty_file();
  for (unsigned i = 0; i < 100; ++i)
    if (i != 40 && i != 70) put_slot(before, i, slot_of(1, d));
  put_file(before);
  load();
  const SMS_PACKET three[3] = {submit_packet(1, 3), submit_packet(2, 3), submit_packet(3, 3)};
  u16 slots[13];
  t_sms_MeResult r = SMS_ME_OK;
  in_task([&] { r = sms3_40SaveMeMsg(7, three, 3, slots); });
  EXPECT_EQ(r, SMS_ME_FULL);
  EXPECT_EQ(slots[0], SMS_ME_NO_SLOT);
  EXPECT_EQ(file(), before);
  EXPECT_EQ(sms2_6GetNumOfMeFreeSlot(), 2);
  // Two parts fit, in the free slots in order, each with the editor's centre field.
  in_task([&] { r = sms3_40SaveMeMsg(7, three, 2, slots); });
  ASSERT_EQ(r, SMS_ME_OK);
  EXPECT_EQ(slots[0], 40);
  EXPECT_EQ(slots[1], 70);
  EXPECT_EQ(slots[2], SMS_ME_NO_SLOT);
  const Bytes f = file();
  for (unsigned k = 0; k < 2; ++k) {
    const Bytes s = slot_at(f, slots[k]);
    EXPECT_EQ(hex(Bytes(s.begin(), s.begin() + 4)), "00070081");
    EXPECT_EQ(0, std::memcmp(s.data() + 14, three[k].a_Tpdu, 164));
    EXPECT_EQ(hex(Bytes(s.begin() + 178, s.end())), "000000000000000000FFFFFF4445414442454546");
  }
}

TEST_F(Store, MarkingReadKeepsAReportAReportAndDeletingFreesEveryListedSlot) {
  Deliver d;
  Bytes before = empty_file();
  Bytes report = slot_of(27, d);
  put_slot(before, 0, slot_of(3, d));
  put_slot(before, 1, report);
  put_slot(before, 2, slot_of(1, d));
  put_file(before);
  load();
  bool a = false, b = false, again = true;
  in_task([&] {
    a = sms3_32ChangeStatusMe(0);
    b = sms3_32ChangeStatusMe(1);
    again = sms3_32ChangeStatusMe(1);
  });
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_FALSE(again) << "nothing left to mark";
  Bytes want = before;
  want[0 * 198 + 1] = 1;
  want[1 * 198 + 1] = 25;
  EXPECT_EQ(file(), want);
  EXPECT_EQ(ga_sms_MeStatus[1], 25);
  const u16 list[] = {0, 2, SMS_ME_NO_SLOT};
  t_sms_MeResult r = SMS_ME_FAILED;
  in_task([&] { r = sms2_38DeleteMeFlashNew(list); });
  ASSERT_EQ(r, SMS_ME_OK);
  std::fill(want.begin(), want.begin() + 198, 0xFF);
  std::fill(want.begin() + 2 * 198, want.begin() + 3 * 198, 0xFF);
  EXPECT_EQ(file(), want);
  EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 1);
}

TEST_F(Store, BeforeTheLoadNothingIsWrittenAndAfterItTheNextMessageFindsTheFirstFreeSlot) {
  // A store of 38 messages from before the boot.
  Deliver d;
  Bytes before = empty_file();
  for (unsigned i = 0; i < 38; ++i) put_slot(before, i, slot_of(1, d));
  put_file(before);
  in_task([] { sms_me_Reset(); });
  EXPECT_FALSE(sms3_72InitDone());
  t_sms_MeResult r = SMS_ME_OK;
  Bytes rec = unhex(d.pdu());
  rec.insert(rec.begin(), 1);
  rec.resize(SPM_PDU_SIZE, 0xFF);
  in_task([&] { r = sms_me_WriteSlot(0, rec.data(), static_cast<u16>(rec.size())); });
  EXPECT_EQ(r, SMS_ME_NOT_READY);
  EXPECT_EQ(receive(d), SMS_ME_NOT_READY);
  EXPECT_EQ(file(), before);
  load();
  u16 slot = 0;
  ASSERT_EQ(receive(d, &slot), SMS_ME_OK);
  EXPECT_EQ(slot, 38);
  EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 39);
  load();
  EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 39) << "all 39 in the file";
}

// A file layer that fails: a full volume (the temporary file cannot be written whole). The file
// keeps its content, the image its state, the caller an error.
TEST_F(Store, AWriteThatFailsLeavesFileAndImageAsTheyWereAndIsReported) {
  Deliver d;
  Bytes before = empty_file();
  put_slot(before, 0, slot_of(1, d));
  put_file(before);
  load();
  struct Case {
    const char* what;
    std::function<void()> fail, undo;
  };
  std::vector<std::string> fill;
  const Case k_Cases[] = {
      {"the volume full: the temporary file is written short",
       [&] {
         std::vector<char> big(60000, 'B');
         bool room = true;
         for (int i = 0; i < 80 && room; ++i)
           in_task([&] {
             const std::string name = "/app/fill" + std::to_string(i);
             t_gfl_FILE* f = gfl02_02Fopen(name.c_str(), "wb");
             room = f != nullptr;
             if (!room) return;
             fill.push_back(name);
             const t_gfl_size_t w = gfl02_04Fwrite(big.data(), 1, static_cast<t_gfl_size_t>(big.size()), f);
             gfl02_01Fclose(f);
             room = w == static_cast<t_gfl_size_t>(big.size());
           });
         EXPECT_FALSE(room) << "the volume filled";
       },
       [&] {
         in_task([&] {
           for (const std::string& n : fill) gfl05_04Remove(n.c_str());
         });
       }},
  };
  for (const Case& c : k_Cases) {
    SCOPED_TRACE(c.what);
    c.fail();
    u16 slot = 0;
    const t_sms_MeResult r = receive(d, &slot);
    c.undo();
    EXPECT_EQ(r, SMS_ME_FAILED);
    EXPECT_EQ(slot, SMS_ME_NO_SLOT);
    EXPECT_EQ(ga_sms_MeStatus[1], 0) << "the image unchanged";
    EXPECT_EQ(sms2_20GetTotalNumOfMeUsedRecord(), 1);
    EXPECT_EQ(file(), before);
  }
  // The layer working again, the message is kept.
  u16 slot = 0;
  ASSERT_EQ(receive(d, &slot), SMS_ME_OK);
  EXPECT_EQ(slot, 1);
}

TEST_F(Store, APacketReadBackIsTheSlotAndSosMessagesAreFoundByTheirPorts) {
  Deliver plain, sos, ringtone;
  // The SOS header (element 2: ports 33446 and 33447), then "Hi" in 8-bit data.
  sos.text_ud = "0906020482A682A74869";
  ringtone.text_ud = "090605041581158A4869";  // 16-bit ports, destination 5505
  Bytes before = empty_file();
  Bytes s_plain = slot_of(3, plain), s_sos = slot_of(3, sos), s_ring = slot_of(3, ringtone);
  for (Bytes* s : {&s_sos, &s_ring}) {
    (*s)[14] = 0x44;  // TP-UDHI
    (*s)[29] = 0x04;  // 8-bit data
  }
  put_slot(before, 0, s_plain);
  put_slot(before, 1, s_sos);
  put_slot(before, 2, s_ring);
  put_slot(before, 3, slot_of(27, plain));
  put_file(before);
  load();
  struct Case {
    u16 slot;
    u8 type;
  } k_Cases[] = {{0, SMS_TYPE_NORMAL},
                 {1, SMS_TYPE_SOS_MSG},
                 {2, SMS_TYPE_MESSAGE_TYPE_ERROR},
                 {3, SMS_TYPE_STATUS_REPORT},
                 {4, SMS_TYPE_NONE}};
  for (const Case& c : k_Cases) {
    SCOPED_TRACE(c.slot);
    SMS_PACKET p;
    u8 type = 0xFF;
    in_task([&] { type = sms3_14ConvRecordToSMSPACKET(&p, c.slot); });
    EXPECT_EQ(type, c.type);
    if (c.type == SMS_TYPE_NORMAL || c.type == SMS_TYPE_SOS_MSG) {
      EXPECT_EQ(0, std::memcmp(&p, before.data() + c.slot * 198 + 2, sizeof p));
    }
  }
}

}  // namespace sms_store_test
