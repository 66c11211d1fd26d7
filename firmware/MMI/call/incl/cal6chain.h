// The call application's screen chains: the outgoing call from its checks to its release, the
// incoming call from the offer to its answer or rejection, the releases by either side and the
// emergency call. cal6_RegisterChains fills the engine's slots of their names with the chains of
// namespace cal6 (each the slot's own name).
#pragma once

#include "lk1mcc.h"

// Fills the engine's call slots (mcc_call_mo_setup, mcc_call_setup_ind, ...) with cal6's chains.
void cal6_RegisterChains();

namespace cal6 {
extern const t_mcc mcc_call_mo_setup[], mcc_call_mo_setup_invalid[], mcc_call_setup_ind[], mcc_call_user_alert_ind[],
    mcc_call_accept_incoming_screen[], mcc_call_async_disconnect_ind[], mcc_call_disconnect_ind[],
    mcc_call_mo_alert_ind_check[], mcc_call_mo_connect_ind_precheck[], mcc_call_mo_connect_ind[],
    mcc_call_mo_proceed_ind[], mcc_call_back_to_call[];
}  // namespace cal6

// The emergency set-up (the access application's offers start it): the supervisor checks the
// prepared number, an emergency number is dialled, another refused with "Emergency calls only".
extern const t_mcc mcc_call_mo_setup_sos[];
