// GPRS paging and packet access on the CCCH: identity tests, packet page indications of the
// paging rest octets, TBF fields of an IMMEDIATE ASSIGNMENT, packet access checks.
#include "rrm42gpag.h"

#include <cstring>

#include "l23rrm.h"
#include "rr04sel.h"
#include "rr22wae.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm57sys.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

u8 v_rrm_FirstPartDlTbfIaIsValid = 0, v_rrm_FirstPartUlTbfIaIsValid = 0;

namespace {

constexpr u8 kBlock = 23;
constexpr u8 kIeiMobileIdentity = 0x17;
constexpr u8 kIeiStartingTime = 0x7C;

// A bit reader over the block from an octet, L/H against the 0x2B padding; past the block every
// read gives 0 (L) and the cursor stays.
struct Reader {
  const u8* data;
  u8 octet;
  u8 bit = 7;
  u8 Lh() { return rrm57_41InterperateLHvalue(&octet, &bit, data, kBlock); }
  u32 Bits(u8 vp_N) {
    u32 v = 0;
    while (vp_N > 0) {
      const u8 n = vp_N > 16 ? 16 : vp_N;
      v = (v << n) | rrm57_42DecodeCSN1Param(&octet, &bit, data, kBlock, n);
      vp_N = static_cast<u8>(vp_N - n);
    }
    return v;
  }
  void Skip(u16 vp_N) {
    while (vp_N > 0 && octet < kBlock) {
      const u8 n = vp_N > 16 ? 16 : static_cast<u8>(vp_N);
      Bits(n);
      vp_N = static_cast<u16>(vp_N - n);
    }
  }
};

// Group call information of the P1 rest octets: reference, then an optional group channel
// description whose hopping channels carry a mobile allocation or a frequency short list.
void SkipGroupCall(Reader& r) {
  r.Skip(36);
  if (r.Bits(1) == 0) return;
  const u32 chan = r.Bits(24);
  const bool hopping = ((chan >> 8) & 0x10) != 0;  // H bit of the channel description's second octet
  if (!hopping) return;
  if (r.Bits(1) == 0) {
    const u8 len = static_cast<u8>(r.Bits(8));
    r.Skip(static_cast<u16>(8 * len));
  } else {
    r.Skip(64);
  }
}

bool Matches(u8 vp_Flag, const u8* pp_Stored, const u8* pp_Identity) {
  return vp_Flag != 0 && std::memcmp(pp_Stored, pp_Identity, 4) == 0;
}

}  // namespace

bool rrm42_09ComparePtmsi(const u8* pp_Identity) {
  T_rrm_TmsiData& t = s_rrm_TmsiData;
  if (!t.ptmsi_flag) return false;
  s_rrm_Flags.tmsi_used = 1;
  if (Matches(t.ptmsi_flag, t.ptmsi, pp_Identity)) {
    t.old_tlli_flag = 0;
    t.old_ptmsi_flag = 0;
    return true;
  }
  return Matches(t.old_ptmsi_flag, t.old_ptmsi, pp_Identity);
}

bool rrm42_16CompareTlli(const u8* pp_Identity) {
  T_rrm_TmsiData& t = s_rrm_TmsiData;
  if (!t.tlli_flag) return false;
  if (Matches(t.tlli_flag, t.tlli, pp_Identity)) {
    t.old_tlli_flag = 0;
    t.old_ptmsi_flag = 0;
    return true;
  }
  return Matches(t.old_tlli_flag, t.old_tlli, pp_Identity);
}

void rrm42_10Csn1DecodePagingReq1(const u8* pp_Block, u8* pp_Ind1, u8* pp_Ind2) {
  *pp_Ind1 = 0;
  *pp_Ind2 = 0;
  if (pp_Block == nullptr) return;
  u16 at = static_cast<u16>(pp_Block[4] + 5);
  if (at + 1 < kBlock && pp_Block[at] == kIeiMobileIdentity) at = static_cast<u16>(at + 2 + pp_Block[at + 1]);
  if (at >= kBlock) return;
  Reader r{pp_Block, static_cast<u8>(at)};
  if (r.Lh()) r.Skip(3);  // NLN(PCH) and its status
  if (r.Lh()) r.Skip(3);  // priority 1
  if (r.Lh()) r.Skip(3);  // priority 2
  if (r.Lh()) SkipGroupCall(r);
  if (r.octet >= kBlock) return;
  *pp_Ind1 = r.Lh();
  if (r.octet >= kBlock) return;
  *pp_Ind2 = r.Lh();
}

void rrm42_11Csn1DecodePagingReq2(const u8* pp_Block, u8* pp_Ind3) {
  *pp_Ind3 = 0;
  if (pp_Block == nullptr) return;
  u16 at = 12;
  if (pp_Block[at] == kIeiMobileIdentity) at = static_cast<u16>(at + 2 + pp_Block[at + 1]);
  if (at >= kBlock) return;
  Reader r{pp_Block, static_cast<u8>(at)};
  if (r.Lh()) r.Skip(2);  // CN3
  if (r.Lh()) r.Skip(3);  // NLN and its status
  if (r.Lh()) r.Skip(3);  // priority 1
  if (r.Lh()) r.Skip(3);  // priority 2
  if (r.Lh()) r.Skip(3);  // priority 3
  if (r.octet >= kBlock) return;
  *pp_Ind3 = r.Lh();
}

