// The fax adaptor's frame steps, called by the data service manager's hooks in the DSP interrupt
// once per 20 ms block: the uplink step builds the next block of the fax frame stream towards
// the network from the queued messages, the downlink step reads the network's block. Both do at
// most one block's work and never wait; they hand work to the process only by messages.
//
// Block layout (both ways): octet 0 the octets that follow it, octet 1 the frame type in bits
// 2-0 and the lines SA, SB, X in bits 7, 6, 5, then the frame's octets. A status block carries
// pairs (0x88, line octet) towards the network, each line octet of the 300 bit/s HDLC stream
// repeated in 4 x speed-factor pairs; from the network every speed-factor-th octet carries eight
// line bits.
#include <cstring>

#include "din3def.h"
#include "dsm.h"
#include "faxpriv.h"
#include "rtkconf.h"

t_fax* p_fax = nullptr;

namespace {

constexpr u8 a_fax_SyncWord[8] = {0x7C, 0xEC, 0x0A, 0x69, 0x83, 0x13, 0xF5, 0x96};
constexpr u8 a_fax_TxBufferLength[3] = {24, 12, 6};
constexpr u8 k_Dle = 0x10, k_Etx = 0x03;
constexpr u16 k_UnderrunBlocks = 250;  // 5 s of zero fill
constexpr u16 k_ConnectBlocks = 500;   // 10 s
constexpr u16 k_MsgRecData = 250;      // page octets waited for before the page starts

const char* const a_fax_Answer[5] = {"\r\nOK\r\n", "\r\nCONNECT\r\n", "\r\nNO CARRIER\r\n", "\r\nERROR\r\n",
                                     "\r\n+FCERROR\r\n"};

t_fax_UpMsg* Head() { return p_fax->v_UpMsgCount ? &p_fax->a_UpMsg[p_fax->v_UpMsgRd] : nullptr; }
t_fax_UpMsg* Next() {
  return p_fax->v_UpMsgCount > 1 ? &p_fax->a_UpMsg[(p_fax->v_UpMsgRd + 1) % FAX_UP_QUEUE] : nullptr;
}
void Pop() {
  if (p_fax->v_UpMsgCount == 0) return;
  p_fax->v_UpMsgRd = static_cast<u8>((p_fax->v_UpMsgRd + 1) % FAX_UP_QUEUE);
  --p_fax->v_UpMsgCount;
  p_fax->v_PairRepeat = 0;
  p_fax->v_MsgPair = 0;
  p_fax->v_EncLoaded = false;
}

// Synchronisation-word octets from the current position.
u8 SyncOctets(u8* pp_To, u8 vp_Count) {
  for (u8 i = 0; i < vp_Count; ++i) {
    pp_To[i] = a_fax_SyncWord[p_fax->v_SyncPos];
    p_fax->v_SyncPos = static_cast<u8>((p_fax->v_SyncPos + 1) & 7);
  }
  return vp_Count;
}
// Completes the current synchronisation word (nothing when it is complete).
u8 SyncComplete(u8* pp_To, u8 vp_Room) {
  u8 n = 0;
  while (p_fax->v_SyncPos != 0 && n < vp_Room) n = static_cast<u8>(n + SyncOctets(pp_To + n, 1));
  return n;
}

void Block(u8* pp_Tx, u8 vp_Type, u8 vp_Octets) {
  const t_dsm_StatusParam* s = dsm5_03RdFlow();
  const u8 sa = s != nullptr ? s->v_SA : 1;
  pp_Tx[0] = static_cast<u8>(vp_Octets + 1);
  pp_Tx[1] = static_cast<u8>(vp_Type | (sa << 7));
}

void UpSync(u8* tx, t_fax_UpMsg& m, u8 n) {
  u8 len;
  if (m.v_Count > 1) {
    len = SyncOctets(tx + 2, n);
    --m.v_Count;
  } else {
    len = SyncComplete(tx + 2, n);
    if (len == 0) len = SyncOctets(tx + 2, n < 8 ? n : 8);
    if (p_fax->v_SyncPos == 0) Pop();
  }
  Block(tx, FAX_UP_SYNC, len);
}

// v_Count of a status message: 0 while its frame goes out, 1 once its data is out and flags
// follow (more frames to come), 2 once the last frame's closing flags are out.
void UpStatus(u8* tx, t_fax_UpMsg& m, u8 n) {
  t_fax& f = *p_fax;
  if (!f.v_EncLoaded) {
    fax1_11EncoderFrame(&f.s_UpHdlc, m.a_Data, m.v_Length, m.v_Flag == FAX_UP_FINAL);
    f.v_EncLoaded = true;
  }
  u8 len = 0;
  while (len + 2 <= n) {
    if (f.v_PairRepeat == 0) {
      const bool more = fax1_12EncoderNext(&f.s_UpHdlc, &f.v_PairOctet);
      f.v_PairRepeat = static_cast<u8>(4 * f.v_SpeedFactor);
      if (!more) m.v_Count = m.v_Flag == FAX_UP_FINAL ? 2 : 1;
    }
    tx[2 + len++] = 0x88;
    tx[2 + len++] = f.v_PairOctet;
    if (--f.v_PairRepeat == 0 && m.v_Count == 2) break;
  }
  Block(tx, FAX_UP_STATUS, len);
  if (m.v_Count == 2 && f.v_PairRepeat == 0) {
    // The last frame and its closing flags are out: the PC hears OK, the encoder starts afresh.
    Pop();
    fax1_10EncoderReset(&f.s_UpHdlc);
    fax2_01Answer(FAX_ANS_OK);
    f.v_BcsTraSubState = 2;
    return;
  }
  // A frame that is not the last: flags until the PC's next frame, which starts on a whole line octet.
  const t_fax_UpMsg* nx = Next();
  if (m.v_Count == 1 && f.v_PairRepeat == 0 && nx != nullptr) Pop();
}

void UpMessage(u8* tx, t_fax_UpMsg& m, u8 n) {
  t_fax& f = *p_fax;
  const u8 second = m.v_Type == FAX_UP_MSG_REC ? 0xCC : 0x22;
  t_fax_UpMsg* nx = Next();
  bool end = false;
  if (nx != nullptr) {
    if (nx->v_Type == FAX_UP_DATA && nx->v_Flag == FAX_UP_DATA_WAIT &&
        dsm3_08ReadDataSize(DSM_BUFFER_TYPE_UP) >= k_MsgRecData)
      nx->v_Flag = FAX_UP_DATA_OK;
    end = !(nx->v_Type == FAX_UP_DATA && nx->v_Flag == FAX_UP_DATA_WAIT);
  }
  u8 len = 0;
  if (end) {
    len = SyncComplete(tx + 2, n);
    Block(tx, m.v_Type, len);
    if (f.v_SyncPos == 0) Pop();
    return;
  }
  while (len + 2 <= n) {
    if (f.v_MsgPair == 0) {
      len = static_cast<u8>(len + SyncOctets(tx + 2 + len, 2));
    } else {
      tx[2 + len++] = second;
      tx[2 + len++] = 0xF0;
    }
    f.v_MsgPair ^= 1;
  }
  Block(tx, m.v_Type, len);
}

// Takes one page octet from the PC's data (DLE shielding removed): 1 an octet, 0 none yet,
// 2 the page ended (DLE ETX).
u8 PageOctet(u8* pp_Octet) {
  t_fax& f = *p_fax;
  for (;;) {
    if (f.v_NbInputDataBytes == 0) {
      f.v_NbInputDataBytes = static_cast<u8>(dsm3_01ReadData(f.a_InputDataBuffer, FAX_INPUT_SIZE, DSM_BUFFER_TYPE_UP));
      if (f.v_NbInputDataBytes == 0) return 0;
      if (f.v_NbInputDataBytes < FAX_INPUT_SIZE)
        std::memmove(f.a_InputDataBuffer + (FAX_INPUT_SIZE - f.v_NbInputDataBytes), f.a_InputDataBuffer,
                     f.v_NbInputDataBytes);
    }
    const u8 o = f.a_InputDataBuffer[FAX_INPUT_SIZE - f.v_NbInputDataBytes--];
    if (f.v_PendingDle) {
      f.v_PendingDle = false;
      if (o == k_Dle) {
        *pp_Octet = k_Dle;
        return 1;
      }
      if (o == k_Etx) return 2;
      continue;  // DLE and another octet: both dropped
    }
    if (o == k_Dle) {
      f.v_PendingDle = true;
      continue;
    }
    *pp_Octet = o;
    return 1;
  }
}

// Page data octets into the block; false when the page ended.
bool PageData(u8* pp_To, u8 vp_Count, u8* pp_Len) {
  t_fax& f = *p_fax;
  for (u8 i = 0; i < vp_Count; ++i) {
    u8 o = 0;
    const u8 r = PageOctet(&o);
    if (r == 1) {
      pp_To[(*pp_Len)++] = o;
      f.v_LastZero = o == 0;
      f.v_UnderrunBlocks = 0;
      continue;
    }
    if (r == 0 && f.v_LastZero) {
      // An underrun inside a run of zeros: the zeros go on (fill), for at most the +FTM time.
      std::memset(pp_To + *pp_Len, 0, vp_Count - i);
      *pp_Len = static_cast<u8>(*pp_Len + (vp_Count - i));
      if (++f.v_UnderrunBlocks == k_UnderrunBlocks) fax2_07ToSelf(FAX_FTM_TIMER);
      return true;
    }
    return false;
  }
  return true;
}

void UpData(u8* tx, t_fax_UpMsg& m, u8 n) {
  t_fax& f = *p_fax;
  u8 len = 0;
  bool going = true;
  if (f.v_7200UserRate && f.v_RadioRate == FAX_9600_BPS) {
    // 72 data octets per 80 ms: 24 | 8 sync + 16 | 8 + 8 sync + 8 | 16 + 8 sync.
    switch (f.v_PagePhase) {
      case 0:
        going = PageData(tx + 2, 24, &len);
        break;
      case 1:
        len = SyncOctets(tx + 2, 8);
        going = PageData(tx + 2, 16, &len);
        break;
      case 2:
        going = PageData(tx + 2, 8, &len);
        if (going) len = static_cast<u8>(len + SyncOctets(tx + 2 + len, 8));
        if (going) going = PageData(tx + 2, 8, &len);
        break;
      default:
        going = PageData(tx + 2, 16, &len);
        if (going) len = static_cast<u8>(len + SyncOctets(tx + 2 + len, 8));
        break;
    }
    f.v_PagePhase = static_cast<u8>((f.v_PagePhase + 1) & 3);
  } else {
    going = PageData(tx + 2, n, &len);
  }
  if (!going) {
    // The page ended: the block is filled up with the synchronisation word, then five words.
    while (len < n) len = static_cast<u8>(len + SyncOctets(tx + 2 + len, 1));
    fax2_07ToSelf(FAX_UP_DATA_END);
    m.v_Type = FAX_UP_SYNC;
    m.v_Count = static_cast<u16>(f.v_RadioRate == FAX_9600_BPS ? 2 : f.v_RadioRate == FAX_4800_BPS ? 4 : 7);
  }
  Block(tx, FAX_UP_DATA, len);
}

void UpTcf(u8* tx, t_fax_UpMsg& m, u8 n) {
  std::memset(tx + 2, 0, n);
  Block(tx, FAX_UP_DATA, n);
  if (m.v_Count > 0) --m.v_Count;
  if (m.v_Count == 0) {
    fax2_07ToSelf(FAX_TCF_SENT);
    m.v_Type = FAX_UP_SYNC;
    m.v_Count = 1;
  }
}

// ---- Downlink ----------------------------------------------------------------------------------------

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

void PassFrame() {
  t_fax_Decoder& d = p_fax->s_DnHdlc;
  if (d.v_Length < 5 || d.a_Frame[0] != 0xFF) return;
  auto* m =
      static_cast<t_MsgHeader*>(RtkGetFittingMemoryNoTrap(static_cast<u16>(sizeof(t_MsgHeader) + 2 + d.v_Length)));
  if (m == nullptr) return;
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + 2 + d.v_Length);
  u8* b = reinterpret_cast<u8*>(m + 1);
  b[0] = static_cast<u8>(d.v_Length);
  b[1] = static_cast<u8>(d.v_Length >> 8);
  std::memcpy(b + 2, d.a_Frame, d.v_Length);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_FAX), Rtk_Identity(0, PROCESS_FAX), FAX_DN_STATUS_REQ, m);
}

