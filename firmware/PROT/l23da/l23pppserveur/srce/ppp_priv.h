// PPP server: the connection record, the negotiation automatons and what the source files
// share. The PC side follows RFC 1661 (automaton, LCP), RFC 1662 (HDLC-like framing, FCS-16),
// RFC 1332 and RFC 1877 (IPCP with DNS and NBNS servers), RFC 1334 (PAP) and RFC 1994 (CHAP),
// the server being the authenticator.
#pragma once

#include "l23ppp.h"
#include "l23sndcp.h"
#include "mis.h"

// ---- Frame buffer and downlink frames -------------------------------------------------------------
inline constexpr u16 PPP_FRAME_MAX = 1508;    // flag, address, control, protocol, 1,500 octets, FCS, flag
inline constexpr u16 PPP_HELD_LCP_MAX = 512;  // longest LCP packet kept for a later answer
inline constexpr u16 PPP_OUT_MAX = 512;       // the escaped transmit buffer
inline constexpr u16 PPP_MRU = 1500;
inline constexpr u16 PPP_GOOD_FCS = 0xF0B8, PPP_INIT_FCS = 0xFFFF;
inline constexpr u8 PPP_FLAG = 0x7E, PPP_ESCAPE = 0x7D, PPP_ADDRESS = 0xFF, PPP_CONTROL = 0x03;
inline constexpr u16 PPP_LCP = 0xC021, PPP_IPCP = 0x8021, PPP_PAP = 0xC023, PPP_CHAP = 0xC223, PPP_IP = 0x0021,
                     PPP_LQR = 0xC025;
inline constexpr u8 PPP_CTRL_XON = 11, PPP_CTRL_XOFF = 1;  // MIS control byte of the pieces
inline constexpr u8 PPP_POOL = 23;                         // data pool of uplink datagrams

typedef struct st_ppp_PPPUpLinkBuffer {
  u8* p_Data;
  u16 v_DataLen;
  u16 v_Offset;  // fill or send position
  u16 v_Proto;
  u8 v_Caps;  // bit 2: escape every control character
  u8 a_Frame[PPP_FRAME_MAX];
} t_ppp_PPPUpLinkBuffer;

typedef struct st_ppp_PPPDownLinkBuffer {
  struct st_ppp_PPPDownLinkBuffer* itsNext;
  struct st_ppp_PPPDownLinkBuffer* itsPrev;
  u8* p_Data;        // first octet of the frame inside the SNDCP block
  u16 v_DataLen;     // frame length
  u16 v_Offset;      // how much of the frame has gone out
  u16 v_NpduOffset;  // distance from the start of the block to p_Data
  u8 v_Proto;
} t_ppp_PPPDownLinkBuffer;
typedef struct st_ppp_PPPDownLinkBuffersList {
  t_ppp_PPPDownLinkBuffer* p_Head;  // newest
  t_ppp_PPPDownLinkBuffer* p_Tail;  // oldest: the next to go
} t_ppp_PPPDownLinkBuffersList;

typedef enum : u8 {
  PPP_LINK_DEAD_PHASE = 160,
  PPP_ESTABLISH_PHASE = 161,
  PPP_AUTHENTICATION_PHASE = 162,
  PPP_WAITPDP_PHASE = 163,
  PPP_NETWORK_PHASE = 164,
  PPP_TERMINATE_PHASE = 165,
  PPP_USELESS = 166
} t_ppp_phase;

// ---- Negotiation automaton (RFC 1661 section 4) ---------------------------------------------------
inline constexpr u8 PPP_INITIAL = 0, PPP_STARTING = 1, PPP_CLOSED = 2, PPP_STOPPED = 3, PPP_CLOSING = 4,
                    PPP_STOPPING = 5, PPP_REQSENT = 6, PPP_ACKRCVD = 7, PPP_ACKSENT = 8, PPP_OPENED = 9;
