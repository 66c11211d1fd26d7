// The MAC's requests to layer 1 (MACPH_PACK_* to the layer-1 task) and its uplink control
// blocks, copied straight into layer 1's packet queues.
#include <cstring>

#include "din3def.h"
#include "l23lint.h"
#include "mac_proc.h"

namespace {

// Returns null when mac05_51NewBody gives no body. The callers then return at once, so no request
// goes to layer 1 and the one-shot values they would have taken stay stored.
template <typename T>
T* NewRequest() {
  return static_cast<T*>(mac05_51NewBody(sizeof(T)));
}

template <typename T>
void SendToL1(t_OperationType vp_Op, T* pp_Body) {
  mac05_52Send(PROCESS_L1A, vp_Op, pp_Body);
}

// A timing advance is given to layer 1 once.
void TakeTimingAdvance(t_l1a_Packet_TA* pp_Ta) {
  // A reference into the shared state, so the copy to *pp_Ta has to come before the memset below,
  // which would otherwise wipe the values first.
  t_mac_TA& ta = s_mac_UpAndDwTbf.s_TimingAdvance;
  *pp_Ta = {ta.v_TimingAdvValue, ta.v_UplinkTAIndex, ta.v_UplinkTATimeslotNumber, ta.v_DownlinkTAIndex,
            ta.v_DownlinkTATimeslotNumber};
  // All ones stands for no timing advance, the same mark mac07_20RalPeerPwrctrlTimingAdv tests
  // for. The next request built through this function carries 0xFF throughout unless a new value
  // was stored in between.
  std::memset(&ta, 0xFF, sizeof ta);
}

// The stored gamma of each timeslot in the uplink or the downlink set, else 0xFF.
void GammaPerTimeslot(u8* pp_Gamma) {
  // The union of both sets: a timeslot used in one direction alone still gets its gamma, and one
  // used in neither is sent as 0xFF even if a gamma is stored for it.
  const u8 used = static_cast<u8>(s_mac_UplinkTbf.v_TimeslotAllocUp | s_mac_DownlinkTbf.v_TimeslotAllocDw);
  for (u8 tn = 0; tn < 8; ++tn) pp_Gamma[tn] = (used & ar_mac_TimeslotAlloc[tn]) ? s_mac_UpAndDwTbf.a_Gamma[tn] : 0xFF;
}

// Reading also clears: the starting time goes into one request and later ones carry 0xFFFF. Code
// that needs to know whether one was set must look before calling this.
u16 TakeStartingTime() {
  const u16 t = s_mac_UpAndDwTbf.v_StartingTime;
  s_mac_UpAndDwTbf.v_StartingTime = 0xFFFF;
  return t;
}

void CopyFreqAlloc(t_l1a_FreqAlloc* pp_Out, const t_mac_MobileAllocation& sp_Ma) {
  pp_Out->Maio = sp_Ma.v_Maio;
  pp_Out->Hsn = sp_Ma.v_Hsn;
  pp_Out->FreqBand = sp_Ma.v_FreqBand;
  pp_Out->NbFreq = sp_Ma.v_NbFreq;
  static_assert(sizeof pp_Out->MA == sizeof sp_Ma.a_Freq);
  std::memcpy(pp_Out->MA, sp_Ma.a_Freq, sizeof pp_Out->MA);
  // The turn is made on layer 1's copy; the stored allocation keeps its own order.
  mac04_12MoveArfcnZero(pp_Out);
}

// 254: one frequency, 0-13: a numbered allocation, else 255.
u8 IntChanId(const t_mac_MobileAllocation& sp_Ma) {
  // The single frequency is tested first, so it wins over the number: one frequency with number 5
  // gives 254, four frequencies with number 5 give 5, and four with number 0xFF give 255.
  if (sp_Ma.v_NbFreq == 1) return 254;
  if (sp_Ma.v_MaNumber <= 13) return sp_Ma.v_MaNumber;
  return 255;
}

}  // namespace

