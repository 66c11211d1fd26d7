// Data service manager (process 29, task 11): the data path of one circuit-switched data or fax
// call. What other modules call and the messages they exchange with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_dsm_Close[];  // initial state
void dsm0_01Init();                                // creates the process instance

// ---- Messages --------------------------------------------------------------------------------------
// From call control through the CM router (first body octet the call's TI) and their answers.
inline constexpr u16 DSM_OPEN_REQ = 0x1D00;    // TI, bearer length + 2, 1, bearer capability (LV)
inline constexpr u16 DSM_OPEN_CNF = 0x1D01;    // TI, result
inline constexpr u16 DSM_CLOSE_REQ = 0x1D08;   // TI, close kind
inline constexpr u16 DSM_CLOSE_CNF = 0x1D09;   // TI, result
inline constexpr u16 DSM_PAUSE_REQ = 0x1D10;   // TI, one octet (ignored)
inline constexpr u16 DSM_RESUME_REQ = 0x1D18;  // TI, one octet (ignored)
inline constexpr u16 DSM_MODIFY_REQ = 0x1D20;
inline constexpr u16 DSM_MODIFY_CNF = 0x1D21;
inline constexpr u16 DSM_MODIFY_IND = 0x1D23;  // to the user interface: the fax adaptor's channel mode
inline constexpr u16 DSM_STATUS_REQ = 0x1D28;  // t_dsm_StatusReq
inline constexpr u16 DSM_REGISTER_REQ = 0x1D30;
inline constexpr u16 DSM_CONNECT_IND = 0x1D3B;     // through the router to the AT side, no body
inline constexpr u16 DSM_DISCONNECT_IND = 0x1D43;  // t_dsm_DisconnectInd
inline constexpr u16 DSM_TRANSPARENT_OPEN_CNF = 0x1D49;
// Call control's names of the same requests.
inline constexpr u16 DSM_CC_OPEN_REQ = DSM_OPEN_REQ, DSM_CC_OPEN_CNF = DSM_OPEN_CNF, DSM_CC_CLOSE_REQ = DSM_CLOSE_REQ,
                     DSM_CC_CLOSE_CNF = DSM_CLOSE_CNF, DSM_CC_PAUSE_REQ = DSM_PAUSE_REQ,
                     DSM_CC_RESUME_REQ = DSM_RESUME_REQ;

inline constexpr u8 DSM_RESULT_ERROR = 0, DSM_RESULT_OK = 1;
inline constexpr u8 DSM_CLOSE_PROTOCOL = 0, DSM_CLOSE_ALL = 1;
inline constexpr u8 RLP_DISCONNECT = 0, FAX_DISCONNECT = 1;  // causes of DSM_DISCONNECT_IND
typedef struct st_dsm_DisconnectInd {
  u8 v_Cause;
} t_dsm_DisconnectInd;

// Timer expiries of the process (its process number in the upper half of the identity).
inline constexpr u16 DSM_XID_TIMER = 0x1D56, DSM_CONNECT_TIMER = 0x1D5E, DSM_CLOSE_TIMER = 0x1D66,
                     DSM_DELAY_TIMER = 0x1D6E;
inline constexpr u16 DSM_TASK_EVENT = 0xFFF0;  // task event 0: the protocol event of the hooks
inline constexpr u8 DSM_TASK = 11;

// ---- Service and RLP parameters ------------------------------------------------------------------
inline constexpr u8 DSM_UR_300_BPS = 1, DSM_UR_1200_BPS = 2, DSM_UR_2400_BPS = 3, DSM_UR_4800_BPS = 4,
                    DSM_UR_9600_BPS = 5;
inline constexpr u8 DSM_CE_TRANSPARENT = 0, DSM_CE_NON_TRANSPARENT = 1;
inline constexpr u8 DSM_ITC_SPEECH = 0, DSM_ITC_UDI_DATA = 1, DSM_ITC_PLMN_DATA = 2, DSM_ITC_FAX = 3,
                    DSM_ITC_ALTERNATE = 7;
