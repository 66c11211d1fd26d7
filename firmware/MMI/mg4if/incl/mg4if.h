// The messaging editor kit as the user-interface engine sees it: the kit's field reset and the mark
// that asks the engine for it, and the messaging client's session. Header only; the kit (mg4)
// defines them.
#pragma once

#include "basictypes.h"

// Takes the word in the editor's field into the message and empties the field.
void ClientT9BuffInit();
// 1 when the messaging application gave the kit a text while its editor was suspended: the engine
// resets the field (ClientT9BuffInit) when the editor resumes, and clears the mark; 0 once the
// editor has opened.
extern u8 gv_Mg4InitBuffer;
// The messaging client has a session open (a message being written or sent).
bool Magic4_Client_Active();
// Ends the client's session: its message-sending waits and timers go with it.
void Magic4_Client_Abort();

// The sending screen of the messaging application: the 1-based index of the packet being sent
// (0 before the first), the packets of the message under construction, and the redraw of the
// sending screen with the number of the packet being sent out of them.
extern u8 gv_SmsMsgIndexForSend;
u8 Mg4_BuildMsgPackets();
void Mg4_DisplaySendingNum(u8 vp_Index, u8 vp_Count);
