// The SMS supervisor's lists and searches over its record images: list membership by status and
// type, the n-th member, next and previous with wrapping, the replace-type search (GSM 03.40
// 9.2.3.9) and the sent message of a status report (by TP-MR).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "spvmsgi.h"

namespace {

using Bytes = std::vector<u8>;

// A centre +123456 and an originator 1234 as encoded fields; a received image with them.
const Bytes k_Sca = {0x04, 0x91, 0x21, 0x43, 0x65}, k_Oa = {0x04, 0x81, 0x21, 0x43};

void Image(u8 r, u8 status, u8 special = 0, u8 pid = 0x00) {
  t_spm_RecordImage& im = a_spm_RecordImage[r - 1];
  std::memset(&im, 0, sizeof im);
  im.v_Status = status;
  im.u_Info.s_ReadToBeReadInfo.v_SpecialInfo = special;
  if (pid != 0x00) {
    im.v_WhichInfo = SPM_INFO_REPLACE;
    im.u_Info.s_ReadToBeReadInfo.v_TypeReplacePID = pid;
    std::memcpy(im.u_Info.s_ReadToBeReadInfo.a_TypeReplaceSCA, k_Sca.data(), k_Sca.size());
    std::memcpy(im.u_Info.s_ReadToBeReadInfo.a_TypeReplaceOA, k_Oa.data(), k_Oa.size());
  }
}

// Six records: to be read (text), to be read (voice mail), to be read (text), read, sent with
// TP-MR 9, free.
class SpmLists : public ::testing::Test {
 protected:
  void SetUp() override {
    v_spm_NbSmsRecords = 6;
    Image(1, SPM_STATUS_TO_BE_READ);
    Image(2, SPM_STATUS_TO_BE_READ, 0x01);
    Image(3, SPM_STATUS_TO_BE_READ, 0, 0x41);
    Image(4, SPM_STATUS_READ);
    Image(5, SPM_STATUS_SENT);
    a_spm_RecordImage[4].u_Info.s_SentInfo.v_MsgRef = 9;
    Image(6, SPM_STATUS_FREE);
    v_spm_NbToBeReadSmsRecords = 3, v_spm_NbReadSmsRecords = 1, v_spm_NbSentSmsRecords = 1;
    v_spm_NbToBeSentSmsRecords = 0, v_spm_NbFreeSmsRecords = 1;
    spm2_RecountTypes();
  }
};

TEST_F(SpmLists, MembersByStatusAndType) {
  struct Case {
    u8 status, type;
    std::vector<u8> records;  // members 1..n
  };
  const Case cases[] = {
      {0x01, 0x01, {1, 3}},           // to be read, text: the voice-mail record is not one
      {0x01, 0x02, {2}},              // to be read, voice
      {0x01, 0x0F, {1, 2, 3}},        // to be read, every type
      {0x03, 0x01, {1, 3, 4}},        // to be read or read, text
      {0x08, 0x01, {5}},              // sent
      {0x10, 0x01, {6}},              // free
      {0x1F, 0x01, {1, 3, 4, 5, 6}},  // every status: received ones of the types asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.status) << "/" << int(c.type));
    v_spm_ListStatus = c.status, v_spm_ListId = c.type;
    EXPECT_TRUE(spm2_62ListValid());
    std::vector<u8> got;
    for (u8 n = 1; n <= c.records.size() + 1; ++n) {
      v_spm_MsgId = n;
      spm2_60SearchRecordInList();
      if (v_spm_PosInSim != 0) got.push_back(v_spm_PosInSim);
    }
    EXPECT_EQ(got, c.records);
  }
  EXPECT_EQ(spm2_200GetSimPos(0x01, 0x01, 2), 3);  // the second text to be read is record 3
  v_spm_ListStatus = 4, v_spm_ListId = 0x02;
  EXPECT_FALSE(spm2_62ListValid());  // the to-be-sent list has no types
  v_spm_ListStatus = 32, v_spm_ListId = 0x01;
  EXPECT_FALSE(spm2_62ListValid());
}

TEST_F(SpmLists, NextAndPreviousWrap) {
  v_spm_ListStatus = 0x01, v_spm_ListId = 0x0F;
  v_spm_MsgId = 3;  // the last member
  spm2_56SearchNextMessage();
  EXPECT_EQ(v_spm_MsgId, 1);
  EXPECT_EQ(v_spm_PosInSim, 1);
  spm2_57SearchPreviousMessage();
  EXPECT_EQ(v_spm_MsgId, 3);
  EXPECT_EQ(v_spm_PosInSim, 3);
  // Without a list: record numbers, wrapping at the number of records.
  v_spm_ListStatus = 0, v_spm_MsgId = 6;
  spm2_56SearchNextMessage();
  EXPECT_EQ(v_spm_PosInSim, 1);
  spm2_57SearchPreviousMessage();
  EXPECT_EQ(v_spm_PosInSim, 6);
}

TEST_F(SpmLists, ReplaceTypeAndStatusReportSearches) {
  // A DELIVER from the same centre and originator with TP-PID 0x41 (replace type 1).
  auto rp = [](u8 pid, const Bytes& oa) {
    Bytes b = k_Sca;
    b.push_back(0x04);
    b.insert(b.end(), oa.begin(), oa.end());
    b.push_back(pid);
    for (u8 x : {0x00, 0x21, 0x30, 0x11, 0x51, 0x23, 0x04, 0x48, 0x01, 0x31}) b.push_back(x);
    return b;
  };
  bool replaced = false;
  const Bytes same = rp(0x41, k_Oa);
  EXPECT_EQ(spm2_33GetPosToStoreSms(1, same.data(), static_cast<u16>(same.size()), &replaced), 3);
  EXPECT_TRUE(replaced);
  const Bytes other = rp(0x41, {0x04, 0x81, 0x21, 0x44});
  EXPECT_EQ(spm2_33GetPosToStoreSms(1, other.data(), static_cast<u16>(other.size()), &replaced), 6);
  EXPECT_FALSE(replaced);
  // SIM data download (0x7F): no replacement is sought, the free record is taken.
  Image(3, SPM_STATUS_TO_BE_READ, 0, 0x7F);
  const Bytes download = rp(0x7F, k_Oa);
  EXPECT_EQ(spm2_33GetPosToStoreSms(63, download.data(), static_cast<u16>(download.size()), &replaced), 6);
  EXPECT_FALSE(replaced);
  // A malformed received message matches nothing.
  const Bytes cut = {0x04, 0x91, 0x21};
  EXPECT_EQ(spm2_29SearchTypeReplace(cut.data(), static_cast<u16>(cut.size())), 0);
  EXPECT_EQ(spm2_75SearchCorrespondingMsg(9), 5);
  EXPECT_EQ(spm2_75SearchCorrespondingMsg(10), 0);
  EXPECT_EQ(spm2_27GetFirstFreeSmsRecord(), 6);
}

}  // namespace
