// The SIM's operation mode, recorded for the processes that behave
// differently with a test SIM.
#include "basictypes.h"
#include "l23lint.h"

u8 vl_lint04_SimConfig = 0;

void lint04_01SetSimMode(u8 vp_Code) {
  switch (vp_Code) {
    case 0:
    case 1:
      vl_lint04_SimConfig = LINT_SIM_NORMAL;
      break;
    case 2:
      vl_lint04_SimConfig = LINT_SIM_OPERATION_2;
      break;
    case 4:
      vl_lint04_SimConfig = LINT_SIM_MAINTENANCE;
      break;
    case 128:
    case 129:
      vl_lint04_SimConfig = LINT_SIM_TEST;
      break;
    default:
      break;  // unknown administrative mode: the recorded one stays
  }
}

bool lint04_02IsSimMode(u8 vp_Mask) { return (vl_lint04_SimConfig & vp_Mask) != 0; }