inline constexpr u8 OPT_PASSIVE = 1, OPT_RESTART = 2, OPT_SILENT = 4;
inline constexpr u8 CONFREQ = 1, CONFACK = 2, CONFNAK = 3, CONFREJ = 4, TERMREQ = 5, TERMACK = 6, CODEREJ = 7,
                    PROTREJ = 8, ECHOREQ = 9, ECHOREP = 10, DISCREQ = 11;
inline constexpr u8 PPP_HEADERLEN = 4;  // code, identifier, length

struct _fsm;
typedef struct fsm_callbacks {
  void (*resetci)(_fsm*);
  int (*cilen)(_fsm*);
  void (*addci)(_fsm*, u8*, int*);
  int (*ackci)(_fsm*, const u8*, int);
  int (*nakci)(_fsm*, const u8*, int);
  int (*rejci)(_fsm*, const u8*, int);
  int (*reqci)(_fsm*, u8*, int*, int);  // options in place, their length in/out, reject-if-disagree
  void (*up)(_fsm*);
  void (*down)(_fsm*);
  void (*starting)(_fsm*);
  void (*finished)(_fsm*);
  void (*protreject)(int);
  void (*retransmit)(_fsm*);
  int (*extcode)(_fsm*, int, int, u8*, int);
  const char* proto_name;
} fsm_callbacks;

typedef struct _fsm {
  const fsm_callbacks* callbacks;
  const u8* term_reason;
  u16 protocol;
  u8 state;
  u8 flags;
  u8 id;
  u8 reqid;
  u8 seen_ack;
  u8 timeouttime;
  u8 maxconfreqtransmits;
  s8 retransmits;
  u8 maxtermtransmits;
  u8 nakloops;
  u8 maxnakloops;
  u8 term_reason_len;
} fsm;

void fsm_init(fsm* f);
void fsm_open(fsm* f);
void fsm_close(fsm* f, const char* reason);
void fsm_lowerup(fsm* f);
void fsm_lowerdown(fsm* f);
void fsm_input(fsm* f, u8* inpacket, int l);
void fsm_timeout(fsm* f);
void fsm_sconfreq(fsm* f, int retransmit);
void fsm_sdata(fsm* f, u8 code, u8 id, const u8* data, int datalen);

// ---- LCP and IPCP options -------------------------------------------------------------------------
inline constexpr u8 CI_MRU = 1, CI_ASYNCMAP = 2, CI_AUTHTYPE = 3, CI_QUALITY = 4, CI_MAGICNUMBER = 5,
                    CI_PCOMPRESSION = 7, CI_ACCOMPRESSION = 8, CI_CALLBACK = 13;
inline constexpr u8 CI_ADDRS = 1, CI_COMPRESSTYPE = 2, CI_ADDR = 3, CI_MS_DNS1 = 129, CI_MS_WINS1 = 130,
                    CI_MS_DNS2 = 131, CI_MS_WINS2 = 132;
inline constexpr u8 CHAP_DIGEST_MD5 = 5, CHAP_MICROSOFT = 0x80;

typedef struct lcp_options {
  u32 asyncmap;
  u32 magicnumber;
  u32 numloops;
  u16 mru;
  u8 passive, silent, restart, neg_mru, neg_asyncmap, neg_upap, neg_chap, neg_magicnumber, neg_pcompression,
      neg_accompression, neg_lqr, neg_cbcp, chap_mdtype, lqr_period;
} lcp_options;
typedef struct ipcp_options {
  u32 ouraddr, hisaddr;  // network order
  u32 dnsaddr[2];
  u32 winsaddr[2];
  u16 vj_protocol;
  u8 neg_addr, old_addrs, req_addr, default_route, proxy_arp, neg_vj, old_vj, accept_local, accept_remote, req_dns1,
      req_dns2, maxslotindex, cflag;
} ipcp_options;