// A list sorted upwards that ends with ARFCN 0 (the highest of E-GSM 900) is turned so that 0
// comes first, as layer 1 orders the hopping list.
void mac04_12MoveArfcnZero(t_l1a_FreqAlloc* pp_Alloc) {
  // Counts the used entries; 0xFFFF ends the list unless it is full.
  u8 n = 0;
  while (n < L1_MA_MAX && pp_Alloc->MA[n] != 0xFFFF) ++n;
  // With fewer than two entries there is nothing to turn. The test also keeps MA[n - 1] from being
  // read with n at 0.
  if (n < 2 || pp_Alloc->MA[n - 1] != 0) return;
  // Runs from the end down so that each entry is read before it is overwritten: {10, 20, 0}
  // becomes {10, 10, 20}, and the line after the loop makes it {0, 10, 20}.
  for (u8 i = static_cast<u8>(n - 1); i > 0; --i) pp_Alloc->MA[i] = pp_Alloc->MA[i - 1];
  pp_Alloc->MA[0] = 0;
}

void mac04_02SendMacphPackDlSingleBlockReq() {
  auto* r = NewRequest<t_l1a_Macph_PackDlSingleBlockReq>();
  if (r == nullptr) return;
  t_mac_PacketDownlinkAssignment& a = s_mac_DownAssignment;
  r->StartTime = a.v_StartingTime;
  r->TimeSlot = mac05_30TimeslotBitmapToTimeslotNumber(a.v_TimeslotAllocation);
  r->Tsc = a.v_Tsc;
  CopyFreqAlloc(&r->FreqAlloc, a.s_MobileAllocationAT);
  // The assignment's starting time is used up by this request. The rest of the assignment stays
  // stored.
  a.v_StartingTime = 0xFFFF;
  SendToL1(MACPH_PACK_DL_SINGLE_BLOCK_REQ, r);
}

// Works out the access burst's content first and allocates the request afterwards, so an unknown
// vp_PrachType returns with no body left over. pp_Prach is read without a null test, so the caller
// must supply it.
void mac04_03SendMacphPackFullPccchReq(const t_mac_PrachParam* pp_Prach, u8 vp_PrachType) {
  const t_mac_ChannelReqDesc& d = s_mac_UplinkTbf.s_ChannelReqDesc;
  // An unknown multislot class is sent as class 1, as the compliance test takes it.
  u8 cls = lint02_01GetMultislotClass();
  if (cls < 1 || cls > 29) cls = 1;
  const u8 prio = static_cast<u8>(d.v_RadioPrio & 3);
  // 0xFFFF means that no octet count is known and is treated like 0, which counts as one block
  // below.
  const u16 octets = d.v_NbOctetCount == 0xFFFF ? 0 : d.v_NbOctetCount;
  // Rounds up to blocks of 16 octets: 16 octets give 1, 17 give 2. The sum is computed as int, so
  // it does not wrap at 16 bits.
  const u8 n = static_cast<u8>(octets == 0 ? 1 : (octets + 15) / 16);  // blocks
  const u8 eleven = s_mac_CellInfo.v_AccessBurstType == 1 ? 5 : 3;
  u8 data = 0, size = 3;
  switch (vp_PrachType) {
    case 0:
      // Class 10 with radio priority 2 gives (9 << 2) | 2 = 0x26.
      data = static_cast<u8>(((cls - 1) << 2) | prio);
      break;
    case 1:
      data = static_cast<u8>(0x80 | ((cls - 1) << 2));
      size = 2;
      break;
    case 2:
      data = static_cast<u8>(0x80 | ((n - 1) << 2) | prio);
      // 20 octets are 2 blocks; with radio priority 1 that gives 0x80 | (1 << 2) | 1 = 0x85.
      break;
    case 3:
      data = static_cast<u8>((n - 1) << 3);
      break;
    case 4:
      data = static_cast<u8>(0xC0 | prio);
      break;
    case 5:
      data = 0x40;
      break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
      static const u8 k_Data[8] = {0xC4, 0x48, 0xC8, 0x50, 0xCC, 0x58, 0xD0, 0x60};
      // The case labels admit 6 to 13, which matches the eight entries; a new type here needs both
      // a label and an entry.
      data = k_Data[vp_PrachType - 6];
      size = eleven;
      break;
    }
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_PRACH_TYPE);
      return;
  }
  auto* r = NewRequest<t_l1a_Macph_PackFullPccchReq>();
  if (r == nullptr) return;
  r->PRACH_ControlParam = {pp_Prach->v_MaxRetrans, pp_Prach->v_S, pp_Prach->v_TxInteger, pp_Prach->v_PersLevel};
  r->AccessBurstType = s_mac_CellInfo.v_AccessBurstType;
  r->PRACH_RandomSize = size;
  r->PRACH_Data = data;
  r->PMAX = s_mac_CellInfo.v_PMax;
  SendToL1(MACPH_PACK_FULL_PCCCH_REQ, r);
}

