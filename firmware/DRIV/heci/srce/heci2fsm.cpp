// HECI's single state.
#include "heci_priv.h"

const t_OperationDescriptor s_heci_Idle[] = {
    RTK_ROW(HECI_WRITE_REQ, heci1_10WriteReq, RTK_KEEP),
    RTK_ROW(HECI_READ_REQ, heci1_11ReadReq, RTK_KEEP),
    RTK_ROW(HECI_ENABLE_REQ, heci0_11EnableReq, RTK_KEEP),
    RTK_ROW(HECI_DISABLE_REQ, heci0_12DisableReq, RTK_KEEP),
    RTK_ROW(HECI_MODIFY_BIT_REQ, heci1_12ModifyBitReq, RTK_KEEP),
    RTK_EVENTS(heci0_13InterruptEvent, RTK_KEEP),
    RTK_DEFAULT(heci0_14Unexpected),
};

void heci0_10InitProcess() {
  uint8_t v_Id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_HECI_NUMBER, &v_Id);
}
