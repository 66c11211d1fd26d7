// PPP server: the PC side's HDLC-like framing (RFC 1662): the receive framer, the frame check
// and dispatch by protocol and phase, and the sending of control frames.
#include <array>
#include <cstring>

#include "ppp_priv.h"
#include "rtkconf.h"

namespace {

// The FCS-16 table of RFC 1662 (polynomial x^16 + x^12 + x^5 + 1, bits reversed: 0x8408).
constexpr std::array<u16, 256> MakeFcsTable() {
  std::array<u16, 256> t{};
  for (u32 b = 0; b < 256; ++b) {
    u32 v = b;
    for (int i = 0; i < 8; ++i) v = (v & 1) ? (v >> 1) ^ 0x8408 : v >> 1;
    t[b] = static_cast<u16>(v);
  }
  return t;
}
constexpr std::array<u16, 256> k_FcsTable = MakeFcsTable();
static_assert(k_FcsTable[1] == 0x1189 && k_FcsTable[255] == 0x0F78);

constexpr u8 k_RHunting = 0, k_RAfterFlag = 1, k_RInFrame = 2, k_REscape = 128;

// The control frame being built (never the receive buffer: a frame arriving meanwhile is kept).
u8 a_SigFrame[PPP_FRAME_MAX];

bool NeedsEscape(u8 vp_Octet, bool vp_AllControls) {
  if (vp_Octet == PPP_FLAG || vp_Octet == PPP_ESCAPE) return true;
  return vp_Octet < 0x20 && (vp_AllControls || (v_Gppp.v_Saccm >> vp_Octet & 1u));
}

// The escaped size of octets [1, vp_End) of a frame.
u16 EscapedSize(const u8* pp_Frame, u16 vp_End, bool vp_All) {
  u16 n = 0;
  for (u16 i = 1; i < vp_End; ++i) n = static_cast<u16>(n + (NeedsEscape(pp_Frame[i], vp_All) ? 2 : 1));
  return n;
}

void FrameDone() {
  v_Gppp.s_UpLinkBuffer.v_Offset = 0;
  v_Gppp.v_RState = k_RHunting;
  v_Gppp.v_InvalidFrame = false;
}

}  // namespace

u16 ppp14_04MacroComputeFCS16(u16 vp_Fcs, const u8* pp_Data, u32 vp_Len) {
  for (u32 i = 0; i < vp_Len; ++i) vp_Fcs = static_cast<u16>((vp_Fcs >> 8) ^ k_FcsTable[(vp_Fcs ^ pp_Data[i]) & 0xFF]);
  return vp_Fcs;
}

u8* ppp_SigFrame() { return a_SigFrame; }

u16 ppp9_11Random() {
  v_Seed = v_Seed * 214013u + 2531011u;
  return static_cast<u16>(v_Seed >> 16 & 0x7FFF);
}

void ppp14_01BuildPPPFrame(t_ppp_phase vp_Phase, t_ppp_PPPUpLinkBuffer* pp_Buf, const u8* pp_Data, u16 vp_Len) {
  t_ppp_STACK& g = v_Gppp;
  for (u16 i = 0; i < vp_Len; ++i) {
    u8 c = pp_Data[i];
    if (g.v_RState == k_RHunting) {
      if (c == PPP_FLAG) {
        pp_Buf->a_Frame[0] = PPP_FLAG;
        pp_Buf->v_Offset = 1;
        g.v_RState = k_RAfterFlag;
      } else if (c == PPP_ADDRESS) {
        // The opening flag was lost: the frame starts here.
        pp_Buf->a_Frame[0] = PPP_FLAG;
        pp_Buf->a_Frame[1] = PPP_ADDRESS;
        pp_Buf->v_Offset = 2;
        g.v_RState = k_RAfterFlag;
        ppp_Report(0xDC0E01FF);
      } else {
        ppp_Report(0xDC0E0100u | c);
        pp_Buf->v_Offset = 0;
        g.v_InvalidFrame = false;
      }
      continue;
    }
    if (c < 0x20 && (g.v_Raccm >> c & 1u)) continue;  // inserted by a DCE: dropped
    if (c == PPP_FLAG) {
      if (g.v_RState & k_REscape) {
        // An escape followed by a flag: this frame is spoilt, and so is the next one.
        g.v_InvalidFrame = true;
        g.v_RState = k_RAfterFlag;
        continue;
      }
      if (g.v_RState == k_RAfterFlag) continue;  // repeated flags
      // The closing flag.
      if (pp_Buf->v_Offset < PPP_FRAME_MAX) pp_Buf->a_Frame[pp_Buf->v_Offset++] = PPP_FLAG;
      if (!g.v_InvalidFrame) {
        pp_Buf->v_DataLen = pp_Buf->v_Offset;
        ppp4_5DispatchFrame(vp_Phase);
      }
      FrameDone();
      continue;
    }
    if (g.v_RState & k_REscape) {
      c ^= 0x20;
      g.v_RState = k_RInFrame;
    } else if (c == PPP_ESCAPE) {
      g.v_RState = static_cast<u8>(g.v_RState | k_REscape);
      continue;
    } else {
      g.v_RState = k_RInFrame;
    }
    pp_Buf->a_Frame[pp_Buf->v_Offset++] = c;
    if (pp_Buf->v_Offset >= PPP_FRAME_MAX) {
      // Too long for any frame the PC may send: the rest of this indication goes.
      pp_Buf->v_Offset = 0;
      return;
    }
  }
}

