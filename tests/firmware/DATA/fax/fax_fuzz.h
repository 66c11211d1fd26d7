// The fax adaptor for fuzz targets: the kernel started without running tasks, a fax call's
// buffers (the data service manager's call record without its process), the adaptor's state
// tables walked here as the kernel would (rows by operation type, continuation tables, the
// default row last), and what it sends handled at once: its messages to itself dispatched, the
// others freed, the PC's downlink buffer emptied. Nothing may restart the handset (the blocking
// stop traps) and nothing may be written past a buffer (the sanitizers watch).
#pragma once

#include <cstdint>
#include <cstring>

#include "../../../../firmware/DATA/dsm/srce/dsmpriv.h"
#include "../../../../firmware/DATA/fax/srce/faxpriv.h"
#include "error_probe.h"
#include "rtkconf.h"
#include "state_walk.h"

bool dsm0_10NewRecord(const t_dsm_Service* pp_Service);
void dsm0_11FreeRecord();

namespace fax_fuzz {

inline void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}

inline t_RtkState g_state = s_fax_Close;

// One object for the adaptor: the row of its state (through continuation tables), the handler,
// the next state. A null message is a timer expiry.
inline void Dispatch(t_OperationType vp_Op, t_MsgHeader* pp_Msg) {
  t_RtkObject o{};
  o.v_TypeOfObj = pp_Msg != nullptr ? RTK_OBJ_MESSAGE : RTK_OBJ_TIMER;
  if (pp_Msg != nullptr) {
    pp_Msg->v_OperationType = vp_Op;
    o.u_ReceivedObj.p_Message = pp_Msg;
  } else {
    o.u_ReceivedObj.v_TimerID = Rtk_TimerId(Rtk_Identity(0, PROCESS_FAX), vp_Op);
  }
  g_state = state_walk::Walk(g_state, vp_Op, &o);
  if (pp_Msg != nullptr) RtkReleaseMemory(pp_Msg);
}

inline void DrainPc() {
  u8 b[512];
  while (dsm3_01ReadData(b, sizeof b, DSM_BUFFER_TYPE_DN) > 0) {
  }
}

// The adaptor's messages to itself, dispatched in order; everything else freed.
inline void Run() {
  for (int round = 0; round < 512; ++round) {
    const bool any = state_walk::DrainMailboxes(1, [](t_MsgHeader* m) {
      if (Rtk_IdentityProcess(m->s_Receiver) == PROCESS_FAX)
        Dispatch(m->v_OperationType, m);
      else
        RtkReleaseMemory(m);
    });
    DrainPc();
    if (!any) return;
  }
}

inline void Send(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len)));
  Require(m != nullptr);
  std::memset(m, 0, sizeof(t_MsgHeader));
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  m->s_Transmitter = Rtk_Identity(0, PROCESS_DSM);
  m->s_Receiver = Rtk_Identity(0, PROCESS_FAX);
  if (vp_Len > 0) std::memcpy(m + 1, pp_Body, vp_Len);
  Dispatch(vp_Op, m);
  Run();
}

// A kernel started anew (its pools new): the call record and the adaptor's state of a former
// kernel went with that kernel's pools (a case after another in one process starts here).
inline void NewKernel() {
  InitFuzzKernel();
  p_dsm = nullptr;
  g_state = s_fax_Close;
}

// Kernel, a call of the given origination and rate, the adaptor opened on it.
inline void Open(u8 vp_Origination, u8 vp_Rate) {
  if (g_state != s_fax_Close) Send(FAX_CLOSE_REQ, nullptr, 0);
  dsm0_11FreeRecord();
  const t_dsm_Service s{vp_Rate,          DSM_CE_TRANSPARENT,  DSM_ITC_FAX,   DSM_RCR_FR,
                        DSM_ONE_STOP_BIT, DSM_EIGHT_DATA_BITS, DSM_NO_PARITY, vp_Origination};
  Require(dsm0_10NewRecord(&s));
  p_dsm->v_Connect = DSM_CARRIER;
  Send(FAX_OPEN_REQ, &s, sizeof s);
  Require(p_fax != nullptr);
}

