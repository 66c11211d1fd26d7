// The inbox and outbox lists over the handset's store (a file laid out slot by slot, parts
// made by python3-gammu where a tool can make them) and the card's record images: joining the
// parts of concatenated messages (3GPP TS 23.040 9.2.3.24.1 and .8) in any arrival order, their
// icons, the order of the lists, the sender names, the number comparison, the date texts and
// the memory status that drives the message indicator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dir.h"
#include "file_rig.h"
#include "sms.h"
#include "smsbox.h"
#include "smsstore.h"
#include "spvmsgi.h"
#include "tfs.h"

namespace sms_box_test {

using Bytes = std::vector<std::uint8_t>;

Bytes unhex(const std::string& h) {
  Bytes b;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
  return b;
}

// A DELIVER PDU (centre field, then the TPDU) as the slot of the given status holds it.
Bytes slot_of(std::uint8_t status, const std::string& pdu_hex) {
  const Bytes p = unhex(pdu_hex);
  Bytes s(SMS_ME_SLOT_SIZE, 0xFF);
  s[0] = 0;
  s[1] = status;
  std::size_t at = 0;
  const std::size_t sca = 1u + p[at];
  std::copy(p.begin(), p.begin() + static_cast<long>(sca), s.begin() + 2);
  at += sca;
  s[14] = p[at++];
  const std::size_t oa = 2u + (p[at] + 1u) / 2u;
  std::copy(p.begin() + static_cast<long>(at), p.begin() + static_cast<long>(at + oa), s.begin() + 16);
  at += oa;
  s[28] = p[at++];
  s[29] = p[at++];
  std::copy(p.begin() + static_cast<long>(at), p.begin() + static_cast<long>(at + 7), s.begin() + 30);
  at += 7;
  s[37] = p[at++];
  std::copy(p.begin() + static_cast<long>(at), p.end(), s.begin() + 38);
  std::fill(s.begin() + 178, s.begin() + 187, 0);
  std::memcpy(s.data() + 190, "DEADBEEF", 8);
  return s;
}

// A hand-made DELIVER of 8-bit data with a concatenation element (8-bit reference: IEI 0,
// 16-bit: IEI 8) from an international number; time stamp 26-12-29 10:00:ss.
std::string bcd(const std::string& digits) {
  std::string d = digits;
  if (d.size() % 2) d += 'F';
  std::string o;
  for (std::size_t i = 0; i < d.size(); i += 2) o += std::string{d[i + 1], d[i]};
  return o;
}
std::string deliver(const std::string& number, int ref, bool ref16, int total, int seq, int second = 0) {
  char b[64];
  std::string oa;
  std::snprintf(b, sizeof b, "%02X91", static_cast<unsigned>(number.size()));
  oa = b + bcd(number);
  std::string udh;
  if (ref16)
    std::snprintf(b, sizeof b, "060804%04X%02X%02X", static_cast<unsigned>(ref), total, seq);
  else
    std::snprintf(b, sizeof b, "050003%02X%02X%02X", static_cast<unsigned>(ref), total, seq);
  udh = b;
  const std::string text = "414243";
  std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(udh.size() / 2 + text.size() / 2));
  char ts[24];
  std::snprintf(ts, sizeof ts, "6221920100%X%X00", second % 10, second / 10);
  return "0491940000" + std::string("44") + oa + "0004" + ts + b + udh + text;
}
// A single DELIVER of 7-bit text "How are you?" (3GPP TS 27.005's example), time stamp by second.
std::string single(const std::string& number, int second) {
  char b[64], ts[24];
  std::snprintf(b, sizeof b, "%02X91", static_cast<unsigned>(number.size()));
  std::snprintf(ts, sizeof ts, "6221920100%X%X00", second % 10, second / 10);
  return "0491940000" + std::string("04") + b + bcd(number) + "0000" + ts + "0CC8F71D14969741F977FD07";
}

