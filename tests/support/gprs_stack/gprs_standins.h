// The stand-ins that the gprs_stack program links in place of the firmware's stubs of the GPRS
// medium access control, the RLC (uplink and downlink), the logical link control and the GPRS
// context supervisor (tests/CMakeLists.txt: handset_firmware_without). They define what those
// stubs define, with the same interfaces; their processes give each object they receive to the
// program and then record it, as a stub's process does.
#pragma once

#include <cstdint>

#include "l23mac.h"
#include "rtkgener.h"

// What the stand-in MAC's hand-over functions (mac_handover.cpp) were last handed: the raw
// blocks copied, 23 octets each; a flag per block, 0 when it was null.
typedef struct {
  u8 v_Calls[6];  // calls of mac06_00 .. mac06_05
  t_mac_PrachCtrlParam s_Prach;
  u8 v_Present;  // bits: 0x01 PSI1, 0x02 PSI3, 0x04 PSI13, 0x08 SI13, 0x10 IA1, 0x20 IA2, 0x40 PDCH, 0x80 CCD
  u8 v_Psi2Present;
  u8 a_Psi1[23], a_Psi2[8][23], a_Psi3[23], a_Psi13[23], a_Si13[23], a_Ia1[23], a_Ia2[23], a_Pdch[23];
  u8 a_CellChannelDesc[16];
  u8 v_Pmax, v_MacProcedureType, v_RetryBit, v_NextMacProcResult;
  u8 a_Tlli[4];
  u8 a_OldLevels[4], a_NewLevels[4];
} t_mac_LastHandOver;
extern t_mac_LastHandOver s_mac_LastHandOver;

namespace gprs_stack {

// The object `obj` received by `process` (MAC, RLC, LLC, LLC management or the supervisor), in
// its task; the stand-in records it afterwards and the kernel releases a message.
void Take(std::uint8_t process, t_RtkObject* obj);
// The start sequence creates LLC management's instance (before any object arrives).
void Start();

}  // namespace gprs_stack
