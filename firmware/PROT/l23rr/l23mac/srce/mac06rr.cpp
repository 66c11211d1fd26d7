// The functions RR calls directly, in its handler in task 3 (the MAC's task too, so they never
// interleave with a MAC handler): they decode the system information RR hands over and post the
// result to the MAC's own queue. Also the storing of a start response (mac05_20).
#include <cstring>

#include "din3def.h"
#include "mac_proc.h"

namespace {

constexpr u32 MAC_ERR_PSI1 = 0xD0060000;
constexpr u32 MAC_ERR_PSI3 = 0xD0060001;
constexpr u32 MAC_ERR_NO_SI13 = 0xD0060002;
constexpr u32 MAC_ERR_UPDATE_PSI13 = 0xD0060200;
constexpr u32 MAC_ERR_UPDATE_PSI1 = 0xD0060300;
constexpr u32 MAC_ERR_UPDATE_PSI3 = 0xD0060500;
constexpr u32 MAC_ERR_MA_SI13 = 0xD0051400;

constexpr u8 kPsiLength = 23;             // a PSI or SI13 block from its message type
constexpr u8 kCcchLength = 23;            // a CCCH block
constexpr u16 kImmediateAssignment = 37;  // the copies of the immediate assignments
constexpr u16 kPdchAssignment = 335;      // and of the PDCH assignment

// A kernel block holding `n` octets of `src` (the rest 0), null when none is given.
u8* Copy(const u8* pp_Src, u16 vp_Size, u16 vp_Given) {
  // Null stands both for nothing given and for no memory, so a caller cannot tell the two apart.
  if (pp_Src == nullptr) return nullptr;
  auto* b = static_cast<u8*>(RtkGetMemory(vp_Size));
  if (b == nullptr) return nullptr;
  std::memset(b, 0, vp_Size);
  // Copies the smaller of the two sizes, which keeps the source within the block; a shorter source
  // leaves zeros behind it.
  std::memcpy(b, pp_Src, vp_Given < vp_Size ? vp_Given : vp_Size);
  return b;
}

// An immediate assignment as RR hands it (from the message type) put back behind the L2 pseudo
// length and the protocol discriminator, as the codec reads CCCH messages.
u8* CopyCcch(const u8* pp_FromType) {
  if (pp_FromType == nullptr) return nullptr;
  // The 25 octets are 2 of header, 21 of the message and 2 of padding.
  u8 block[kCcchLength + 2];
  block[0] = 0x2D;  // L2 pseudo length (not read)
  block[1] = 0x06;  // radio resources management
  std::memcpy(block + 2, pp_FromType, kCcchLength - 2);
  // 0x2B is the GSM fill octet. The two lie at 23 and 24, beyond the 23 octets copied out, so the
  // rest of the 37-octet block is zero.
  std::memset(block + kCcchLength, 0x2B, 2);
  return Copy(block, kImmediateAssignment, kCcchLength);
}

// The PDCH assignment as RR keeps it (its length octet, then the message), capped to the copy.
u8* CopyPdch(const u8* pp_Kept) {
  if (pp_Kept == nullptr) return nullptr;
  // The length octet can say at most 255, which always fits the 335 octets of the copy.
  return Copy(pp_Kept + 1, kPdchAssignment, pp_Kept[0]);
}

// The body follows its message header in memory, so stepping back one header gives the start of
// the block the kernel sends. The sender must not use the body afterwards.
void Post(u16 vp_Op, void* pp_Body) {
  if (pp_Body != nullptr) Rtk05_2SendMsgToProcess(MAC_ID, MAC_ID, vp_Op, static_cast<t_MsgHeader*>(pp_Body) - 1);
}

// Like Post, but tells the caller the outcome: 1 when there is no body, otherwise the kernel's own
// status.
u16 PostStatus(u16 vp_Op, void* pp_Body) {
  if (pp_Body == nullptr) return 1;
  return Rtk05_2SendMsgToProcess(MAC_ID, MAC_ID, vp_Op, static_cast<t_MsgHeader*>(pp_Body) - 1);
}

// SI13 from its message type, behind the two octets the codec expects before it.
u8 DecodeSi13(const u8* pp_FromType, t_mac_DecodedSi13* sp_Out) {
  // Same layout as in CopyCcch, but decoded straight from the stack, so nothing has to be
  // released.
  u8 block[kPsiLength + 2];
  block[0] = 0x2D;
  block[1] = 0x06;
  std::memcpy(block + 2, pp_FromType, kPsiLength - 2);
  std::memset(block + kPsiLength, 0x2B, 2);
  return mac08_13DecodeBcchSystemInformation13(block, kPsiLength, sp_Out);
}

// Whether a PSI1 persistence level for the uplink radio priority differs from the old one, in
// the states that send access bursts.
void UpdatePersistence(u8 vp_Old, u8 vp_New) {
  const t_RtkState s = mac00_02ActiveState();
  // The level matters only while access bursts are being sent; in other states the new one is not
  // passed on.
  if (s != s_mac_PrachForUpEstab && s != s_mac_PrachForCtrlBlockSending) return;
  // 0xFF means that no level was given, and an equal level needs no message to layer 1.
  if (vp_New == 0xFF || vp_New == vp_Old) return;
  mac04_14SendMacphPackUpdateFullPccchReq(vp_New);
}

u8 RadioPrio() {
  // The result indexes the four persistence levels. After a reset the priority is 0xFF, which
  // falls back to 3 and keeps the index in range.
  const u8 p = s_mac_UplinkTbf.s_ChannelReqDesc.v_RadioPrio;
  return p < 4 ? p : 3;
}

}  // namespace

