// RR's requests to layer 1 and its checks of layer-1 indications: paging groups and
// starting times against libosmogsm (GSM 05.02 6.5.2, GSM 04.08 10.5.2.38 / 10.5.2.30),
// the channel configuration octet, the mobile allocation, request bodies read through
// layer 1's records, the range checks at RR's door and where the ciphering key may go.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/gsm_utils.h>
}

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "hfd2blk.h"
#include "l1a_prim.h"
#include "l23lint.h"
#include "power_rig.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "rrml1.h"
#include "rrm_task_rig.h"

namespace {

using rrm_task_rig::Free;
using rrm_task_rig::InHand;
using rrm_task_rig::Record;
using rrm_task_rig::SetImsi;

// Process numbers as the rig uses them: compared with the process and from fields of received
// messages, and passed to send() as sender and receiver.
constexpr std::uint8_t kL1 = 0, kRr = 3, kGmm = 17;
using Bytes = std::vector<std::uint8_t>;

// The constructor settles the rig once, so a test body starts after that settling. A test that
// counts every message, not just one opcode, also calls clear() first.
class Rig : public rrm_task_rig::Rig {
 public:
  Rig() { settle(); }
  // Returns copies in the order they were received, which lets tests read sent[0] and sent[1] as
  // first and second request. It filters by receiver and opcode, not by sender, and sees
  // everything received() still holds.
  std::vector<power_rig::Received> to_l1(std::uint16_t op) const {
    std::vector<power_rig::Received> v;
    for (const auto& r : received())
      if (r.process == kL1 && r.type == op) v.push_back(r);
    return v;
  }
};

TEST(RrLayer1Paging, GroupAgreesWithLibosmogsm) {
  // The list mixes 15-digit and 14-digit IMSIs, so both parities of the digit count are covered.
  const char* imsis[] = {"001010000000123", "262019876543210", "90170000000999", "310150123456789", "00101000000000"};
  const u8 confs[] = {0, 1, 2, 4, 6};
  for (const char* imsi : imsis) {
    SetImsi(imsi);
    // The conversion drops leading zeros, which does no harm: the paging formula uses the IMSI
    // modulo 1000, and 1010000000123 still gives 123.
    const std::uint64_t imsi_value = std::strtoull(imsi, nullptr, 10);
    for (u8 conf : confs) {
      // A combined CCCH has 3 blocks per multiframe and the other configurations 9, so the limits
      // 2 and 7 leave at least one paging block. N therefore stays above zero and the division
      // below yields a usable block count.
      for (u8 ag = 0; ag <= (conf == 1 ? 2 : 7); ++ag) {
        for (u8 pa = 0; pa <= 7; ++pa) {
          v_rrm_CcchConf = conf;
          v_rrm_BsAgBlksRes = ag;
          v_rrm_BaPaMfrms = pa;
          gsm48_control_channel_descr d{};
          d.ccch_conf = conf;
          d.bs_ag_blks_res = ag;
          d.bs_pa_mfrms = pa;
          const u8 n = rrm52_37GetNbOfPageBlocks();
          // ASSERT rather than EXPECT: if N is wrong, the recombination of multiframe and block
          // below means nothing, so the sweep stops here.
          ASSERT_EQ(n, gsm48_number_of_paging_subchannels(&d)) << int(conf) << " " << int(ag) << " " << int(pa);
          u8 group = 0, mf = 0, blk = 0;
          rrm52_PagingGroup(&group, &mf, &blk);
          const unsigned pg = gsm0502_calc_paging_group(&d, imsi_value);
          // RR splits the paging group into multiframe and block, while the library returns it
          // whole. N / (pa + 2) is the number of paging blocks per multiframe, so the two parts
          // recombine: with N 18 and pa 0, multiframe 1 and block 6 give 1 * 9 + 6 = 15.
          EXPECT_EQ(mf * (n / (pa + 2)) + blk, pg) << imsi << " " << int(conf) << " " << int(ag) << " " << int(pa);
          // The library call returns the paging group without the CCCH group, so here the latter
          // is checked for range alone.
          EXPECT_LT(group, rrm52_BsCcChans(conf));
        }
      }
    }
  }
}

TEST(RrLayer1Paging, VectorsOfGsm0502) {
  // Combined CCCH, BS_AG_BLKS_RES 1, BS_PA_MFRMS coded 0: N = 2 x 2 = 4.
  v_rrm_CcchConf = 1;
  v_rrm_BsAgBlksRes = 1;
  v_rrm_BaPaMfrms = 0;
  EXPECT_EQ(rrm52_37GetNbOfPageBlocks(), 4);
  // IMSI ...123, non-combined, N = 2 x 9 = 18: CCCH_GROUP 0, PAGING_GROUP 15, multiframe 1, block 6.
  SetImsi("001010000000123");
  // BS_PA_MFRMS stays 0 from the combined case above, meaning 2 multiframes. 123 mod 18 = 15, then
  // 15 / 9 gives multiframe 1 with remainder 6 as the block.
  v_rrm_CcchConf = 0;
  v_rrm_BsAgBlksRes = 0;
  EXPECT_EQ(rrm52_37GetNbOfPageBlocks(), 18);
  EXPECT_EQ(rrm52_ImsiMod1000(), 123);
  // The outputs start at 9, which none of the expected results equals, so a value the call fails
  // to write shows up, the zero group included.
  u8 group = 9, mf = 9, blk = 9;
  rrm52_PagingGroup(&group, &mf, &blk);
  EXPECT_EQ(group, 0);
  EXPECT_EQ(mf, 1);
  EXPECT_EQ(blk, 6);
  SetImsi("00101000000123");  // even digit count: the filler is not a digit
  EXPECT_EQ(rrm52_ImsiMod1000(), 123);
}

TEST(RrLayer1Time, StartingTimeAgreesWithGsmTime) {
  // Field order is present flag, T1', T3, T2. Frame 51 is the first with T3 0 and T2 25, since 51
  // mod 51 = 0 and 51 mod 26 = 25.
  T_starting_time t{1, 0, 0, 25};
  EXPECT_EQ(rrm52_StartTime(&t), 51);
  t.start_time_present = 0;
  // An absent starting time reads as 0xFFFF, which no real one can equal: the largest is 42431.
  EXPECT_EQ(rrm52_StartTime(&t), 0xFFFF);
  // 997 is prime and shares no factor with 26 or 51, so the steps run through all T2 and T3 values
  // without testing every frame.
  for (std::uint32_t fn = 0; fn < GSM_MAX_FN; fn += 997) {
    gsm_time g{};
    gsm_fn2gsmtime(&g, fn);
    T_starting_time s{1, static_cast<u8>(g.t1 % 32), g.t3, g.t2};
    // T1' keeps T1 modulo 32, so a starting time is unique only within 32 * 26 * 51 = 42432
    // frames; later frames wrap to the same values.
    ASSERT_EQ(rrm52_StartTime(&s), fn % 42432) << fn;
  }
}

TEST(RrLayer1Time, RequestReferenceOfAnAccessBurst) {
  // The frames cover T1, T2 and T3 all 1; all 0; a T1 of 32, whose T1' wraps to 0; and the last
  // frame of the hyperframe, with T1' 31, T3 50 and T2 25.
  for (std::uint32_t fn : {1327u, 0u, 51u * 26u * 32u + 77u, 2715647u}) {
    gsm_time g{};
    gsm_fn2gsmtime(&g, fn);
    Ph_AlohaInd_t ind{};
    ind.FrameNumber = fn;
    ind.AlohaRef = 0xA5;
    s_rrm_Access.ra_retrans_counter = 4;  // slot 1
    // The handler takes its indication from this global rather than from a parameter. The test
    // owns the message, so it frees it and clears the pointer before the next round.
    p_rrm_InFsmMsgPtr = InHand(PH_ALOHA_IND, &ind, sizeof ind);
    rrm52_29StoreRandomAccessData();
    Free(p_rrm_InFsmMsgPtr);
    p_rrm_InFsmMsgPtr = nullptr;
    const u8 t1 = static_cast<u8>(g.t1 % 32);
    // GSM 04.08 10.5.2.30: RA, T1' and T3 high bits, T3 low bits and T2.
    EXPECT_EQ(s_rrm_Access.request_reference[1][0], 0xA5);
    EXPECT_EQ(s_rrm_Access.request_reference[1][1], static_cast<u8>((t1 << 3) | (g.t3 >> 3))) << fn;
    // T3 has six bits split 3 and 3 across the octets; the cast drops the high ones already stored
    // in the octet before. For T3 50 and T2 25 the octet is 0x40 | 0x19 = 0x59.
    EXPECT_EQ(s_rrm_Access.request_reference[1][2], static_cast<u8>((g.t3 << 5) | g.t2)) << fn;
    if (fn == 1327u) {
      EXPECT_EQ(s_rrm_Access.request_reference[1][1], 0x08);  // T1' 1, T3 1
      EXPECT_EQ(s_rrm_Access.request_reference[1][2], 0x21);  // T3 1, T2 1
    }
  }
}

TEST(RrLayer1Helpers, MapConfTable) {
  struct Case {
    u8 type, mode, expected;
  };
  const Case cases[] = {
      {1, 0x00, 0x01}, {1, 0x01, 0x05}, {1, 0x21, 0x25}, {1, 0x41, 0x45}, {1, 0x03, 0x11}, {1, 0x0B, 0x0D},
      {1, 0x13, 0x09}, {3, 0x00, 0x02}, {4, 0x00, 0x00}, {2, 0x01, 0x05},  // TCH/H without AMR or half rate: bit 1
                                                                           // clear
  };
  // The rows with modes 0x01, 0x21 and 0x41 show the upper mode bits carried into the octet with
  // bit 2 added: 0x21 becomes 0x25. The rows with 0x03, 0x0B and 0x13 follow no such sum and need
  // their own mapping.
  for (const Case& c : cases)
    EXPECT_EQ(rrm52_35BuildMapConf(c.type, c.mode), c.expected) << int(c.type) << " " << int(c.mode);
}

TEST(RrLayer1Helpers, ArfcnZeroGoesFirstInTheMobileAllocation) {
  T_mobile_alloc ma{};
  const u16 chans[] = {10, 20, 30, 0};
  ma.rf_chan_cnt = 4;
  std::memcpy(ma.rf_chan_no, chans, sizeof chans);
  u16 out[64];
  // The 0xFFFF fill lets the fifth element prove that nothing is written past the returned count.
  std::fill(std::begin(out), std::end(out), 0xFFFF);
  EXPECT_EQ(rrm52_36BuildMobileAllocation(out, &ma), 4);
  EXPECT_EQ((std::vector<u16>(out, out + 5)), (std::vector<u16>{0, 10, 20, 30, 0xFFFF}));
  // Without ARFCN 0 the list must come out in its given order, so the move to the front is tied to
  // that one value.
  ma.rf_chan_no[3] = 40;
  EXPECT_EQ(rrm52_36BuildMobileAllocation(out, &ma), 4);
  EXPECT_EQ((std::vector<u16>(out, out + 4)), (std::vector<u16>{10, 20, 30, 40}));
}

TEST(RrLayer1Requests, FullCcchSendsCause0x11As0x10) {
  struct Case {
    u8 reason, cause, send;
  };
  // 0x11 is the one cause changed to another; 0xA0 passes through as it is. For 0x7F no access
  // burst is wanted: SendRach is 0, and the cause and RachParam are both filled with 0xFF.
  const Case cases[] = {{0x11, 0x10, 1}, {0xA0, 0xA0, 1}, {0x7F, 0xFF, 0}};
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      v_rrm_CcchConf = 0;
      v_rrm_MaxRetrans = 2;
      v_rrm_TxInteger = 5;
      // A value with a bit set above the low five: the request must carry 0x05, so that bit may
      // not reach RachPw.
      v_rrm_CampedMsTxPwrMaxCch = 0x25;
      s_rrm_Access.establish_reason = c.reason;
      s_rrm_Access.random_size = 5;
      rrm52_09CreFullCcchReq();
    });
    const auto sent = rig.to_l1(PH_FULL_CCCH_REQ);
    ASSERT_EQ(sent.size(), 1u);
    const auto b = Record<Ph_FullCcchReq_t>(sent[0]);
    EXPECT_EQ(b.EstabCause, c.cause);
    EXPECT_EQ(b.SendRach, c.send);
    EXPECT_EQ(b.RachPw, 0x05);
    // Max retrans sits in bits 7-6 and Tx-integer in bits 5-2: 2 and 5 give 0x80 | 0x14 = 0x94.
    EXPECT_EQ(b.RachParam, c.send ? (2 << 6 | 5 << 2) : 0xFF);
  }
}