void ppp4_2BuildPPPDataHeader(u8* pp_Frame, u8 vp_Code, u8 vp_Id, u16 vp_PacketLen) {
  pp_Frame[5] = vp_Code;
  pp_Frame[6] = vp_Id;
  ppp_Put16(pp_Frame + 7, vp_PacketLen);
}

void ppp4_3BuildPPPFrameHeader(u8* pp_Frame, u16 vp_Protocol) {
  pp_Frame[0] = PPP_FLAG;
  pp_Frame[1] = PPP_ADDRESS;
  pp_Frame[2] = PPP_CONTROL;
  ppp_Put16(pp_Frame + 3, vp_Protocol);
}

void ppp4_6SendSigFrame(u8* pp_Frame, u16 vp_FrameLen) {
  t_ppp_STACK& g = v_Gppp;
  if (vp_FrameLen < 11 || vp_FrameLen > PPP_FRAME_MAX) return;
  if (vp_FrameLen - 8 > g.v_PeerMru) {
    ppp_Report(0xDC040601);
    return;
  }
  const u16 proto = ppp_Get16(pp_Frame + 3);
  const bool all = proto == PPP_LCP && pp_Frame[5] >= CONFREQ && pp_Frame[5] <= CODEREJ;
  // Packet end (exclusive) in the frame; the escaped frame must fit the out buffer with its
  // FCS (at most 4 octets escaped) and two flags: a long echo of the PC's data is cut.
  u16 end = static_cast<u16>(vp_FrameLen - 3);
  while (end > 9 && EscapedSize(pp_Frame, end, all) + 4 + 2 > PPP_OUT_MAX) --end;
  if (end != vp_FrameLen - 3) ppp_Put16(pp_Frame + 7, static_cast<u16>(end - 5));
  const u16 fcs = static_cast<u16>(~ppp14_04MacroComputeFCS16(PPP_INIT_FCS, pp_Frame + 1, end - 1u));
  pp_Frame[end] = static_cast<u8>(fcs);
  pp_Frame[end + 1] = static_cast<u8>(fcs >> 8);
  pp_Frame[end + 2] = PPP_FLAG;
  const u16 len = static_cast<u16>(end + 3);

  auto* m = static_cast<t_mis_Data*>(RtkGetMemory(mis_DataMsgLength(PPP_OUT_MAX)));
  if (m == nullptr) return;
  std::memset(m, 0, MIS_DATA_HEADER);
  u8* out = reinterpret_cast<u8*>(m) + MIS_DATA_HEADER;  // the data run past the declared array
  u16 n = 0;
  out[n++] = PPP_FLAG;
  for (u16 i = 1; i + 1 < len; ++i) {
    const u8 c = pp_Frame[i];
    if (NeedsEscape(c, all)) {
      out[n++] = PPP_ESCAPE;
      out[n++] = static_cast<u8>(c ^ 0x20);
    } else {
      out[n++] = c;
    }
  }
  out[n++] = PPP_FLAG;
  m->s_Header.v_Length = mis_DataMsgLength(n);
  m->v_Port = g.v_ManTransactionId;
  m->v_ControlByte = PPP_CTRL_XON;
  m->v_Length = n;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_PPPS), Rtk_Identity(0, PROCESS_MIS), MOBI_MIS_DATA_REQ, &m->s_Header);
}

void fsm_sdata(fsm* f, u8 code, u8 id, const u8* data, int datalen) {
  u8* fr = ppp_SigFrame();
  if (datalen < 0) datalen = 0;
  if (datalen > PPP_FRAME_MAX - 12) datalen = PPP_FRAME_MAX - 12;
  if (datalen > 0 && data != fr + 9) std::memmove(fr + 9, data, static_cast<std::size_t>(datalen));
  ppp4_2BuildPPPDataHeader(fr, code, id, static_cast<u16>(datalen + PPP_HEADERLEN));
  ppp4_3BuildPPPFrameHeader(fr, f->protocol);
  ppp4_6SendSigFrame(fr, static_cast<u16>(datalen + PPP_HEADERLEN + 8));
}

