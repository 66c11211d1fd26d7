// AFC value of the codec's DAC.
#include "basictypes.h"
#include "bai_priv.h"
#include "din3def.h"
#include "dspif.h"

void BAI3_2ResetAFC() { v_dsp_CAFC_value = v_bai_FoiInit; }

// The AFC is driven by layer 1 alone: an adjustment through the codec is a fault of its caller.
void BAI3_0CtrlAdjustAFC(s16) { din3_0GeneralDefense(DIN_BLOCKING_ERROR, BAI_ERR_ADJUST_AFC); }