extern fsm lcp_fsm, ipcp_fsm;
extern lcp_options lcp_wantoptions, lcp_gotoptions, lcp_allowoptions, lcp_hisoptions;
extern ipcp_options ipcp_wantoptions, ipcp_gotoptions, ipcp_allowoptions, ipcp_hisoptions;
extern u32 xmit_accm[8];

void ppp_lcp_init();
void lcp_open();
void lcp_close(const char* reason);
void lcp_lowerup();
void lcp_lowerdown();
void lcp_input(u8* p, int len);
void lcp_sprotrej(const u8* p, int len);
void ppp_ipcp_init();
void ipcp_open();
void ipcp_close(const char* reason);
void ipcp_lowerup();
void ipcp_lowerdown();
void ipcp_input(u8* p, int len);
void ipcp_protrej();

// ---- PAP and CHAP servers -------------------------------------------------------------------------
inline constexpr u8 UPAPSS_INITIAL = 0, UPAPSS_CLOSED = 1, UPAPSS_PENDING = 2, UPAPSS_LISTEN = 3, UPAPSS_OPEN = 4,
                    UPAPSS_BADAUTH = 5;
typedef struct upap_state {
  u8 us_serverstate;
  u8 us_id;
  u8 us_reqtimeout;
} upap_state;
inline constexpr u8 CHAPSS_INITIAL = 0, CHAPSS_CLOSED = 1, CHAPSS_PENDING = 2, CHAPSS_INITIAL_CHAL = 3, CHAPSS_OPEN = 4,
                    CHAPSS_RECHALLENGE = 5, CHAPSS_BADAUTH = 6;
inline constexpr u8 CHAP_CHALLENGE_MIN = 32, CHAP_CHALLENGE_MAX = 64;
typedef struct chap_state {
  const u8* chal_name;
  u16 serverstate;
  u16 chal_interval;
  u16 timeouttime;
  u16 max_transmits;
  u16 chal_transmits;
  u16 resp_transmits;
  u8 challenge[CHAP_CHALLENGE_MAX];
  u8 chal_len;
  u8 chal_id;
  u8 chal_type;
  u8 id;
} chap_state;
extern upap_state upap;
extern chap_state chap;

void upap_init();
void upap_lowerup();
void upap_lowerdown();
void upap_authpeer();
void upap_input(const u8* p, int len);
void upap_reqtimeout();
void ChapInit();
void ChapLowerUp();
void ChapLowerDown();
void ChapAuthPeer(const char* name, u8 digest);
void ChapInput(const u8* p, int len);
void ChapChallengeTimeout();

// ---- The connection record ------------------------------------------------------------------------
typedef struct st_ppp_STACK {
  t_ppp_PPPDownLinkBuffer* p_DownLinkBuffer;
  t_ppp_PPPDownLinkBuffersList s_DownLinkQueue;
  t_ppp_PPPUpLinkBuffer s_UpLinkBuffer;
  t_dcm_Profile s_DcmProfile;
  u32 v_Saccm;
  u32 v_Raccm;
  fsm* p_FsmParameters;
  chap_state* p_ChapParameters;
  upap_state* p_PapParameters;
  u8* p_PapAuthReq;
  u8* p_ChapChallenge;
  u8* p_ChapResponse;
  u32 v_Dns1, v_Dns2;
  u16 v_PppProtocol;
  u16 v_PeerMru;
  u16 v_IpTranscodedPacketLen, v_IpTranscodedPacketOffset;
  u16 v_FtaLen, v_FtaOffset;
  u16 v_PppLen, v_PppOffset;
  u8 v_NpduOffset;
  u8 v_Nsapi;
  u8 v_ManTransactionId;
  u8 v_Cid;
  u8 v_DcmInstance;
  bool v_InvalidFrame;
  bool v_FrameSent;
  u8 v_NextByteToSend;
  u8 v_RState;
  u8 v_NextByteToCheck;
  bool v_PdpContextActivated;
  bool v_IpcpFirstConfReq;
  bool v_FlushQueue;
  bool v_DnsOptionInFirstConfReq;
  bool v_PortComOpen;
  bool v_CnfMis;
  u8 v_LcpFrameCode, v_IpcpFrameCode;
  u8 HComp, DComp;
  u8 v_PapAuthReqLength, v_ChapChallengeLength, v_ChapResponseLength;
  u8 v_nakDnsJustOnce;
  bool v_ClosingRequested;
  bool v_StaticDns;
  // An LCP Echo-Request (or Echo-Reply, Discard-Request) of the network phase that came while a
  // downlink frame was in transit: answered once that frame's last piece is confirmed, so that
  // the answer never cuts into a data frame and a PC that keeps the downlink busy is still
  // answered. One is held; a further one meanwhile is dropped (the PC repeats its echoes).
  u16 v_HeldLcpLen;
  u8 a_HeldLcp[PPP_HELD_LCP_MAX];
} t_ppp_STACK;

