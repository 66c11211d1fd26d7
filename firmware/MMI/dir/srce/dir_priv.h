// What the phonebook's own files share.
#pragma once

#include "basictypes.h"
#include "dir.h"
#include "rtkgener.h"

// Sends a request from the look (process 51) to process vp_To: the body behind the 12-octet
// application-interface header, in a block of the message's full size.
void dir_Send(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Size);
// Copies a text into an array of vp_Size octets, '\0'-ended, cut at a whole UTF-8 character.
void dir_Copy(char* pp_To, std::size_t vp_Size, const char* pp_From);
// The error text of the operation and cause into a fresh edit buffer.
void dir_ErrorText(const t_MsgHeader* pp_Msg, u16 vp_ErrOp);
// Tells the message application of a change of an entry (kind 1 new, 2 changed).
void dir_TellMessages(const char* pp_Number, const char* pp_Name, u8 vp_Kind);
bool dir_NumbersMatch(const char* pp_Message, const char* pp_Entry);
// The response cases of the merged list and record reads.
void CaseRP_BSRP_DIR_READ(const t_MsgHeader* pp_Msg, u8 vp_Kind, u16 vp_Purpose);
void CaseRP_BSRP_DIR_READ_SMPB(const t_MsgHeader* pp_Msg, u8 vp_Kind, u16 vp_Purpose);