void ppp_AnswerHeldLcp() {
  t_ppp_STACK& g = v_Gppp;
  if (g.v_HeldLcpLen == 0) return;
  const int len = g.v_HeldLcpLen;
  g.v_HeldLcpLen = 0;
  lcp_input(g.a_HeldLcp, len);
}

void ppp4_5DispatchFrame(t_ppp_phase vp_Phase) {
  t_ppp_STACK& g = v_Gppp;
  u8* fr = g.s_UpLinkBuffer.a_Frame;
  const u16 flen = g.s_UpLinkBuffer.v_DataLen;
  // flag, address, control, protocol (2), FCS (2), flag: 8 octets around the information.
  if (flen < 8 || ppp14_04MacroComputeFCS16(PPP_INIT_FCS, fr + 1, flen - 2u) != PPP_GOOD_FCS) return;
  if (fr[1] != PPP_ADDRESS || fr[2] != PPP_CONTROL) return;
  const u16 proto = ppp_Get16(fr + 3);
  u8* info = fr + 5;
  const int ilen = flen - 8;
  const bool idle = g.v_CnfMis && g.v_FrameSent;  // no downlink piece in transit
  const bool lateNeg = vp_Phase == PPP_NETWORK_PHASE || vp_Phase == PPP_TERMINATE_PHASE;
  switch (proto) {
    case PPP_LCP:
      g.v_PppProtocol = PPP_LCP;
      g.v_LcpFrameCode = ilen > 0 ? info[0] : 0;
      if (!lateNeg) {
        lcp_input(info, ilen);
      } else {
        const u8 c = g.v_LcpFrameCode;
        if (c == CONFREQ || c == CONFACK || c == CONFREJ || c == TERMREQ) g.v_FlushQueue = true;
        if (idle) {
          lcp_input(info, ilen);
        } else if ((c == ECHOREQ || c == ECHOREP || c == DISCREQ) && g.v_HeldLcpLen == 0 && ilen <= PPP_HELD_LCP_MAX) {
          std::memcpy(g.a_HeldLcp, info, static_cast<std::size_t>(ilen));
          g.v_HeldLcpLen = static_cast<u16>(ilen);
        }
      }
      return;
    case PPP_PAP:
      if (vp_Phase == PPP_ESTABLISH_PHASE || vp_Phase == PPP_NETWORK_PHASE) return;
      g.v_PppProtocol = PPP_PAP;
      upap_input(info, ilen);
      return;
    case PPP_CHAP:
      if (vp_Phase == PPP_ESTABLISH_PHASE || vp_Phase == PPP_NETWORK_PHASE) return;
      g.v_PppProtocol = PPP_CHAP;
      ChapInput(info, ilen);
      return;
    case PPP_IPCP:
      if (vp_Phase == PPP_WAITPDP_PHASE) {
        g.v_PppProtocol = PPP_IPCP;
        g.v_IpcpFrameCode = ilen > 0 ? info[0] : 0;
        if (ilen < PPP_HEADERLEN || info[0] != CONFREQ || !g.v_IpcpFirstConfReq) return;
        int plen = ppp_Get16(info + 2);
        if (plen < PPP_HEADERLEN || plen > ilen) return;
        // A compression option is rejected at once, alone; that request starts nothing.
        for (int at = PPP_HEADERLEN; at + 2 <= plen;) {
          const int ol = info[at + 1];
          if (ol < 2 || at + ol > plen) break;
          if (info[at] == CI_COMPRESSTYPE) {
            fsm_sdata(&ipcp_fsm, CONFREJ, info[1], info + at, ol);
            return;
          }
          at += ol;
        }
        ppp10_ActivationRequest(info + PPP_HEADERLEN, plen - PPP_HEADERLEN);
      } else if (vp_Phase == PPP_NETWORK_PHASE) {
        if (ipcp_fsm.state != PPP_OPENED) {
          ipcp_input(info, ilen);
        } else {
          g.v_FlushQueue = true;
          if (idle) ipcp_input(info, ilen);
        }
      }
      return;
    case PPP_IP:
      if (vp_Phase == PPP_ESTABLISH_PHASE || vp_Phase == PPP_TERMINATE_PHASE) return;
      ppp4_7IpInput(info, static_cast<u16>(ilen));
      return;
    default:
      lcp_sprotrej(fr + 3, ilen + 2);
      return;
  }
}
