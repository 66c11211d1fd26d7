// Device framework: one calling style for the interrupt controller (ICU), the
// DMA unit (DMAU), the clock unit (CGU) and the two UARTs.
//
// Drivers are addressed by a device type and number. Transfers are described by
// I/O request blocks (t_IORB) that the caller owns and the framework queues in
// place, runs by DMA and completes through a callback in interrupt context.
// Every function returns a t_kidError; none sleeps.
#pragma once

#include "basictypes.h"

// ---- Device types and results ------------------------------------------------------
typedef enum { EMI = 0, DMAU = 1, ICU = 2, CGU = 3, UART = 4, NUM_DEVTYPES = 5 } t_kidDevType;

typedef u16 t_kidError;
inline constexpr t_kidError KIDERR_OK = 0;
inline constexpr t_kidError KIDERR_OVERFLOW = 17, KIDERR_UNDERFLOW = 18, KIDERR_FRAME_SEQUENCE = 19,
                            KIDERR_FRAME_CONTROL = 20, KIDERR_FRAME_SIZE = 21, KIDERR_ARBITRATION = 22;
inline constexpr t_kidError KIDERR_TIMEOUT = 33, KIDERR_SLEEPING = 34, KIDERR_INTERRUPTED = 35, KIDERR_WATCHDOG = 36,
                            KIDERR_DELAYED = 37;
inline constexpr t_kidError KIDERR_POWER_DOWN = 49, KIDERR_BATTERY_LOW = 50, KIDERR_CHARGING = 51;
inline constexpr t_kidError KIDERR_HIGH_LEVEL = 65, KIDERR_LOW_LEVEL = 66, KIDERR_UNDEFINED_LEVEL = 67;
inline constexpr t_kidError KIDERR_NOT_INITIALIZED = 81, KIDERR_IDLE = 82, KIDERR_BUSY = 83, KIDERR_EOF = 84,
                            KIDERR_THRESHOLD_HALF = 85, KIDERR_THRESHOLD_FULL = 86, KIDERR_RESETTING = 87,
                            KIDERR_RECALIBRATING = 88, KIDERR_ABORTED = 89;
inline constexpr t_kidError KIDERR_NO_SUCH_DEVICE = 97, KIDERR_NO_SUCH_DEVICE_CODE = 98, KIDERR_NO_SUCH_PROCEDURE = 99,
                            KIDERR_NO_SUCH_CTRL_CODE = 100, KIDERR_INVALID_ARGUMENTS = 101, KIDERR_INVALID_SIZE = 102;
inline constexpr t_kidError KIDERR_OUT_OF_MEMORY = 113, KIDERR_QUEUE_FULL = 114, KIDERR_OUT_OF_RANGE = 115;
inline constexpr t_kidError KIDERR_NOT_SYNCHRONIZED = 129, KIDERR_OUT_OF_SEQUENCE = 130,
                            KIDERR_ILLEGAL_BYTE_SEQUENCE = 131, KIDERR_CONNECTION_NOT_AVAILABLE = 132,
                            KIDERR_CONNECTION_RESET_BY_PEER = 133, KIDERR_CONNECTION_REFUSED = 134,
                            KIDERR_CONNECTION_SUSPENDED = 135, KIDERR_CONNECTION_RESUMED = 136;
inline constexpr t_kidError KIDERR_ABORT = 145, KIDERR_RETRY = 146, KIDERR_IGNORE = 147;

typedef enum {
  LEVEL_UNMODIFIED = 0,
  LEVEL_SOFT = 1,
  LEVEL_HARD = 2,
  LEVEL_IO_ABORT = 3,
  LEVEL_IO_CANCEL = 4
} t_kidResetLvl;
typedef enum { CANCEL_NONE = 0, CANCEL_READ = 1, CANCEL_WRITE = 2, CANCEL_BOTH = 3 } t_kidCancelAtt;
typedef enum { FAST_INTERRUPT = 0, STD_INTERRUPT = 1 } t_kidIntMode;

// Error callback: device type, device number, error; answers KIDERR_ABORT, _RETRY or _IGNORE.
typedef t_kidError (*t_KID1ERR)(u16 vp_kdt, u16 vp_kdn, t_kidError vp_Error);

typedef struct st_kidInitData {
  t_kidIntMode kim;
  t_KID1ERR pfnOnError;
} t_kidInitData;

// ---- I/O request block -------------------------------------------------------------------
struct s_iorb;
typedef struct s_iorb t_IORB;
typedef t_kidError (*t_KidWhenDone)(t_IORB* pp_Iorb);

inline constexpr u8 KID_DIR_READ = 1;
inline constexpr u8 KID_DIR_WRITE = 2;
inline constexpr u8 KID_MODE_REPEAT = 0x20;  // bit 5: run again after completion when nothing else is queued

