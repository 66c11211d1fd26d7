// Trace service: the trace table packed two entries a byte, as the trace
// parameter section keeps it and the target configuration record carries it.
#include "basictypes.h"
#include "tra.h"

void tra6_1PackTable(u8* pp_Out62) {
  for (unsigned k = 0; k < 62; ++k) pp_Out62[k] = 0;
  for (unsigned i = 0; i < TRA_NB_TCT; ++i) {
    u8 f = a_tra0_TCTList[i].v_Flags;
    u8 nib = static_cast<u8>(((f & TRA_FLAG_IN_LEVEL) ? 1 : 0) | ((f & TRA_FLAG_OUT_LEVEL) ? 2 : 0) |
                             ((f & TRA_FLAG_APPL) ? 4 : 0) | ((f & TRA_FLAG_PROC_MARK) ? 8 : 0));
    pp_Out62[i / 2] = static_cast<u8>(pp_Out62[i / 2] | (i % 2 ? nib : nib << 4));
  }
}