TEST(RrLayer1Indications, DedicatedConfirmationCauses) {
  struct Case {
    u8 crt;
    bool ok;
    u8 cause;
  };
  // GSM 04.08 10.5.2.31: 8 handover impossible, timing advance out of range; 3 abnormal release, timer expired.
  const Case cases[] = {{0, true, 0}, {1, false, 8}, {2, false, 8}, {3, false, 8}, {5, false, 3}};
  for (const Case& c : cases) {
    Ph_DedicatedCnf_t cnf{};
    cnf.Crt = c.crt;
    cnf.MobTimeDiff = 3;
    cnf.C_Value = 40;
    // Cleared for each case, so a cause left by the previous one can't pass for this one's, and a
    // successful confirmation is seen to leave 0.
    v_rrm_RrCause = 0;
    p_rrm_InFsmMsgPtr = InHand(PH_DEDICATED_CNF, &cnf, sizeof cnf);
    EXPECT_EQ(rrm52_22DedicatedOk(), c.ok) << int(c.crt);
    Free(p_rrm_InFsmMsgPtr);
    p_rrm_InFsmMsgPtr = nullptr;
    EXPECT_EQ(v_rrm_RrCause, c.cause) << int(c.crt);
    // The time difference is stored times 8 (3 becomes 24). This and the C value are expected for
    // every result code, so they are taken over even when the confirmation is a refusal.
    EXPECT_EQ(v_rrm_MobileTimeDiff, 24u);
    EXPECT_EQ(v_rrm_C_Value, 40);
  }
}

