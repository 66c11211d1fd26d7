// The SIM mirror on the booted handset, with the SIM access process, the SIM
// card handler and the board's card model: GMM's files EF Kc-GPRS (index 35)
// and EF LOCI-GPRS (index 36) read and written by their GSM 11.11 sizes, the
// card's content checked before it is handed on, and refusals answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessi.h"
#include "board/sim_card.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "sim_card_rig.h"
#include "smmi.h"

namespace {

using sim_rig::Bytes;
using sim_rig::hex;
using sim_rig::str;
// The client in GMM's place.
using sim_rig::kClient;
constexpr std::uint8_t kSmm = PROCESS_SMM;

// EF LOCIGPRS (3GPP TS 51.011 10.3.33): P-TMSI c0010203, signature 0a0b0c,
// RAI 001-01 LAC 0102 RAC 05, status 0 (updated).
const std::string kLoci =
    "c00102030a0b0c00f110010205"
    "00";
// EF KcGPRS (10.3.32): Kc, CKSN 2.
const std::string kKc =
    "0011223344556677"
    "02";

// The default card without PIN, with the GPRS service (38) allocated and
// activated in EF SST, and the two GPRS files as given ("" leaves a file out).
std::string gprs_card(const std::string& kc, const std::string& loci) {
  std::string p = sim_rig::pin_free();
  // SST services 1-40: service 38 is bits 3-4 of the tenth octet (GSM 11.11 10.3.7).
  const std::string sst = "data=ff30c30003";
  p.replace(p.find(sst), sst.size(), "data=ff30c30003000000000c");
  const std::string ac = " transparent read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=";
  if (!kc.empty()) p += "ef 3f00/7f20/6f52" + ac + kc + "\n";
  if (!loci.empty()) p += "ef 3f00/7f20/6f53" + ac + loci + "\n";
  return p;
}

// The handset with a card, the SIM mirror as the client's server.
struct SmmRig : sim_rig::CardRig {
  explicit SmmRig(const std::string& profile) : CardRig(profile, PROCESS_SMM) {}
  std::string file(std::uint16_t fid) const { return str(card->files().ef(0x7F20, fid)->data); }
};

// The answer's body up to its own length (the kernel's length is rounded up).
std::string prefix(const power_rig::Received& r, std::size_t n) {
  return str(Bytes(r.full.begin(), r.full.begin() + static_cast<long>(std::min(n, r.full.size()))));
}

TEST(SimMirror, ReadsBothGprsFilesInTheirSizesAsTheCardHoldsThem) {
  SmmRig s(gprs_card(kKc, kLoci));
  struct {
    std::uint8_t index;
    std::string fid, want;
  } const cases[] = {
      {35, "6f52", "230009" + kKc},
      {36, "6f53", "24000e" + kLoci},
  };
  for (const auto& c : cases) {
    auto got = s.request(MOBI_SMM_BINARY_READ_REQ, {c.index});
    ASSERT_EQ(got.size(), 1u) << int(c.index);
    EXPECT_EQ(got[0].type, MOBI_SMM_BINARY_READ_CNF);
    EXPECT_EQ(got[0].from, kSmm);
    EXPECT_EQ(prefix(got[0], c.want.size() / 2), c.want);
    // The card was asked for that file: SELECT 7F20 then the EF, READ BINARY of its size.
    ASSERT_FALSE(s.apdus.empty());
    EXPECT_EQ(s.apdus[2].substr(0, 14), "a0a4000002" + c.fid);
    EXPECT_EQ(s.apdus.back().substr(0, 10), "a0b00000" + c.want.substr(4, 2));
  }
  EXPECT_EQ(v_smm_KcGprsValid, 1);
  EXPECT_EQ(s_smm_KcGprs.v_Cksn, 2);
  EXPECT_EQ(v_smm_LociGprsValid, 1);
  EXPECT_EQ(s_smm_LociGprs.a_Rai[5], 0x05);
}

TEST(SimMirror, UpdatesWriteTheFilesOnTheCard) {
  SmmRig s(gprs_card("ffffffffffffffff07", "ffffffffffffff00f110fffeff01"));
  // After an attach: P-TMSI, signature, RAI and status GU1; a new key with CKSN 5.
  const std::string loci =
      "d1020304112233"
      "00f110"
      "0203"
      "07"
      "00";
  const std::string kc =
      "8899aabbccddeeff"
      "05";
  struct {
    std::uint8_t index;
    std::string body, fid, data;
  } const cases[] = {
      {36, "24000e" + loci, "6f53", loci},
      {35, "230009" + kc, "6f52", kc},
  };
  for (const auto& c : cases) {
    auto got = s.request(MOBI_SMM_BINARY_UPDATE_REQ, hex(c.body));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, MOBI_SMM_BINARY_UPDATE_CNF);
    EXPECT_EQ(got[0].full.at(0), c.index);
    ASSERT_FALSE(s.apdus.empty());
    EXPECT_EQ(s.apdus.back(), "a0d60000" + c.body.substr(4, 2) + c.data + "9000");
    EXPECT_EQ(s.file(static_cast<std::uint16_t>(std::stoul(c.fid, nullptr, 16))), c.data);
  }
  // Read back through the mirror.
  auto got = s.request(MOBI_SMM_BINARY_READ_REQ, {36});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(prefix(got[0], 17), "24000e" + loci);
}