u16 mac06_00RamStartMacProcedureRsp(const t_mac_PrachCtrlParam* sp_PrachCtrlParam, const u8* pp_PacketSysInfo1,
                                    const u8* const pp_PacketSysInfo2[8], const u8* pp_PacketSysInfo3,
                                    const u8* pp_PacketSysInfo13, const u8* pp_SysInfo13, const u8* ap_CellChannelDesc,
                                    u8 vp_Pmax, const u8* pp_ImmediateAssignment1, const u8* pp_ImmediateAssignment2,
                                    const u8* pp_PdchAssignment, u8 vp_MacProcedureType, u8 vp_RetryBit,
                                    u8 vp_NextMacProcResult, const u8* ap_TlliArray) {
  auto* r = static_cast<t_mac_RaaStartMacProcedureRsp*>(mac05_51NewBody(sizeof(t_mac_RaaStartMacProcedureRsp)));
  if (r == nullptr) return 1;
  // Cleared before anything can fail, so the failure path can release the record whether or not
  // copies were made.
  r->p_ImmediateAssignment1 = r->p_ImmediateAssignment2 = r->p_PdchAssignment = nullptr;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  bool ok = true;
  // A PRACH parameter set with a real MaxRetrans selects the PBCCH case. mac05_20 makes the same
  // choice from the record's own MaxRetrans, which the other case does not write, so it has to
  // arrive there as 0xFF from mac05_51NewBody.
  const bool pbcch = sp_PrachCtrlParam != nullptr && sp_PrachCtrlParam->v_MaxRetrans != 0xFF;
  if (!pbcch) {
    r->v_Pmax = vp_Pmax;
    if (ap_CellChannelDesc != nullptr) std::memcpy(r->a_CellChannelDesc, ap_CellChannelDesc, 16);
    // SI13 when given, else PSI13: the same fields of either.
    auto take = [&](const auto& d) {
      // An absent alpha or mobile allocation leaves the record's initial value, so the receiver
      // still sees it as not given.
      if (d.s_GlobalPowCtrlParam.v_Alpha != 0xFF) r->s_GlobalPowCtrlParam = d.s_GlobalPowCtrlParam;
      r->s_RlcUpParam = d.s_RlcUpParam;
      if (d.s_GprsMa.v_MaNumber != 0xFF) r->s_GprsMobileAllocation = d.s_GprsMa;
      r->v_ChangeMark = d.v_ChangeMark;
      r->v_AccBurstType = d.v_AccBurstType;
      r->v_CtrlAckType = d.v_CtrlAckType;
      r->v_T3192Value = d.v_T3192Value;
      r->v_T3168Value = d.v_T3168Value;
    };
    // SI13 wins when both are given, and PSI13 is then not decoded, not even if SI13 fails.
    if (pp_SysInfo13 != nullptr) {
      t_mac_DecodedSi13 si;
      ok = DecodeSi13(pp_SysInfo13, &si) == MAC_DEC_OK;
      if (ok) take(si);
    } else if (pp_PacketSysInfo13 != nullptr) {
      t_mac_DecodedPsi13 psi;
      ok = mac08_09DecodePacketSystemInformation13(pp_PacketSysInfo13, kPsiLength, &psi, &env) == MAC_DEC_OK;
      if (ok) take(psi);
    } else {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_NO_SI13);
      ok = false;
    }
    // The assignments are copied only after the system information has decoded, so a failure there
    // costs no kernel memory.
    if (ok) {
      r->p_ImmediateAssignment1 = CopyCcch(pp_ImmediateAssignment1);
      r->p_ImmediateAssignment2 = CopyCcch(pp_ImmediateAssignment2);
      r->p_PdchAssignment = CopyPdch(pp_PdchAssignment);
    }
  } else {
    r->s_PrachCtrlParam = {sp_PrachCtrlParam->v_MaxRetrans, sp_PrachCtrlParam->v_S, sp_PrachCtrlParam->v_TxInteger,
                           sp_PrachCtrlParam->v_PersLevel};
    t_mac_DecodedPsi1 p1;
    // PSI1 is required on this path: a missing block is handled like one that fails to decode.
    if (pp_PacketSysInfo1 == nullptr ||
        mac08_05DecodePacketSystemInformation1(pp_PacketSysInfo1, kPsiLength, &p1, &env) != MAC_DEC_OK) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_PSI1);
      ok = false;
    } else {
      r->s_GlobalPowCtrlParam = p1.s_GlobalPowCtrlParam;
      r->s_RlcUpParam = p1.s_RlcUpParam;
      r->v_T3192Value = p1.v_T3192Value;
      r->v_AccBurstType = p1.v_AccBurstType;
      r->v_T3168Value = p1.v_T3168Value;
      r->v_CtrlAckType = p1.v_CtrlAckType;
    }
    t_mac_DecodedPsi2 p2;
    // PSI2 is optional and counts as present when its first instance is. Once present it must
    // decode, or the whole start fails.
    if (ok && pp_PacketSysInfo2 != nullptr && pp_PacketSysInfo2[0] != nullptr) {
      if (mac08_06DecodeSeveralInstancePsi2(pp_PacketSysInfo2, &p2) != MAC_DEC_OK) {
        ok = false;
      } else {
        std::memcpy(r->a_RefFreqList, p2.a_RefFreqList, sizeof r->a_RefFreqList);
        std::memcpy(r->a_CellAllocation, p2.a_CellAllocation, sizeof r->a_CellAllocation);
        std::memcpy(r->a_MaList, p2.a_MaList, sizeof r->a_MaList);
        r->v_ChangeMark = p2.v_ChangeMark;
      }
    }
    t_mac_DecodedPsi3 p3;
    // PSI3 is required too, but is decoded only if all before it went well, so one failure gives
    // one report.
    if (ok) {
      if (pp_PacketSysInfo3 == nullptr ||
          mac08_08DecodePacketSystemInformation3(pp_PacketSysInfo3, kPsiLength, &p3) != MAC_DEC_OK) {
        din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_PSI3);
        ok = false;
      } else {
        r->v_Pmax = p3.v_Pmax;
      }
    }
  }
  if (!ok) {
    // The attached copies go first, as their pointers are held in the record; then the record
    // itself, from its header on.
    mac05_59ReleaseStartRsp(r);
    RtkReleaseMemory(static_cast<t_MsgHeader*>(static_cast<void*>(r)) - 1);
    auto* e = static_cast<t_mac_RamStartMacProcedureErr*>(mac05_51NewBody(sizeof(t_mac_RamStartMacProcedureErr)));
    if (e == nullptr) return 1;
    e->v_MacProcedureType = vp_MacProcedureType;
    e->v_ErrCause = MAC_CAUSE_DECODING;
    // The failure reaches the MAC as a message of its own. The caller gets the status of that
    // post, so a decoding failure does not show in the return value.
    return PostStatus(RAM_START_MAC_PROCEDURE_ERR, e);
  }
  r->v_MacProcedureType = vp_MacProcedureType;
  r->v_RetryBit = vp_RetryBit;
  r->v_NextMacProcResult = vp_NextMacProcResult;
  // The four octets are joined with the first as the highest: C0 00 12 34 gives 0xC0001234.
  // Without a TLLI the value is 0xFFFFFFFF.
  r->v_Tlli = ap_TlliArray == nullptr
                  ? 0xFFFFFFFF
                  : (static_cast<u32>(ap_TlliArray[0]) << 24) | (static_cast<u32>(ap_TlliArray[1]) << 16) |
                        (static_cast<u32>(ap_TlliArray[2]) << 8) | ap_TlliArray[3];
  return PostStatus(RAA_START_MAC_PROCEDURE_RSP, r);
}