extern t_ppp_STACK v_Gppp;
extern u8 v_ppp_OutPacketBuf[PPP_OUT_MAX];
extern u32 v_ppp_MinLengthPacket;
extern u8 v_ppp_XoffSent;
extern u32 v_Seed;
// Uplink datagrams dropped because data pool 23 had no block for them (the bound of what may
// wait for SNDCP), since the start of the handset; each drop is also reported (0xDC0407CC).
extern u32 v_ppp_UplinkDropped;
// The held LCP packet, if any, handed to LCP (a downlink frame has just ended).
void ppp_AnswerHeldLcp();
// The handset's own address on the link when the network names none (network order).
extern const char k_ppp_DefaultLocalAddress[];
u32 ppp_DefaultLocalAddress();

// ---- Framing (the PC side) -------------------------------------------------------------------------
u16 ppp14_04MacroComputeFCS16(u16 vp_Fcs, const u8* pp_Data, u32 vp_Len);
void ppp14_01BuildPPPFrame(t_ppp_phase vp_Phase, t_ppp_PPPUpLinkBuffer* pp_Buf, const u8* pp_Data, u16 vp_Len);
void ppp4_5DispatchFrame(t_ppp_phase vp_Phase);
void ppp4_2BuildPPPDataHeader(u8* pp_Frame, u8 vp_Code, u8 vp_Id, u16 vp_PacketLen);
void ppp4_3BuildPPPFrameHeader(u8* pp_Frame, u16 vp_Protocol);
void ppp4_6SendSigFrame(u8* pp_Frame, u16 vp_FrameLen);
// The control frame being built: its own buffer, so that a frame being received is kept.
u8* ppp_SigFrame();
u16 ppp9_11Random();

// ---- The process (what the framing calls back) -----------------------------------------------------
void ppp4_7IpInput(const u8* pp_Datagram, u16 vp_Len);
void ppp10_ActivationRequest(const u8* pp_Options, int vp_Len);
void ppp_EndOfLink();  // LCP finished
void ppp_RegisterFlowControl(u8 vp_Which);
void ppp9_0MacroStartRetransmissionTimer(fsm* f, u8 vp_Seconds);
void ppp9_1MacroStopTimer(u16 vp_Protocol);
void ppp9_9MacroStartPAPTimer(upap_state* u);
void ppp9_10MacroStartCHAPTimer(chap_state* c);
void ppp_Report(u32 vp_Code);
// Copies of the authentication packets, kept for the activation request.
void ppp_SaveCopy(u8** pp_Copy, u8* pp_Length, const u8* pp_Data, int vp_Len);
void ppp_ReleaseCopy(u8** pp_Copy, u8* pp_Length);
inline u16 ppp_Get16(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }
inline void ppp_Put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}
inline u32 ppp_Get32(const u8* p) { return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]; }
inline void ppp_Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (24 - 8 * i));
}