inline constexpr u8 DSM_RCR_FR = 0, DSM_RCR_HR = 1;
inline constexpr u8 DSM_ONE_STOP_BIT = 0, DSM_TWO_STOP_BITS = 1;
inline constexpr u8 DSM_SEVEN_DATA_BITS = 0, DSM_EIGHT_DATA_BITS = 1;
inline constexpr u8 DSM_ODD_PARITY = 0, DSM_EVEN_PARITY = 2, DSM_NO_PARITY = 3, DSM_0_PARITY = 4, DSM_1_PARITY = 5;
inline constexpr u8 DSM_MOC = 0, DSM_MTC = 1;
typedef struct st_dsm_Service {
  u8 v_UserRate;
  u8 v_CE;
  u8 v_ITC;
  u8 v_RCR;
  u8 v_NSB;
  u8 v_NDB;
  u8 v_Parity;
  u8 v_Origination;
} t_dsm_Service;
static_assert(sizeof(t_dsm_Service) == 8);

inline constexpr u8 DSM_XID_CMD = 0, DSM_XID_RSP = 1, DSM_XID_CONTENTION = 2;
typedef struct st_dsm_XidParameters {
  u8 v_Type;
  u8 v_Version;
  u8 v_IWFToMS;
  u8 v_MSToIWF;
  u8 v_T1;  // 10 ms
  u8 v_N2;
  u8 v_T2;  // 10 ms
  u8 v_Filler;
} t_dsm_XidParameters;

inline constexpr u8 DSM_STATUS_CRLP = 0;
typedef struct st_dsm_StatusReq {
  t_MsgHeader s_Header;
  t_dsm_XidParameters s_Xid;
  u8 v_StatusType;
} t_dsm_StatusReq;

enum t_dsm_Connect : u8 { DSM_NO_CARRIER = 0, DSM_CARRIER = 1, DSM_CONNECT = 2 };
enum t_dsm_ServiceType : u8 { DSM_SERVICE_FAX = 0, DSM_SERVICE_RLP = 1, DSM_SERVICE_DATA = 2, DSM_SERVICE_NONE = 0xFF };

// Derives the service from a bearer capability element (pp_Bc at its length octet, contents
// after it), walking octets 3 to 6c by the GSM 04.08 extension rule; false when the element ends
// before octet 6c. vp_Ti gives the origination (bit 3 set: mobile-terminated).
bool dsm1_20ReadBearerCapability(const u8* pp_Bc, u8 vp_Ti, t_dsm_Service* pp_Service);
// The DSP data configuration word of a service: bit 0 eight data bits, bit 1 two stop bits, bits
// 4-2 parity (1 none, 2 odd, 3 even, 4 forced 1, 5 forced 0), bit 5 RLP, bit 6 fax, bits 10-8 the
// user rate.
u16 dsm1_23DataConfig(const t_dsm_Service* pp_Service);
// Sets the DSM's service and DSP configuration from a data call's bearer capability (at its
// length octet) and preloads the DSP transmit area; call control calls it when it builds the
// SETUP or CALL CONFIRMED of a data call, before the DSM is opened.
void dsm1_21ConfigureDsp(const u8* pp_BearerCap);

// RR around channel changes (task 3): pause and resume the data path (object ignored).
void dsm1_03PauseReq(void* pp_Object, u8 vp_Ignored);
void dsm1_04ResumeReq(void* pp_Object, u8 vp_Ignored);
inline constexpr u8 DSM_CHANNEL_MODE_9600 = 3, DSM_CHANNEL_MODE_4800 = 11, DSM_CHANNEL_MODE_2400 = 19,
                    DSM_CHANNEL_MODE_NONE = 255;
// Whether a new channel (channel description octet, channel mode) suits the data call.
bool dsm1_05ModifyReq(u8 vp_ChannelDesc, u8 vp_ChannelMode);

// Set by the AT parser: the SIM is a test card.
extern bool v_dsm_TestSimCard;

// ---- Registration of the data user ---------------------------------------------------------------
inline constexpr u8 DSM_REGISTER_EVENT = 0, DSM_REGISTER_FUNCTION = 1, DSM_REGISTER_MESSAGE = 2;
typedef void (*t_dsm_RegisterFunc)();
// The function pointer comes last so that users notified by event need not fill it.
typedef struct st_dsm_RegisterReq {
  t_MsgHeader s_Header;
  u16 v_TimeOut;  // milliseconds
  u8 v_RegisterType;
  u8 v_TaskId;  // the process whose task receives the event
  u8 v_EventNumber;
  t_dsm_RegisterFunc p_Function;
} t_dsm_RegisterReq;

