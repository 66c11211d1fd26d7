// The IP stack's building blocks, shared by every layer of the stack (IP, TCP, UDP, the PPP
// client, the SNDCP binding, the socket layer): result codes, the operating-system port
// (mutexes over kernel semaphores, a millisecond clock, count-downs, memory, byte order,
// random numbers, doubly linked lists, frame traces), the module framework (automatons,
// posted runs, polled timers), packets with their pools and flow control, ports, streams
// and parameters.
#pragma once

#include "basictypes.h"

// ---- Result codes: every operation of the stack returns one, 0 for success -------------------
inline constexpr u16 ENIP_OK = 0x0000;
inline constexpr u16 ENIP_ERR_RESOURCES = 0x2002;      // no packet pools, no socket record at start
inline constexpr u16 ENIP_ERR_INVALID = 0x2003;        // null pointer, bad address, port, name or link type
inline constexpr u16 ENIP_ERR_TIMEOUT = 0x2005;        // TCP retransmission or connection timer
inline constexpr u16 ENIP_ERR_LINK_OPEN = 0x2042;      // the serial link does not open
inline constexpr u16 ENIP_ERR_BAD_HANDLE = 0x2051;     // no such socket handle
inline constexpr u16 ENIP_ERR_NO_DATA = 0x2052;        // would block: nothing to read
inline constexpr u16 ENIP_ERR_RESET = 0x2053;          // connection reset
inline constexpr u16 ENIP_ERR_ABORTED = 0x2054;        // connection aborted locally
inline constexpr u16 ENIP_ERR_CONNECTED = 0x2055;      // already connected or connecting
inline constexpr u16 ENIP_ERR_NOT_CONNECTED = 0x2056;  // not connected
inline constexpr u16 ENIP_ERR_REFUSED = 0x2057;        // refused (reset while connecting, ICMP unreachable)
inline constexpr u16 ENIP_ERR_UNREACHABLE = 0x2058;    // ICMP report on a TCP connection
inline constexpr u16 ENIP_ERR_TOO_LONG = 0x2059;       // too long for the interface, or no receive buffer
inline constexpr u16 ENIP_ERR_PROTOCOL = 0x205A;       // wrong protocol for the socket type
inline constexpr u16 ENIP_ERR_IN_USE = 0x205B;         // address or port in use, no local port bound
inline constexpr u16 ENIP_ERR_OPTION = 0x205C;         // unsupported socket option
inline constexpr u16 ENIP_ERR_NOT_UP = 0x205D;         // stack or driver not up
inline constexpr u16 ENIP_ERR_STARTED = 0x205E;        // module already started
inline constexpr u16 ENIP_ERR_NO_PACKET = 0x205F;      // out of packet buffers
inline constexpr u16 ENIP_ERR_ATTACHED = 0x2060;       // application already attached
inline constexpr u16 ENIP_ERR_DRIVER = 0x2061;         // the driver instance does not come up
inline constexpr u16 ENIP_ERR_SOCKET_TYPE = 0x2063;    // wrong socket type for the operation
inline constexpr u16 ENIP_ERR_NO_INTERFACE = 0x2064;   // no interface or no free automatic port
inline constexpr u16 ENIP_ERR_NO_LOCAL = 0x2065;       // local address belongs to no interface
inline constexpr u16 ENIP_ERR_WINDOW = 0x2066;         // send window closed
inline constexpr u16 ENIP_ERR_NOT_SENT = 0x2067;       // would block: nothing could be sent

// Driver failure causes (`PPPFailureCause`): a driver keeps the first non-zero one of a connection.
typedef u8 PPPFailureCause;
inline constexpr PPPFailureCause PPP_FC_NONE = 0, PPP_FC_LOCAL_CLOSE = 1, PPP_FC_PEER_TERMINATE = 2,
                                 PPP_FC_AUTH_REFUSED = 3, PPP_FC_NO_ANSWER = 5, PPP_FC_NO_CREDENTIALS = 6,
                                 PPP_FC_NEGOTIATION = 8, PPP_FC_LOOPBACK = 10;