// The PC's octets, parsed on the next event.
inline void Pc(const u8* pp_Data, u16 vp_Len) {
  while (vp_Len > 0) {
    const u16 n = dsm3_02WriteData(pp_Data, vp_Len, DSM_BUFFER_TYPE_UP);
    pp_Data += n;
    vp_Len = static_cast<u16>(vp_Len - n);
    Send(FAX_EVENT_REQ, nullptr, 0);
    if (n == 0) break;
  }
}

// One 20 ms block both ways: the network's block (from the input) into the receive area.
inline void Block(const u8* pp_Rx, u16 vp_Len) {
  u8* rx = dsm4_RxArea();
  std::memset(rx, 0, DSM_AREA_SIZE);
  std::memcpy(rx, pp_Rx, vp_Len < DSM_AREA_SIZE ? vp_Len : DSM_AREA_SIZE);
  fax10_01Dn();
  fax9_01Up();
  const u8* tx = dsm4_TxArea();
  Require(tx[0] >= 1 && tx[0] <= 25);  // never more than a block's octets
  Run();
}

// The PC's octets in chunks (the first input octet chooses the call), blocks and timer expiries
// between them.
inline void CommandInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  static constexpr u8 k_Rates[3] = {DSM_UR_2400_BPS, DSM_UR_4800_BPS, DSM_UR_9600_BPS};
  static constexpr t_OperationType k_Timers[5] = {FAX_RND_TRIP_TIMER, FAX_MSG_TIMER, FAX_CONNECT_TIMER, FAX_FTH_TIMER,
                                                  FAX_FTM_TIMER};
  Open(data[0] & 1 ? DSM_MTC : DSM_MOC, k_Rates[(data[0] >> 1) % 3]);
  std::size_t at = 1;
  const u8 idle[2] = {1, 0};
  while (at < size) {
    // A chunk of the PC's octets (up to 63), then some blocks, now and then a timer.
    const u8 ctl = data[at++];
    const u16 n = static_cast<u16>(ctl & 63) < size - at ? static_cast<u16>(ctl & 63) : static_cast<u16>(size - at);
    Pc(data + at, n);
    at += n;
    for (int b = 0; b < (ctl >> 6) * 8; ++b) Block(idle, 2);
    if ((ctl & 0xC0) == 0xC0 && at < size) Dispatch(k_Timers[data[at++] % 5], nullptr), Run();
  }
  Send(FAX_CLOSE_REQ, nullptr, 0);
  Require(p_fax == nullptr);
  return;
}

inline const char* const k_Commands[] = {"AT+FRH=3\r",  "AT+FTH=3\r",  "AT+FRM=96\r", "AT+FTM=96\r",
                                         "AT+FRM=48\r", "AT+FTM=72\r", "AT+FRM=24\r", "ATH\r"};

// The network's blocks (any contents; the first input octet chooses the call), class 1 commands
// and channel changes between them.
inline void NetworkInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  static constexpr u8 k_Rates[3] = {DSM_UR_2400_BPS, DSM_UR_4800_BPS, DSM_UR_9600_BPS};
  Open(data[0] & 1 ? DSM_MTC : DSM_MOC, k_Rates[(data[0] >> 1) % 3]);
  std::size_t at = 1;
  while (at < size) {
    const u8 ctl = data[at++];
    if (ctl >= 0xF8) {  // a command from the PC, or a channel change
      if (ctl == 0xFF) {
        static constexpr u8 k_Modes[4] = {3, 11, 19, 7};
        fax12_05Modify(k_Modes[at < size ? data[at++] % 4 : 0]);
      } else {
        const char* c = k_Commands[ctl & 7];
        Pc(reinterpret_cast<const u8*>(c), static_cast<u16>(std::strlen(c)));
      }
      continue;
    }
    // A block: ctl octets of the input (a whole area at most), repeated (ctl >> 6) + 1 times.
    const u16 n = static_cast<u16>((ctl & 63) < size - at ? (ctl & 63) : size - at);
    for (int r = 0; r <= (ctl >> 6); ++r) Block(data + at, n);
    at += n;
  }
  Send(FAX_CLOSE_REQ, nullptr, 0);
  Require(p_fax == nullptr);
  return;
}

}  // namespace fax_fuzz