// ---- Data path -----------------------------------------------------------------------------------
// The two buffers: the data users write the uplink one and read the downlink one; the network
// side (RA0, the relay, the fax adaptor) the other way round.
inline constexpr u8 DSM_BUFFER_TYPE_UP = 0, DSM_BUFFER_TYPE_DN = 1;
inline constexpr u8 DSM_BUFFER_UPLINK = DSM_BUFFER_TYPE_UP, DSM_BUFFER_DOWNLINK = DSM_BUFFER_TYPE_DN;
inline constexpr u16 DSM_CLUSTER_SIZE = 512;
inline constexpr s16 DSM_HIGH_WATERMARK = 5120, DSM_LOW_WATERMARK = 2560;
inline constexpr u8 DSM_MAX_BREAKS = 5;
// Copies up to vp_BytesToCopy octets out of the buffer, never past the oldest unreported break;
// answers the count (0 without a call).
u16 dsm3_01ReadData(u8* pp_Buffer, u16 vp_BytesToCopy, u8 v_BufferType);
// Copies up to vp_BytesToCopy octets into the buffer; fewer when it fills up (the rest stays the
// caller's); 0 without a call.
u16 dsm3_02WriteData(const u8* pp_Buffer, u16 vp_BytesToCopy, u8 v_BufferType);
// Octets held.
u16 dsm3_08ReadDataSize(u8 v_BufferType);
// Characters from the network that found the downlink buffer full (the data user did not keep
// up): counted, never written.
extern u32 v_dsm_DnDropped;

// V.24 status lines (0 = ON, 1 = OFF) and a break length (0 = none).
typedef struct st_dsm_StatusParam {
  u8 v_SA;
  u8 v_SB;
  u8 v_X;
  u8 v_BreakLen;
} t_dsm_StatusParam;
// The status for the data user (null without a call): X = 1 asks it to hold its sender off.
t_dsm_StatusParam* dsm5_01ReadFlow();
// The data user's status; a non-zero break length is queued in the uplink buffer.
void dsm5_02WriteFlow(const t_dsm_StatusParam* pp_Status);
// The status for the network (null without a call).
t_dsm_StatusParam* dsm5_03RdFlow();
// The network's status; a non-zero break length is queued in the downlink buffer.
void dsm5_04WrFlow(const t_dsm_StatusParam* pp_Status);
typedef struct st_dsm_Filter {
  u16 v_OneToZeroThreshold;
  u16 v_ZeroToOneThreshold;
  u16 v_Counter;
  u8 v_Output;
} t_dsm_Filter;
// One step of a line filter; answers its output.
u8 dsm5_05Filter(u8 vp_Bit, t_dsm_Filter* pp_Filter);
// Whether the status for the data user changed since it was last read.
bool dsm5_08ReadFlowPending();

// Frame hooks, called by the DSP result treatment in its interrupt (results 480 and 448): the
// next uplink block is written into the DSP transmit area, the received one taken.
void dsm4_01UplinkData();
void dsm4_02DownlinkData();
// The DSP exchange areas as octets (50 used).
inline constexpr u16 DSM_AREA_SIZE = 50;
u8* dsm4_TxArea();
u8* dsm4_RxArea();

// ---- The modules above the DSM: registered at their start ----------------------------------------
// The radio link protocol with its relay (l23rlp, at its process's creation): the working
// parameters, the frame steps of the hooks, the relay's uplink step and its pause.
typedef struct st_dsm_RlpEntries {
  void (*p_XidParameters)(const st_dsm_XidParameters* pp_Xid);
  void (*p_ReadyInd)();      // the next uplink frame into the transmit area
  void (*p_DownlinkData)();  // the received frame out of the receive area
  void (*p_RelayUp)();       // every 100 ms of a connected call
  void (*p_PauseReq)();
  void (*p_ResumeReq)();
} t_dsm_RlpEntries;
void dsm7_01RegisterRlp(const t_dsm_RlpEntries* pp_Entries);
// The fax adaptor (fax, at its process's creation): the frame steps of the hooks and the
// channel mode change (true when the adaptor takes it).
typedef struct st_dsm_FaxEntries {
  void (*p_Up)();
  void (*p_Dn)();
  bool (*p_Modify)(u8 vp_ChannelMode);
} t_dsm_FaxEntries;
void dsm7_02RegisterFax(const t_dsm_FaxEntries* pp_Entries);
