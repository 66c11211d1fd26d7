// Address filters of the downlink RLC/MAC control messages (3GPP TS 44.060 11.2): each message's
// own address decides whether it is for the handset; an accepted message becomes the primitive
// of the MAC, RR, GMM or the RLC uplink that serves it. Every field is read with the bounded
// CSN.1 reader of the layer-2/3 library: nothing past the message is read, and a message whose
// address runs past its end is ignored.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "l23lint.h"
#include "l23mac.h"
#include "rld_int.h"

namespace {

constexpr u8 kMtPcco = 1, kMtPda = 2, kMtPmo = 3, kMtPpr = 4, kMtPpcta = 5, kMtPqn = 6, kMtPtr = 7, kMtPtbfr = 8,
             kMtPuan = 9, kMtPua = 10, kMtPar = 33, kMtPpage = 34, kMtPdchRel = 35, kMtPrach = 36, kMtDummy = 37;

struct Reader {
  const u8* p;
  u32 bits;
  u32 cur = 8;  // after MESSAGE_TYPE and PAGE_MODE
  bool over = false;
  u32 get(u32 n) { return lint03_01Get1to32Bits(p, &cur, n, bits, &over); }
  void skip(u32 n) {
    while (n > 0) {
      const u32 k = n > 32 ? 32 : n;
      get(k);
      n -= k;
    }
  }
};

const t_FilterFromMac& Mac() { return s_rld_FilterFromMac; }

// A message to a process with the message octets copied at vp_At, at most vp_Cap of them.
t_MsgHeader* Out(u8 vp_To, u16 vp_Op, u16 vp_Size, u16 vp_At, u16 vp_Cap, const t_rld_FilterCtx* sp_X) {
  t_MsgHeader* m = rld0_10NewMsg(vp_To, vp_Op, vp_Size);
  if (m == nullptr) return nullptr;
  const u16 n = sp_X->v_Length < vp_Cap ? sp_X->v_Length : vp_Cap;
  std::memcpy(static_cast<u8*>(rld0_Body(m)) + vp_At, sp_X->p_Msg, n);
  return m;
}

// The optional PERSISTENCE_LEVEL (four 4-bit levels) into its indication to RR.
void Persistence(Reader& r, t_rld_FilterCtx* sp_X) {
  if (r.get(1) == 0) return;
  const u16 lvl = static_cast<u16>(r.get(16));
  t_MsgHeader* m =
      rld0_10NewMsg(PROCESS_RR, RLM_DW_UPDATE_PERSISTENCE_LEVEL_IND, sizeof(t_rld_UpdatePersistenceLevelInd));
  if (m != nullptr) static_cast<t_rld_UpdatePersistenceLevelInd*>(rld0_Body(m))->v_PersistenceLevel = lvl;
  sp_X->p_Persist = m;
}

void OldTlliInvalid() {
  t_FilterFromRRM& f = s_rld_FilterFromRRM;
  if (f.v_OldTlli == 0 && f.v_OldPtmsi == 0) return;
  rld0_11SendEmpty(PROCESS_RR, RLM_DW_OLD_TLLI_INVALID_IND);
  f.v_OldTlli = f.v_OldPtmsi = 0;
}

bool Tlli(Reader& r) {
  const u32 t = r.get(32);
  t_FilterFromRRM& f = s_rld_FilterFromRRM;
  if (r.over || t == 0) return false;
  if (t == f.v_NewTlli) {
    v_rld_CurrentTlliForDwTBF = t;
    OldTlliInvalid();
    return true;
  }
  if (t == f.v_OldTlli) {
    v_rld_CurrentTlliForDwTBF = t;
    return true;
  }
  return false;
}

bool GlobalTfi(Reader& r) {
  const u32 dir = r.get(1);
  const u32 tfi = r.get(5);
  const u8 ft = Mac().v_FilterType;
  if (dir == 1) return (ft == 3 || ft == 5) && tfi == Mac().v_DwTfi;
  if ((ft == 4 || ft == 5) && tfi == Mac().v_UpTfi) {
    v_rld_AckQueue = L1_PQ_UL_CTRL_ACK;
    return true;
  }
  return false;
}

bool Tqi(Reader& r) {
  const u32 tqi = r.get(16);
  return Mac().v_FilterType == 2 && tqi == Mac().v_Tqi;
}

// Packet Request Reference: RANDOM_ACCESS_INFORMATION and the frame in starting-time form.
bool RequestReference(Reader& r) {
  const u32 ra = r.get(11);
  const u32 t1 = r.get(5), t3 = r.get(6), t2 = r.get(5);
  const u16 fn = lint03_07AbsoluteFrame(t1, t3, t2);
  if (r.over) return false;
  for (const t_PacketReqRef* p : {&Mac().s_PacketReqRef1, &Mac().s_PacketReqRef2, &Mac().s_PacketReqRef3})
    if (p->v_ReqRefValid && p->v_RandomAccessInfo == ra && p->v_FrameNumber == fn) return true;
  return false;
}

// '0' Global TFI, '10' TLLI; '11' reported with vp_Err. Returns 1 ours, 0 not, 2 reserved.
u8 TfiOrTlli(Reader& r) {
  if (r.get(1) == 0) return GlobalTfi(r) ? 1 : 0;
  if (r.get(1) == 0) return Tlli(r) ? 1 : 0;
  return 2;
}

u8 Reject(Reader& r, u32 vp_Err) {
  rld0_20Report(vp_Err);
  (void)r;
  return 0;
}

// One mobile identity of a page (length and octets) against the stored IMSI.
bool ImsiMatches(Reader& r) {
  const u32 len = r.get(4);
  const u8* imsi = s_rld_FilterFromRRM.a_Imsi;
  bool same = len == imsi[0] && len >= 1 && len <= 8;
  for (u32 i = 0; i < len; ++i) {
    const u32 o = r.get(8);
    if (same && o != imsi[1 + i]) same = false;
  }
  return same && !r.over;
}

u8 PacketPaging(Reader& r, t_rld_FilterCtx* sp_X) {
  Persistence(r, sp_X);
  u8 nln = 255;
  if (r.get(1) == 1) nln = static_cast<u8>(r.get(2));
  if (r.get(1) == 0) return 0;  // no page
  t_FilterFromRRM& f = s_rld_FilterFromRRM;
  bool any = false;
  do {
    if (r.get(1) == 1) {  // a page for an RR connection
      bool match;
      u8 ident;
      if (r.get(1) == 1) {
        match = ImsiMatches(r), ident = 1;
      } else {
        const u32 tmsi = r.get(32);
        match = !r.over && tmsi == f.v_Tmsi && tmsi != 0xFFFFFFFFu, ident = 4;
      }
      const u8 needed = static_cast<u8>(r.get(2));
      if (r.get(1) == 1) r.get(3);  // eMLPP priority
      if (match && !r.over && sp_X->p_Main == nullptr) {
        t_MsgHeader* m = rld0_10NewMsg(PROCESS_RR, RLM_DW_CIRCUIT_PAGING_IND, sizeof(t_rld_RlmDwCircuitPagingInd));
        if (m != nullptr) {
          auto* b = static_cast<t_rld_RlmDwCircuitPagingInd*>(rld0_Body(m));
          b->v_Nln = nln, b->v_ChannelNeeded = needed, b->v_IdentityInPaging = ident;
        }
        sp_X->p_Main = m;
        any = true;
      }
    } else {  // a page for a TBF
      const bool examined = sp_X->v_FullPccch == 0 && Mac().v_Paging == 0;
      u8 ident = 0;
      if (r.get(1) == 1) {
        if (ImsiMatches(r) && examined) ident = 1;
      } else {
        const u32 ptmsi = r.get(32);
        if (examined && !r.over && ptmsi != 0 && ptmsi != 0xFFFFFFFFu) {
          if (ptmsi == f.v_NewPtmsi) {
            ident = 4;
            v_rld_CurrentTlliForDwTBF = f.v_NewTlli;
            OldTlliInvalid();
          } else if (ptmsi == f.v_OldPtmsi) {
            ident = 4;
            v_rld_CurrentTlliForDwTBF = f.v_OldTlli;
          }
        }
      }
      if (ident != 0 && !r.over && sp_X->p_Paging == nullptr) {
        t_MsgHeader* m = rld0_10NewMsg(PROCESS_GMM, RR_PCCCH_PACKET_PAGING_IND, sizeof(t_rld_PccchPacketPagingInd));
        if (m != nullptr) static_cast<t_rld_PccchPacketPagingInd*>(rld0_Body(m))->v_IdentityType = ident;
        sp_X->p_Paging = m;
        any = true;
      }
    }
  } while (!r.over && r.get(1) == 1);
  return any ? 1 : 0;
}

u8 AccessReject(Reader& r) {
  for (;;) {
    bool match = false;
    if (r.get(1) == 0) {
      match = Tlli(r);
    } else if (r.get(1) == 0) {
      match = RequestReference(r) && Mac().v_FilterType == 1;
    } else {
      match = GlobalTfi(r);
    }
    if (r.over) return 0;
    if (match) return 1;
    if (r.get(1) == 1) r.get(9);  // WAIT_INDICATION and its size
    if (r.over || r.get(1) == 0) return 0;
  }
}

}  // namespace

