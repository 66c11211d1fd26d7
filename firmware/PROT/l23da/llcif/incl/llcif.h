// LLC management's entry functions that the RLC processes call from their task (4); LLC
// management defines them. The RLC sits below LLC on the floors, so it reaches LLC through here.
//
// The RLC uplink, for each LLC frame it was handed: one of the two, once per frame.
#pragma once

#include "basictypes.h"

// The frame (its data-path buffer, 12-octet header first) has been sent on the air. True: the
// RLC uplink releases the buffer now; false: it keeps it until its blocks are acknowledged.
bool llm01_03DataCnf(u8* pp_Frame);
// The frame is discarded unsent (flush, given up); the RLC uplink releases the buffer afterwards.
void llm01_27FlushBufferCnf(u8* pp_Frame);

// The RLC downlink: a complete LLC PDU received in a downlink TBF of acknowledged (01) or
// unacknowledged (02) RLC mode: the TLLI, the data-path pool buffer (ownership passes; the first
// vp_PduOffset octets are reserved), the PDU length (the largest length + 1 marks a truncated
// PDU) and the offset.
void llm01_01DataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset);
void llm01_02UnitDataInd(u32 vp_Tlli, u8* pp_Pdu, u16 vp_PduLength, u8 vp_PduOffset);
