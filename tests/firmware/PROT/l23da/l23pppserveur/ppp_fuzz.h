// The PPP server for fuzz targets: the kernel started without running tasks, the server's
// state tables walked here as the kernel would (row by operation type, the default row last),
// and what it sends handled at once: MIS's announced pieces read through the server's read
// function and confirmed, SNDCP's N-PDU blocks released, every other message freed.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "../../../../../firmware/PROT/l23da/l23pppserveur/srce/ppp_priv.h"
#include "dmm.h"
#include "error_probe.h"
#include "rtkconf.h"
#include "state_walk.h"

namespace ppp_fuzz {

inline void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}

inline t_RtkState g_state = s_ppp_LinkDead;
inline u32 g_pool23 = 0;

// One object for the server: its table's row (or the default row), the handler, the next state.
inline void Dispatch(t_OperationType vp_Op, t_MsgHeader* pp_Msg) {
  t_RtkObject o{};
  o.v_TypeOfObj = pp_Msg != nullptr ? RTK_OBJ_MESSAGE : RTK_OBJ_TIMER;
  if (pp_Msg != nullptr) {
    pp_Msg->v_OperationType = vp_Op;
    o.u_ReceivedObj.p_Message = pp_Msg;
  }
  g_state = state_walk::Walk(g_state, vp_Op, &o);  // a saved message has no later use here
  if (pp_Msg != nullptr) RtkReleaseMemory(pp_Msg);
}

// Messages the server sent, handled as their receivers would; pieces to MIS read and confirmed.
inline void Run() {
  state_walk::DrainMailboxes(256, [](t_MsgHeader* m) {
    const t_OperationType op = m->v_OperationType;
    if (op == MOBI_MIS_DATA_TO_SEND_REQ) {
      const auto* r = reinterpret_cast<const t_mis_DataToSendReq*>(m);
      Require(r->v_Length <= PPP_OUT_MAX);
      std::vector<u8> piece(r->v_Length);
      u8 ctrl = 0;
      u16 got = 0;
      while (got < r->v_Length) {
        const u16 n = r->p_ReadFunctionToCall(static_cast<u16>(r->v_Length - got), &ctrl, piece.data() + got);
        if (n == 0) break;
        got = static_cast<u16>(got + n);
      }
      Require(got == r->v_Length);
      RtkReleaseMemory(m);
      auto* c = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + 4));
      std::memset(c, 0, sizeof(t_MsgHeader) + 4);
      c->v_Length = sizeof(t_MsgHeader) + 4;
      Dispatch(MOBI_MIS_DATA_TO_SEND_CNF, c);
      return;
    }
    if (op == MOBI_MIS_DATA_REQ) {
      const auto* d = reinterpret_cast<const t_mis_Data*>(m);
      const u8* o = reinterpret_cast<const u8*>(m) + MIS_DATA_HEADER;
      Require(d->v_Length >= 2 && d->v_Length <= PPP_OUT_MAX && o[0] == PPP_FLAG && o[d->v_Length - 1] == PPP_FLAG);
    }
    if (op == SN_NPDU_REQ) {
      const auto* n = reinterpret_cast<const t_sn_NpduReq*>(m);
      Require(n->v_NpduLength <= PPP_FRAME_MAX);
      dmm0_5ReleaseMemory(n->p_NpduPtr);
    }
    RtkReleaseMemory(m);
  });
}

inline t_MsgHeader* NewMsg(u16 vp_Length) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(vp_Length));
  Require(m != nullptr);
  std::memset(m, 0, vp_Length);
  m->v_Length = vp_Length;
  m->s_Transmitter = Rtk_Identity(1, PROCESS_DCM);
  return m;
}

inline void Send(t_OperationType vp_Op, const void* pp_Body, u16 vp_BodyLen) {
  t_MsgHeader* m = NewMsg(static_cast<u16>(sizeof(t_MsgHeader) + vp_BodyLen));
  if (vp_BodyLen > 0) std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), pp_Body, vp_BodyLen);
  Dispatch(vp_Op, m);
  Run();
}
template <class T>
void SendRecord(t_OperationType vp_Op, const T& r) {
  Send(vp_Op, reinterpret_cast<const u8*>(&r) + sizeof(t_MsgHeader), sizeof(T) - sizeof(t_MsgHeader));
}

inline void Open(u8 vp_Type) {
  t_ppp_OpenReq r{};
  r.v_OpenType = vp_Type;
  r.v_ManTransactionId = 3;
  r.v_Nsapi = 5;
  r.v_Cid = 1;
  SendRecord(PPP_OPEN_REQ, r);
}

// The PC's octets on the link.
inline void Pc(const u8* pp_Data, u16 vp_Len) {
  std::vector<u8> b(MIS_DATA_HEADER - sizeof(t_MsgHeader) + vp_Len);
  b[offsetof(t_mis_Data, v_Port) - sizeof(t_MsgHeader)] = 3;
  std::memcpy(b.data() + offsetof(t_mis_Data, v_Length) - sizeof(t_MsgHeader), &vp_Len, 2);
  if (vp_Len > 0) std::memcpy(b.data() + MIS_DATA_HEADER - sizeof(t_MsgHeader), pp_Data, vp_Len);
  Send(MOBI_MIS_DATA_IND, b.data(), static_cast<u16>(b.size()));
}

// A downlink N-PDU in a data-pool block with `head` spare octets in front.
inline void Npdu(const u8* pp_Data, u16 vp_Len, u16 vp_Head) {
  auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(PPP_POOL, 5, vp_Head + vp_Len + 3u));
  if (b == nullptr) return;
  if (vp_Len > 0) std::memcpy(b + vp_Head, pp_Data, vp_Len);
  t_sn_NpduInd i{};
  i.p_NpduPtr = b;
  i.v_NpduLength = vp_Len;
  i.v_NpduOffset = vp_Head;
  i.v_Nsapi = 5;
  SendRecord(SN_NPDU_IND, i);
}

inline void Timer(t_OperationType vp_Op) {
  Dispatch(vp_Op, nullptr);
  Run();
}

// Back to LinkDead whatever the state: the AT side closes, the data call manager confirms.
inline void Close() {
  for (int i = 0; i < 4 && g_state != s_ppp_LinkDead; ++i) {
    t_ppp_CloseReq c{};
    SendRecord(PPP_CLOSE_REQ, c);
    t_dcm_MapiTransactionInfo s{};
    SendRecord(MAPI_DCM_STOP_TRANSACTION_CNF, s);
  }
  Require(g_state == s_ppp_LinkDead);
}

inline void Start() {
  InitFuzzKernel();
  dmm0_1AssociatePool(PPP_POOL, 30, 70);
  v_ppp_MinLengthPacket = Rtk50_13AvailableDynPoolSize(PPP_POOL) / 50;
  g_pool23 = Rtk50_13AvailableDynPoolSize(PPP_POOL);
}

// Every data-pool block the server took or was given is back.
inline void RequireBalanced() { Require(Rtk50_13AvailableDynPoolSize(PPP_POOL) == g_pool23); }

}  // namespace ppp_fuzz