TEST(RrLayer1Indications, OutOfRangeValuesAreClippedAtTheDoor) {
  Rig rig;
  rig.in_task([] {
    Ph_IdleMeasInd_t idle{};
    idle.NbMeas = 40;
    T_FsmMsg* m = InHand(PH_IDLE_MEASURE_IND, &idle, sizeof idle);
    // The check corrects the message in place and files a report; it doesn't drop the message. The
    // count 40 is cut to 33 here, and further down slot number 9 becomes 7 and 0 is raised to 1.
    rrm52_CheckIndication(m);
    EXPECT_EQ(reinterpret_cast<Ph_IdleMeasInd_t*>(rrm_Body(m))->NbMeas, 33);
    Free(m);

    Ph_CcchInd_t ccch{};
    ccch.Scn = 9;
    m = InHand(PH_CCCH_IND, &ccch, sizeof ccch);
    rrm52_CheckIndication(m);
    EXPECT_EQ(reinterpret_cast<Ph_CcchInd_t*>(rrm_Body(m))->Scn, 7);
    Free(m);

    Ph_SmscbDataInd_t cb{};
    cb.SmscbSlotNumber = 0;
    m = InHand(PH_SMSCB_DATA_IND, &cb, sizeof cb);
    rrm52_CheckIndication(m);
    EXPECT_EQ(reinterpret_cast<Ph_SmscbDataInd_t*>(rrm_Body(m))->SmscbSlotNumber, 1);
    Free(m);

    // 548 entries without the end marker: the last one becomes it.
    static Ph_PowerInd_t pw;
    // Every entry gets a valid-looking carrier, so a reader that stops at 0xFFFF would find no end
    // within the array.
    for (auto& e : pw.Meas) e = Measure_t{1, 30};
    m = InHand(PH_POWER_IND, &pw, sizeof pw);
    rrm52_CheckIndication(m);
    EXPECT_EQ(reinterpret_cast<Ph_PowerInd_t*>(rrm_Body(m))->Meas[547].Arfcn, 0xFFFF);
    Free(m);
    // A well-formed list is left alone.
    pw.Meas[3].Arfcn = 0xFFFF;
    m = InHand(PH_POWER_IND, &pw, sizeof pw);
    rrm52_CheckIndication(m);
    // Entry 547 reads 1 again although the first pass wrote 0xFFFF there, so the check altered the
    // message's own copy and not pw. An end marker at entry 3 is enough to leave the tail
    // untouched.
    EXPECT_EQ(reinterpret_cast<Ph_PowerInd_t*>(rrm_Body(m))->Meas[547].Arfcn, 1);
    Free(m);
  });
  // The report code is a fixed base plus the opcode. A count of 1 for the power indication also
  // shows that the well-formed list raised no report.
  EXPECT_EQ(rig.count_report(0x0C345000 + PH_IDLE_MEASURE_IND), 1u);
  EXPECT_EQ(rig.count_report(0x0C345000 + PH_CCCH_IND), 1u);
  EXPECT_EQ(rig.count_report(0x0C345000 + PH_SMSCB_DATA_IND), 1u);
  EXPECT_EQ(rig.count_report(0x0C345000 + PH_POWER_IND), 1u);
  for (const auto& r : rig.reports) EXPECT_EQ(r.type, 2) << std::hex << r.code;

  // Sent to RR from layer 1's side: checked before RR's handlers read it.
  Ph_IdleMeasInd_t idle{};
  idle.NbMeas = 200;
  Bytes body(sizeof idle);
  std::memcpy(body.data(), &idle, sizeof idle);
  // The same check is now reached through message delivery instead of a direct call, which raises
  // the count from 1 to 2.
  rig.send(kL1, kRr, PH_IDLE_MEASURE_IND, body);
  rig.settle();
  EXPECT_EQ(rig.count_report(0x0C345000 + PH_IDLE_MEASURE_IND), 2u);
}

