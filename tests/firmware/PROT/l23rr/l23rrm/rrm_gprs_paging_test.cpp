// GPRS paging and packet access on the CCCH: the packet page indications of the PAGING
// REQUEST TYPE 1 and 2 rest octets (GSM 04.08 10.5.2.23-24) and the TBF fields of IMMEDIATE
// ASSIGNMENT rest octets (10.5.2.16) as tshark's gsm_a_ccch reads the same blocks, the packet
// identity tests with their old values, and the access checks of a packet access on the CCCH
// (PRIORITY_ACCESS_THR of 04.60 12.14, access classes of 04.08 3.3.1.1 / 03.22, T3142).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "din3def.h"
#include "rrm42gpag.h"
#include "rrm_celldb.h"
#include "rrml1.h"
#include "tshark.h"

namespace {

// A 23-octet CCCH block (L2 pseudo length first) written field by field; L/H bits are written
// against the padding 0x2B at their own position (H = the bit differs from the padding).
class Block {
 public:
  explicit Block(std::vector<u8> head) : o_(23, 0x2B) {
    for (std::size_t i = 0; i < head.size(); ++i) o_[i] = head[i];
    bit_ = head.size() * 8;
  }
  Block& lh(bool h) {
    const bool pad = ((0x2B >> (7 - (bit_ & 7))) & 1) != 0;
    return put(h ? !pad : pad);
  }
  Block& f(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) put(((value >> i) & 1u) != 0);
    return *this;
  }
  const std::vector<u8>& octets() const { return o_; }

 private:
  Block& put(bool b) {
    const std::size_t at = bit_ / 8;
    const u8 mask = static_cast<u8>(0x80u >> (bit_ & 7));
    o_[at] = static_cast<u8>(b ? (o_[at] | mask) : (o_[at] & ~mask));
    ++bit_;
    return *this;
  }
  std::vector<u8> o_;
  std::size_t bit_;
};

