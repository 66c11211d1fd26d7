// GPRS test mode B (3GPP TS 44.014 5.4): every downlink data block received is looped back on
// the uplink timeslots its downlink timeslot maps to, bypassing the RLC uplink; the map is
// built from the MAC's test-mode indication.
#include <cstring>

#include "l23mac.h"
#include "l23rlcup.h"
#include "rld_int.h"
#include "rtkconf.h"
#include "tra.h"

// Blocks pass from an indication through a ring of records to layer 1's transmit queue, steered by
// a table that holds a list of uplink timeslots for each downlink timeslot. rld5_00EnterTestMode
// must fill that table before rld5_01LoopBack reads it. Good blocks still run through the normal
// RLC parsing, so the receive state and polls keep working, while bad data blocks are looped
// without parsing. The loop ends when a good block carries the final block indicator.
t_rld_TestModeParam s_rld_TestModeParam;
t_rld_UplinkRlcDataBlock a_rld_UplinkRlcDataBlock[RLD_NB_LOOP_RECORDS];
u8 v_rld_LastDataBlockIndex, v_rld_DataBlockReceived;

namespace {

constexpr u8 kNone = 255;
constexpr u8 kLoopMacHeader = 0x3C;  // payload type 00, countdown value 15, SI 0, R 0
constexpr u8 kLoopData = 52;
u8 v_rld_NextRecord;

// Sends a loop-back record on every uplink timeslot of the downlink timeslot of vp_Qb.
void Transmit(const t_rld_UplinkRlcDataBlock* sp_Rec, u16 vp_Qb) {
  // A QB divided by 625 is the timeslot: 1875 gives row 3. The row is read up to its first 255.
  const u8* ups = s_rld_TestModeParam.a_DwUpTranslation[(vp_Qb / 625) & 7];
  for (u8 k = 0; k < 8 && ups[k] != kNone; ++k) {
    t_req r;
    rld1_11InitReq(&r, MP_pack_tx_PDCH_req, kLoopData, L1_PQ_TBF_DATA, 0);
    t_pack_tx_PDCH_req& q = r.tx;
    q.exec_time.tdma_frame = RLD_UNSET;
    q.exec_time.qb = static_cast<u16>(625 * ups[k]);
    // Layer 1 gets a pointer into the ring, not a copy made here, so one record can serve several
    // timeslots but must not be rewritten until it is sent.
    q.pdu_up.pdtch.p_data = const_cast<t_rld_UplinkRlcDataBlock*>(sp_Rec);
    l1s19_0FifoSend(&r);
  }
  // The looped block's BSN, as the RLC uplink traces the blocks it sends.
  const u8 bsn = static_cast<u8>(sp_Rec->BlockCpt);
  tra1_2TraceApplOutput(PROCESS_RLU, 0, RLU_TRACE_BSN, nullptr, 1, &bsn);
}

bool Mapped(u16 vp_Qb) { return s_rld_TestModeParam.a_DwUpTranslation[(vp_Qb / 625) & 7][0] != kNone; }

}  // namespace

void rld5_03ClearUplinkQueue() {
  t_req r;
  rld1_11InitReq(&r, MP_pack_clr_PDCH_req, sizeof(t_pack_clr_PDCH_req), L1_PQ_TBF_DATA, 0);
  l1s19_0FifoSend(&r);
}

