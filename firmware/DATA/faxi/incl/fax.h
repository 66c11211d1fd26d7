// Fax adaptation: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_fax_Close[];  // initial state
void fax0_01Init();                                // creates the process instance

// Requests of the data service manager and the adaptor's answers (bodies behind t_MsgHeader).
inline constexpr u16 FAX_EVENT_REQ = 0x0560,  // every 100 ms of a call: parse what the PC wrote
    FAX_OPEN_REQ = 0x05A0,                    // the 8-octet service of the call
    FAX_OPEN_CNF = 0x05A1,                    // one octet, 1
    FAX_CLOSE_REQ = 0x05A8, FAX_DISCONNECT_IND = 0x05B3,
                     FAX_MODIFY_IND = 0x05BB;  // one octet: the channel mode
// Frame steps, called by the data service manager's hooks in the DSP interrupt once connected.
void fax9_01Up();
void fax10_01Dn();
// A channel mode change (3 9,600, 11 4,800, 19 2,400 bit/s): true when the adaptor takes it.
bool fax12_05Modify(u8 vp_ChannelMode);