void mac04_04SendMacphPackRepeatAllocReq(const t_mac_RalUpUplinkAckNackReq* pp_Req) {
  auto* r = NewRequest<t_l1a_Macph_PackRepeatAllocReq>();
  if (r == nullptr) return;
  // Copied here, not taken: the timing advance remains stored and goes out again with the next
  // request that uses TakeTimingAdvance.
  const t_mac_TA& ta = s_mac_UpAndDwTbf.s_TimingAdvance;
  r->Packet_TA = {ta.v_TimingAdvValue, ta.v_UplinkTAIndex, ta.v_UplinkTATimeslotNumber, ta.v_DownlinkTAIndex,
                  ta.v_DownlinkTATimeslotNumber};
  GammaPerTimeslot(r->Gamma);
  r->Alpha = s_mac_UpAndDwTbf.s_GlobalPowCtrlParam.v_Alpha;
  r->TsOverride = pp_Req->v_TsOverride;
  r->FN_Modulo42432 = pp_Req->v_FrameNumber;
  SendToL1(MACPH_PACK_REPEAT_ALLOC_REQ, r);
}

// Sends the stored TBF state and uses up its one-shot parts: timing advance, starting time, frame
// number of the received control block and, where it is sent, the allocation before the starting
// time. A second call without new values sends the first three as all ones.
void mac04_06SendMacphPackTransferReq(u8 vp_DlAction, u8 vp_UlAction) {
  auto* r = NewRequest<t_l1a_Macph_PackTransferReq>();
  if (r == nullptr) return;
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  const t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  const t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  r->TBF_Mode = {vp_DlAction, vp_UlAction, both.v_MacMode};
  // Actions 0 and 2 carry an allocation; with other values the downlink part is not filled here.
  // The uplink follows the same rule, with action 4 as an extra case.
  if (vp_DlAction == 0 || vp_DlAction == 2) {
    r->DL_Allocation.DL_MeasMapping = {dw.s_MeasMapping.v_MeasStartingTime, dw.s_MeasMapping.v_MeasInterval,
                                       dw.s_MeasMapping.v_MeasBitmap};
    r->DL_Allocation.DL_TFI = dw.v_DwTfi;
    r->DL_Allocation.DL_TimeslotAllocation = dw.v_TimeslotAllocDw;
  }
  t_l1a_UL_Allocation& ul = r->UL_Allocation;
  if (vp_UlAction == 0 || vp_UlAction == 2) {
    if (both.v_MacMode == MAC_MODE_FIXED) {
      ul.UL_FixedAllocation.UL_DownlinkControlTimeslot = up.v_DwCtrlTimeslot;
      ul.UL_FixedAllocation.UL_BlocksOrBlockPeriods = up.s_UplinkFixedAllocForRlc.v_BBP;
      ul.UL_FixedAllocation.UL_AllocationBitmapLength = up.s_UplinkFixedAllocForRlc.v_BitmapLength;
      std::memcpy(ul.UL_FixedAllocation.UL_AllocationBitmap, up.s_UplinkFixedAllocForRlc.a_AllocBitmap, 16);
    } else {
      std::memcpy(ul.UL_DynamicAllocation.UL_USF, up.a_Usf, 8);
      ul.UL_DynamicAllocation.UL_USF_Granularity = up.v_UsfGranularity;
    }
    ul.TLLI = v_mac_Tlli;
    ul.UL_TFI = up.v_UpTfi;
    ul.UL_TimeslotAllocation = up.v_TimeslotAllocUp;
  } else if (vp_UlAction == 4) {
    ul.TLLI = v_mac_Tlli;
    ul.UL_TimeslotAllocation = up.v_TimeslotAllocUp;
  }
  // Must be evaluated before TakeStartingTime below, which sets v_StartingTime to 0xFFFF and would
  // hide a starting time from this test.
  const bool poll_or_start = both.v_PollingExecTime != MAC_NO_POLL || both.v_StartingTime != 0xFFFF;
  TakeTimingAdvance(&r->Packet_TA);
  r->BTS_DownPwrControl = {both.s_BtsDownPowerControl.v_P0, both.s_BtsDownPowerControl.v_PrMode,
                           both.s_BtsDownPowerControl.v_BtsPwrCtrlMode};
  GammaPerTimeslot(r->Gamma);
  r->Alpha = both.s_GlobalPowCtrlParam.v_Alpha;
  r->PMAX = s_mac_CellInfo.v_PMax;
  r->AccessBurstType = s_mac_CellInfo.v_AccessBurstType;
  r->Tsc = both.v_Tsc;
  r->StartTime = TakeStartingTime();
  r->IntChanId = IntChanId(both.s_CurrentMa);
  CopyFreqAlloc(&r->FreqAlloc, both.s_CurrentMa);
  if (s_mac_DownAssignment.v_PDAInIdle52 == 1 && vp_DlAction == 0 && poll_or_start) {
    r->FreqAllocBefore.NbFreq = 254;  // no allocation before the starting time
  } else if (both.s_MaBeforeTime.v_NbFreq != 0xFF) {
    CopyFreqAlloc(&r->FreqAllocBefore, both.s_MaBeforeTime);
    mac05_60InvalidateMa(&both.s_MaBeforeTime);
  }
  r->FN_Modulo42432 = both.v_ReceivedCtrlBlockFn;
  both.v_ReceivedCtrlBlockFn = 0xFFFF;
  SendToL1(MACPH_PACK_TRANSFER_REQ, r);
}