void Decode(const u8* pp_Data, u8 vp_Count) {
  t_fax& f = *p_fax;
  for (u8 i = 0; i < vp_Count; i = static_cast<u8>(i + f.v_SpeedFactor)) {
    for (u8 b = 0; b < 8; ++b) {
      switch (fax1_21DecoderBit(&f.s_DnHdlc, static_cast<u8>((pp_Data[i] >> b) & 1))) {
        case FAX_DEC_FLAG:
          if (f.v_BcsTraSubState == 2 || f.v_BcsTraSubState == 3) {
            f.v_BcsTraSubState = static_cast<u8>(f.v_BcsTraSubState + 2);
            if (f.v_BcsTraSubState == 5) fax2_01Answer(FAX_ANS_CONNECT);
          }
          f.v_RadioState = FAX_FLAG;
          break;
        case FAX_DEC_FRAME:
          PassFrame();
          f.v_RadioState = FAX_FLAG;
          break;
        default:
          if (f.s_DnHdlc.v_InFrame) f.v_RadioState = FAX_STATUS;
          break;
      }
    }
  }
}

void DataCheck(const u8* pp_Data, u8 vp_Count);

void UserData(const u8* pp_Data, u8 vp_Count) {
  t_fax& f = *p_fax;
  if (f.v_DnDataEnable == FAX_DATA_ENABLE) {
    fax2_02WriteShielded(pp_Data, vp_Count);
  } else if (f.v_DnDataEnable == FAX_TCF_ENABLE && f.p_Tcf != nullptr) {
    const bool mark = f.v_7200UserRate && f.v_RadioRate == FAX_9600_BPS;
    for (u8 i = 0; i < vp_Count && f.p_WrTcf < FAX_TCF_SIZE; ++i) f.p_Tcf[f.p_WrTcf++] = mark ? 0xFF : pp_Data[i];
  }
}

