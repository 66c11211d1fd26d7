// The access application's emergency offer from the key lock, until the module is built: the
// confirmation "Emergency call" over the locked idle screen, whose yes key, SEND or the internal
// key places the emergency call of the number the key lock took (ga_EmergencyNumber, set up by
// the call application), and whose no key or END leaves it: the key lock stays on either way.
// Not built: the access application's other screens and hooks (PIN, PUK, phone lock, greeting,
// failure states, switch-off), the code screens' emergency offers and its task 0, which puts the
// number into the engine's edit buffer (the call stand-in reads ga_EmergencyNumber itself).
#include "basictypes.h"
#include "lk1mcc.h"
#include "cal6chain.h"
#include "lkapps.h"

namespace {
// The confirmation: soft keys "Yes" and "No" (labels 24, 25), the text "Emergency call"; the
// keys it takes: SEND, END, soft key 1 (and the internal key), soft key 2.
constexpr u16 k_SoftYes = 24, k_SoftNo = 25, k_LabelEmergencyCall = 3227;
constexpr u16 k_OfferKeys = 0x0001 | 0x0002 | 0x0100 | 0x0200;
// The idle dialler's conditions, through which the chain tests the key that answered.
constexpr u16 k_EdIpKeyInfo = 3, k_EdIfKeyIs = 1;
// The logical key codes: end, soft key 2.
constexpr u16 k_KeyEnd = 9, k_KeySoftkey2 = 15;

// Refused: the offer goes and the locked idle screen comes back.
const t_mcc mcc_acc_sos_keylock_no[] = {
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
}  // namespace

const t_mcc lkapp_acc_sos_keylock[] = {
    {MCC_CONFIRM, SG_ACC, k_SoftYes, k_SoftNo, k_LabelEmergencyCall, nullptr, k_OfferKeys},
    {MCC_IP, SG_ED, k_EdIpKeyInfo, 0, 0, nullptr, 0},
    {MCC_IF, SG_ED, k_EdIfKeyIs, k_KeyEnd, 0, mcc_acc_sos_keylock_no, 0},
    {MCC_ELSEIF, SG_ED, k_EdIfKeyIs, k_KeySoftkey2, 0, mcc_acc_sos_keylock_no, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_mo_setup_sos, 0},
};