TEST(RrLayer1Requests, UnknownDedicatedModeIsReportedNotSent) {
  Rig rig;
  // Starts as true so that the false expected below has to come from the call.
  bool sent = true;
  rig.in_task([&sent] {
    v_rrm_RrCause = 0;
    // Modes 0 to 3 are accepted in the tests below; 4 is the first value past them. The refusal
    // returns false, files a report and sets cause 8, and nothing goes to layer 1.
    sent = rrm52_08CreDedicatedReq(4);
  });
  EXPECT_FALSE(sent);
  EXPECT_TRUE(rig.has_report(0x0C340800));
  EXPECT_TRUE(rig.to_l1(PH_DEDICATED_REQ).empty());
  EXPECT_EQ(v_rrm_RrCause, 8);
}

// The activation type in bits 2-0 of ActMode is the assignment's synchronisation
// indication whole: an immediate assignment (4) must not read as a
// non-synchronised handover (0), whose access bursts layer 1 would send on the
// new channel instead of its frames.
TEST(RrLayer1Requests, DedicatedRequestActivationTypeIsTheWholeSynchronisationIndication) {
  struct Case {
    u8 mode, sync_ind, act;
  };
  // Modes 2 and 3 add 0x20 to the synchronisation indication, modes 0 and 1 add nothing: mode 2
  // with indication 1 gives 0x21.
  for (const Case c :
       {Case{0, 4, 4}, Case{1, 4, 4}, Case{2, 0, 0x20}, Case{2, 1, 0x21}, Case{3, 2, 0x22}, Case{3, 3, 0x23}}) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.sync_ind));
    Rig rig;
    rig.in_task([c] {
      T_assign_data a{};
      a.chan_desc = T_channel_desc{0, 20, 3, 2, 0, 7};
      a.ciph_mode = 2;
      a.sync_ind = c.sync_ind;
      s_rrm_Assign = a;
      // DTX and power control are switched off because they set the top bits of ActMode, which
      // would hide the plain values compared here.
      s_rrm_Flags.dtx_on_tch_f = 0;
      v_rrm_PowerControl = 0;
      v_rrm_HandoverArfcn = 20;
      EXPECT_TRUE(rrm52_08CreDedicatedReq(c.mode));
    });
    const auto sent = rig.to_l1(PH_DEDICATED_REQ);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Record<Ph_DedicatedReq_t>(sent[0]).ActMode, c.act);
  }
}