void rrm42_14InitTbfRelatedDataToDefault(T_tbf_data_from_ia* pp_Data) {
  pp_Data->messageIsForDlAndNot2ndPart = 0;
  pp_Data->messageIsForUlAndNot2ndPart = 0;
  pp_Data->messageIsFirstPart = 0;
  pp_Data->messageIsSecondPart = 0;
  std::memset(pp_Data->requestReference, 0xFF, 3);
  std::memset(pp_Data->tlli, 0, 4);
}

void rrm42_08DecodeTbfRelatedDataFromIa(const u8* pp_Block, T_tbf_data_from_ia* pp_Data) {
  pp_Data->messageIsForDlAndNot2ndPart = 0;
  pp_Data->messageIsForUlAndNot2ndPart = 0;
  pp_Data->messageIsFirstPart = 0;
  pp_Data->messageIsSecondPart = 0;
  std::memset(pp_Data->tlli, 0, 4);
  if (pp_Block == nullptr) return;
  std::memcpy(pp_Data->requestReference, pp_Block + 7, 3);
  if ((pp_Block[3] & 0x10) == 0) return;  // a dedicated channel
  pp_Data->messageIsFirstPart = (pp_Block[3] & 0x40) ? 1 : 0;
  u16 at = static_cast<u16>(12 + pp_Block[11]);
  if (at < kBlock && pp_Block[at] == kIeiStartingTime) at = static_cast<u16>(at + 3);
  if (at >= kBlock) return;
  Reader r{pp_Block, static_cast<u8>(at)};
  if (!r.Lh() || !r.Lh()) return;
  bool second = false, downlink = false;
  if (r.Bits(1) == 1) {
    second = true;
  } else {
    downlink = r.Bits(1) == 1;
    if (downlink) {
      const u32 tlli = r.Bits(32);
      for (u8 i = 0; i < 4; ++i) pp_Data->tlli[i] = static_cast<u8>(tlli >> (24 - 8 * i));
    }
  }
  if (second && pp_Data->messageIsFirstPart) {
    pp_Data->messageIsFirstPart = 0;  // both marks: neither part
    return;
  }
  pp_Data->messageIsSecondPart = second ? 1 : 0;
  pp_Data->messageIsForDlAndNot2ndPart = (!second && downlink) ? 1 : 0;
  pp_Data->messageIsForUlAndNot2ndPart = (!second && !downlink) ? 1 : 0;
}

u8 rrm42_03AccessForTbfAllowed(u8 vp_AccessOnCcch, u8 vp_RadioPrio, u8* pp_MacErrorCause) {
  if (vp_AccessOnCcch) {
    if (rrm51_11TimerRunning(T3142)) {
      *pp_MacErrorCause = RRM_MAC_CAUSE_T3142;
      return 0;
    }
    // PRIORITY_ACCESS_THR (GSM 04.60 12.14): 3 allows radio priority 1 only, 6 priorities 1-4
    // (counted from 0 here).
    if (v_rrm_PriorityAccessThr < 3 || v_rrm_PriorityAccessThr - 3 < vp_RadioPrio) {
      *pp_MacErrorCause = RRM_MAC_CAUSE_PRIORITY;
      return 0;
    }
  }
  const u16 own = static_cast<u16>((v_rrm_OwnMsAccessControlClass[0] << 8) | v_rrm_OwnMsAccessControlClass[1]);
  const u16 barred = static_cast<u16>((v_rrm_AccessControlClass[0] << 8) | v_rrm_AccessControlClass[1]);
  if ((own & ~barred & 0x03FF) != 0) return 1;
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell == nullptr || !rrm58_46IsHPLMNCountry(cell->lai)) {
    *pp_MacErrorCause = RRM_MAC_CAUSE_CLASS;
    return 0;
  }
  if (rrm58_42Acc11To15Allowed(1) || rrm58_42Acc11To15Allowed(2)) return 1;
  *pp_MacErrorCause = RRM_MAC_CAUSE_CLASS;
  return 0;
}

bool rrm42_12AccessIsForUlTbf() {
  return s_rrm_Access.establish_reason == RRM_EST_ONE_PHASE || s_rrm_Access.establish_reason == RRM_EST_SINGLE_BLOCK;
}
bool rrm42_15WaitingFor2ndIaPartForDlTbf() { return s_rrm_Access.establish_reason == RRM_EST_WAIT_2ND_DL_PART; }
bool rrm42_18AccessIsForRrConnection() {
  switch (s_rrm_Access.establish_reason) {
    case 0:
    case 16:
    case 17:
    case 32:
    case 48:
    case 64:
    case 80:
    case 104:
    case 128:
    case 160:
    case 192:
    case 224:
      return true;
    default:
      return false;
  }
}
bool rrm42_05OurPagingIsForCircuit() { return v_rrm_PagingForPacket == 0; }
bool rrm42_06OurPagingContainsPtmsi() { return s_rrm_Flags.tmsi_used != 0; }