void mac04_07SendMacphPackUlSingleBlockReq() {
  auto* r = NewRequest<t_l1a_Macph_PackUlSingleBlockReq>();
  if (r == nullptr) return;
  const u8 tn = mac05_30TimeslotBitmapToTimeslotNumber(s_mac_UplinkTbf.v_TimeslotAllocUp);
  r->StartTime = TakeStartingTime();
  // The timeslot number can be 0xFF when the bitmap yields none; the test keeps that from indexing
  // the eight gammas.
  r->Gamma_TN = tn < 8 ? s_mac_UpAndDwTbf.a_Gamma[tn] : 0xFF;
  r->Alpha = s_mac_UpAndDwTbf.s_GlobalPowCtrlParam.v_Alpha;
  TakeTimingAdvance(&r->Packet_TA);
  r->PMAX = s_mac_CellInfo.v_PMax;
  r->TimeSlot = tn;
  r->Tsc = s_mac_UpAndDwTbf.v_Tsc;
  std::memcpy(r->Data, a_mac_RrmCtrlBlock, sizeof r->Data);
  CopyFreqAlloc(&r->FreqAlloc, s_mac_UpAndDwTbf.s_CurrentMa);
  SendToL1(MACPH_PACK_UL_SINGLE_BLOCK_REQ, r);
}

// In vp_Update, bit 0 announces power control values and bit 1 a timing advance;
// mac07_20RalPeerPwrctrlTimingAdv passes 3 for both. The stored timing advance is taken whichever
// bits are set.
void mac04_09SendMacphPackUpdateTaTxReq(u8 vp_Update) {
  auto* r = NewRequest<t_l1a_Macph_PackUpdateTaTxReq>();
  if (r == nullptr) return;
  const t_mac_GlobalPowCtrlParam& pc = s_mac_UpAndDwTbf.s_GlobalPowCtrlParam;
  TakeTimingAdvance(&r->Packet_TA);
  r->GlobalPowerControlParam = {pc.v_Alpha, pc.v_TAvgW, pc.v_TAvgT, pc.v_Pb, pc.v_PcMeas, pc.v_NAvgI};
  GammaPerTimeslot(r->Gamma);
  r->PMAX = s_mac_CellInfo.v_PMax;
  r->TA_TX_Update = vp_Update;
  SendToL1(MACPH_PACK_UPDATE_TA_TX_REQ, r);
}