// ---- Doubly linked lists: the element sits at the start of the listed record ------------------
struct TDLListElem {
  TDLListElem* itsNext;
  TDLListElem* itsPrev;
};
struct TDLList {
  TDLListElem* itsHead;
  TDLListElem* itsTail;
};
void DLL_Init(TDLList* pp_List);
void DLL_InsTail(TDLList* pp_List, TDLListElem* pp_Elem);
void DLL_InsHead(TDLList* pp_List, TDLListElem* pp_Elem);
void DLL_InsAfter(TDLList* pp_List, TDLListElem* pp_Elem, TDLListElem* pp_NewElem);
// Take the first or last element (links cleared), null when the list is empty.
TDLListElem* DLL_RemTail(TDLList* pp_List);
TDLListElem* DLL_RemHead(TDLList* pp_List);
// Unlinks the element but leaves its own links, so that a walk can go on to its successor.
void DLL_RemElem(TDLList* pp_List, TDLListElem* pp_Elem);

// ---- Operating-system port ---------------------------------------------------------------------
// A mutex is one of 21 kernel semaphores (76 to 96, created free at start); 0 is no mutex.
typedef u8 os_mutex;
inline constexpr u8 OS_NB_MUTEX = 21;
inline constexpr u8 OS_FIRST_MUTEX_SEM = 76;
bool os_init();
void os_close();
os_mutex os_create_mutex();
void os_destroy_mutex(os_mutex vp_Mutex);
void os_get_mutex(os_mutex vp_Mutex);  // blocks until it is free; not recursive
void os_release_mutex(os_mutex vp_Mutex);
// A block of the kernel's pools; null when none has room, and for 65,536 octets or more.
void* os_malloc(u32 vp_Size);
void os_free(void* pp_Block);
// Milliseconds since the start (kernel ticks of 9.230 ms), wrapping modulo 2^32.
u32 os_get_tick_count();

struct TCountDown {
  u32 itsStartTime;  // ms
  u32 itsDelay;      // ms
};
void count_down_start(TCountDown* pp_CountDown, u32 vp_Ms);
// What is left of the delay; 0 once it is used up.
u32 count_down_remaining(const TCountDown* pp_CountDown);

u16 c_swap_u16(u16 vp_Value);
u32 c_swap_u32(u32 vp_Value);
u16 c_read_u16(const u8* pp_Octets);  // big-endian
u32 c_read_u32(const u8* pp_Octets);
u16 c_read_le_u16(const u8* pp_Octets);  // little-endian
u32 c_read_le_u32(const u8* pp_Octets);
// Uniform over 0 .. aMax - 1 (0 for aMax 0), from the system's random source.
u32 c_xrand_imp(u32 aMax);

// Frame trace record: each frame a link driver sends or receives, and the own address it was
// given, as an application trace of process 37 (code 84, 72 octets).
inline constexpr u8 SPY_FRAME_SENT = 1, SPY_FRAME_RECEIVED = 2, SPY_OWN_ADDRESS = 3;
inline constexpr u8 SPY_TRACE_CODE = 84;
inline constexpr u32 SPY_BUF_LEN = 64;
struct t_SpyEnipFrame {
  u8 spy_type;
  u8 spy_itsState;  // state of the module that traces
  s16 spy_dummy;    // -1
  u32 spy_dataLen;  // the frame's full length
  u8 spy_buf[SPY_BUF_LEN];
};
static_assert(sizeof(t_SpyEnipFrame) == 72);
void spy_trace(u8 vp_State, u8 vp_Type, const u8* pp_Data, u32 vp_Length);

// Warning and state hooks of every module (module numbers 0x2041 authentication ... 0x2055 UDP).
void enip_log_warn(u16 vp_Module, u16 vp_Code);
void enip_log_state(u16 vp_Module, u8 vp_Old, u8 vp_New);
const char* enip_dbg_str_int_module_name(u16 vp_Module);
const char* enip_dbg_str_int_module_state(u16 vp_Module, u8 vp_State);
const char* enip_dbg_str_int_warn(u16 vp_Code);