TEST(RrLayer1Requests, DedicatedRequestBody) {
  Rig rig;
  rig.in_task([] {
    T_assign_data a{};
    // When hopping, the second field holds MAIO above a six-bit HSN instead of an ARFCN: 5 << 6 |
    // 12 = 332, and 332 >> 6 = 5, 332 & 63 = 12. The last two fields are the timeslot and the
    // training sequence.
    a.chan_desc = T_channel_desc{1, static_cast<u16>(5 << 6 | 12), 1, 0, 3, 6};  // hopping, MAIO 5, HSN 12
    a.channel_mode = 0x01;
    a.ma.rf_chan_cnt = 3;
    a.ma.rf_chan_no[0] = 17;
    a.ma.rf_chan_no[1] = 60;
    a.ma.rf_chan_no[2] = 0;
    a.ma.frequency_band = 2;
    a.starting_time = T_starting_time{1, 0, 0, 25};
    a.ciph_mode = 2;
    a.timing_advance = 9;
    s_rrm_Assign = a;
    s_rrm_Flags.dtx_on_tch_f = 1;
    v_rrm_PowerControl = 1;
    v_rrm_RadioLinkTimeOut = 0x03;
    v_rrm_CampedMsTxPwrMaxCch = 7;
    EXPECT_TRUE(rrm52_08CreDedicatedReq(0));
  });
  const auto sent = rig.to_l1(PH_DEDICATED_REQ);
  ASSERT_EQ(sent.size(), 1u);
  const auto b = Record<Ph_DedicatedReq_t>(sent[0]);
  EXPECT_EQ(b.StartTime, 51);
  EXPECT_EQ(b.TimeSlot, 3);
  EXPECT_EQ(b.Tsc, 6);
  EXPECT_EQ(b.MapConf, 0x05);
  EXPECT_EQ(b.Maio, 5);
  EXPECT_EQ(b.Hsn, 12);
  EXPECT_EQ(b.NbFreq, 3);
  // ARFCN 0 was given last and arrives first, by the same rule as in the mobile allocation test.
  EXPECT_EQ((std::vector<u16>{b.Ma[0], b.Ma[1], b.Ma[2]}), (std::vector<u16>{0, 17, 60}));
  // DTX and power control together give 0xC0; mode 0 with synchronisation indication 0 adds no
  // lower bits.
  EXPECT_EQ(b.ActMode, 0x80 | 0x40);
  EXPECT_EQ(b.TimAdv, 9);
  EXPECT_EQ(b.TxPower, 7);
  EXPECT_EQ(b.Rlt, 3);
  EXPECT_EQ(b.MaioBefore, 255);
  EXPECT_EQ(b.HandoRef, 0);
  // Building the request also changes RR's own state: the camped status moves to 3.
  EXPECT_EQ(v_rrm_CampedStatus, 3);
}