void DataCheck(const u8* pp_Data, u8 vp_Count) {
  t_fax& f = *p_fax;
  const bool pending = f.v_CMMPending != 0 && f.v_CMMPending != 2;
  if (f.v_DnDataEnable == FAX_DATA_ENABLE || (f.v_DnDataEnable == FAX_TCF_ENABLE && !pending)) {
    fax2_07ToSelf(FAX_DN_DATA_START);
    f.v_RadioState = FAX_USER_DATA;
    UserData(pp_Data, vp_Count);
  }
}

void DataEnd() {
  fax2_07ToSelf(FAX_DN_DATA_END);
  p_fax->v_RadioState = FAX_SYNC;
}

}  // namespace

u8 v_fax_State = 0;

u8 fax2_06TxLength() { return a_fax_TxBufferLength[p_fax->v_RadioRate < 3 ? p_fax->v_RadioRate : 0]; }

void fax2_01Answer(u8 vp_Answer) {
  const char* a = a_fax_Answer[vp_Answer < 5 ? vp_Answer : FAX_ANS_ERROR];
  dsm3_02WriteData(reinterpret_cast<const u8*>(a), static_cast<u16>(std::strlen(a)), DSM_BUFFER_TYPE_DN);
}

void fax2_02WriteShielded(const u8* pp_Data, u16 vp_Length) {
  // Runs without a DLE go in one copy; each DLE goes twice.
  u16 from = 0;
  for (u16 i = 0; i <= vp_Length; ++i) {
    if (i < vp_Length && pp_Data[i] != k_Dle) continue;
    if (i > from) dsm3_02WriteData(pp_Data + from, static_cast<u16>(i - from), DSM_BUFFER_TYPE_DN);
    if (i < vp_Length) {
      const u8 two[2] = {k_Dle, k_Dle};
      dsm3_02WriteData(two, 2, DSM_BUFFER_TYPE_DN);
    }
    from = static_cast<u16>(i + 1);
  }
}

