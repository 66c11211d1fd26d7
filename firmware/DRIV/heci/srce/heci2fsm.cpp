// HECI's single state.
#include "heci_priv.h"

const t_OperationDescriptor s_heci_Idle[] = {
    RTK_ROW(HECI_WRITE_REQ, heci1_10WriteReq, nullptr),
    RTK_ROW(HECI_READ_REQ, heci1_11ReadReq, nullptr),
    RTK_ROW(HECI_ENABLE_REQ, heci0_11EnableReq, nullptr),
    RTK_ROW(HECI_DISABLE_REQ, heci0_12DisableReq, nullptr),
    RTK_ROW(HECI_MODIFY_BIT_REQ, heci1_12ModifyBitReq, nullptr),
    RTK_ROW(RTK_OP_EVENTS, heci0_13InterruptEvent, nullptr),
    RTK_DEFAULT_ROW(heci0_14Unexpected, nullptr),
};