void mac06_01RamUpdatePersistenceLevelReq(const u8* pp_OldLevels, const u8* pp_NewLevels) {
  if (pp_OldLevels == nullptr || pp_NewLevels == nullptr) return;
  // Both arrays hold one level per radio priority, and only the level of the current uplink
  // request is compared.
  const u8 p = RadioPrio();
  UpdatePersistence(pp_OldLevels[p], pp_NewLevels[p]);
}

void mac06_02RamUpdatePsi13Req(const u8* pp_Psi13) {
  if (pp_Psi13 == nullptr) return;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  t_mac_DecodedPsi13 d;
  // A block that fails to decode is reported and dropped, and the stored parameters stay in force.
  if (mac08_09DecodePacketSystemInformation13(pp_Psi13, kPsiLength, &d, &env) != MAC_DEC_OK) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_UPDATE_PSI13);
    return;
  }
  auto* r = static_cast<t_mac_RaaUpdatePsi13Req*>(mac05_51NewBody(sizeof(t_mac_RaaUpdatePsi13Req)));
  if (r == nullptr) return;
  r->s_GlobalPowCtrlParam = d.s_GlobalPowCtrlParam;
  r->s_RlcUpParam = d.s_RlcUpParam;
  // Both forms are handed on: the decoded allocation and the structure it came from.
  r->s_GprsMobileAllocation = d.s_GprsMobileAllocation;
  r->s_MaStruct = d.s_GprsMa;
  r->v_ChangeMark = d.v_ChangeMark;
  r->v_AccBurstType = d.v_AccBurstType;
  r->v_T3168Value = d.v_T3168Value;
  r->v_T3192Value = d.v_T3192Value;
  r->v_CtrlAckType = d.v_CtrlAckType;
  Post(RAA_UPDATE_PSI13_REQ, r);
}