u8 rld3_00Filter(u8 vp_Mt, t_rld_FilterCtx* sp_X) {
  Reader r{sp_X->p_Msg, static_cast<u32>(sp_X->v_Length) * 8};
  u8 ok = 0;
  switch (vp_Mt) {
    case kMtPar:
      ok = AccessReject(r);
      if (ok)
        sp_X->p_Main = Out(PROCESS_MAC, RAL_PEER_ACCESS_REJECT_REQ, sizeof(t_mac_RalPeerAccessRejectReq), 0, 42, sp_X);
      break;
    case kMtPcco:
    case kMtPmo: {
      const u8 a = TfiOrTlli(r);
      if (a == 2) return Reject(r, vp_Mt == kMtPcco ? RLD_ERR_PCCO_ADDRESS : RLD_ERR_PMO_ADDRESS);
      ok = a;
      if (!ok) break;
      if (vp_Mt == kMtPcco) {
        sp_X->p_Main = Out(PROCESS_RR, RLM_DW_CELL_CHANGE_IND, sizeof(t_rld_RlmDwCellChangeInd), 0, 44, sp_X);
        sp_X->v_HoldKind = RLD_HOLD_PCCO;
      } else {
        sp_X->p_Main = Out(PROCESS_RR, RLM_DW_MEASUREMENT_ORDER_IND, sizeof(t_rld_MeasurementOrderInd), 0, 44, sp_X);
      }
      break;
    }
    case kMtPda: {
      Persistence(r, sp_X);
      const u8 a = TfiOrTlli(r);
      if (a == 2) {
        if (!r.over) rld0_20Report(RLD_ERR_PDA_ADDRESS);
        break;
      }
      ok = a;
      if (ok) {
        sp_X->p_Main = Out(PROCESS_MAC, RAL_PEER_DW_ASSIGN_REQ, sizeof(t_mac_RalPeerDwAssignReq),
                           offsetof(t_mac_RalPeerDwAssignReq, a_PacketDownlinkAssignment), 42, sp_X);
        if (sp_X->p_Main)
          static_cast<t_mac_RalPeerDwAssignReq*>(rld0_Body(sp_X->p_Main))->v_FrameNumber = sp_X->v_Frame;
      }
      break;
    }
    case kMtPpr: {
      if (r.get(1) == 0) {
        ok = GlobalTfi(r);
      } else if (r.get(1) == 0) {
        ok = Tlli(r);
      } else if (r.get(1) == 0 && Mac().v_FilterType == 2) {
        ok = Tqi(r);
      } else {
        return Reject(r, RLD_ERR_PPR_ADDRESS);
      }
      const u32 type = r.get(1);
      if (!ok || r.over) break;
      v_rld_BurstType = type == 1 ? RLD_BURST_BLOCK : RLD_BURST_ACCESS;
      sp_X->p_Main = Out(PROCESS_MAC, RAL_PEER_POLLING_REQUEST_REQ, 22, 0, 22, sp_X);
      break;
    }
    case kMtPpcta:
      if (r.get(1) == 0) {
        ok = GlobalTfi(r);
      } else {
        r.get(1);
        if (r.get(1) == 0) {
          ok = Tqi(r);
        } else {
          ok = RequestReference(r) && Mac().v_FilterType == 1;
        }
      }
      if (ok)
        sp_X->p_Main =
            Out(PROCESS_MAC, RAL_PEER_PWRCTRL_TIMINGADV_REQ, sizeof(t_mac_RalPeerPwrCtrlTimingAdvReq), 0, 22, sp_X);
      break;
    case kMtPqn:
      r.get(3);
      ok = RequestReference(r) && Mac().v_FilterType == 1;
      if (ok) {
        v_rld_AckQueue = L1_PQ_UL_CTRL_ACK;
        sp_X->p_Main = Out(PROCESS_MAC, RAL_PEER_QUEUING_NOTIFICATION_REQ, sizeof(t_mac_RalPeerQueuingNotificationReq),
                           0, 22, sp_X);
      }
      break;
    case kMtPtr:
    case kMtPtbfr:
      if (r.get(1) == 1) return Reject(r, vp_Mt == kMtPtr ? RLD_ERR_PTR_ADDRESS : RLD_ERR_PTBFR_ADDRESS);
      ok = GlobalTfi(r);
      if (!ok) break;
      if (vp_Mt == kMtPtr) {
        sp_X->p_Main = Out(PROCESS_MAC, RAL_PEER_TIMESLOT_RECONF_REQ, sizeof(t_mac_RalPeerTimeslotReconfReq),
                           offsetof(t_mac_RalPeerTimeslotReconfReq, a_PacketTimeslotReconfigure), 42, sp_X);
        if (sp_X->p_Main) {
          auto* b = static_cast<t_mac_RalPeerTimeslotReconfReq*>(rld0_Body(sp_X->p_Main));
          b->v_FrameNumber = sp_X->v_Frame;
          b->v_CtrlContentsLength = sp_X->v_Length;
        }
      } else {
        sp_X->p_Main = Out(PROCESS_MAC, RAL_PEER_TBF_RELEASE_REQ, sizeof(t_mac_RalPeerTbfReleaseReq), 0, 22, sp_X);
        sp_X->v_HoldKind = RLD_HOLD_TBF_RELEASE;
      }
      break;
    case kMtPuan: {
      if (r.get(2) != 0) return Reject(r, RLD_ERR_PUAN_ADDRESS);
      const u32 tfi = r.get(5);
      const u8 ft = Mac().v_FilterType;
      ok = (ft == 4 || ft == 5) && tfi == Mac().v_UpTfi && !r.over;
      if (!ok) break;
      v_rld_AckQueue = L1_PQ_UL_CTRL_ACK;
      sp_X->v_PuanCopy = 1;
      if (sp_X->v_Length > 2 && (sp_X->p_Msg[2] & 0x20) != 0) {  // FINAL_ACK_INDICATION
        const t_rld_ControlBlock& c = s_rld_ControlBlock;
        s_rld_ExecTimeFAI = rld1_07PollExecTime(sp_X->v_Frame, c.s_BlockHeader.v_RRBP, sp_X->v_Qb);
        if (sp_X->v_Polled == 0) {  // the final acknowledgement is always answered
          sp_X->v_Polled = 1;
          v_rld_AckBlock = 1;
        }
      }
      break;
    }
    case kMtPua: {
      Persistence(r, sp_X);
      if (r.get(1) == 0) {
        ok = GlobalTfi(r);
      } else if (r.get(1) == 0) {
        ok = Tlli(r);
      } else if (r.get(1) == 0) {
        ok = Tqi(r);
      } else {
        ok = RequestReference(r) && Mac().v_FilterType == 1;
      }
      if (!ok || r.over) break;
      v_rld_AckQueue = L1_PQ_UL_CTRL_ACK;
      sp_X->p_Main = Out(PROCESS_MAC, RAL_PEER_UP_ASSIGN_REQ, sizeof(t_mac_RalPeerUpAssignReq),
                         offsetof(t_mac_RalPeerUpAssignReq, a_PacketUplinkAssignment), 42, sp_X);
      if (sp_X->p_Main) {
        auto* b = static_cast<t_mac_RalPeerUpAssignReq*>(rld0_Body(sp_X->p_Main));
        b->v_FrameNumber = sp_X->v_Frame;
        b->v_CtrlContentsLength = sp_X->v_Length;
      }
      break;
    }
    case kMtPpage:
      ok = PacketPaging(r, sp_X);
      break;
    case kMtPdchRel:
      ok = 1;
      sp_X->p_Main = Out(PROCESS_MAC, RAL_PEER_PDCH_RELEASE_REQ, sizeof(t_mac_RalPeerPdchReleaseReq),
                         offsetof(t_mac_RalPeerPdchReleaseReq, a_PacketPdchRelease), 22, sp_X);
      if (sp_X->p_Main)
        static_cast<t_mac_RalPeerPdchReleaseReq*>(rld0_Body(sp_X->p_Main))->v_TimeslotNumber =
            static_cast<u8>((sp_X->v_Qb / 625) & 7);
      break;
    case kMtPrach:
      ok = 1;
      sp_X->p_Main = Out(PROCESS_RR, RLM_DW_FORWARD_PRACH_IND, sizeof(t_rld_ForwardPrachInd), 0, 22, sp_X);
      break;
    case kMtDummy:
      Persistence(r, sp_X);
      ok = 1;
      break;
    default:
      if (vp_Mt >= 49 && vp_Mt <= 55) {  // PSI1 to PSI5, PSI13
        ok = 1;
        sp_X->p_Main = Out(PROCESS_RR, RLM_DW_FORWARD_PSI_IND, sizeof(t_rld_ForwardPsiInd), 0, 22, sp_X);
      }
      break;
  }
  if (r.over) {  // an address read past the message: not for anybody
    rld0_20Report(RLD_ERR_OVERRUN | vp_Mt);
    for (t_MsgHeader** m : {&sp_X->p_Main, &sp_X->p_Persist, &sp_X->p_Paging}) {
      if (*m != nullptr) RtkReleaseMemory(*m);
      *m = nullptr;
    }
    return 0;
  }
  return ok;
}
