// Fuzz target: the radio link protocol driven by a sequence of events from the input — random
// 27-octet frames (and 30-octet receive areas, validity octet included) through the downlink
// step, the data service manager's requests with any body, timer expiries, uplink steps and the
// relay's uplink step — in every state the sequence reaches. Nothing restarts the handset, the
// sequence variables stay modulo 62 with V(S) within the send window of V(A), every uplink step
// writes one frame, and a close gives the context back.
#include <cstdint>
#include <cstring>

#include "../../../../../firmware/PROT/l23da/l23rlp/srce/rlppriv.h"
#include "error_probe.h"
#include "rtkconf.h"
#include "state_walk.h"

namespace {

void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}

t_RtkState g_state = s_rlp_Close;

// One object for the process, through its state tables.
void Dispatch(t_OperationType vp_Op, t_MsgHeader* pp_Msg) {
  t_RtkObject o{};
  o.v_TypeOfObj = pp_Msg != nullptr ? RTK_OBJ_MESSAGE : RTK_OBJ_TIMER;
  if (pp_Msg != nullptr) {
    pp_Msg->v_OperationType = vp_Op;
    o.u_ReceivedObj.p_Message = pp_Msg;
  } else {
    o.u_ReceivedObj.v_TimerID = Rtk_TimerId(Rtk_Identity(0, PROCESS_RLP), vp_Op);
  }
  g_state = state_walk::Walk(g_state, vp_Op, &o);
  if (pp_Msg != nullptr) RtkReleaseMemory(pp_Msg);
}

t_MsgHeader* Message(const u8* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len)));
  std::memset(m, 0, sizeof(t_MsgHeader));
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  if (vp_Len > 0) std::memcpy(m + 1, pp_Body, vp_Len);
  return m;
}

// What the process sent: frames to itself handled, everything else (to the DSM) freed.
void Drain() {
  state_walk::DrainMailboxes(64, [](t_MsgHeader* m) {
    if (Rtk_IdentityProcess(m->s_Receiver) == PROCESS_RLP)
      Dispatch(m->v_OperationType, m);
    else
      RtkReleaseMemory(m);
  });
}

void Check() {
  const t_RlpContext* c = vp_RlpVar;
  Require((c == nullptr) == (g_state == s_rlp_Close));
  Require(v_ActiveState == g_state);
  if (c == nullptr) return;
  Require(c->v_VS < RLP_MODULO && c->v_VA < RLP_MODULO && c->v_VR < RLP_MODULO && c->v_VD < RLP_MODULO);
  Require(rlp_Distance(c->v_VA, c->v_VS) <= RLP_MAX_WINDOW);
  Require(c->v_SndW >= 1 && c->v_SndW <= RLP_MAX_WINDOW && c->v_RvdW >= 1 && c->v_RvdW <= RLP_MAX_WINDOW);
}

constexpr t_OperationType k_Requests[] = {RLP_OPEN_REQ,  RLP_ACTIVATE_REQ, RLP_DEACTIVATE_REQ, RLP_CLOSE_REQ,
                                          RLP_XID_REQ,   RLP_CONNECT_REQ,  RLP_CONNECT_RSP,    RLP_DISCONNECT_REQ,
                                          RLP_RESET_REQ, RLP_RESET_RSP,    RLP_FRAME_IND,      0x0499};
constexpr t_OperationType k_Timers[] = {RLP_TXID_TIMER, RLP_T1_TIMER, RLP_TRCVR_TIMER};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzKernel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  Dispatch(RLP_OPEN_REQ, Message(nullptr, 0));
  if (data[0] & 1) Dispatch(RLP_ACTIVATE_REQ, Message(nullptr, 0));
  if (data[0] & 2) Dispatch(RLP_CONNECT_REQ, Message(nullptr, 0));
  Drain();
  std::size_t at = 1;
  while (at < size) {
    const u8 kind = data[at++] % 6;
    const std::size_t left = size - at;
    switch (kind) {
      case 0:
      case 1: {  // a receive area: validity octet and frame (30 octets), or a bare frame (27)
        const std::size_t n = kind == 0 ? 30 : 27;
        u8* rx = dsm4_RxArea();
        std::memset(rx, 0, DSM_AREA_SIZE);
        const std::size_t take = left < n ? left : n;
        if (kind == 0) {
          std::memcpy(rx, data + at, take);
        } else {
          rx[1] = 1;
          std::memcpy(rx + 2, data + at, take);
        }
        at += take;
        rlp13_20DownlinkData();
        break;
      }
      case 2: {  // a request with a body of up to 9 octets
        if (left < 2) return 0;
        const t_OperationType op = k_Requests[data[at] % (sizeof k_Requests / sizeof k_Requests[0])];
        const u16 len = static_cast<u16>(data[at + 1] % 10 < left - 2 ? data[at + 1] % 10 : left - 2);
        Dispatch(op, Message(data + at + 2, len));
        at += 2u + len;
        break;
      }
      case 3:
        if (left < 1) return 0;
        Dispatch(k_Timers[data[at++] % 3], nullptr);
        break;
      case 4: {
        u8* tx = dsm4_TxArea();
        std::memset(tx, 0xEE, DSM_AREA_SIZE);
        rlp11_01ReadyInd();
        Require(g_state == s_rlp_Close ? tx[1] == 0xEE : (tx[0] == RLP_FRAME_SIZE + 1 && tx[1] == 1));
        break;
      }
      default:
        l2r0_01Up();
        break;
    }
    Drain();
    Check();
  }
  Dispatch(RLP_CLOSE_REQ, Message(nullptr, 0));
  Drain();
  if (g_state != s_rlp_Close) {  // Close is taken in every state but Close itself
    Require(false);
  }
  Require(vp_RlpVar == nullptr);
  return 0;
}
