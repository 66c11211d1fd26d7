// GPRS context supervisor: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spg_Init[];  // initial state
void spg0_01InitInstance();                       // creates the process instance

#include "basictypes.h"
#include "l23sm.h"

// NSAPI pool of the GPRS contexts (5 to 15) and the minimum QoS held per NSAPI.
extern u8 a_spg_NsapiInUse[16];
extern t_Qos a_spg_MinQos[16];
extern u8 v_spg_NbActiveContexts;
// Takes the first free NSAPI and counts one more active context: writes it, 255 when
// seven contexts are active already, 0 when no NSAPI is free.
void spg1_070AllocateNsapi(u8* pp_Nsapi);
// True when the negotiated QoS satisfies the minimum held for the NSAPI.
bool spg1_120CheckQos(const t_Qos* pp_Qos, u8 vp_Nsapi);