// ---- State procedures of GPRS idle ------------------------------------------------------------------
namespace {

constexpr u8 kMtImmediateAssignment = 0x3F;

// Packet idle again on the camped cell: the 52-multiframe on a PBCCH cell, else the 51.
void PacketIdleAgain() {
  if (rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr)) {
    rrm71_03CrePackIdle52Req(2, 0);
  } else {
    rrm71_02CrePackIdle51Req(1);
  }
}

}  // namespace

t_RtkState rrm42_02HandlePagingInI51(u8) {
  if (!rrm56_30OurPaging()) return nullptr;
  if (v_rrm_PagingForPacket) {
    if (v_rrm_MsMode != 1) rrm54_31CrePacketPagingInd(v_rrm_PagingByPtmsi ? 4 : 1);
    return nullptr;
  }
  if (v_rrm_MsMode == 2 || !rrm58_01AccessAllowed()) return nullptr;
  if (rr_ActiveState() == s_rrm_Gap) rr13_EndSearchForPaging();  // the paging goes first
  if (v_rrm_CellReselectReason != RRM_REASON_NONE) rrm81_19StopCellReselection();
  // An access answering the paging: its SABM carries the PAGING RESPONSE (no MM message).
  return rrm_StartPagingAccess(s_rrm_I51);
}

t_RtkState rrm42_01HandleIaInI51(u8 vp_MsgType) {
  const u8* block = rrm70_ReceivedCcchBlock();
  if (vp_MsgType != kMtImmediateAssignment || block == nullptr || !rrm52_05CcchMsgCorrect()) return nullptr;
  T_tbf_data_from_ia ia;
  rrm42_14InitTbfRelatedDataToDefault(&ia);
  rrm42_08DecodeTbfRelatedDataFromIa(block, &ia);
  if (!ia.messageIsForDlAndNot2ndPart || !rrm42_16CompareTlli(ia.tlli)) return nullptr;
  if (ia.messageIsFirstPart) {
    std::memcpy(v_rrm_FirstPartDlTbfIa, block, sizeof v_rrm_FirstPartDlTbfIa);
    v_rrm_FirstPartDlTbfIaIsValid = 1;
    v_rrm_FirstPartUlTbfIaIsValid = 0;
    v_rrm_CmServiceType = 255;
    s_rrm_Access.establish_reason = RRM_EST_WAIT_2ND_DL_PART;
    rrm51_09StartTimer(T_WAIT_2ND_DL_TBF_IA);
    rrm52_09CreFullCcchReq();
    return s_rrm_Wae;
  }
  rrm70_07CreImmediateAssignForDwReq(0);
  return nullptr;
}

t_RtkState rrm42_04AccessCcchForTbf(u8 vp_EstablCause) {
  v_rrm_CmServiceType = 255;
  // Made from GPRS idle on the 51-multiframe, where an access that gives way to a paging returns.
  v_rrm_AccessAnswersPaging = 0;
  p_rrm_AccessReturnState = s_rrm_I51;
  s_rrm_Access.establish_reason = vp_EstablCause;
  s_rrm_Access.random_size = vp_EstablCause == RRM_EST_ONE_PHASE ? 2 : 3;
  rrm52_09CreFullCcchReq();
  return s_rrm_Wae;
}

t_RtkState rrm42_07AccessNetworkAfterMacAbort() {
  const u8 reason = s_rrm_Access.establish_reason;
  const bool pagingResponse = reason == 17 || reason == 32 || reason == 48 || reason == 128;
  bool access = false;
  if (pagingResponse) {
    access = rrm58_01AccessAllowed();
  } else if (v_rrm_Abort == 0) {
    const bool emergency = reason == 160;
    access = emergency ? (p_rrm_CampedCellPtr != nullptr && rrm58_10EmergencyCallAllowed(p_rrm_CampedCellPtr))
                       : rrm58_01AccessAllowed();
    if (!access) {
      rrm54_14DallocEstMsg();
      rrm54_10CreRrRelInd(0, 10);
    }
  }
  if (access) {
    PacketIdleAgain();
    rrm52_09CreFullCcchReq();
    return s_rrm_Wae;
  }
  v_rrm_Abort = 0;
  if (v_rrm_MsMode != 1) rrm70_01CreMacProcedureAllowedReq(0);
  if (rrm80_02PbcchPresentInCell(p_rrm_CampedCellPtr)) {
    rrm71_03CrePackIdle52Req(2, 0);
    return s_rrm_I52;
  }
  rrm71_02CrePackIdle51Req(1);
  rr02_10SmscbToListen();
  return s_rrm_I51;
}