// ---- Module framework --------------------------------------------------------------------------
struct TModule;
typedef u8 AutoState;
// The two top bits of a state are its class; the low six are the automaton's own sub-states.
inline constexpr AutoState ENIP_CLASS_MASK = 0xC0;
inline constexpr AutoState ENIP_CLASS_DOWN = 0x00, ENIP_CLASS_STARTING = 0x40, ENIP_CLASS_UP = 0x80,
                           ENIP_CLASS_GOING_DOWN = 0xC0;
typedef u8 AutoNotification;
inline constexpr AutoNotification ENIP_NOTIFY_UP = 1, ENIP_NOTIFY_GOING_DOWN = 2, ENIP_NOTIFY_DOWN = 3;
// Delay answers of a run: run again at once, or no timer running.
inline constexpr u32 ENIP_DELAY_NONE = 0xFFFFFFFF;

typedef u16 (*TModuleUpProc)(TModule* pp_Module);
typedef void (*TModuleDownProc)(TModule* pp_Module, bool afImmediately);
typedef void (*TModuleRunProc)(TModule* pp_Module);
typedef void (*TModuleNotificationProc)(TModule* pp_Module, AutoNotification vp_Notification);
typedef void (*TModulePostRunProc)(TModule* pp_Module);
typedef void (*TModulePacketAvailProc)(TModule* pp_Module, u8 vp_Flags, u8 vp_NewState);

struct TAuto {
  AutoState itsState;
  TModuleUpProc itsUpProc;
  TModuleDownProc itsDownProc;
  TModuleRunProc itsRunProc;
  TModuleNotificationProc itsNotificationProc;
  bool itsfRunAgain;
};

struct TModule {
  TAuto itsAuto;
  TModulePostRunProc itsPostRunProc;
  TModulePacketAvailProc itsPacketAvailProc;
  bool itsfRunPosted;
  bool itsfIsRunning;
  char itsName[10];
  TDLList itsTimerList;     // started timers, by remaining time
  TDLList itsListPortList;  // the module's input queues
  u8 its_nsapi;             // entity number given to the data pools
};

struct TTimer : TDLListElem {
  TModule* itsModule;
  TCountDown itsCountDown;
  bool itsfStarted;
};

void enip_module_init(TModule* pp_Module, const char* pp_Name, TModuleUpProc pp_Up, TModuleDownProc pp_Down,
                      TModuleRunProc pp_Run, TModuleNotificationProc pp_Notification, TModulePostRunProc pp_PostRun,
                      TModulePacketAvailProc pp_PacketAvail);
u16 enip_module_up(TModule* pp_Module);
void enip_module_down(TModule* pp_Module, bool afImmediately);
// Runs the module once; the delay is 0 (run again), the first timer's remaining time, or
// ENIP_DELAY_NONE. Returns the state's class.
AutoState enip_module_run(TModule* pp_Module, u32* pp_Delay);
void enip_module_post_run(TModule* pp_Module);
AutoState enip_module_change_state(TModule* pp_Module, AutoState vp_State);
void enip_module_packet_avail(TModule* pp_Module, u8 vp_Flags, u8 vp_NewState);
void enip_module_term(TModule* pp_Module);
inline AutoState enip_module_class(const TModule* pp_Module) { return pp_Module->itsAuto.itsState & ENIP_CLASS_MASK; }

u16 enip_auto_up(TModule* pp_Module);
void enip_auto_down(TModule* pp_Module, bool afImmediately);
AutoState enip_auto_change_state(TModule* pp_Module, AutoState vp_State);

void enip_timer_init(TTimer* pp_Timer, TModule* pp_Module);
void enip_timer_start(TTimer* pp_Timer, u32 vp_Ms);
void enip_timer_cancel(TTimer* pp_Timer);

// ---- Packets -----------------------------------------------------------------------------------
typedef u8 PacketFlags;
inline constexpr PacketFlags ENIP_PKT_FREE = 0x01;
inline constexpr PacketFlags ENIP_PKT_PPP_RX = 0x02;   // a frame read from the serial link: data pool 25
inline constexpr PacketFlags ENIP_PKT_TX = 0x04;       // sent once: data pool 23 (25 while 23 is congested)
inline constexpr PacketFlags ENIP_PKT_TCP = 0x08;      // kept for retransmission: static pool
inline constexpr PacketFlags ENIP_PKT_STATIC2 = 0x10;  // second static group
inline constexpr PacketFlags ENIP_PKT_HEADER = 0x20;   // header over someone else's buffer (an N-PDU)
inline constexpr PacketFlags ENIP_PKT_REAS = 0x40;     // reassembly
inline constexpr PacketFlags ENIP_PKT_DMM = ENIP_PKT_PPP_RX | ENIP_PKT_TX;  // every data-pool packet