// An immediate assignment (mode 0) carries the default AMR configuration (first word 0, the rest
// 0xFF) and starts the dedicated BA lists from the idle ones: carriers, BA indicator, the
// unfiltered twin; SI5's validity and bis/ter states start anew. An invalid idle list leaves the
// dedicated lists alone.
TEST(RrLayer1Requests, ImmediateAssignmentStartsTheDedicatedBaLists) {
  for (const bool valid : {true, false}) {
    Rig rig;
    rig.in_task([valid] {
      s_rrm_Assign = T_assign_data{};
      s_rrm_Assign.chan_desc = T_channel_desc{0, 40, 3, 1, 2, 5};
      for (u16& w : s_rrm_Assign.amr_configuration) w = 0x1234;  // an earlier channel's
      // Unused entries are padded with RRM_NO_ARFCN because zero is a real carrier number; the
      // memset alone would leave a list full of ARFCN 0.
      const auto fill = [](T_neighbor_cell_data& l, std::initializer_list<u16> a, u8 ba_ind, u8 validity) {
        std::memset(&l, 0, sizeof l);
        u8 i = 0;
        for (u16 x : a) l.rf_nei_cell_channels[i++] = x;
        while (i < RRM_BA_CAPACITY) l.rf_nei_cell_channels[i++] = RRM_NO_ARFCN;
        l.ba_ind = ba_ind;
        l.v_Validity = validity;
      };
      fill(s_rrm_IdleBaCells, {20, 30, 512}, 1, valid ? 1 : 0);
      fill(s_rrm_UnfilteredIdleBaCells, {20, 30, 512, 1000}, 1, valid ? 1 : 0);
      // The dedicated lists start with the opposite of what is expected later: another carrier, BA
      // indicator 0, validity 1 and a bis state of 1. Each reset or copy is then visible.
      fill(s_rrm_DedicatedBaCells, {99}, 0, 1);
      s_rrm_DedicatedBaCells.v_StateSIBis = 1;
      fill(s_rrm_UnfilteredDedicatedBaCells, {99}, 0, 1);
      EXPECT_TRUE(rrm52_08CreDedicatedReq(0));
    });
    const auto sent = rig.to_l1(PH_DEDICATED_REQ);
    ASSERT_EQ(sent.size(), 1u);
    const auto b = Record<Ph_DedicatedReq_t>(sent[0]);
    EXPECT_EQ((std::vector<u16>{b.AMRConf[0], b.AMRConf[1], b.AMRConf[2]}), (std::vector<u16>{0, 0xFFFF, 0xFFFF}));
    const auto carriers = [](const T_neighbor_cell_data& l) {
      std::vector<u16> v;
      // The capacity bound comes first, since a full list has no end marker to stop at.
      for (u8 i = 0; i < RRM_BA_CAPACITY && l.rf_nei_cell_channels[i] != RRM_NO_ARFCN; ++i) {
        v.push_back(l.rf_nei_cell_channels[i]);
      }
      return v;
    };
    if (valid) {
      EXPECT_EQ(carriers(s_rrm_DedicatedBaCells), (std::vector<u16>{20, 30, 512}));
      EXPECT_EQ(carriers(s_rrm_UnfilteredDedicatedBaCells), (std::vector<u16>{20, 30, 512, 1000}));
      EXPECT_EQ(s_rrm_DedicatedBaCells.ba_ind, 1);
      EXPECT_EQ(s_rrm_DedicatedBaCells.v_Validity, 0);
      EXPECT_EQ(s_rrm_DedicatedBaCells.v_StateSIBis, 0);
    } else {
      // Carrier 99 surviving shows that an idle list with validity 0 is not copied.
      EXPECT_EQ(carriers(s_rrm_DedicatedBaCells), (std::vector<u16>{99}));
    }
  }
}

TEST(RrLayer1Requests, KeyGoesOnlyInCipheringAndDedicatedRequests) {
  // Eight different bytes, so a hit in the search below means the key itself and not padding or
  // repeated filler.
  const u8 kc[8] = {0x3C, 0x91, 0x5E, 0xA7, 0x08, 0xD2, 0x6B, 0xF4};
  Rig rig;
  rig.clear();
  rig.in_task([&kc] {
    std::memcpy(a_rrm_EncryptKeySimStored, kc, 8);
    // CIPHERING MODE COMMAND (sapi, length, PD 0x06, type 0x35, setting: start, A5/2).
    const u8 cmd[] = {0, 3, 0x06, 0x35, 0x03};
    // The ciphering request is built from the command in hand. Setting 0x03 has bit 0 set for
    // start and 1 in bits 3-1, hence CiphMode 1 and CiphAlgo 1 below.
    p_rrm_InFsmMsgPtr = InHand(0x7200, cmd, sizeof cmd);
    rrm52_06CreCipheringReq();
    Free(p_rrm_InFsmMsgPtr);
    p_rrm_InFsmMsgPtr = nullptr;
    T_assign_data a{};
    a.chan_desc = T_channel_desc{0, 40, 3, 1, 2, 5};
    a.ciph_mode = 1;
    a.ciph_algo = 0;
    s_rrm_Assign = a;
    EXPECT_TRUE(rrm52_08CreDedicatedReq(1));
    // These three requests are sent to give the key search below more layer-1 messages to look
    // through.
    rrm52_15CreModeSysinfoReq();
    rrm52_16CreModeChannelReq();
    rrm52_12CreInitReq();
  });
  const auto ciph = rig.to_l1(PH_CIPHERING_REQ);
  ASSERT_EQ(ciph.size(), 1u);
  const auto c = Record<Ph_CipheringReq_t>(ciph[0]);
  EXPECT_EQ(c.CiphMode, 1);
  EXPECT_EQ(c.CiphAlgo, 1);
  EXPECT_EQ(0, std::memcmp(c.CiphKey, kc, 8));
  const auto ded = rig.to_l1(PH_DEDICATED_REQ);
  ASSERT_EQ(ded.size(), 1u);
  EXPECT_EQ(0, std::memcmp(Record<Ph_DedicatedReq_t>(ded[0]).CiphKey, kc, 8));
  const Bytes key(kc, kc + 8);
  // Messages to every process are searched over their full bytes, not just those to layer 1. The
  // two request types allowed to carry the key are skipped, and then only when addressed to layer
  // 1.
  for (const auto& r : rig.received()) {
    if (r.process == kL1 && (r.type == PH_CIPHERING_REQ || r.type == PH_DEDICATED_REQ)) continue;
    EXPECT_EQ(std::search(r.full.begin(), r.full.end(), key.begin(), key.end()), r.full.end())
        << "key in message " << std::hex << r.type << " to " << int(r.process);
  }
}