struct s_iorb {
  u8* pucDataStart;  // buffer
  s16 ssLen;         // bytes
  u8 ucAddr;
  u8 ucDirection;             // 1 read, 2 write
  t_KidWhenDone pfnWhenDone;  // completion callback (interrupt context)
  u32 ulUsrPrivate;
  u16 usParam0;            // free for the user
  u8 ucParam1;             // free for the user
  u8 ucMode;               // bit 5: KID_MODE_REPEAT
  t_IORB* ptIorbChain;     // next block of the caller's chain (may close into a ring)
  u16 keStatus;            // state, a t_kidError
  s16 ssCount;             // bytes left
  u8* pucDataWork;         // current position
  t_IORB* ptIorbDrvChain;  // the framework's queue link
  u32 ulSpare;
};

// ---- Interrupt routing of the framework's devices -------------------------------------
struct st_ICU_RoutingTable;
typedef void (*t_KidIST)(u8 vp_Iid, struct st_ICU_RoutingTable* pp_Entry);

typedef struct st_ICU_RoutingTable {
  t_KidIST pfnIST;        // service routine
  t_KID1ERR pfnOnError;   // error callback
  t_IORB* piorbWrite;     // active write block
  t_IORB* piorbWriteLiC;  // last block of the write queue
  t_IORB* piorbRead;      // active read block
  u32 ptDevAddress;       // device registers
  u16 kdt, kdn;           // device type and number
  u32 ptDMAAddress;       // DMA channel of this identity (0: none)
} t_ICU_RoutingTable;

// Interrupt identities of the framework (bit 4 ignored): UART1 status, receive, transmit.
inline constexpr u8 KID_IID_UART1_STAT = 0, KID_IID_UART1_RX = 1, KID_IID_UART1_TX = 2;
inline constexpr u8 KID_IID_UART0_STAT = 8, KID_IID_UART0_TX = 9, KID_IID_UART0_RX = 10;
inline constexpr unsigned KID_NB_ROUTING = 3;
extern t_ICU_RoutingTable atICU_RoutingTable[KID_NB_ROUTING];
// Parameters of ICU2_04Ioctl 5 (service routine) and 6 (error callback).
typedef struct st_kidIstInstall {
  u8 iid;
  t_KidIST ist;
} t_kidIstInstall;
typedef struct st_kidErrInstall {
  u8 iid;
  t_KID1ERR err;
} t_kidErrInstall;
// DMA channel per identity (0: none).
extern const u8 aIID2DMA[KID_NB_ROUTING];

// ---- Register blocks ---------------------------------------------------------------------
// Addresses of the units on this board.
inline constexpr u32 KID_ICU_BASE = 0xFFFF8100;
inline constexpr u32 KID_ICU_IER = KID_ICU_BASE + 0x00, KID_ICU_ICR = KID_ICU_BASE + 0x04;
inline constexpr u32 KID_ICU_IMR = 0xFFFF8117, KID_ICU_PIR = KID_ICU_BASE + 0x24;
inline constexpr u32 KID_UART0_BASE = 0xFFFFA000, KID_UART1_BASE = 0xFFFFA040;
inline constexpr u32 KID_DMAU_BASE = 0xFFFFA100, KID_CGU_BASE = 0xFFFFA200;
inline constexpr unsigned KID_NB_DMA = 6;
extern const u32 aDMAU_TableOfInstances[KID_NB_DMA];

// UART register offsets (byte registers of t_UART) and bits.
inline constexpr u32 UART_USCON2 = 0x02, UART_USCON1 = 0x03, UART_USCON4 = 0x06, UART_USCON3 = 0x07;
inline constexpr u32 UART_UBCON = 0x0B, UART_UBREGH = 0x0E, UART_UBREGL = 0x0F, UART_USBUF = 0x13;
inline constexpr u32 UART_URM = 0x17, UART_URMA = 0x1B;
inline constexpr u8 UART_USCON1_RX_READY = 0x01, UART_USCON1_TX_READY = 0x02;
inline constexpr u8 UART_UBCON_BAUD_ON = 0x02;
// DMA channel registers (16-bit) and control bits.
inline constexpr u32 DMAU_DMCON = 0x0, DMAU_DMCOUNT = 0x2, DMAU_DMADRPMS16 = 0x4, DMAU_DMADRPLS16 = 0x6;
inline constexpr u32 DMAU_SYSTEM = KID_DMAU_BASE + 0x60;
inline constexpr u16 DMAU_FLAG_END = 0x01, DMAU_FLAG_HALF = 0x02, DMAU_FLAG_ERROR = 0x04, DMAU_FLAG_TXDONE = 0x08,
                     DMAU_FLAGS = 0x0F, DMAU_RING = 0x10;
inline constexpr u16 DMAU_RECEIVE = 0x200, DMAU_TRANSMIT = 0x600;
inline constexpr s16 DMAU_MAX_PIECE = 1024;

