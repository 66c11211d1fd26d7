// The fax adaptor's own record and codecs, shared by its process (task 3) and its frame steps
// (DSP interrupt).
#pragma once

#include "basictypes.h"
#include "fax.h"
#include "rtkgener.h"

// ---- Operation types of the adaptor's own messages -------------------------------------------------
inline constexpr u16 FAX_RX_HDLC_REQ = 0x0500, FAX_RX_MSG_REQ = 0x0508, FAX_RX_SILENCE_REQ = 0x0510,
                     FAX_TX_HDLC_REQ = 0x0518, FAX_TX_MSG_REQ = 0x0520, FAX_TX_SILENCE_REQ = 0x0528,
                     FAX_T30_DATA_REQ = 0x0530, FAX_UP_DATA_END = 0x0538, FAX_TCF_SENT = 0x0540,
                     FAX_DN_STATUS_REQ = 0x0548, FAX_DN_DATA_START = 0x0550, FAX_DN_DATA_END = 0x0558,
                     FAX_MSG_REC_IND = 0x0568, FAX_MSG_TRA_IND = 0x0570;
inline constexpr u16 FAX_RND_TRIP_TIMER = 0x0512, FAX_MSG_TIMER = 0x0513, FAX_CONNECT_TIMER = 0x057E,
                     FAX_FTH_TIMER = 0x0586, FAX_FTM_TIMER = 0x058E;
inline constexpr u8 FAX_TASK = 3;

typedef struct st_fax_AtDataReq {
  u8 v_Param;
  u8 v_FinalCmd;
} t_fax_AtDataReq;

inline constexpr u16 FAX_FRAME_MAX = 98;  // octets of a T.30 frame either way, FCS included

// ---- HDLC at 300 bit/s ----------------------------------------------------------------------------
inline constexpr u16 FAX_FCS_GOOD = 0x1D0F;  // register over a whole frame with its FCS
// One octet into the FCS register (x^16 + x^12 + x^5 + 1, least significant bit first).
u16 fax1_01Fcs(u16 vp_Fcs, u8 vp_Octet);
u16 fax1_02FcsOf(const u8* pp_Data, u16 vp_Length);
// Appends the two FCS octets of the frame (the register's complement, as sent) at pp_Frame[len].
void fax1_03AppendFcs(u8* pp_Frame, u16 vp_Length);
u8 fax1_04Reverse(u8 vp_Octet);

// The encoder: frames in, octets of the bit-stuffed line stream out (first bit in bit 0).
typedef struct st_fax_Encoder {
  const u8* p_Frame;
  u16 v_Length, v_At;
  u32 v_Bits;      // line bits waiting, the first in bit 0
  u8 v_NbBits;     // how many
  u8 v_Ones;       // consecutive 1s of the frame's data
  u8 v_Flags;      // flags still to send before the frame
  u8 v_Phase;      // 0 idle (flags), 1 leading flags, 2 data, 3 closing, 4 done
  u8 v_TailBits;   // bits of the frame still waiting once its data is in v_Bits
  bool v_Last;     // the frame is the last: flag, padding ones, flag after it
  bool v_Started;  // the leading flags of this connection were sent
} t_fax_Encoder;
void fax1_10EncoderReset(t_fax_Encoder* pp_Enc);
// Starts a frame: 36 flags before the first frame after a reset, one before the others.
void fax1_11EncoderFrame(t_fax_Encoder* pp_Enc, const u8* pp_Frame, u16 vp_Length, bool vp_Last);
// The next line octet; true while bits of the frame are still to come (flags once it is out).
bool fax1_12EncoderNext(t_fax_Encoder* pp_Enc, u8* pp_Octet);

// The decoder: line bits in, frames out.
typedef struct st_fax_Decoder {
  u8 a_Frame[FAX_FRAME_MAX];
  u16 v_Length;
  u8 v_Octet, v_NbBits, v_Ones;
  bool v_InFrame;  // octets after a flag
  bool v_Abort;    // seven 1s: nothing until the next flag
} t_fax_Decoder;
enum t_fax_DecodeEvent : u8 { FAX_DEC_NONE = 0, FAX_DEC_FLAG = 1, FAX_DEC_FRAME = 2 };
void fax1_20DecoderReset(t_fax_Decoder* pp_Dec);
// One line bit: FAX_DEC_FLAG for a flag outside a frame, FAX_DEC_FRAME when a flag ends a frame
// (the frame is in a_Frame / v_Length until the next call).
t_fax_DecodeEvent fax1_21DecoderBit(t_fax_Decoder* pp_Dec, u8 vp_Bit);

// ---- The record -----------------------------------------------------------------------------------
enum t_fax_State : u8 { FAX_SYNC = 0, FAX_STATUS, FAX_FLAG, FAX_MSG_REC, FAX_MSG_TRA, FAX_USER_DATA };
inline constexpr u8 FAX_DATA_ENABLE = 0, FAX_TCF_ENABLE = 1, FAX_DISABLE = 2;
inline constexpr u8 FAX_9600_BPS = 0, FAX_4800_BPS = 1, FAX_2400_BPS = 2;
inline constexpr u8 FAX_UP_SYNC = 0, FAX_UP_STATUS = 1, FAX_UP_MSG_REC = 2, FAX_UP_MSG_TRA = 3, FAX_UP_DATA = 4,
                    FAX_UP_TCF = 5;
