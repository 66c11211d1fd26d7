// HI2C's states.
#include "basictypes.h"
#include "hi2c_priv.h"

// Two states keep the bus to one transfer: a request starts it and moves HI2C to the wait state,
// and the end event or the watchdog brings it back.
extern const t_OperationDescriptor s_hi2c_Wait[];

// Requests that arrive during a transfer are saved, not reported as unexpected; 0xFFFF ends the
// list.
static const t_OperationType a_hi2c_SavedInWait[] = {I2C_READ_REQ, I2C_WRITE_REQ, I2C_TEST_SLAVE_PRESENCE_REQ, 0xFFFF};

const t_OperationDescriptor s_hi2c_Idle[] = {
    RTK_ROW(I2C_READ_REQ, hi2c1_1ReadReq, s_hi2c_Wait),
    RTK_ROW(I2C_WRITE_REQ, hi2c1_2WriteReq, s_hi2c_Wait),
    RTK_ROW(I2C_TEST_SLAVE_PRESENCE_REQ, hi2c1_3TestSlavePresenceReq, s_hi2c_Wait),
    RTK_DEFAULT_ROW(hi2c1_9UnexpectedMessage, nullptr),
};

const t_OperationDescriptor s_hi2c_Wait[] = {
    RTK_ROW(RTK_OP_EVENTS, hi2c1_5SemI2cTransferFinishedInd, s_hi2c_Idle),
    RTK_ROW(I2C_WATCHDOG_TIMER, hi2c1_7SemI2cWatchdogTreatment, s_hi2c_Idle),
    RTK_SAVE_ROW(a_hi2c_SavedInWait),
    RTK_DEFAULT_ROW(hi2c1_9UnexpectedMessage, nullptr),
};

void hi2c0_0InitProcess() {
  u8 v_Id = 0;
  Rtk05_3CreateProcessInstance(PROCESS_HI2C_NUMBER, &v_Id);
}