void mac06_03RamUpdatePsi1Req(const u8* pp_OldPersistenceLevels, const u8* pp_Psi1) {
  if (pp_Psi1 == nullptr) return;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  t_mac_DecodedPsi1 d;
  if (mac08_05DecodePacketSystemInformation1(pp_Psi1, kPsiLength, &d, &env) != MAC_DEC_OK) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_UPDATE_PSI1);
    return;
  }
  const t_mac_CellInfo& c = s_mac_CellInfo;
  // Compared with what the MAC holds now, so a repeated PSI1 that changes none of these values
  // posts nothing.
  const bool changed =
      d.v_T3192Value != c.v_T3192Value || d.v_T3168Value != c.v_T3168Value || d.v_AccBurstType != c.v_AccessBurstType ||
      std::memcmp(&d.s_RlcUpParam, &c.s_RlcUpParam, sizeof d.s_RlcUpParam) != 0 ||
      std::memcmp(&d.s_GlobalPowCtrlParam, &s_mac_UpAndDwTbf.s_GlobalPowCtrlParam, sizeof d.s_GlobalPowCtrlParam) != 0;
  if (changed) {
    auto* r = static_cast<t_mac_RaaUpdatePsi1Req*>(mac05_51NewBody(sizeof(t_mac_RaaUpdatePsi1Req)));
    if (r != nullptr) {
      r->s_GlobalPowCtrlParam = d.s_GlobalPowCtrlParam;
      r->s_RlcUpParam = d.s_RlcUpParam;
      r->v_T3192Value = d.v_T3192Value;
      r->v_AccBurstType = d.v_AccBurstType;
      r->v_T3168Value = d.v_T3168Value;
      r->v_CtrlAckType = d.v_CtrlAckType;
      Post(RAA_UPDATE_PSI1_REQ, r);
    }
  }
  // Runs whether or not the parameters changed, and acts directly instead of through the queue.
  // The old level is picked by radio priority to match the single level in d.
  if (pp_OldPersistenceLevels != nullptr) UpdatePersistence(pp_OldPersistenceLevels[RadioPrio()], d.v_PersLevel);
}

