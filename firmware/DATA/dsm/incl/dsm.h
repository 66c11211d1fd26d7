// Data services manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_dsm_Close[];  // initial state
void dsm0_01Init();                                // creates the process instance
// Per-frame hooks of the active data mode, called from the DSP result reading:
// the next uplink frame is supplied, the received downlink frame taken.
void dsm4_01UplinkData();
void dsm4_02DownlinkData();

// The data path towards the serial medium switch in circuit-switched data mode. The buffer types
// of its data users: they write the uplink buffer and read the downlink one.
inline constexpr u8 DSM_BUFFER_UPLINK = 0, DSM_BUFFER_DOWNLINK = 1;
// Bytes from the PC: vp_Length bytes at pp_Data (vp_Flags 0).
void dsm3_02WriteData(const u8* pp_Data, u16 vp_Length, u8 vp_Flags);
// Bytes towards the PC: at most vp_Size bytes into pp_Buffer; answers the count.
u16 dsm3_01ReadData(u8* pp_Buffer, u16 vp_Size, u8 vp_Flags);
// The 4-byte flow record the switch reads (byte 0 bit 0: the X flag, the
// peer asked to stop; byte 1 bit 0: CTS off towards the PC).
inline constexpr u8 DSM_FLOW_X = 0x01, DSM_FLOW_CTS_OFF = 0x01;
u8* dsm5_00FlowRecord();
// Clears the flow record.
void dsm5_02WriteFlow();

// Registration for the data events: the data service manager sets task event v_EventNumber of
// the task of process v_TaskId when downlink data arrived or v_TimeOut (ticks) passed.
inline constexpr u16 DSM_REGISTER_REQ = 0x1D30;
inline constexpr u8 DSM_REGISTER_EVENT = 0;
typedef struct st_dsm_RegisterReq {
  t_MsgHeader s_Header;
  u16 v_TimeOut;
  u8 v_RegisterType;
  u8 v_TaskId;
  u8 v_EventNumber;
} t_dsm_RegisterReq;

// Requests from call control (first body octet the call's TI) and their
// confirmations, routed back by the CM router to the call.
inline constexpr u16 DSM_CC_OPEN_REQ = 0x1D00;    // TI, bearer length + 2, 1, bearer capability (LV)
inline constexpr u16 DSM_CC_OPEN_CNF = 0x1D01;    // TI, result (1 = success)
inline constexpr u16 DSM_CC_CLOSE_REQ = 0x1D08;   // TI, value
inline constexpr u16 DSM_CC_CLOSE_CNF = 0x1D09;   // TI
inline constexpr u16 DSM_CC_PAUSE_REQ = 0x1D10;   // TI, 0: before re-establishment
inline constexpr u16 DSM_CC_RESUME_REQ = 0x1D18;  // TI, 0: after it

// Sets the data service manager's service and DSP configuration from a data
// call's bearer capability (pp_BearerCap at its length octet) and clears its
// transmit and receive buffers; call control calls it when it builds the
// SETUP or CALL CONFIRMED of a data call.
void dsm1_21ConfigureDsp(const u8* pp_BearerCap);

// Indications of a data call's link to the AT parser (kernel header): the link is through
// (no body), the link ended {0: after a radio link protocol error, the remote released; 1: after
// a fax disconnection}.
inline constexpr u16 DSM_CONNECT_IND = 0x1D3B, DSM_DISCONNECT_IND = 0x1D43;