void mac04_10SendMacphPackPdchReleaseReq(u8 vp_Timeslots) {
  auto* r = NewRequest<t_l1a_Macph_PackPdchReleaseReq>();
  if (r == nullptr) return;
  r->TimeSlots_Available = vp_Timeslots;
  SendToL1(MACPH_PACK_PDCH_RELEASE_REQ, r);
}

void mac04_11SendMacphPackTestModeReq(u8 vp_Mode) {
  auto* r = NewRequest<t_l1a_Macph_PackTestModeReq>();
  if (r == nullptr) return;
  r->Mode = vp_Mode;
  SendToL1(MACPH_PACK_TEST_MODE_REQ, r);
}

void mac04_13SendMacphPackCtrlAckReq(u8 vp_MaxRetrans) {
  auto* r = NewRequest<t_l1a_Macph_PackCtrlAckReq>();
  if (r == nullptr) return;
  r->PMAX = s_mac_CellInfo.v_PMax;
  // The low 16 bits are quarter bits. With GSM's 5000 per frame and 625 per timeslot, 1300 gives
  // 1300 / 625 = timeslot 2.
  r->TimeSlot =
      static_cast<u8>(((s_mac_UpAndDwTbf.v_PollingExecTime & 0xFFFF) % MAC_QB_PER_FRAME) / MAC_QB_PER_TIMESLOT);
  r->Tsc = s_mac_DownAssignment.v_Tsc;
  r->AccessBurstType = s_mac_CellInfo.v_AccessBurstType;
  // vp_MaxRetrans is not itself sent; it decides whether the frequencies of the downlink
  // assignment are filled in.
  if (vp_MaxRetrans == 0xFF) CopyFreqAlloc(&r->FreqAlloc, s_mac_DownAssignment.s_MobileAllocationAT);
  SendToL1(MACPH_PACK_CTRL_ACK_REQ, r);
}

void mac04_14SendMacphPackUpdateFullPccchReq(u8 vp_PersistenceLevel) {
  auto* r = NewRequest<t_l1a_Macph_PackUpdateFullPccchReq>();
  if (r == nullptr) return;
  r->PersistenceLevel = vp_PersistenceLevel;
  SendToL1(MACPH_PACK_UPDATE_FULL_PCCCH_REQ, r);
}

// ---- Control blocks into layer 1's queues ------------------------------------------------------
namespace {
// Clears the whole shared message, payload included, so it has to run before the caller fills
// pdu_up, and Hand comes last. The block identifier is what layer 1's answers are sorted by: 1 is
// RR's block, 0 concerns the uplink requests in mac07_22MpPackTxPdchCnf and
// mac07_23MpPackTxPdchRej, and other values are ignored there.
void FillQueueHeader(u8 vp_TypeOfQueue, u16 vp_qb, u16 vp_FrameNumber, u8 vp_BlockIdentifier) {
  t_pack_tx_PDCH_req& q = s_mac_MpPackTxPdchReq;
  std::memset(&q, 0, sizeof q);
  q.s_MsgHeader.s_FsmHeader.v_Length = 52;
  q.s_MsgHeader.s_FsmHeader.s_Transmitter = MAC_ID;
  q.s_MsgHeader.s_FsmHeader.s_Receiver = L1S_PROCESS;
  q.s_MsgHeader.s_FsmHeader.v_OperationType = MP_pack_tx_PDCH_req;
  q.s_MsgHeader.v_queue_id = vp_TypeOfQueue;
  q.s_MsgHeader.v_message_id = vp_BlockIdentifier;
  q.exec_time = {vp_FrameNumber, vp_qb};
}
void Hand() { l1s19_0FifoSend(reinterpret_cast<t_req*>(&s_mac_MpPackTxPdchReq)); }
}  // namespace

// Empties the control message queue and rejects each of RR's blocks dropped with it, so that RR is
// not left waiting for an answer.
void mac04_15ClearCtrlBlockQueue() {
  // Counted and emptied with the interrupts masked: layer 1 takes blocks at the frame interrupt.
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  const t_ctrl_msg_fifo& q = s_l1s_ControlMessageQueue;
  u8 dropped = 0;
  u8 i = q.read_idx;
  // Walks from read to write index with wrap-around: in a queue of 4, read 3 and write 1 visit
  // entries 3 and 0. Equal indices count as empty. The other two bounds end the walk if an index
  // is out of range.
  for (u8 n = 0; n < L1_CTRL_MSG_ENTRIES && i != q.write_idx && i < L1_CTRL_MSG_ENTRIES; ++n) {
    if (q.fifo[i].s_MsgHeader.v_message_id == 1) ++dropped;
    i = static_cast<u8>((i + 1) % L1_CTRL_MSG_ENTRIES);
  }
  l1s19_12ClearCtrlMsgQueue();
  mc_rtk_restore_int(w);
  // The rejects are sent after the interrupts are restored, which keeps the masked stretch down to
  // the count and the clearing.
  for (; dropped > 0; --dropped) mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_L1);
}

