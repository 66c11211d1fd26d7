// The SIM file table: what the card's answers make of each row, the access
// verdicts drawn from the rows and the access rights, and the requests sent
// to the SIM access process or to the SIM memory manager (on the booted
// handset, from a placeholder process, as a supervisor sends them).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "power_rig.h"
#include "rtkconf.h"
#include "upvsap.h"

namespace {

constexpr std::uint8_t kTx = PROCESS_ADD_PROC_CUST1;

// A GET RESPONSE of an EF (GSM 11.11 9.2.1): size, read/update conditions, file
// status, structure and record length.
std::vector<u8> Header(u16 size, u8 read, u8 update, u8 status, u8 structure = 0, u8 record = 0) {
  return {0,
          0,
          static_cast<u8>(size >> 8),
          static_cast<u8>(size),
          0x6F,
          0x3A,
          0x04,
          0,
          static_cast<u8>(read << 4 | update),
          0,
          0,
          status,
          2,
          structure,
          record};
}

// A phase 2 card with full access: its service table has every service.
void Card(bool vp_Chv1) {
  upv1_1InitFileTable();
  v_upv_SimPhase = 2;
  s_upv_SimAccessRights = {2, static_cast<u8>(vp_Chv1 ? 1 : 0), 0};
  u8 sst[16];
  std::memset(sst, 0xFF, sizeof sst);
  upv1_6SmcSvcSetup(UPV_EF_SST, sst, sizeof sst);
}

TEST(SimFileTable, AdnNeedsChv1AndThenGoesToTheSimAccessProcessAsRecordRead) {
  power_rig::Rig rig;
  Card(false);
  const auto h = Header(28 * 10, 1, 1, 0x01, 1, 28);  // ADN: CHV1 / CHV1, not invalidated, 28-octet records
  upv1_20FileStatusUpdate(h.data(), static_cast<u16>(h.size()), UPV_EF_ADN);
  EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_ADN), 65);
  bool sent = true;
  rig.call_in(kTx, [&] { sent = upv1_17SimAllowedRecordReadReq(kTx, UPV_EF_ADN, 3); });
  rig.settle();
  EXPECT_FALSE(sent);
  EXPECT_TRUE(rig.received_by(PROCESS_SAP).empty()) << "nothing goes to the card";
  s_upv_SimAccessRights.v_Chv1Status = 1;  // CHV1 verified
  EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_ADN), 66);
  rig.clear();
  rig.call_in(kTx, [&] { sent = upv1_17SimAllowedRecordReadReq(kTx, UPV_EF_ADN, 3); });
  rig.settle();
  EXPECT_TRUE(sent);
  const power_rig::Received* r = rig.last_to(PROCESS_SAP, 0x14B0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->from, kTx);
  EXPECT_EQ(power_rig::body(r, 2), (std::vector<std::uint8_t>{UPV_EF_ADN, 3}));
}

TEST(SimFileTable, LanguagePreferenceGoesToTheMemoryManager) {
  power_rig::Rig rig;
  Card(true);
  u8 rx = 0;
  EXPECT_EQ(upv1_9TestSimAccessFile(UPV_EF_LP, &rx), 2);
  EXPECT_EQ(rx, PROCESS_SMM);
  // Without the memory manager's redirection the file is the card's (not yet known there).
  EXPECT_EQ(upv1_9TestSimAccessFile(UPV_IGNORE_SMM | UPV_EF_LP, &rx), 0);
  EXPECT_EQ(rx, PROCESS_SAP);
  rig.call_in(kTx, [&] { EXPECT_TRUE(upv1_15SimAllowedBinaryReadReq(kTx, UPV_EF_LP)); });
  rig.settle();
  const power_rig::Received* r = rig.last_to(PROCESS_SMM, 0x2FC8);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(power_rig::body(r, 1), (std::vector<std::uint8_t>{UPV_EF_LP}));
  EXPECT_EQ(rig.last_to(PROCESS_SAP, 0x14C8), nullptr);
}

TEST(SimFileTable, BinaryUpdateOf300OctetsSends255AndAnnouncesAtMost255) {
  power_rig::Rig rig;
  Card(true);
  const auto h = Header(300, 0, 0, 0x01);  // ACM-like file of 300 octets, always/always
  upv1_20FileStatusUpdate(h.data(), static_cast<u16>(h.size()), UPV_EF_PUCT);
  std::vector<u8> data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i);
  rig.call_in(kTx, [&] { EXPECT_TRUE(upv1_16SimAllowedBinaryUpdReq(kTx, UPV_EF_PUCT, 300, data.data(), 300)); });
  rig.settle();
  const power_rig::Received* r = rig.last_to(PROCESS_SAP, 0x14D0);
  ASSERT_NE(r, nullptr);
  ASSERT_GE(r->full.size(), 258u);
  EXPECT_EQ(r->full[0], UPV_EF_PUCT);
  EXPECT_EQ(r->full[1] << 8 | r->full[2], 255);
  EXPECT_EQ(std::vector<u8>(r->full.begin() + 3, r->full.begin() + 258),
            std::vector<u8>(data.begin(), data.begin() + 255));
}

