// What the layer-3 decoder (l23guf) takes from the protocols above it: the
// content checks of received IEs by their index (call control's, MM's three,
// entry 0 accepting everything) and the diagnostic sink of call-control messages.
#include "l23cc.h"
#include "l23guf.h"
#include "l23mm.h"

namespace {

u8 CheckNone(u8*) { return 0; }

}  // namespace

t_guf_CheckIe a_guf_CheckIeFunc[GUF_NB_CHECKS] = {
    CheckNone,
    cc24_02EvalBearerCapab,
    cc24_03EvalCause,
    cc24_04EvalCallState,
    cc24_05EvalCdPtyBcdNbr,
    cc24_06EvalCgPtyBcdNbr,
    cc24_07EvalPtySubadd,
    cc24_09EvalLowLayerComp,
    cc24_10EvalKeypadFacility,
    cc24_11EvalHighLayerComp,
    cc24_12EvalNotifIndicat,
    cc24_13EvalProgIndicat,
    cc24_14EvalSignal,
    cc24_15EvalUserUser,
    cc24_08EvalRepeatInd,
    cc24_62EvalCongestionLevel,
    mma3_37EvalMobileIdentity,
    mma3_38EvalIdentityType,
    mma3_39EvalCiphKeySequenceNb,
};

const t_guf_Diagnostic p_guf_CcDiagnostic = cmr10_01CreDiagnosticField;