void mac06_04RamUpdatePsi2Req(const u8* const pp_Psi2[8]) {
  if (pp_Psi2 == nullptr) return;
  t_mac_DecodedPsi2 d;
  // Unlike the other updates, a failed PSI2 is dropped here without a report.
  if (mac08_06DecodeSeveralInstancePsi2(pp_Psi2, &d) != MAC_DEC_OK) return;
  auto* r = static_cast<t_mac_RaaUpdatePsi2Req*>(mac05_51NewBody(sizeof(t_mac_RaaUpdatePsi2Req)));
  if (r == nullptr) return;
  std::memcpy(r->a_RefFreqList, d.a_RefFreqList, sizeof r->a_RefFreqList);
  std::memcpy(r->a_CellAllocation, d.a_CellAllocation, sizeof r->a_CellAllocation);
  std::memcpy(r->a_MaList, d.a_MaList, sizeof r->a_MaList);
  r->v_ChangeMark = d.v_ChangeMark;
  Post(RAA_UPDATE_PSI2_REQ, r);
}

void mac06_05RamUpdatePsi3Req(const u8* pp_Psi3) {
  if (pp_Psi3 == nullptr) return;
  t_mac_DecodedPsi3 d;
  if (mac08_08DecodePacketSystemInformation3(pp_Psi3, kPsiLength, &d) != MAC_DEC_OK) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_UPDATE_PSI3);
    return;
  }
  // Only Pmax is used from PSI3, so an unchanged value ends the update before any memory is taken.
  if (d.v_Pmax == s_mac_CellInfo.v_PMax) return;
  auto* r = static_cast<t_mac_RaaUpdatePsi3Req*>(mac05_51NewBody(sizeof(t_mac_RaaUpdatePsi3Req)));
  if (r == nullptr) return;
  r->v_Pmax = d.v_Pmax;
  Post(RAA_UPDATE_PSI3_REQ, r);
}

// ---- Storing a start response -----------------------------------------------------------------------
t_mac_ImmediateAssignment s_mac_ImmediateAssignment;
// Filled with 0xFF before each decoding, and meant to be read after mac05_20 has returned 3; the
// immediate assignment record above goes with 2.
t_mac_PdchAssignment s_mac_PdchAssignment;