inline constexpr u8 FAX_UP_FINAL = 0, FAX_UP_NOT_FINAL = 1, FAX_UP_DATA_WAIT = 2, FAX_UP_DATA_OK = 3;
inline constexpr u8 FAX_DN_SYNC = 0, FAX_DN_STATUS = 1, FAX_DN_MSG_REC = 2, FAX_DN_MSG_TRA = 3, FAX_DN_DATA = 4,
                    FAX_DN_NO_BYTE = 5;
inline constexpr u8 FAX_ANS_OK = 0, FAX_ANS_CONNECT = 1, FAX_ANS_NO_CARRIER = 2, FAX_ANS_ERROR = 3, FAX_ANS_FCERROR = 4;

inline constexpr u8 FAX_UP_QUEUE = 8;  // uplink messages queued at most
typedef struct st_fax_UpMsg {
  u8 a_Data[FAX_FRAME_MAX + 2];
  u16 v_Length;
  u16 v_Count;  // blocks still to send (synchronisation, TCF)
  u8 v_Type;
  u8 v_Flag;
} t_fax_UpMsg;

inline constexpr u8 FAX_DN_HELD = 4;  // frames from the network held for a later +FRH
typedef struct st_fax_DnFrame {
  u8 a_Frame[FAX_FRAME_MAX];
  u16 v_Length;
} t_fax_DnFrame;

typedef struct st_fax_Timer {
  u32 v_Value;  // ms
  bool v_Flag;  // expired
  bool v_Launch;
} t_fax_Timer;

inline constexpr u16 FAX_TCF_SIZE = 2048;
inline constexpr u8 FAX_INPUT_SIZE = 48;

typedef struct st_fax {
  t_fax_UpMsg a_UpMsg[FAX_UP_QUEUE];
  u8 v_UpMsgRd, v_UpMsgCount;  // the queue's head and length
  t_fax_DnFrame a_DnHeld[FAX_DN_HELD];
  u8 v_DnHeldRd, v_DnHeldCount;
  t_fax_Encoder s_UpHdlc;
  t_fax_Decoder s_DnHdlc;
  u8* p_Tcf;  // FAX_TCF_SIZE octets of TCF from the network
  u16 p_RdTcf, p_WrTcf;
  u8 a_InputDataBuffer[FAX_INPUT_SIZE];
  u8 v_NbInputDataBytes;
  u8 v_RadioState;
  u8 v_DnDataEnable;
  t_fax_Timer s_RndTripTimer, s_MsgTraTimer, s_FthTimer, s_FtmTimer;
  u8 v_RadioRate;
  u8 v_TcfRecTimeOut;
  bool v_DnStatusFinalFlag, v_UpStatusFinalFlag;
  bool v_UpStatusDcsDetect;
  bool v_7200UserRate;
  u8 v_SpeedFactor, v_DcsSpeedField;
  u8 v_Origination;
  u8 v_CMMParam;
  bool v_NewUserRate;
  bool v_Connect;
  u8 v_SADn;
  u8 v_BcsTraSubState, v_TcfTraSubState, v_TcfRecSubState, v_MsgTraSubState, v_CMMPending;
  // Frame step state.
  u8 v_SyncPos;       // position in the synchronisation word
  u8 v_PairRepeat;    // HDLC status pairs still to repeat the current line octet
  u8 v_PairOctet;     // that octet
  bool v_EncLoaded;   // the encoder holds the frame at the head of the queue
  u8 v_MsgPair;       // message frames: 0 two sync-word octets next, 1 the message pair
  bool v_LastZero;    // the last page octet sent was 0x00
  bool v_PendingDle;  // page data: a DLE waits for its second octet
  u8 v_PagePhase;     // 7,200 bit/s: block of the 80 ms pattern
  u16 v_UnderrunBlocks;
  u16 v_ConnectBlocks;  // blocks since the called handset saw the network's synchronisation
  bool v_ConnectStarted;
  bool v_MsgTraSeen;
  bool v_TcfConnect;  // TCF towards the PC: CONNECT given
  u8 v_LastDnType;
} t_fax;

extern t_fax* p_fax;

// Parser state (towards the PC).
extern u8 v_fax_State;  // 0 AT commands, 1 HDLC frame data

// Frame steps' helpers used by the process.
void fax2_01Answer(u8 vp_Answer);
// Writes octets DLE-shielded (each DLE doubled) into the downlink buffer.
void fax2_02WriteShielded(const u8* pp_Data, u16 vp_Length);
// Queues an uplink message (null when the queue is full); the interrupt is held off meanwhile.
t_fax_UpMsg* fax2_03Queue(u8 vp_Type, const u8* pp_Data, u16 vp_Length, u16 vp_Count, u8 vp_Flag);
void fax2_04DropCurrent();
void fax2_05ResetUplink();
u8 fax2_06TxLength();  // data octets per uplink block at the radio rate
// Sends a message without a body to the adaptor itself (from the steps too: null without memory).
void fax2_07ToSelf(u16 vp_Op);
void fax2_08ResetDownlinkData();
