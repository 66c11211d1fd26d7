// Calls in the call application's table, put there as the call supervisor (process 45) puts them:
// its indications and confirmations handed to the call application's hooks, as the look hands
// them on. The kernel's pools must be up (the handlers write the look's edit buffer).
#pragma once

#include <string>
#include <vector>

#include "basictypes.h"
#include "rtkgener.h"

namespace call_rig {

// An APPI message of the supervisor to the user interface (process 51): the 12-octet header, then
// the body. Kept in the rig's own memory for the length of the call that takes it.
std::vector<u8> Message(u16 op, const void* body, std::size_t len);
template <typename T>
std::vector<u8> Message(u16 op, const T& body) {
  return Message(op, &body, sizeof body);
}
// Hands an indication to the call application's indication hook as case ip_case.
void Indicate(u16 ip_case, const std::vector<u8>& msg);
// Hands the answer of request case bsrp_case (kind 1 confirmation, 2 error) to its answer hook.
void Answer(u16 bsrp_case, u8 kind, const std::vector<u8>& msg);

// The supervisor's steps of one call: an incoming call offered (calling number, presentation
// indicator 0 or 0x20/0x40, 255 not given) and alerting; its answer confirmed; the outgoing call
// of record 0 confirmed with that id; a network release.
void Offer(u8 id, const std::string& number, u8 presentation = 0, bool data = false);
void Alert(u8 id);
void AnswerCnf();
void MoSetupCnf(u8 id, const std::string& number);
void Release(u8 id, u8 cause_select = 67, u8 cause = 16);

// Speech calls in the states of the set (bit n: a call in state n; states 1, 2, 3, 4, 5, 6 and 7),
// one call each, ids from 1, reached by the supervisor's own sequences.
void PutCalls(u32 states);
// The table as at the start (every record cleared).
void Clear();
// The set of states the speech calls are in (bit n: state n).
u32 SpeechStates();

}  // namespace call_rig