// Parts of a long text as python3-gammu's EncodeSMS makes them, as DELIVERs from the number.
std::vector<std::string> gammu_parts(const std::string& number, int chars) {
  std::vector<std::string> out;
  const std::string py =
      "import gammu, datetime\n"
      "for p in gammu.EncodeSMS({'Class':-1,'Unicode':False,'Entries':[{'ID':'ConcatenatedTextLong',"
      "'Buffer':'x'*" +
      std::to_string(chars) +
      "}]}):\n"
      " p['Number']='" +
      number +
      "'; p['SMSC']={'Location':0,'Number':'+4900','Validity':'NA'}\n"
      " p['DateTime']=datetime.datetime(2026,12,29,10,0,0)\n"
      " print(gammu.EncodePDU(p,'Deliver').hex())\n";
  FILE* f = popen(("/usr/bin/python3 -c \"" + py + "\" 2>/dev/null").c_str(), "r");
  if (f == nullptr) return out;
  char line[1024];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string l = line;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (!l.empty()) out.push_back(l);
  }
  pclose(f);
  return out;
}

class Box : public ::testing::Test {
 protected:
  file_rig::Rig rig;
  void SetUp() override {
    ASSERT_TRUE(rig.volume_ready());
    std::memset(a_spm_RecordImage, 0, sizeof a_spm_RecordImage);
    sms3_67InitMenuTable(1);
  }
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
  // The store loaded from a file holding these slots (slot n: the n-th).
  void load(const std::vector<Bytes>& slots) {
    Bytes file(SMS_ME_FILE_SIZE, 0xFF);
    for (std::size_t n = 0; n < slots.size(); ++n)
      std::copy(slots[n].begin(), slots[n].end(), file.begin() + static_cast<long>(n * 198));
    in_task([&] {
      ASSERT_EQ(tfsWriteOneFile(TFS_SMS_FILE, file.data(), static_cast<u32>(file.size())), 0);
      sms_me_Reset();
      sms1_3MeInit();
    });
    ASSERT_TRUE(sms3_72InitDone());
    sms3_67InitMenuTable(1);
  }
  u8 insert(u16 slot) {
    u8 r = 0xEE;
    in_task([&] { r = sms_InsertMeSlot(slot); });
    return r;
  }
};

// Insertion sequences: the slots of the file inserted in the given order; after each, the
// insertion's result, the inbox's count and the icon of the entry the part went to.
struct Step {
  u16 slot;
  u8 result;
  u16 entries;
  u16 icon_of_first;  // icon of inbox entry 0 (the newest created)
};
struct Sequence {
  const char* name;
  std::vector<std::string> pdus;  // slot n: pdus[n], received and unread
  std::vector<Step> steps;
};

TEST_F(Box, PartsJoinInAnyOrderOnlyWithTheSameSenderReferenceTotalAndAFreePosition) {
  const std::vector<Sequence> cases = {
      {"parts 2 then 1",
       {deliver("4912", 7, false, 2, 2), deliver("4912", 7, false, 2, 1)},
       {{0, 0, 1, ICON_SMS_ENVELOPE_ICON_QUESTION}, {1, 1, 1, ICON_SMS_ENVELOPE_ICON_CLOSE}}},
      {"the same part twice",
       {deliver("4912", 7, false, 2, 1), deliver("4912", 7, false, 2, 1)},
       {{0, 0, 1, ICON_SMS_ENVELOPE_ICON_QUESTION}, {1, 0, 2, ICON_SMS_ENVELOPE_ICON_QUESTION}}},
      {"a longer sender with the same reference",
       {deliver("4912", 7, false, 2, 1), deliver("491234", 7, false, 2, 2)},
       {{0, 0, 1, ICON_SMS_ENVELOPE_ICON_QUESTION}, {1, 0, 2, ICON_SMS_ENVELOPE_ICON_QUESTION}}},
      {"another total",
       {deliver("4912", 7, false, 2, 1), deliver("4912", 7, false, 3, 2)},
       {{0, 0, 1, ICON_SMS_ENVELOPE_ICON_QUESTION}, {1, 0, 2, ICON_SMS_ENVELOPE_ICON_QUESTION}}},
      {"16-bit 0x0105 joins 8-bit 0x05",
       {deliver("4912", 0x0105, true, 2, 1), deliver("4912", 0x05, false, 2, 2)},
       {{0, 0, 1, ICON_SMS_ENVELOPE_ICON_QUESTION}, {1, 1, 1, ICON_SMS_ENVELOPE_ICON_CLOSE}}},
      {"a single message among parts",
       {deliver("4912", 9, false, 2, 1), single("4912", 1), deliver("4912", 9, false, 2, 2)},
       {{0, 0, 1, ICON_SMS_ENVELOPE_ICON_QUESTION},
        {1, 1, 2, ICON_SMS_ENVELOPE_ICON_CLOSE},
        {2, 1, 2, ICON_SMS_ENVELOPE_ICON_CLOSE}}},
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> slots;
    for (const std::string& p : c.pdus) slots.push_back(slot_of(3, p));
    load(slots);
    for (const Step& s : c.steps) {
      EXPECT_EQ(insert(s.slot), s.result) << "slot " << s.slot;
      EXPECT_EQ(gv_NbInboxList, s.entries) << "slot " << s.slot;
      EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, 0), s.icon_of_first) << "slot " << s.slot;
    }
  }
}