inline constexpr u32 ENIP_PACKET_CAPACITY = 1509;
inline constexpr u32 ENIP_REAS_CAPACITY = 8292;
// A reassembly buffer also holds a driver's front overhead and, behind the largest payload, the
// four octets of a hole descriptor.
inline constexpr u32 ENIP_REAS_BUFFER_LEN = ENIP_REAS_CAPACITY + 256 + 4;
inline constexpr u32 ENIP_HEADER_MAX_DATALEN = 2240;
inline constexpr u8 ENIP_NB_STATIC_PACKETS = 12;
inline constexpr u8 ENIP_NB_REAS_PACKETS = 6;
inline constexpr u8 ENIP_POOL_GPRS = 23, ENIP_POOL_PPP = 25;

typedef void (*TPacketFreeProc)(u8* pp_Buffer);

struct TPacketTCPSegment {
  u32 itsLastSEQNumber;  // sequence number of the segment's last octet
  u16 itsIPLen;
  u32 itsTransmitTime;  // ms; bit 0 set: retransmitted
};

struct TPacket : TDLListElem {
  u8* itsData;    // first valid octet
  u8* itsMarker;  // the holding layer's own position inside the data
  u8* itsBuffer;
  TPacketFreeProc itsFreeProc;  // releases an outside buffer (kind 0x20)
  u32 itsDataLen;
  u32 itsBufferLen;  // capacity
  PacketFlags itsFlags;
  u8 itsRefCount;
  TPacketTCPSegment itsTCPSegment;
};
// A data-pool block: the record followed by its buffer.
inline constexpr u32 ENIP_DMM_BLOCK_SIZE = sizeof(TPacket) + ENIP_PACKET_CAPACITY;

// What the SNDCP binding hands over to become a kind 0x20 packet.
struct t_enip_Npdu {
  u8* p_NpduPtr;
  u16 v_NpduLength;
  u16 v_NpduOffset;
};

bool enip_packet_init();
void enip_packet_term();
bool enip_packet_create_mutex();
void enip_packet_destroy_mutex();
TPacket* enip_packet_allocate(TModule* pp_Module, u32 vp_Length, PacketFlags vp_Kind);
void enip_packet_release(TPacket* pp_Packet);
TPacket* enip_packet_duplicate(TModule* pp_Module, const TPacket* pp_Packet, PacketFlags vp_Kind);
TPacket* enip_packet_convert(TModule* pp_Module, const t_enip_Npdu* pp_Npdu, TPacketFreeProc pp_FreeProc);
// Capacity of a kind; for kind 0x20 the given packet's (its N-PDU's length + offset).
u32 enip_packet_maxdatalen(TModule* pp_Module, PacketFlags vp_Kind, const TPacket* pp_Packet = nullptr);
u32 enip_packet_max_size(TModule* pp_Module);
void enip_packet_shrink(TModule* pp_Module, TPacket* pp_Packet);
PacketFlags enip_get_tcp_packets_flag(u8 vp_Index);
// A holder more: one release more is needed before the packet is freed.
void enip_packet_hold(TPacket* pp_Packet);
// Gives the block under a packet away (to SNDCP, which releases it to its pool): a data-pool
// packet's own block, or the outside block of a header whose free procedure is vp_BlockFree.
// The record is gone and *pp_Block / *pp_Offset tell the block and where the data starts in it.
// False, and the packet untouched, for any other packet or one with more than one holder.
bool enip_packet_detach(TPacket* pp_Packet, TPacketFreeProc vp_BlockFree, u8** pp_Block, u16* pp_Offset);

// Flow control of the data pools (registered with the data memory manager).
void ipstack_dmm_gprs_fc(u8 vp_Congested);
void ipstack_dmm_csd_fc(u8 vp_Congested);