// Paging request type 1 for one TMSI (and optionally a second TMSI).
Block P1(bool twoIds) {
  std::vector<u8> h = {0x00, 0x06, 0x21, 0x00, 0x05, 0xF4, 0x11, 0x22, 0x33, 0x44};
  if (twoIds) {
    for (u8 b : {0x17, 0x05, 0xF4, 0x55, 0x66, 0x77, 0x88}) h.push_back(b);
  }
  h[0] = static_cast<u8>(((h.size() - 1) << 2) | 1);
  return Block(h);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(RrmGprsPaging, PacketPageIndicationsOfPagingRequests) {
  struct Case {
    const char* what;
    Block block;
    int type;
    u8 ind1, ind2;     // type 2: ind1 is indication 3
    bool peer = true;  // tshark 4.0 leaves group call information undecoded (and the block malformed)
  };
  std::vector<Case> cases;
  // P1, rest octets L L L L, then PPI1 H, PPI2 L.
  cases.push_back({"P1, PPI1 for packet", P1(false).lh(0).lh(0).lh(0).lh(0).lh(1).lh(0), 1, 1, 0});
  // Behind the second identity, with NLN(PCH) and priority 1 present.
  cases.push_back({"P1 with two identities, NLN and priority",
                   P1(true).lh(1).f(2, 2).f(1, 1).lh(1).f(5, 3).lh(0).lh(0).lh(0).lh(1), 1, 0, 1});
  // Group call information with a non-hopping group channel description.
  cases.push_back({"P1 with a group call",
                   P1(false).lh(0).lh(0).lh(0).lh(1).f(0x123456, 24).f(0xABC, 12).f(1, 1).f(0x0A0005, 24).lh(1).lh(1),
                   1, 1, 1, false});
  // P2: CN3 present, NLN, priorities absent, PPI3 H.
  cases.push_back({"P2, PPI3 for packet",
                   Block({0x2D, 0x06, 0x22, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}).lh(1).f(1, 2).lh(0).lh(0).lh(0).lh(0).lh(1),
                   2, 1, 0});
  cases.push_back({"P2 without rest octets", Block({0x2D, 0x06, 0x22, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}), 2, 0, 0});
  std::vector<std::vector<std::uint8_t>> blocks;
  for (const Case& k : cases) {
    u8 a = 9, b = 9;
    if (k.type == 1) {
      rrm42_10Csn1DecodePagingReq1(k.block.octets().data(), &a, &b);
    } else {
      rrm42_11Csn1DecodePagingReq2(k.block.octets().data(), &a);
      b = 0;
    }
    EXPECT_EQ(a, k.ind1) << k.what;
    EXPECT_EQ(b, k.ind2) << k.what;
    if (k.peer) blocks.emplace_back(k.block.octets().begin(), k.block.octets().end());
  }
  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each(blocks, "gsm_a_ccch");
  std::vector<const Case*> peer;
  for (const Case& k : cases) {
    if (k.peer) peer.push_back(&k);
  }
  ASSERT_EQ(texts.size(), peer.size());
  for (std::size_t i = 0; i < peer.size(); ++i) {
    const Case& k = *peer[i];
    EXPECT_EQ(texts[i].find("Malformed"), std::string::npos) << texts[i];
    // tshark names the indication "for GPRS" when H.
    const std::size_t packet = Count(texts[i], ": For GPRS");
    EXPECT_EQ(packet, static_cast<std::size_t>(k.ind1 + k.ind2)) << k.what << "\n" << texts[i];
  }
}

// An IMMEDIATE ASSIGNMENT for a TBF (no mobile allocation), rest octets written by the caller.
Block Ia(bool firstPart) {
  return Block({0x2D, 0x06, 0x3F, static_cast<u8>(0x10 | (firstPart ? 0x40 : 0x20)), 0x00, 0x00, 0x01, 0x7A, 0x12, 0x34,
                0x05, 0x00});
}

TEST(RrmGprsPaging, TbfFieldsOfImmediateAssignments) {
  struct Case {
    const char* what;
    Block block;
    u8 dl, ul, first, second;
    u32 tlli;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"downlink with TLLI", Ia(false).lh(1).lh(1).f(0, 1).f(1, 1).f(0xC0DE1234, 32).f(0, 4), 1, 0, 0, 0, 0xC0DE1234});
  cases.push_back(
      {"first part of two", Ia(true).lh(1).lh(1).f(0, 1).f(1, 1).f(0x12345678, 32).f(0, 4), 1, 0, 1, 0, 0x12345678});
  cases.push_back({"second part", Ia(false).lh(1).lh(1).f(1, 1), 0, 0, 0, 1, 0});
  cases.push_back({"second part carrying the first-part mark", Ia(true).lh(1).lh(1).f(1, 1), 0, 0, 0, 0, 0});
  // Uplink: 0 0, then the single block allocation of 10.5.2.16 (0, ALPHA absent, GAMMA, P0 absent, start time).
  cases.push_back(
      {"uplink", Ia(false).lh(1).lh(1).f(0, 1).f(0, 1).f(0, 1).f(0, 1).f(3, 5).f(0, 1).f(0x0102, 16), 0, 1, 0, 0, 0});
  cases.push_back({"dedicated channel", Block({0x2D, 0x06, 0x3F, 0x00, 0x08, 0x00, 0x01, 0x7A, 0x12, 0x34, 0x05, 0x00}),
                   0, 0, 0, 0, 0});
  std::vector<std::vector<std::uint8_t>> blocks;
  for (const Case& k : cases) {
    T_tbf_data_from_ia d;
    rrm42_14InitTbfRelatedDataToDefault(&d);
    EXPECT_EQ(d.requestReference[0], 0xFF);
    rrm42_08DecodeTbfRelatedDataFromIa(k.block.octets().data(), &d);
    EXPECT_EQ(d.messageIsForDlAndNot2ndPart, k.dl) << k.what;
    EXPECT_EQ(d.messageIsForUlAndNot2ndPart, k.ul) << k.what;
    EXPECT_EQ(d.messageIsFirstPart, k.first) << k.what;
    EXPECT_EQ(d.messageIsSecondPart, k.second) << k.what;
    const u32 tlli = static_cast<u32>(d.tlli[0]) << 24 | d.tlli[1] << 16 | d.tlli[2] << 8 | d.tlli[3];
    EXPECT_EQ(tlli, k.tlli) << k.what;
    EXPECT_EQ(d.requestReference[0], 0x7A) << k.what;
    EXPECT_EQ(d.requestReference[2], 0x34) << k.what;
    blocks.emplace_back(k.block.octets().begin(), k.block.octets().end());
  }
  if (!tshark::present()) return;
  const auto texts = tshark::dissect_each(blocks, "gsm_a_ccch");
  ASSERT_EQ(texts.size(), cases.size());
  for (const std::string& t : texts) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_NE(texts[0].find("0xc0de1234"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("0x12345678"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("Second Part"), std::string::npos) << texts[2];
  EXPECT_NE(texts[4].find("Uplink"), std::string::npos) << texts[4];
}

TEST(RrmGprsPaging, PacketIdentitiesWithTheirOldValues) {
  const u8 cur[4] = {0xC1, 0x02, 0x03, 0x04}, old[4] = {0xC9, 0x08, 0x07, 0x06}, other[4] = {1, 1, 1, 1};
  auto reset = [&] {
    s_rrm_TmsiData = T_rrm_TmsiData{};
    s_rrm_TmsiData.tlli_flag = 1;
    std::memcpy(s_rrm_TmsiData.tlli, cur, 4);
    s_rrm_TmsiData.old_tlli_flag = 1;
    std::memcpy(s_rrm_TmsiData.old_tlli, old, 4);
    s_rrm_TmsiData.ptmsi_flag = 1;
    std::memcpy(s_rrm_TmsiData.ptmsi, cur, 4);
    s_rrm_TmsiData.old_ptmsi_flag = 1;
    std::memcpy(s_rrm_TmsiData.old_ptmsi, old, 4);
    s_rrm_Flags = T_rrm_flags{};
  };
  reset();
  EXPECT_TRUE(rrm42_16CompareTlli(old));  // the old TLLI: accepted, the old values kept
  EXPECT_EQ(s_rrm_TmsiData.old_tlli_flag, 1);
  EXPECT_TRUE(rrm42_16CompareTlli(cur));  // the current one: the old values stop being valid
  EXPECT_EQ(s_rrm_TmsiData.old_tlli_flag, 0);
  EXPECT_EQ(s_rrm_TmsiData.old_ptmsi_flag, 0);
  EXPECT_FALSE(rrm42_16CompareTlli(old));
  EXPECT_FALSE(rrm42_16CompareTlli(other));
  reset();
  s_rrm_TmsiData.tlli_flag = 0;  // no current TLLI: none accepted
  EXPECT_FALSE(rrm42_16CompareTlli(old));
  reset();
  EXPECT_TRUE(rrm42_09ComparePtmsi(old));
  EXPECT_TRUE(rrm42_06OurPagingContainsPtmsi());
  EXPECT_TRUE(rrm42_09ComparePtmsi(cur));
  EXPECT_EQ(s_rrm_TmsiData.old_ptmsi_flag, 0);
  EXPECT_FALSE(rrm42_09ComparePtmsi(old));
  reset();
  s_rrm_TmsiData.ptmsi_flag = 0;
  EXPECT_FALSE(rrm42_09ComparePtmsi(cur));
  EXPECT_FALSE(rrm42_06OurPagingContainsPtmsi());
}

TEST(RrmGprsPaging, AccessChecksOfAPacketAccess) {
  static T_cell_info cell;
  const u8 home[3] = {0x32, 0xF4, 0x51};       // 234-15
  const u8 homeOther[3] = {0x32, 0xF4, 0x03};  // 234-30, same country
  const u8 abroad[3] = {0x62, 0xF2, 0x10};     // 262-01
  struct Case {
    const char* what;
    u8 thr, prio, ownHigh, ownLow, barredHigh, barredLow;
    const u8* plmn;
    bool t3142;
    u8 allowed, cause;
  };
  const std::vector<Case> cases = {
      {"threshold 3: priority 0", 3, 0, 0, 0x20, 0, 0, home, false, 1, 0},
      {"threshold 3: priority 1 refused", 3, 1, 0, 0x20, 0, 0, home, false, 0, 32},
      {"threshold 6: priority 0", 6, 0, 0, 0x20, 0, 0, home, false, 1, 0},
      {"threshold 6: priority 3", 6, 3, 0, 0x20, 0, 0, home, false, 1, 0},
      {"threshold 5: priority 3 refused", 5, 3, 0, 0x20, 0, 0, home, false, 0, 32},
      {"threshold 2: no packet access", 2, 0, 0, 0x20, 0, 0, home, false, 0, 32},
      {"T3142 running", 6, 0, 0, 0x20, 0, 0, home, true, 0, 17},
      {"class 5 barred", 6, 0, 0, 0x20, 0, 0x20, home, false, 0, 0},
      {"class 9 not barred", 6, 0, 0x02, 0, 0, 0, abroad, false, 1, 0},
      {"class 12 at home", 6, 0, 0x10, 0, 0, 0, home, false, 1, 0},
      {"class 12 in another network of the home country", 6, 0, 0x10, 0, 0, 0, homeOther, false, 1, 0},
      {"class 12 abroad refused", 6, 0, 0x10, 0, 0, 0, abroad, false, 0, 0},
      {"class 12 barred", 6, 0, 0x10, 0, 0x10, 0, home, false, 0, 0},
      {"class 11 in the home network", 6, 0, 0x08, 0, 0, 0, home, false, 1, 0},
      {"class 11 elsewhere in the country", 6, 0, 0x08, 0, 0, 0, homeOther, false, 0, 0},
  };
  for (const Case& k : cases) {
    rrm60_23InitCell(&cell);
    std::memcpy(cell.lai, k.plmn, 3);
    p_rrm_CampedCellPtr = &cell;
    std::memcpy(&s_guf_HomePlmn, home, 3);
    v_rrm_PriorityAccessThr = k.thr;
    v_rrm_OwnMsAccessControlClass[0] = k.ownHigh;
    v_rrm_OwnMsAccessControlClass[1] = k.ownLow;
    v_rrm_AccessControlClass[0] = k.barredHigh;
    v_rrm_AccessControlClass[1] = k.barredLow;
    v_rrm_T3142Running = k.t3142 ? 1 : 0;
    u8 cause = 99;
    EXPECT_EQ(rrm42_03AccessForTbfAllowed(1, k.prio, &cause), k.allowed) << k.what;
    if (!k.allowed) {
      EXPECT_EQ(cause, k.cause) << k.what;
    }
  }
  // Not on the CCCH: neither the threshold nor T3142 applies.
  v_rrm_PriorityAccessThr = 0;
  v_rrm_OwnMsAccessControlClass[1] = 0x20;
  v_rrm_AccessControlClass[0] = v_rrm_AccessControlClass[1] = 0;
  v_rrm_T3142Running = 1;
  u8 cause = 99;
  EXPECT_EQ(rrm42_03AccessForTbfAllowed(0, 3, &cause), 1);
  v_rrm_T3142Running = 0;
  p_rrm_CampedCellPtr = nullptr;
}

TEST(RrmGprsPaging, EstablishmentCauseTests) {
  struct Case {
    u8 reason;
    bool ul, wait2nd, rr;
  };
  const std::vector<Case> cases = {{0x78, true, false, false}, {0x70, true, false, false}, {127, false, true, false},
                                   {0, false, false, true},    {17, false, false, true},   {160, false, false, true},
                                   {224, false, false, true},  {0x71, false, false, false}};
  for (const Case& k : cases) {
    s_rrm_Access.establish_reason = k.reason;
    EXPECT_EQ(rrm42_12AccessIsForUlTbf(), k.ul) << int(k.reason);
    EXPECT_EQ(rrm42_15WaitingFor2ndIaPartForDlTbf(), k.wait2nd) << int(k.reason);
    EXPECT_EQ(rrm42_18AccessIsForRrConnection(), k.rr) << int(k.reason);
  }
}

}  // namespace