TEST(SimMirror, RefusalsAndTheCardsErrorsAreAnsweredWithTheSimAccessErrors) {
  struct {
    const char* what;
    std::string kc, loci;
    std::uint16_t type;
    Bytes body;
    std::uint16_t answer;
    std::uint8_t index;
    bool card_asked;
  } const cases[] = {
      // A file shorter than its size is not handed on.
      {"short LOCI-GPRS",
       kKc,
       "c00102030a0b0c00f110",
       MOBI_SMM_BINARY_READ_REQ,
       {36},
       MOBI_SAP_BINARY_READ_ERR,
       36,
       true},
      // The card has no such file (known from its session: not asked again).
      {"no Kc-GPRS", "", kLoci, MOBI_SMM_BINARY_READ_REQ, {35}, MOBI_SAP_BINARY_READ_ERR, 35, false},
      // Not a file of the mirror: refused without asking the card.
      {"other file", kKc, kLoci, MOBI_SMM_BINARY_READ_REQ, {57}, MOBI_SAP_BINARY_READ_ERR, 57, false},
      {"update of another file", kKc, kLoci, MOBI_SMM_BINARY_UPDATE_REQ, hex("3900020000"), MOBI_SAP_BINARY_UPDATE_ERR,
       57, false},
      // An update not of the file's size, or longer than the message.
      {"13 octets of LOCI-GPRS", kKc, kLoci, MOBI_SMM_BINARY_UPDATE_REQ,
       hex("24000d"
           "00000000000000000000000000"),
       MOBI_SAP_BINARY_UPDATE_ERR, 36, false},
      {"length past the message", kKc, kLoci, MOBI_SMM_BINARY_UPDATE_REQ, hex("2300090011"), MOBI_SAP_BINARY_UPDATE_ERR,
       35, false},
  };
  for (const auto& c : cases) {
    SmmRig s(gprs_card(c.kc, c.loci));
    auto got = s.request(c.type, c.body);
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].type, c.answer) << c.what;
    EXPECT_EQ(got[0].full.at(0), c.index) << c.what;
    EXPECT_EQ(!s.apdus.empty(), c.card_asked) << c.what;
  }
}

TEST(SimMirror, RequestsArrivingTogetherAreServedOneAfterTheOther) {
  SmmRig s(gprs_card(kKc, kLoci));
  auto got = s.request({{MOBI_SMM_BINARY_READ_REQ, {36}},
                        {MOBI_SMM_BINARY_READ_REQ, {35}},
                        {MOBI_SMM_BINARY_UPDATE_REQ, hex("230009"
                                                         "0102030405060708"
                                                         "03")}});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(prefix(got[0], 17), "24000e" + kLoci);
  EXPECT_EQ(prefix(got[1], 12), "230009" + kKc);
  EXPECT_EQ(got[2].type, MOBI_SMM_BINARY_UPDATE_CNF);
  EXPECT_EQ(s.file(0x6F52), "010203040506070803");
}

// The decoders on their own: the sizes, the spare bits, the reserved status.
TEST(SimMirror, DecodersTakeTheFilesByTheirGsm1111Layout) {
  t_smm_KcGprs kc{};
  const Bytes k =
      hex("0011223344556677"
          "fa");
  EXPECT_FALSE(smm2_01DecodeKcGprs(k.data(), 8, &kc));
  EXPECT_FALSE(smm2_01DecodeKcGprs(nullptr, 9, &kc));
  ASSERT_TRUE(smm2_01DecodeKcGprs(k.data(), 9, &kc));
  EXPECT_EQ(kc.v_Cksn, 2);  // bits 4-8 spare
  EXPECT_EQ(kc.a_Kc[7], 0x77);
  struct {
    std::uint8_t status_octet, want;
  } const statuses[] = {{0x00, 0}, {0x01, 1}, {0x02, 2}, {0x03, 3}, {0x04, 1}, {0x07, 1}, {0xF3, 3}};
  for (const auto& st : statuses) {
    Bytes l = hex(kLoci);
    l[13] = st.status_octet;
    t_smm_LociGprs loci{};
    ASSERT_TRUE(smm2_02DecodeLociGprs(l.data(), 14, &loci));
    EXPECT_EQ(loci.v_UpdateStatus, st.want) << int(st.status_octet);
    EXPECT_EQ(loci.a_Ptmsi[0], 0xC0);
    EXPECT_EQ(loci.a_PtmsiSignature[2], 0x0C);
    EXPECT_EQ(loci.a_Rai[3], 0x01);
  }
  t_smm_LociGprs loci{};
  const Bytes l = hex(kLoci);
  EXPECT_FALSE(smm2_02DecodeLociGprs(l.data(), 13, &loci));
}

}  // namespace