TEST_F(Box, AFifteenPartMessageJoinsTwelveAndEachPartBeyondStandsAloneInTheLastPosition) {
  std::vector<Bytes> slots;
  for (int seq = 1; seq <= 15; ++seq) slots.push_back(slot_of(3, deliver("4912", 33, false, 15, seq)));
  load(slots);
  for (u16 s = 0; s < 15; ++s) EXPECT_EQ(insert(s), s == 11 ? 1 : 0) << "slot " << s;
  ASSERT_EQ(gv_NbInboxList, 4);
  // The inbox's newest entries first: parts 15, 14, 13, then the twelve.
  for (u16 i = 0; i < 3; ++i) {
    const t_sms_MenuTable* e = sms_BoxEntry(SMS_MENU_INBOX, i);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->p_ConcMsgInfo, nullptr);
    EXPECT_EQ(e->p_ConcMsgInfo->v_ConcMsgMax, 12);
    EXPECT_EQ(e->p_ConcMsgInfo->p_SmsIndexList[11].v_AbsPos, 14 - i);
    EXPECT_EQ(sms3_71GetNumMsgOfMenuIndex(i, SMS_MENU_INBOX), 1);
    EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, i), ICON_SMS_ENVELOPE_ICON_QUESTION);
  }
  u8 total = 0, present = 0;
  EXPECT_TRUE(sms3_58GetNbConcatMsg(SMS_MENU_INBOX, 3, &total, &present));
  EXPECT_EQ(total, 12);
  EXPECT_EQ(present, 12);
  EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, 3), ICON_SMS_ENVELOPE_ICON_CLOSE);
  // Only the complete message counts as one to read.
  EXPECT_EQ(sms_BoxToReadCount(), 1);
}