void mac04_00SendNormalBurstCtrlBlock(u8 vp_RepeatPackResReq, u8 vp_ByteOffset, u8 vp_BitOffset, u8 vp_SignVarInsert,
                                      u8 vp_ILevelInsert, u8 vp_TypeOfQueue, u16 vp_qb, u16 vp_FrameNumber,
                                      u8 vp_BlockIdentifier, const u8* pp_CtrlBlock) {
  FillQueueHeader(vp_TypeOfQueue, vp_qb, vp_FrameNumber, vp_BlockIdentifier);
  t_pacch_nb& nb = s_mac_MpPackTxPdchReq.pdu_up.pacch_nb;
  // The upper six bits of the second octet are the message type: 0x10 >> 2 = 4 gets priority 2,
  // other types get 0.
  nb.priority = ((pp_CtrlBlock[1] >> 2) & 0x3F) == 4 ? 2 : 0;  // PACKET MEASUREMENT REPORT first
  nb.type = vp_RepeatPackResReq ? 2 : 0;
  nb.byte_offset = vp_ByteOffset;
  nb.bit_offset = vp_BitOffset;
  nb.sign_var_insert = vp_SignVarInsert;
  nb.i_level_insert = vp_ILevelInsert;
  nb.cs = 0;
  // Copies the full size of nb.data, so pp_CtrlBlock must point to at least that many octets.
  std::memcpy(nb.data, pp_CtrlBlock, sizeof nb.data);
  Hand();
}

// Uses identifier 2, so layer 1's answer is not taken for one to RR's block. Two octets are enough
// to hold an access burst of 8 or 11 bits.
void mac04_01SendAccessBurstCtrlBlock(u8 vp_TypeOfQueue, u16 vp_qb, u16 vp_FrameNumber, const u8* pp_CtrlBlock) {
  FillQueueHeader(vp_TypeOfQueue, vp_qb, vp_FrameNumber, 2);
  t_pacch_ab& ab = s_mac_MpPackTxPdchReq.pdu_up.pacch_ab;
  ab.priority = 0;
  ab.type = 1;
  ab.data[0] = pp_CtrlBlock[0];
  ab.data[1] = pp_CtrlBlock[1];
  Hand();
}

// A PACKET CONTROL ACKNOWLEDGEMENT for the first timeslot of the downlink set, at `frame`: as
// access bursts unless the cell asks for normal bursts.
void mac05_22SendCtrlAck(u8 vp_DwTimeslots, u16 vp_Frame) {
  u8 block[MAC_CTRL_BLOCK];
  const u8 tn = mac05_30TimeslotBitmapToTimeslotNumber(vp_DwTimeslots);
  // Start of the timeslot within the frame in quarter bits, timeslot 2 giving 1250. If the set
  // yields no timeslot, 0xFFFF is passed instead of a product of 0xFF.
  const u16 qb = tn == 0xFF ? 0xFFFF : static_cast<u16>(tn * MAC_QB_PER_TIMESLOT);
  const u8 type = s_mac_CellInfo.v_CtrlAckType == 1 ? 1 : 0;
  mac09_01EncodePacketControlAck(block, type, s_mac_CellInfo.v_AccessBurstType, v_mac_Tlli,
                                 static_cast<u8>(s_mac_Flags.v_RetryBit), 3);
  if (type == 1)
    mac04_00SendNormalBurstCtrlBlock(0, 0, 0, 0, 0, L1_PQ_DL_CTRL_ACK, qb, vp_Frame, 2, block);
  else
    mac04_01SendAccessBurstCtrlBlock(L1_PQ_DL_CTRL_ACK, qb, vp_Frame, block);
}