TEST(RrLayer1Requests, PowerCampaignAsksForEachBandGroup) {
  struct Case {
    u8 config;
    u8 first, second;
  };
  // Bands: bit 1 E-GSM, bit 2 P-GSM, 3 1800, 4 1900, 5 850.
  const Case cases[] = {{0x0C, 1 | 4, 0}, {0x0E | 0x01 | 0x20, 1 | 2 | 4, 16}, {0x31, 16 | 8, 0}};
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      v_rrm_ConfigFreqBand = c.config;
      v_rrm_PowerCampaignOccur = 0;
      v_rrm_FastPwr = 0;
      rrm52_18CrePowerReq(0);
      // A campaign running: a second request is not sent.
      rrm52_18CrePowerReq(0);
      // The index is moved to the second band group by hand, as no power indication arrives in
      // this test to end the first.
      v_rrm_FreqBandReq.index = 1;
      rrm52_42CreNextPowerReq(0);
      v_rrm_PowerCampaignOccur = 0;
    });
    const auto sent = rig.to_l1(PH_POWER_REQ);
    // Three calls but two messages: the repeated first request was held back while the campaign
    // ran.
    ASSERT_EQ(sent.size(), 2u);
    const auto first = Record<Ph_PowerReq_t>(sent[0]);
    EXPECT_EQ(first.FreqBand, c.first) << std::hex << int(c.config);
    EXPECT_EQ(first.KeepSynchro, 0);
    EXPECT_EQ(first.NbPwrMeas, 0);
    EXPECT_EQ(Record<Ph_PowerReq_t>(sent[1]).FreqBand, c.second);
    EXPECT_EQ(v_rrm_CampedStatus, 0);
  }
}

// A scan while camped (keep 2) keeps the cells layer 1 watches, the camped cell and cells of a
// known PLMN (their carriers marked searched, the PLMN-search marks cleared); another cell stays
// listed without a context when camped normally and leaves the list in limited service. A new
// search (keep 0) empties the list.
TEST(RrLayer1Requests, PowerScanWhileCampedKeepsTheWatchedCells) {
  for (const u8 status : {RRM_CAMPED_NORMAL, RRM_CAMPED_LIMITED}) {
    Rig rig;
    std::vector<u16> listed;
    // Each flag starts as the opposite of its expected result, so the lambda has to set it.
    bool searched20 = false, searched23 = false, mark22 = true;
    rig.in_task([&] {
      const u16 arfcns[] = {10, 20, 21, 22, 23};
      for (u8 i = 0; i < 5; ++i) {
        rrm60_23InitCell(&a_rrm_CellList[i]);
        a_rrm_CellList[i].bcch_arfcn = arfcns[i];
        a_rrm_CellList[i].rx_level = 30;
      }
      a_rrm_CellList[5].bcch_arfcn = RRM_NO_ARFCN;
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      // Five cells, five roles: 10 is camped on, 20 near, 21 far, 22 has a known PLMN, and 23 has
      // nothing that would keep it.
      rrm60_SetCellState(&a_rrm_CellList[1], RRM_CS_NEAR);
      rrm60_SetCellState(&a_rrm_CellList[2], RRM_CS_FAR);
      // Location area in BCD with swapped digits: MCC 001, F as filler for a two-digit MNC, MNC
      // 01, then area code 1.
      const u8 lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};
      std::memcpy(a_rrm_CellList[3].lai, lai, 5);
      a_rrm_CellList[3].rxlev_access_min |= RRM_RXMIN_PLMN_SEARCH;
      v_rrm_CampedStatus = status;
      v_rrm_ConfigFreqBand = 0x04;
      v_rrm_PowerCampaignOccur = 0;
      v_rrm_FastPwr = 0;
      // Emptied first, so that carriers found marked as searched were marked by this request.
      std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
      rrm52_18CrePowerReq(2);
      for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
        listed.push_back(a_rrm_CellList[i].bcch_arfcn);
      }
      searched20 = rrm51_37IsAlreadySearched(20);
      searched23 = rrm51_37IsAlreadySearched(23);
      const T_cell_info* c22 = rrm60_FindCell(22);
      mark22 = c22 != nullptr && (c22->rxlev_access_min & RRM_RXMIN_PLMN_SEARCH) != 0;
    });
    EXPECT_EQ(rig.to_l1(PH_POWER_REQ).size(), 1u);
    if (status == RRM_CAMPED_NORMAL) {
      EXPECT_EQ(listed, (std::vector<u16>{10, 20, 21, 22, 23}));
    } else {
      EXPECT_EQ(listed, (std::vector<u16>{10, 20, 21, 22}));
    }
    EXPECT_TRUE(searched20);
    // Carrier 23 stays unsearched even when camped normally, where it is still listed; the new
    // scan can therefore examine it again.
    EXPECT_FALSE(searched23);
    EXPECT_FALSE(mark22);
  }
  Rig rig;
  rig.in_task([] {
    rrm60_23InitCell(&a_rrm_CellList[0]);
    a_rrm_CellList[0].bcch_arfcn = 20;
    a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
    v_rrm_PowerCampaignOccur = 0;
    v_rrm_FastPwr = 0;
    rrm52_18CrePowerReq(0);
    EXPECT_EQ(a_rrm_CellList[0].bcch_arfcn, RRM_NO_ARFCN);
  });
  EXPECT_EQ(rig.to_l1(PH_POWER_REQ).size(), 1u);
}