TEST_F(Box, GammuPartsInReverseOrderJoinAcrossTheStoresAndAnEmptyCardRecordIsSkipped) {
  const std::vector<std::string> parts = gammu_parts("+4912", 400);
  if (parts.empty()) GTEST_SKIP() << "python3-gammu missing";
  ASSERT_EQ(parts.size(), 3u);
  // Parts 3 and 2 in the handset's store, part 1 on the card (record 4), as the supervisor
  // images a concatenated record.
  // python3-gammu lays the parts out as DELIVERs but leaves its own message-type bits (a
  // SUBMIT's) in the first octet: they are set to DELIVER's (3GPP TS 23.040 9.2.3.1).
  auto as_deliver = [](Bytes s) {
    s[14] = static_cast<std::uint8_t>(s[14] & ~0x03);
    return s;
  };
  load({as_deliver(slot_of(3, parts[2])), as_deliver(slot_of(3, parts[1]))});
  EXPECT_EQ(insert(0), 0);
  EXPECT_EQ(insert(1), 0);
  t_spm_RecordImage& im = a_spm_RecordImage[3];
  im.v_Status = SPM_STATUS_TO_BE_READ;
  im.v_WhichInfo = SPM_INFO_CONCAT;
  std::strcpy(im.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_OriAdd.a_PhoneNumber, "+4912");
  // The reference python3-gammu chose: the header's third octet (after UDHL, IEI, length).
  const Bytes s0 = slot_of(3, parts[0]);
  im.u_Info.s_ReadToBeReadInfo.v_ConcatMsgRef = s0[38 + 3];
  im.u_Info.s_ReadToBeReadInfo.v_MaxConcatMsg = 3;
  im.u_Info.s_ReadToBeReadInfo.v_ConcatSequencePos = 1;
  // An emptied record is not listed and changes nothing.
  EXPECT_EQ(sms3_23InsertSimMsg(&a_spm_RecordImage[4], 5), 0);
  EXPECT_EQ(gv_NbInboxList, 1);
  EXPECT_EQ(sms3_23InsertSimMsg(&im, 4), 1);
  ASSERT_EQ(gv_NbInboxList, 1);
  EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, 0), ICON_SMS_ENVELOPE_ICON_CLOSE);
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 0), "+4912");
  u8 status = 0, loc = 0;
  u16 pos = 0;
  bool missing = true;
  sms3_18GetRepresentativeMsgInfo(SMS_MENU_INBOX, 0, &status, &pos, &loc, &missing);
  EXPECT_EQ(status, SPM_STATUS_TO_BE_READ);
  EXPECT_EQ(loc, SMS_LOCATION_BOTH);
  EXPECT_FALSE(missing);
  EXPECT_EQ(sms3_43GetSimAbsPos(0, SMS_MENU_INBOX), 4);
  EXPECT_EQ(sms3_90GetNumOfSimOrMeInMenuTable(0, SMS_MENU_INBOX, SMS_LOCATION_ME), 2);
  // The card's list read again: its part leaves the entry, the handset's stay; read back, it
  // joins again.
  sms3_67InitMenuTable(0);
  ASSERT_EQ(gv_NbInboxList, 1);
  EXPECT_EQ(sms3_90GetNumOfSimOrMeInMenuTable(0, SMS_MENU_INBOX, SMS_LOCATION_SIM), 0);
  EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, 0), ICON_SMS_ENVELOPE_ICON_QUESTION);
  EXPECT_EQ(ga_sms_MeStatus[0], SPM_STATUS_TO_BE_READ);
  EXPECT_EQ(sms3_23InsertSimMsg(&im, 4), 1);
  EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, 0), ICON_SMS_ENVELOPE_ICON_CLOSE);
  // The card's part removed: the entry stays with its two handset parts, one position empty.
  sms3_62DeleteAllSimInboxAndOutbox(0, SMS_MENU_INBOX);
  ASSERT_EQ(gv_NbInboxList, 1);
  EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, 0), ICON_SMS_ENVELOPE_ICON_QUESTION);
  // The whole entry removed: its handset slots free in the image, its record gone.
  sms3_02SmsDeleteMsgFromMenuTable(0, SMS_MENU_INBOX);
  EXPECT_EQ(gv_NbInboxList, 0);
  EXPECT_EQ(ga_sms_MeStatus[0], 0);
  EXPECT_EQ(ga_sms_MeStatus[1], 0);
  EXPECT_EQ(gv_SmsFirstConcMsgInfo, nullptr);
}

TEST_F(Box, TheInboxSortsUnreadFirstThenNewestFirstAndTheOutboxUnsentFirst) {
  // Slot 0 read at :05, slot 1 unread at :01, slot 2 unread at :09, slot 3 read at :07.
  load({slot_of(1, single("4911", 5)), slot_of(3, single("4922", 1)), slot_of(3, single("4933", 9)),
        slot_of(1, single("4944", 7))});
  in_task([] { sms_BoxRebuild(); });
  ASSERT_EQ(gv_NbInboxList, 4);
  const u16 want[] = {2, 1, 3, 0};
  for (u16 i = 0; i < 4; ++i) EXPECT_EQ(sms_BoxEntry(SMS_MENU_INBOX, i)->v_AbsPos, want[i]) << "row " << i;
  EXPECT_EQ(sms_BoxToReadCount(), 2);
  // The outbox (card records): sent, unsent, sent, unsent: the unsent ones first.
  std::memset(a_spm_RecordImage, 0, sizeof a_spm_RecordImage);
  sms3_67InitMenuTable(1);
  const u8 st[] = {SPM_STATUS_SENT, SPM_STATUS_TO_BE_SENT, SPM_STATUS_SENT, SPM_STATUS_TO_BE_SENT};
  for (u8 r = 0; r < 4; ++r) {
    a_spm_RecordImage[r].v_Status = st[r];
    std::snprintf(a_spm_RecordImage[r].u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.s_DestAdd.a_PhoneNumber, 22, "55%u", r);
    EXPECT_EQ(sms3_23InsertSimMsg(&a_spm_RecordImage[r], static_cast<u8>(r + 1)), 1);
  }
  sms3_04SmsSortMenuTable(0, SMS_MENU_OUTBOX);
  ASSERT_EQ(sms_BoxCount(SMS_MENU_OUTBOX), 4);
  for (u16 i = 0; i < 4; ++i) {
    const u16 r = sms_BoxEntry(SMS_MENU_OUTBOX, i)->v_AbsPos;
    EXPECT_EQ(a_spm_RecordImage[r - 1].v_Status, i < 2 ? SPM_STATUS_TO_BE_SENT : SPM_STATUS_SENT) << "row " << i;
    EXPECT_EQ(sms_BoxIcon(SMS_MENU_OUTBOX, i), i < 2 ? ICON_SMS_ENVELOPE_ICON_CLOSE : ICON_SMS_ENVELOPE_ICON_OPEN);
  }
}