t_fax_UpMsg* fax2_03Queue(u8 vp_Type, const u8* pp_Data, u16 vp_Length, u16 vp_Count, u8 vp_Flag) {
  if (p_fax == nullptr) return nullptr;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  t_fax& f = *p_fax;
  t_fax_UpMsg* m = nullptr;
  if (f.v_UpMsgCount < FAX_UP_QUEUE) {
    m = &f.a_UpMsg[(f.v_UpMsgRd + f.v_UpMsgCount) % FAX_UP_QUEUE];
    std::memset(m, 0, sizeof *m);
    if (vp_Length > sizeof m->a_Data) vp_Length = sizeof m->a_Data;
    if (pp_Data != nullptr && vp_Length > 0) std::memcpy(m->a_Data, pp_Data, vp_Length);
    m->v_Length = vp_Length;
    m->v_Count = vp_Count;
    m->v_Type = vp_Type;
    m->v_Flag = vp_Flag;
    ++f.v_UpMsgCount;
  }
  mc_rtk_restore_int(s);
  if (m == nullptr) Report(0x79020402);
  return m;
}

void fax2_04DropCurrent() {
  if (p_fax == nullptr) return;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  t_fax_UpMsg* m = Head();
  const bool status = m != nullptr && m->v_Type == FAX_UP_STATUS;
  Pop();
  if (status) fax1_10EncoderReset(&p_fax->s_UpHdlc);
  mc_rtk_restore_int(s);
}