// RR_ACT_REQ body (T_rr_act_req): IMSI 001010000000001, PLMN 001/01, no BCCH list, mode, reconf.
Bytes ActReq(u8 reconf) {
  // The IMSI is length 8, then 0x09 holding the first digit 0, the odd-count flag and type 1, then
  // digits with the low nibble first. Octets 9-11 are the PLMN, 30 the mode and 33 the reconf
  // flag.
  Bytes b(34, 0);
  const Bytes imsi = {8, 0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10};
  std::copy(imsi.begin(), imsi.end(), b.begin());
  b[9] = 0x00;
  b[10] = 0xF1;
  b[11] = 0x10;
  b[30] = 1;
  b[33] = reconf;
  return b;
}

TEST(RrLayer1Activation, ActRequestAsksLayer1ForPowerOrTheLastServingCell) {
  struct Case {
    u16 last_serving;
    u8 reconf;
    std::uint16_t op;
  };
  // The direct request for a BCCH needs both a stored serving cell and reconf 1. If either is
  // missing (0xFFFF stands for no stored cell), a power campaign starts instead.
  const Case cases[] = {{0xFFFF, 1, PH_POWER_REQ}, {60, 0, PH_POWER_REQ}, {60, 1, PH_IS_BCCH_REQ}};
  for (const Case& c : cases) {
    Rig rig;
    rig.in_task([&c] {
      lint02_04SetLastServingCell(c.last_serving);
      // The handset's bands, read by RR at activation: P-GSM 900 (bit 13) and DCS 1800 (bit 15)
      // of the feature word.
      u8* f = hee_SetupParam::s_hee_Features::ram();
      ASSERT_NE(f, nullptr);
      // Octet 2 holds bits 15-8 of the word: 0x20 is bit 13 and 0x80 bit 15. The mask clears bits
      // 14-11 first, so other bands there don't widen the FreqBand expected below, and the low
      // three bits are kept.
      f[2] = static_cast<u8>((f[2] & ~0x78) | 0x80 | 0x20);
      v_rrm_PowerCampaignOccur = 0;
    });
    // Called after the setup and before the activation, so the opcode list below holds what
    // RR_ACT_REQ caused.
    rig.clear();
    rig.send(kGmm, kRr, RR_ACT_REQ, ActReq(c.reconf));
    rig.settle();
    std::vector<std::uint16_t> ops;
    // The sender is checked too, because the list must match exactly and a message to layer 1 from
    // another process would spoil it.
    for (const auto& r : rig.received())
      if (r.process == kL1 && r.from == kRr) ops.push_back(r.type);
    ASSERT_EQ(ops, std::vector<std::uint16_t>{c.op}) << c.last_serving << " " << int(c.reconf);
    if (c.op == PH_POWER_REQ) {
      const auto b = Record<Ph_PowerReq_t>(rig.to_l1(PH_POWER_REQ)[0]);
      EXPECT_EQ(b.FreqBand, 1 | 4);
      EXPECT_EQ(b.KeepSynchro, 0);
      EXPECT_EQ(v_rrm_PowerCampaignOccur, 1);
    } else {
      EXPECT_EQ(Record<Ph_IsBcchReq_t>(rig.to_l1(PH_IS_BCCH_REQ)[0]).Arfcn, 60);
      EXPECT_EQ(v_rrm_LastReqArfcn, 60);
      EXPECT_EQ(v_rrm_IsBcchSent, 1);
    }
    // The campaign flag is a global that a power request leaves at 1; left set, it would hold back
    // later power requests.
    rig.in_task([] { v_rrm_PowerCampaignOccur = 0; });
  }
}

}  // namespace
