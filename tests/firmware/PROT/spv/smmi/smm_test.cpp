// The SIM memory manager on the booted handset with the card model: files
// served from the parameter store's blocks, and files for which the card is
// asked first with the flash copy as the fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessi.h"
#include "din_harness.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "sim_card_rig.h"
#include "smmi.h"
#include "upvsap.h"

namespace {

using sim_rig::Bytes;
using sim_rig::kClient;
using sim_rig::pin_free;

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The card's memory fails: its next update is answered 92 40 (GSM 11.11 9.4.5, memory problem).
void memory_fails(sim_rig::CardRig& s) {
  s.card->files().write_back_to(din_test::fresh_dir("smm") / "no-such-dir" / "profile");
}

// The parameter-store process in its normal state, as the platform start leaves it (the rig
// does not run the start sequence).
void store_up(sim_rig::CardRig& s) {
  s.rig.send(PROCESS_ENV, PROCESS_FMM, 0x2343, {0});  // MOBI_FMM_INIT_START_MODE_IND, normal start
  s.rig.settle();
}

void save_block(sim_rig::CardRig& s, u16 block, const Bytes& data) {
  s.rig.call_in(kClient, [block, data] { hfd2_31SaveBlockNameInRamImage(block, data.data()); });
  s.rig.settle();
}

TEST(SimMemoryManager, SmspRecord2IsBlock0F34AsA28OctetRecord) {
  sim_rig::CardRig s(pin_free(), PROCESS_SMM);
  store_up(s);
  Bytes rec(28);
  for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<std::uint8_t>(0x40 + i);
  save_block(s, 0x0F34, rec);
  const auto a = s.request(MOBI_SMM_RECORD_READ_REQ, {UPV_EF_SMSP, 2});
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].type, MOBI_SMM_RECORD_READ_CNF);
  ASSERT_GE(a[0].full.size(), 3u + 28u);
  EXPECT_EQ(Bytes(a[0].full.begin(), a[0].full.begin() + 3), (Bytes{UPV_EF_SMSP, 2, 28}));
  EXPECT_EQ(Bytes(a[0].full.begin() + 3, a[0].full.begin() + 31), rec);
  EXPECT_TRUE(s.apdus.empty()) << "served from flash";
  // Record 3 does not exist: an error, not a confirmation.
  const auto e = s.request(MOBI_SMM_RECORD_READ_REQ, {UPV_EF_SMSP, 3});
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].type, MOBI_SMM_RECORD_READ_REQ | 2);
}

TEST(SimMemoryManager, LanguagePreferenceRefusedByTheCardIsConfirmedAndKeptInFlash) {
  const std::string lp =
      "ef 3f00/7f20/6f05 transparent read=always update=always increase=never invalidate=adm "
      "rehabilitate=adm data=01\n";
  sim_rig::CardRig s(pin_free() + lp, PROCESS_SMM);
  store_up(s);
  memory_fails(s);
  const auto a = s.request(MOBI_SMM_BINARY_UPDATE_REQ, {UPV_EF_LP, 0, 1, 0x05});
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].type, MOBI_SMM_BINARY_UPDATE_CNF);
  EXPECT_EQ(a[0].full[0], UPV_EF_LP);
  // The card was asked (UPDATE BINARY answered 92 40), the flash block holds the new value.
  ASSERT_FALSE(s.apdus.empty());
  EXPECT_EQ(s.apdus.back(),
            "a0d600000105"
            "9240");
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F50)[0], 0x05);
  const power_rig::Received* err = s.rig.last_to(PROCESS_ACC, SPV_SIM_ERROR_IND);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(power_rig::body(err, 4), (Bytes{UPV_EF_LP, SAP_CAUSE_CARD, 0x92, 0x40}));
  // Read back: the flash copy is the one served.
  const auto r = s.request(MOBI_SMM_BINARY_READ_REQ, {UPV_EF_LP});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(power_rig::body(&r[0], 4), (Bytes{UPV_EF_LP, 0, 1, 0x05}));
}

TEST(SimMemoryManager, KcGprsOfNoOctetsOnTheCardIsServedFromBlock1604ToGmm) {
  const std::string profile = replace_all(pin_free(board::SimFiles::supervisor_profile()),
                                          "6f52 transparent read=chv1 update=chv1 increase=never invalidate=adm "
                                          "rehabilitate=adm data=ffffffffffffffff07",
                                          "6f52 transparent read=chv1 update=chv1 increase=never invalidate=adm "
                                          "rehabilitate=adm data=");
  ASSERT_NE(profile, pin_free(board::SimFiles::supervisor_profile()));
  sim_rig::CardRig s(profile, PROCESS_SMM);
  store_up(s);
  const Bytes kc = {1, 2, 3, 4, 5, 6, 7, 8, 2};
  save_block(s, 0x1604, kc);
  s.rig.clear();
  s.apdus.clear();
  s.rig.send(kClient, PROCESS_SMM, MOBI_SMM_BINARY_READ_REQ, {UPV_EF_KC_GPRS});
  s.rig.run_for(board::from_s(2));
  ASSERT_FALSE(s.apdus.empty()) << "the card is asked first";
  const power_rig::Received* cnf = s.rig.last_to(PROCESS_GMM, MOBI_SMM_BINARY_READ_CNF);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(cnf->from, PROCESS_SMM);
  ASSERT_GE(cnf->full.size(), 12u);
  EXPECT_EQ(Bytes(cnf->full.begin(), cnf->full.begin() + 12), (Bytes{UPV_EF_KC_GPRS, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 2}));
}

TEST(SimMemoryManager, KcGprsUpdateRefusedByTheCardIsAnErrorForGmm) {
  sim_rig::CardRig s(pin_free(board::SimFiles::supervisor_profile()), PROCESS_SMM);
  memory_fails(s);
  s.rig.clear();
  s.rig.send(kClient, PROCESS_SMM, MOBI_SMM_BINARY_UPDATE_REQ, {UPV_EF_KC_GPRS, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 2});
  s.rig.run_for(board::from_s(2));
  const power_rig::Received* err = s.rig.last_to(PROCESS_GMM, MOBI_SMM_BINARY_UPDATE_ERR);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(power_rig::body(err, 4), (Bytes{UPV_EF_KC_GPRS, SAP_CAUSE_CARD, 0x92, 0x40}));
  EXPECT_EQ(s.rig.last_to(PROCESS_GMM, MOBI_SMM_BINARY_UPDATE_CNF), nullptr);
}

}  // namespace
