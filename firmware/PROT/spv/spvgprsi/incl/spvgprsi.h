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
// spg1_070AllocateNsapi and spg1_120CheckQos, which SM and its relay call: l23sm.h.