// What the pools hold now (for the stack's checks and tests).
struct t_enip_PoolCounts {
  u8 v_StaticFree;   // of the twelve static packets
  u8 v_ReasFree;     // of the six reassembly packets
  u16 v_DmmHeld;     // data-pool packets taken and not yet given back
  u16 v_HeaderHeld;  // kind 0x20 records
};
t_enip_PoolCounts enip_packet_counts();
extern bool gfPacketInit;
extern bool IsGprsDmmUplinkAvailable;
extern bool gfOutOfWriteBuf;

// ---- Ports -------------------------------------------------------------------------------------
struct TPort;
typedef void (*TPortReceiveProc)(TPort* pp_Port, TPacket* pp_Packet);
struct TPort : TDLListElem {
  TModule* itsModule;
  TPortReceiveProc itsReceiveProc;
};
struct TListPort : TPort {
  TDLList itsPacketList;
};
void enip_port_init(TPort* pp_Port, TModule* pp_Module, TPortReceiveProc pp_Receive);
void enip_port_send(TPort* pp_Port, TPacket* pp_Packet);
void enip_listport_init(TListPort* pp_Port, TModule* pp_Module);
void enip_listport_recv_proc(TPort* pp_Port, TPacket* pp_Packet);
// The oldest queued packet, null when none.
TPacket* enip_listport_take(TListPort* pp_Port);

// ---- Streams -----------------------------------------------------------------------------------
inline constexpr u8 ENIP_STREAM_READ_PENDING = 0x01, ENIP_STREAM_WRITE_PENDING = 0x02, ENIP_STREAM_FLUSH_PENDING = 0x04,
                    ENIP_STREAM_READABLE = 0x08, ENIP_STREAM_WRITABLE = 0x10, ENIP_STREAM_ERROR = 0x20,
                    ENIP_STREAM_FLOW_OFF = 0x40;
inline constexpr u8 ENIP_STREAM_NEW = 0x1B, ENIP_STREAM_IN_ERROR = 0x23;
inline constexpr u32 ENIP_STREAM_BUF_LEN = 2048;
struct TStream;
// Moves octets from or to the link; answers how many moved.
typedef u32 (*TStreamProc)(TStream* pp_Stream, u8* pp_Buffer, u32 vp_Length);
struct TStream {
  u8 itsFlags;
  TModule* itsModule;
  u8* itsReadBuf;
  u8* itsWriteBuf;
  u8* itsReadStart;  // unread part of the read buffer
  u8* itsReadEnd;
  u8* itsWriteStart;  // unwritten part of the write buffer
  u8* itsWriteEnd;
  TStreamProc itsReadProc;
  TStreamProc itsWriteProc;
};
void enip_stream_init(TStream* pp_Stream, TStreamProc pp_Read, TStreamProc pp_Write);
void enip_module_connect_to_stream(TModule* pp_Module, TStream* pp_Stream);
void enip_stream_notify_read_available(TStream* pp_Stream);
void enip_stream_notify_write_available(TStream* pp_Stream);
void enip_stream_notify_error(TStream* pp_Stream);
void enip_stream_flush(TStream* pp_Stream);
void enip_stream_do_flush(TStream* pp_Stream);

// ---- Parameters --------------------------------------------------------------------------------
typedef u8 ParamState;
inline constexpr ParamState ENIP_PARAM_UNKNOWN = 0, ENIP_PARAM_QUERYING = 1, ENIP_PARAM_KNOWN = 2, ENIP_PARAM_ERROR = 3;
typedef u8 ParamID;
struct TParam;
typedef void (*TParamQueryProc)(TParam* pp_Param);
struct TParam {
  TModule* itsModule;
  TParamQueryProc itsQueryProc;
  ParamState itsState;
  ParamID itsID;
};
void enip_param_init(TParam* pp_Param, TModule* pp_Module, ParamID vp_Id, TParamQueryProc pp_Query);
ParamState enip_param_query(TParam* pp_Param);
void enip_param_set_known(TParam* pp_Param);
void enip_param_set_error(TParam* pp_Param);