TEST(BoxNumbers, TheComparisonNeedsEnoughMatchingTrailingDigits) {
  struct C {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"12345", "12345", true},                     // shorter than 6: equal only
      {"12345", "012345", false},                   // shorter than 6, lengths differ
      {"12345", "12346", false},                    //
      {"+4912", "4912", true},                      // '+' ignored
      {"+491711234567", "01711234567", true},       // 10 trailing digits >= max(6, 8, 7)
      {"12345678901", "678901", false},             // lengths differ by 5
      {"0012345678", "9912345678", true},           // 8 trailing >= 6
      {"12345678901234", "99999998901234", false},  // 7 trailing < 10
      {"", "12345", false},                         //
      {"1234567", "1234567", true},                 //
  };
  for (const C& c : cases) EXPECT_EQ(sms3_76CmpPhoneNumber(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST_F(Box, ANameFoundOnceGoesOnEveryMatchingEntryAndAPhonebookChangeRenamesOrForgetsIt) {
  const char* nums[] = {"+491701234567", "01701234567", "+4930999"};
  for (u8 r = 0; r < 3; ++r) {
    a_spm_RecordImage[r].v_Status = SPM_STATUS_READ;
    std::strcpy(a_spm_RecordImage[r].u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_OriAdd.a_PhoneNumber, nums[r]);
    sms3_23InsertSimMsg(&a_spm_RecordImage[r], static_cast<u8>(r + 1));
  }
  // Inbox rows: +4930999, 01701234567, +491701234567 (newest inserted first).
  ASSERT_EQ(gv_NbInboxList, 3);
  sms3_68PutNumForSearch(SMS_MENU_INBOX, 0, 0, 2);
  EXPECT_EQ(gv_SmsMenuIndexForSearchName, 0);
  EXPECT_STREQ(gv_SmsPhoneNumber, "+4930999");
  char number[SMS_ADDRESS_MAX + 1] = {};
  EXPECT_EQ(sms_BoxIndexToSearch(SMS_MENU_INBOX, 1, 2, number), 1);
  EXPECT_STREQ(number, "01701234567");
  sms_BoxPutName(SMS_MENU_INBOX, 1, "Anna");
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 1), "Anna");
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 2), "Anna");
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 0), "+4930999");
  EXPECT_EQ(sms_BoxIndexToSearch(SMS_MENU_INBOX, 1, 2, number), SMS_NO_POS);
  sms3_75ProcessPhonebookChangeEvent("01701234567", "Anna B", 1);
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 2), "Anna B");
  sms3_75ProcessPhonebookChangeEvent("01701234567", "Anna B", 2);
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 2), "+491701234567");
  EXPECT_EQ(sms_BoxIndexToSearch(SMS_MENU_INBOX, 1, 2, number), 1);
  // A new message from a known sender takes the known name without a look-up.
  sms3_75ProcessPhonebookChangeEvent("+4930999", "Bert", 1);
  a_spm_RecordImage[3].v_Status = SPM_STATUS_TO_BE_READ;
  std::strcpy(a_spm_RecordImage[3].u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_OriAdd.a_PhoneNumber, "+4930999");
  sms3_23InsertSimMsg(&a_spm_RecordImage[3], 4);
  sms3_68PutNumForSearch(SMS_MENU_INBOX, 1, 0, 0);
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 0), "Bert");
}