// Returns what to do next: 1 when no assignment came along, 2 for a decoded immediate assignment,
// 3 for a decoded PDCH assignment, 4 when the frequencies are unusable and 0 when decoding failed.
u8 mac05_20SaveRaaStartMacProcedureRspInfos(const t_mac_RaaStartMacProcedureRsp* pp_Rsp) {
  t_mac_CellInfo& c = s_mac_CellInfo;
  s_mac_UpAndDwTbf.s_GlobalPowCtrlParam = pp_Rsp->s_GlobalPowCtrlParam;
  c.s_RlcUpParam = pp_Rsp->s_RlcUpParam;
  c.v_PMax = pp_Rsp->v_Pmax;
  c.v_T3192Value = pp_Rsp->v_T3192Value;
  c.v_AccessBurstType = pp_Rsp->v_AccBurstType;
  c.v_T3168Value = pp_Rsp->v_T3168Value;
  c.v_CtrlAckType = pp_Rsp->v_CtrlAckType;
  c.v_ChangeMark = pp_Rsp->v_ChangeMark;
  v_mac_Tlli = pp_Rsp->v_Tlli;
  // With the flag clear, its new value is the low bit of the response's, so 0xFF sets it. With the
  // flag already set it is left alone, and the action is chosen by whether a PDCH assignment came.
  if (!s_mac_Flags.v_NextMacProcResult)
    s_mac_Flags.v_NextMacProcResult = pp_Rsp->v_NextMacProcResult & 1;
  else
    v_mac_RrmAction = pp_Rsp->p_PdchAssignment != nullptr ? 4 : 5;
  if (pp_Rsp->s_PrachCtrlParam.v_MaxRetrans == 0xFF) {
    s_mac_DownAssignment.v_PDAInIdle52 = 0xFF;
    // Must come before the mobile allocation, which is decoded against this cell record.
    mac05_61DecodeCellChannelDesc(pp_Rsp->a_CellChannelDesc);
    if (pp_Rsp->v_RetryBit != 0xFF) s_mac_Flags.v_RetryBit = pp_Rsp->v_RetryBit & 1;
    if (pp_Rsp->s_GprsMobileAllocation.v_MaNumber != 0xFF) {
      c.s_GprsMaSi13Psi13 = pp_Rsp->s_GprsMobileAllocation;
      t_mac_MobileAllocation ma;
      if (mac05_62DecodeGprsMa(&c.s_GprsMaSi13Psi13, &ma) == MAC_DEC_OK) {
        // The allocation's own number is replaced by MAC_MA_SI13, which sends it to the shared
        // slot and is the number SaveFrequencies looks it up by.
        ma.v_MaNumber = MAC_MA_SI13;
        mac05_13AddNewMaInMaArray(&ma);
      } else {
        din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_MA_SI13);
      }
    }
    const t_mac_CodecEnv env = mac05_63CodecEnv();
    // A PDCH assignment takes precedence: when present, the immediate assignments are not looked
    // at.
    if (pp_Rsp->p_PdchAssignment != nullptr) {
      v_mac_RrmAction = 4;
      std::memset(&s_mac_PdchAssignment, 0xFF, sizeof s_mac_PdchAssignment);
      const u8 res =
          mac08_15DecodeCcchPdchAssignment(pp_Rsp->p_PdchAssignment, kPdchAssignment, &s_mac_PdchAssignment, &env);
      // The copy is released whatever the decoding gave, so the pointer in the response is dead
      // from here on and must not be released again.
      RtkReleaseMemory(pp_Rsp->p_PdchAssignment);
      return res == MAC_DEC_OK ? 3 : res == MAC_DEC_FREQ_UNUSABLE ? 4 : 0;
    }
    if (pp_Rsp->p_ImmediateAssignment1 == nullptr) return 1;
    // Cleared before decoding, so that no earlier poll can be taken for one belonging to this
    // assignment.
    s_mac_UpAndDwTbf.v_PollingExecTime = MAC_NO_POLL;
    std::memset(&s_mac_ImmediateAssignment, 0xFF, sizeof s_mac_ImmediateAssignment);
    // The second part first: the first message's fields win.
    u8 res = MAC_DEC_OK;
    if (pp_Rsp->p_ImmediateAssignment2 != nullptr)
      res = mac08_14DecodeCcchImmediateAssignment(pp_Rsp->p_ImmediateAssignment2, kImmediateAssignment,
                                                  &s_mac_ImmediateAssignment, &env);
    // Skipped if the second part failed, in which case that failure is what gets returned. Both
    // parts decode into one record, so it must not be refilled in between.
    if (res == MAC_DEC_OK)
      res = mac08_14DecodeCcchImmediateAssignment(pp_Rsp->p_ImmediateAssignment1, kImmediateAssignment,
                                                  &s_mac_ImmediateAssignment, &env);
    // Both copies are released on every outcome, success or not.
    if (pp_Rsp->p_ImmediateAssignment2 != nullptr) RtkReleaseMemory(pp_Rsp->p_ImmediateAssignment2);
    RtkReleaseMemory(pp_Rsp->p_ImmediateAssignment1);
    return res == MAC_DEC_OK ? 2 : res == MAC_DEC_FREQ_UNUSABLE ? 4 : 0;
  }
  // The old lists must go first: mac05_16 writes only the slots it has data for, and lists of the
  // previous cell would stay in the others.
  mac05_15ResetFreqParam();
  mac05_16SaveFreqParam(pp_Rsp->a_RefFreqList, pp_Rsp->a_CellAllocation, pp_Rsp->a_MaList);
  const t_mac_PrachParam& p = pp_Rsp->s_PrachCtrlParam;
  // An index past the end takes the last entry, here and for the two tables below, so a bad value
  // cannot read outside them.
  const u8 tx = p.v_TxInteger < 16 ? ar_mac_PrachParamTxInt[p.v_TxInteger] : ar_mac_PrachParamTxInt[15];
  const u8 s = p.v_S < 10 ? ar_mac_PrachParamS[p.v_S] : ar_mac_PrachParamS[9];
  // The sum needs 16 bits, as tx plus twice s can reach 765. Table values of 20 and 55, for
  // example, give 130.
  c.v_T3170Value = static_cast<u16>(tx + 2 * s);
  c.v_MaxRetrans = p.v_MaxRetrans < 4 ? ar_mac_PrachParamMaxRetrans[p.v_MaxRetrans] : ar_mac_PrachParamMaxRetrans[3];
  return 1;
}
