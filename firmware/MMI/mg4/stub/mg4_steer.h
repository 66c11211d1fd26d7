// Steering of the messaging editor kit's stand-in: the message it holds and its limit.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "basictypes.h"

// The message as UTF-8 (the committed text and the field's word behind it).
std::string mg4_steer_Text();
// Segments a message may take (3 at start); the kit blocks input beyond them.
void mg4_steer_SetMaxSegments(u8 vp_Segments);
// Calls of Mg4InputParser so far, and whether the kit's editor context is active.
unsigned mg4_steer_Calls();
// Calls of ClientT9BuffInit so far (the kit's own ones included).
unsigned mg4_steer_BuffInits();
bool mg4_steer_Active();
// The messaging client's session (none at start) and the aborts asked of it so far.
void mg4_steer_SetClientActive(bool vp_Active);
unsigned mg4_steer_ClientAborts();
void mg4_steer_Reset();
// The packets of the message under construction (0 at start), and the sending screens drawn
// (Mg4_DisplaySendingNum: index, count) since the last call.
void mg4_steer_SetBuildPackets(u8 vp_Packets);
std::vector<std::pair<u8, u8>> mg4_steer_TakeSendingNums();