TEST_F(Box, LineTextsForReportsAndMessagesWithoutAnAddress) {
  a_spm_RecordImage[0].v_Status = SPM_STATUS_SR_TO_BE_READ;
  std::strcpy(a_spm_RecordImage[0].u_SmsTPDU.u_MsgTPDU.s_StatusReport.s_RecipAdd.a_PhoneNumber, "+4912");
  a_spm_RecordImage[1].v_Status = SPM_STATUS_READ;
  sms3_23InsertSimMsg(&a_spm_RecordImage[0], 1);
  sms3_23InsertSimMsg(&a_spm_RecordImage[1], 2);
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 1), "Delivery report");
  EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, 1), ICON_SMS_ENVELOPE_ICON_CLOSE);
  EXPECT_STREQ(sms_BoxLineText(SMS_MENU_INBOX, 0), "Message");
  EXPECT_EQ(sms_BoxIcon(SMS_MENU_INBOX, 0), ICON_SMS_ENVELOPE_ICON_OPEN);
  EXPECT_STREQ(sms_StatusReportOutcome(0x00), "Delivered");
  EXPECT_STREQ(sms_StatusReportOutcome(0x21), "Pending");
  EXPECT_STREQ(sms_StatusReportOutcome(0x45), "Failed");
}

TEST(BoxTimes, TwelveHourTextsAndDateOrders) {
  struct C {
    const char* hour;
    u8 date_format, time_format;
    const char *date, *time;
  } cases[] = {
      {"00", 0, 1, "29/12/26", "12:05:09 AM"}, {"12", 0, 1, "29/12/26", "12:05:09 PM"},
      {"13", 1, 1, "26/12/29", "01:05:09 PM"}, {"09", 1, 1, "26/12/29", "09:05:09 AM"},
      {"23", 0, 0, "29/12/26", "23:05:09"},
  };
  for (const C& c : cases) {
    t_spm_AsoluteTime t;
    std::memset(&t, 0, sizeof t);
    std::strcpy(t.a_Year, "26");
    std::strcpy(t.a_Month, "12");
    std::strcpy(t.a_Day, "29");
    std::strcpy(t.a_Hour, c.hour);
    std::strcpy(t.a_Minute, "05");
    std::strcpy(t.a_Second, "09");
    char date[15], time[12];
    sms3_67ConvertTimeString(t, c.date_format, c.time_format, date, time);
    EXPECT_STREQ(date, c.date) << c.hour;
    EXPECT_STREQ(time, c.time) << c.hour;
  }
}

TEST_F(Box, TheIndicatorShowsFullStoresBeforeUnreadMessages) {
  v_spm_NbSmsRecords = 2;
  a_spm_RecordImage[0].v_Status = SPM_STATUS_TO_BE_READ;
  std::strcpy(a_spm_RecordImage[0].u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_OriAdd.a_PhoneNumber, "+4912");
  sms3_23InsertSimMsg(&a_spm_RecordImage[0], 1);
  std::memset(ga_sms_MeStatus, 0, sizeof ga_sms_MeStatus);
  EXPECT_EQ(sms2_45GetNumOfSimFreeSlot(), 1);
  EXPECT_EQ(sms3_54CheckMemoryStatus(), SMS_MEM_UNREAD);
  EXPECT_EQ(sms_MessageIndicatorState(), 1);
  a_spm_RecordImage[1].v_Status = SPM_STATUS_READ;  // the card full, the handset not
  EXPECT_EQ(sms_MessageIndicatorState(), 1);
  std::memset(ga_sms_MeStatus, SPM_STATUS_READ, sizeof ga_sms_MeStatus);  // both full
  EXPECT_EQ(sms3_54CheckMemoryStatus(), SMS_MEM_BOTH_FULL | SMS_MEM_UNREAD);
  EXPECT_EQ(sms_MessageIndicatorState(), 2);
  std::memset(ga_sms_MeStatus, 0, sizeof ga_sms_MeStatus);
  v_spm_NbSmsRecords = 0;
}

}  // namespace sms_box_test