void fax2_05ResetUplink() {
  if (p_fax == nullptr) return;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  p_fax->v_UpMsgCount = 0;
  p_fax->v_PairRepeat = 0;
  p_fax->v_MsgPair = 0;
  p_fax->v_NbInputDataBytes = 0;
  p_fax->v_PendingDle = false;
  p_fax->v_LastZero = false;
  p_fax->v_UnderrunBlocks = 0;
  p_fax->v_PagePhase = 0;
  p_fax->v_EncLoaded = false;
  fax1_10EncoderReset(&p_fax->s_UpHdlc);
  mc_rtk_restore_int(s);
}

void fax2_07ToSelf(u16 vp_Op) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetFittingMemoryNoTrap(sizeof(t_MsgHeader)));
  if (m == nullptr) return;
  m->v_Length = sizeof(t_MsgHeader);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_FAX), Rtk_Identity(0, PROCESS_FAX), vp_Op, m);
}

void fax2_08ResetDownlinkData() {
  if (p_fax == nullptr) return;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  p_fax->v_RadioState = FAX_SYNC;
  p_fax->v_DnDataEnable = FAX_DISABLE;
  fax1_20DecoderReset(&p_fax->s_DnHdlc);
  mc_rtk_restore_int(s);
}

void fax9_01Up() {
  if (p_fax == nullptr) return;
  u8* tx = dsm4_TxArea();
  const u8 n = fax2_06TxLength();
  t_fax_UpMsg* m = Head();
  if (m == nullptr) {
    Block(tx, FAX_UP_SYNC, 0);
    return;
  }
  switch (m->v_Type) {
    case FAX_UP_SYNC:
      UpSync(tx, *m, n);
      break;
    case FAX_UP_STATUS:
      UpStatus(tx, *m, n);
      break;
    case FAX_UP_MSG_REC:
    case FAX_UP_MSG_TRA:
      UpMessage(tx, *m, n);
      break;
    case FAX_UP_DATA:
      if (m->v_Flag == FAX_UP_DATA_WAIT) {
        Block(tx, FAX_UP_SYNC, SyncOctets(tx + 2, n));
        break;
      }
      UpData(tx, *m, n);
      break;
    default:
      UpTcf(tx, *m, n);
      break;
  }
}