void rld5_00EnterTestMode(const void* pp_Body) {
  const auto* b = static_cast<const t_mac_RalDwTestModeInd*>(pp_Body);
  rld0_31StopTimer(RLD_T3190);
  v_rld_DataBlockReceived = 0;
  rld5_03ClearUplinkQueue();
  t_rld_TestModeParam& p = s_rld_TestModeParam;
  // 255 in every cell means no uplink timeslot, and it also ends a partly filled row.
  std::memset(p.a_DwUpTranslation, kNone, sizeof p.a_DwUpTranslation);
  u8 nb_dw = 0;
  for (u8 t = 0; t < 8; ++t)
    if (b->v_TimeslotAllocDw & (0x80u >> t)) ++nb_dw;
  p.v_NbDwTimeslot = nb_dw;
  const u8 offset = static_cast<u8>(b->v_DwTimeslotOffset & 7);
  const u8 nb_up = b->v_NbUplinkTimeslot > 8 ? 8 : b->v_NbUplinkTimeslot;
  u8 given = 0;
  // First pass, one uplink timeslot per downlink timeslot. With offset 2, allocation 0x38
  // (timeslots 2, 3, 4), first uplink 1 and two uplink timeslots, 2 maps to 1, 3 maps to 2 and 4
  // stays unmapped.
  for (u8 step = 0; step < 8; ++step) {
    const u8 t = static_cast<u8>((offset + step) & 7);
    if ((b->v_TimeslotAllocDw & (0x80u >> t)) == 0 || given >= nb_up) continue;
    const u32 up = static_cast<u32>(b->v_FirstUplinkTimeslot) + given;
    if (up > 7) break;
    p.a_DwUpTranslation[t][0] = static_cast<u8>(up);
    ++given;
  }
  if (nb_up <= nb_dw || given == 0) return;
  // The downlink timeslot with the highest uplink timeslot takes the rest, one after another.
  u8 best = kNone;
  for (u8 step = 0; step < 8; ++step) {
    const u8 t = static_cast<u8>((offset + step) & 7);
    const u8 u = p.a_DwUpTranslation[t][0];
    if (u != kNone && (best == kNone || u > p.a_DwUpTranslation[best][0])) best = t;
  }
  u8* row = p.a_DwUpTranslation[best];
  // With two downlink and four uplink timeslots from 0, the second row starts at 1 and grows to 1,
  // 2, 3. It stops at uplink timeslot 7.
  for (u8 k = 1; given < nb_up && k < 8; ++k, ++given) {
    if (row[k - 1] >= 7) break;
    row[k] = static_cast<u8>(row[k - 1] + 1);
  }
}

bool rld5_01LoopBack(const t_pack_rx_PDCH_ind* pp_Ind) {
  rld1_20StartIndication();
  v_rld_DataBlockNb = 0;
  const u16 n = pp_Ind->pdu_received.length < RLD_BLOCKS_PER_IND ? pp_Ind->pdu_received.length : RLD_BLOCKS_PER_IND;
  bool ended = false;
  for (u16 j = 0; j < n; ++j) {
    const t_pdu_down_entry& e = pp_Ind->pdu_received.pdu_down_array[j];
    t_pdu_block* b = e.pdu_down.pdu_block;
    if (b == nullptr) continue;
    if (ended) {  // after the last block of the test TBF
      RtkReleaseMemory(b);
      continue;
    }
    const u8 pt = static_cast<u8>(b->data[0] >> 6);
    const bool good = e.pdu_down.tfi_bfi == 0 && b->cs <= 3;
    if (good && (pt == 1 || pt == 2)) {
      rld1_25ReceiveCtrlBlock(&e, RLD_CHANNEL_PDCH);
      RtkReleaseMemory(b);
      // A control block is not looped itself: its timeslot repeats the last data block recorded.
      if (v_rld_DataBlockReceived && Mapped(e.exec_time.qb))
        Transmit(&a_rld_UplinkRlcDataBlock[v_rld_LastDataBlockIndex], e.exec_time.qb);
      continue;
    }
    if (good) rld0_30StartTimer(RLD_T3190, RLD_T3190_TICKS);
    v_rld_DataBlockReceived = 1;
    if (good) {
      t_rld_DataBlock& rec = a_rld_DataBlockTab[0];
      rld1_01ParseDataBlock(&rec, &e, 1);
      rld1_02TreatDataBlock(&rec, 1);
      ++v_rld_DataBlockNb;
      // The final block is not looped back. Blocks after it in the same indication are only
      // released, and uplink blocks still queued are cleared.
      if (rec.s_BlockHeader.v_FBI == 1) {
        rld0_31StopTimer(RLD_T3190);
        rld0_12SendRelease(3);
        rld0_12SendRelease(0);
        RtkReleaseMemory(b);
        rld5_03ClearUplinkQueue();
        ended = true;
        continue;
      }
    }
    if (Mapped(e.exec_time.qb)) {
      const u8 i = v_rld_NextRecord;
      v_rld_NextRecord = static_cast<u8>((i + 1) % RLD_NB_LOOP_RECORDS);
      t_rld_UplinkRlcDataBlock& r = a_rld_UplinkRlcDataBlock[i];
      // The copy skips the received MAC header octet, which is replaced by the fixed uplink one.
      std::memcpy(r.RlcData, b->data + 1, kLoopData);
      r.CodingScheme = static_cast<u8>(b->cs & 3);
      // The BSN is the upper seven bits of the third octet: 0x0B gives 5.
      r.BlockCpt = static_cast<u16>(b->data[2] >> 1);
      r.MacHeader = kLoopMacHeader;
      v_rld_LastDataBlockIndex = i;
      Transmit(&r, e.exec_time.qb);
    }
    RtkReleaseMemory(b);
  }
  rld1_21EndIndication();
  return ended;
}