// Register images handed to the initialisations.
typedef struct st_UART {
  u8 uscon1, uscon2, uscon3, uscon4, ubcon, ubregh, ubregl, usbuf, urm, urma;
} t_UART;
typedef struct st_DMAU {
  u16 dmcon, dmcount, dmadrpMS16, dmadrpLS16;
} t_DMAU;
typedef struct st_CGU {
  u16 cguc;
} t_CGU;
typedef struct st_ICU_Image {
  u16 a_Level[8];  // priority registers
  u8 v_Mask;       // mask level
} t_ICU_Image;

typedef struct st_ThisUART {
  u32 pThisInstance;            // registers
  u8 thisSTAT, thisTX, thisRX;  // interrupt identities
  u8 thisCGU;                   // CGU function that reads this UART's clock selection
  u8 CGU2offset[4];             // clock selection -> clock column
} t_ThisUART;
extern const t_ThisUART aUART_TableOfInstances[2];

// Baud table: [clock block][clock column][speed code] = {rate / 100, reload, prescaler}.
inline constexpr unsigned KID_BD_BLOCKS = 3, KID_BD_COLUMNS = 5, KID_BD_ENTRIES = 13;
extern const u16 (&__U_BDTAB)[KID_BD_BLOCKS][KID_BD_COLUMNS][KID_BD_ENTRIES][3];
inline constexpr u32 UART_IOCTL_SET_SPEED = 89;

// ---- Interfaces ---------------------------------------------------------------------------
t_kidError ICU2_00Init(u16 vp_kdt, u16 vp_kdn, const t_kidInitData* pp_Init, const t_ICU_Image* pp_Image);
t_kidError ICU2_04Ioctl(u16 vp_kdt, u16 vp_kdn, u32 vp_Function, std::uintptr_t vp_Param);
void ICU1_16ExecuteIST(u8 vp_Iid);
void ICU1_01InitDeviceParameter(u8 vp_Iid, u32 vp_DevAddress, u16 vp_kdt, u16 vp_kdn);
int ICU1_14NewReadIORB(t_ICU_RoutingTable* pp_Entry, t_IORB* pp_Iorb);
int ICU1_15NewWriteIORB(t_ICU_RoutingTable* pp_Entry, t_IORB* pp_Iorb);
void ICU1_17PrepareIORB(t_IORB* pp_Iorb);
t_IORB* ICU1_04WhenDoneProcessing(t_IORB* pp_Done);
t_kidError ICU1_20CheckReadIORBState(const t_ICU_RoutingTable* pp_Entry);
t_kidError ICU1_21CheckWriteIORBState(const t_ICU_RoutingTable* pp_Entry);
t_ICU_RoutingTable* ICU1_03GiveDevRoutingEntry(u16 vp_kdt, u16 vp_kdn);
t_ICU_RoutingTable* ICU1_22GiveIidEntry(u8 vp_Iid);
t_kidError ICU1_05RawModeWhenDone(t_IORB* pp_Iorb);
t_kidError ICU1_02DefaultOnError(u16 vp_kdt, u16 vp_kdn, t_kidError vp_Error);
t_kidError ICU1_06DefaultWhenDone(t_IORB* pp_Iorb);

t_kidError DMAU2_00Init(u16 vp_kdt, u16 vp_kdn, const t_kidInitData* pp_Init, const t_DMAU* pp_Image);
void DMAU1_01DST_RX(u8 vp_Iid, t_ICU_RoutingTable* pp_Entry);
void DMAU1_02DST_TX(u8 vp_Iid, t_ICU_RoutingTable* pp_Entry);
void DMAU1_30StartChannel(u32 vp_Channel, u16 vp_Control);
void DMAU1_32LoadChannel(u32 vp_Channel, u8* pp_Address, u16 vp_Count);
void DMAU1_31SetupDMATransmission(t_ICU_RoutingTable* pp_Entry, t_IORB* pp_Iorb);

t_kidError CGU2_04Ioctl(u16 vp_kdt, u16 vp_kdn, u32 vp_Function, std::uintptr_t vp_Param);

t_kidError UART2_00Init(u16 vp_kdt, u16 vp_kdn, const t_kidInitData* pp_Init, const t_UART* pp_Image);
t_kidError UART2_04Ioctl(u16 vp_kdt, u16 vp_kdn, u32 vp_Function, std::uintptr_t vp_Param);
t_kidError UART2_02Read(u16 vp_kdt, u16 vp_kdn, t_IORB* pp_Iorb);
t_kidError UART2_03Write(u16 vp_kdt, u16 vp_kdn, t_IORB* pp_Iorb);
void UART1_03IST_STAT(u8 vp_Iid, t_ICU_RoutingTable* pp_Entry);
void UART1_putc(u8 vp_Char);
void UART0_putc(u8 vp_Char);

// Interrupt masking of the processor: both kinds masked, the previous mask bits returned / restored.
u32 SC1_11SuspendInterrupts();
void SC1_12ResumeInterrupts(u32 vp_Previous);