void fax10_01Dn() {
  if (p_fax == nullptr) return;
  t_fax& f = *p_fax;
  const u8* rx = dsm4_RxArea();
  const u8 len = rx[0];
  const u8 type = rx[1] & 7;
  const u8 count = len > 1 ? static_cast<u8>((len - 1) < DSM_AREA_SIZE - 2 ? len - 1 : DSM_AREA_SIZE - 2) : 0;
  const u8* data = rx + 2;
  t_dsm_StatusParam st{static_cast<u8>((rx[1] >> 7) & 1), static_cast<u8>((rx[1] >> 6) & 1),
                       static_cast<u8>((rx[1] >> 5) & 1), 0};
  if (f.v_Connect) st = t_dsm_StatusParam{0, 0, 0, 0};
  dsm5_04WrFlow(&st);
  f.v_SADn = st.v_SA;
  if (f.v_ConnectStarted && f.v_ConnectBlocks < k_ConnectBlocks && ++f.v_ConnectBlocks == k_ConnectBlocks)
    fax2_07ToSelf(FAX_CONNECT_TIMER);
  if (type == FAX_DN_NO_BYTE) return;
  const u8 state = f.v_RadioState;
  bool handled = true;
  switch (state) {
    case FAX_SYNC:
      if (type == FAX_DN_SYNC) {
        if (f.v_Origination == DSM_MTC && !f.v_Connect && ((rx[1] >> 7) & 1) == 0 && len == 9) {
          f.v_Connect = true;
          f.v_ConnectStarted = true;
        }
      } else if (type == FAX_DN_STATUS) {
        if (f.v_Origination == DSM_MOC) f.v_Connect = true;
        Decode(data, count);
      } else if (type == FAX_DN_MSG_REC) {
        fax2_07ToSelf(FAX_MSG_REC_IND);
        f.v_RadioState = FAX_MSG_TRA;
      } else if (type == FAX_DN_MSG_TRA) {
        if (!f.v_MsgTraSeen) {
          f.v_MsgTraSeen = true;
          fax2_07ToSelf(FAX_MSG_TRA_IND);
        }
      } else if (type == FAX_DN_DATA) {
        DataCheck(data, count);
      } else {
        handled = false;
      }
      break;
    case FAX_STATUS:
    case FAX_FLAG:
      if (type == FAX_DN_SYNC) {
        if (state == FAX_STATUS && f.s_DnHdlc.v_InFrame) PassFrame();  // what was decoded ends the frame
        fax1_20DecoderReset(&f.s_DnHdlc);
        f.v_RadioState = FAX_SYNC;
      } else if (type == FAX_DN_STATUS) {
        Decode(data, count);
      } else if (type == FAX_DN_DATA && state == FAX_FLAG) {
        fax1_20DecoderReset(&f.s_DnHdlc);
        f.v_RadioState = FAX_SYNC;
        DataCheck(data, count);
      } else {
        handled = false;
      }
      break;
    case FAX_MSG_REC:
      if (type == FAX_DN_STATUS) {
        f.v_RadioState = FAX_SYNC;
        Decode(data, count);
      } else if (type == FAX_DN_MSG_TRA) {
        if (!f.v_MsgTraSeen) {
          f.v_MsgTraSeen = true;
          fax2_07ToSelf(FAX_MSG_TRA_IND);
        }
      } else {
        handled = type == FAX_DN_SYNC || type == FAX_DN_MSG_REC;
      }
      break;
    case FAX_MSG_TRA:
      if (type == FAX_DN_SYNC) {
        f.v_RadioState = FAX_SYNC;
      } else if (type == FAX_DN_STATUS) {
        f.v_RadioState = FAX_SYNC;
        Decode(data, count);
      } else if (type == FAX_DN_DATA) {
        if (f.s_RndTripTimer.v_Flag) DataCheck(data, count);
      } else {
        handled = type == FAX_DN_MSG_REC;
      }
      break;
    case FAX_USER_DATA:
      if (type == FAX_DN_SYNC) {
        DataEnd();
      } else if (type == FAX_DN_STATUS) {
        DataEnd();
        Decode(data, count);
      } else if (type == FAX_DN_DATA) {
        UserData(data, count);
      } else {
        handled = false;
      }
      break;
    default:
      handled = false;
      break;
  }
  if (!handled) Report(0x790A0101 + state);
  f.v_LastDnType = type;
}