// What one GET RESPONSE makes of a row, and the verdict for reading and writing.
TEST(SimFileTable, HeadersMakeTheRowsAndTheVerdicts) {
  struct Case {
    const char* what;
    u8 phase;
    std::vector<u8> header;  // empty: the file is not found
    u8 read_verdict, write_verdict;
  } cases[] = {
      {"always / never (adm 4 stored as 3)", 2, Header(10, 0, 4, 0x01), 2, 1},
      {"CHV1 / CHV2 without codes", 2, Header(10, 1, 2, 0x01), 65, 129},
      {"invalidated, not readable", 2, Header(10, 0, 0, 0x00), 1, 1},
      {"invalidated on a phase 1 card counts as not", 1, Header(10, 0, 0, 0x00), 2, 2},
      {"invalidated but readable on a phase 3 card", 3, Header(10, 0, 0, 0x04), 2, 2},
      {"record file with record length 0: not usable", 2, Header(0, 0, 0, 0x01, 1, 0), 1, 1},
      {"a header too short for the status", 2, std::vector<u8>(8, 0), 1, 1},
      {"not on the card", 2, {}, 1, 1},
  };
  for (const Case& c : cases) {
    Card(false);
    v_upv_SimPhase = c.phase;
    upv1_20FileStatusUpdate(c.header.empty() ? nullptr : c.header.data(), static_cast<u16>(c.header.size()),
                            UPV_EF_MSISDN);
    EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_MSISDN), c.read_verdict) << c.what;
    EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_FOR_WRITING | UPV_EF_MSISDN), c.write_verdict) << c.what;
  }
  // No SIM access at all, restricted access, an index beyond the table.
  Card(true);
  s_upv_SimAccessRights.v_SimAccess = 0;
  EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_IMSI), 0);
  EXPECT_EQ(upv1_8ActivationStatus(UPV_EF_LP), 0x8000);
  s_upv_SimAccessRights.v_SimAccess = 1;
  EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_IMSI), 1);
  EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_SMSP), 1) << "restricted: the memory manager's CHV1 file is not allowed";
  EXPECT_EQ(upv1_13TestAllAccessFiles(UPV_EF_LP), 2);
  EXPECT_EQ(upv1_8ActivationStatus(90), 0x8000);
}

TEST(SimFileTable, FixedAndBarredDiallingModes) {
  struct Case {
    const char* what;
    u8 adn_act, adn_inv, fdn_act, bdn_act, bdn_inv;
    bool fdn_mode, bdn_mode;
  } cases[] = {
      {"ADN invalidated, FDN activated", 2, 1, 2, 1, 0, true, false},
      {"ADN absent, FDN activated", 1, 0, 2, 1, 0, true, false},
      {"ADN and FDN activated", 2, 2, 2, 2, 2, false, true},
      {"BDN activated but invalidated", 2, 2, 1, 2, 1, false, false},
  };
  for (const Case& c : cases) {
    Card(true);
    upv1_SetActivation(UPV_EF_ADN, c.adn_act);
    upv1_SetInvalidation(UPV_EF_ADN, c.adn_inv);
    upv1_SetActivation(UPV_EF_FDN, c.fdn_act);
    upv1_SetActivation(UPV_EF_BDN, c.bdn_act);
    upv1_SetInvalidation(UPV_EF_BDN, c.bdn_inv);
    EXPECT_EQ(upv1_11FdnRestrictedMode(), c.fdn_mode) << c.what;
    EXPECT_EQ(upv1_12BdnRestrictedMode(), c.bdn_mode) << c.what;
  }
  Card(true);
  EXPECT_EQ(upv1_14FdnChangeMode(), 129) << "changing fixed dialling needs CHV2";
  s_upv_SimAccessRights.v_Chv2Status = 1;
  EXPECT_EQ(upv1_14FdnChangeMode(), 130);
}

// GSM 11.11 10.3.7: two bits a service (allocated, activated); FDN exists only from phase 2.
TEST(SimFileTable, ServiceTableAndCphsInformationActivateTheirFiles) {
  upv1_1InitFileTable();
  v_upv_SimPhase = 1;
  const u8 sst[] = {0xFF, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C};  // 1-4, 7, 38
  upv1_6SmcSvcSetup(UPV_EF_SST, sst, sizeof sst);
  EXPECT_EQ(upv1_GetActivation(UPV_EF_ADN), 2);
  EXPECT_EQ(upv1_GetActivation(UPV_EF_FDN), 1) << "phase 1 card: no FDN";
  EXPECT_EQ(upv1_GetActivation(UPV_EF_PLMNSEL), 2);
  EXPECT_EQ(upv1_GetActivation(UPV_EF_KC_GPRS), 1) << "a phase 2 service";
  EXPECT_EQ(upv1_GetActivation(UPV_EF_MSISDN), 1);
  v_upv_SimPhase = 2;
  upv1_6SmcSvcSetup(UPV_EF_SST, sst, sizeof sst);
  EXPECT_EQ(upv1_GetActivation(UPV_EF_FDN), 2);
  EXPECT_EQ(upv1_GetActivation(UPV_EF_KC_GPRS), 2);
  EXPECT_EQ(upv1_GetActivation(UPV_EF_LOCI_GPRS), 2);
  // CPHS phase 2 with the customer service profile and the operator name short form.
  const u8 cphs[] = {0x02, 0xC3};
  upv1_6SmcSvcSetup(UPV_EF_CPHS_INFO, cphs, sizeof cphs);
  EXPECT_EQ(v_upv_PhaseCPHS, 2);
  EXPECT_EQ(upv1_GetActivation(41), 2);
  EXPECT_EQ(upv1_GetActivation(42), 1);
  EXPECT_EQ(upv1_GetActivation(43), 2);
  EXPECT_EQ(upv1_GetActivation(45), 2) << "operator name whenever a CPHS phase is given";
  // A directory not found makes its files absent.
  upv1_20FileStatusUpdate(nullptr, 0, UPV_DF_7F43);
  for (u8 i = 63; i <= 67; ++i) EXPECT_EQ(upv1_GetActivation(i), 1);
}

}  // namespace
