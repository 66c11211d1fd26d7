// SNDCP's XID blocks (3GPP TS 44.065 6.8), free of state: the answer to a block the network
// proposes and the check of the network's confirmation.
#pragma once

#include "basictypes.h"

// The answer to a received block of vp_Lgth octets, written into pp_Out (room for vp_Room
// octets): its length, or 255 when the block is refused (a parameter or entity field running
// past its length, a Version longer than 1, an entity length out of range). Every compression
// entity proposed is answered as rejected; Version is answered with 0; other types are skipped.
u8 sn5_14ProcessXidInd(const u8* pp_Block, u8 vp_Lgth, u8* pp_Out, u8 vp_Room);
// Whether a confirmation's block (255: none) is acceptable when the handset proposed nothing.
bool sn5_37CheckXidCnf(const u8* pp_Block, u8 vp_Lgth);
