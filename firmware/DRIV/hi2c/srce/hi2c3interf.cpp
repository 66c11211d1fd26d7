// Synchronous calls into HI2C: run in the caller's task.
#include "basictypes.h"
#include "hi2c_priv.h"

// Turns a request into a blocking call: a message carrying the caller's pointers is posted to
// HI2C, then the caller waits on its own semaphore until the end of the transfer or the watchdog
// produces it. The semaphore must be empty beforehand, or the call returns before the transfer is
// done.
static void hi2c3_3Post(u8 vp_ProcessId, u16 vp_Type, t_MsgHeader* pp_Msg, u8 vp_SemaphoreId) {
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(vp_ProcessId), mc_rtk_Identity(PROCESS_HI2C_NUMBER), vp_Type, pp_Msg);
  RtkSemConsume(vp_SemaphoreId);
}

static void hi2c3_4Transfer(u16 vp_Type, u8 vp_SemaphoreId, u8 vp_ProcessId, u8 vp_SlaveAdr, u16 vp_Length, u8* pp_Data,
                            u8* pp_Status) {
  t_hi2c_TransferReq* p_Req = static_cast<t_hi2c_TransferReq*>(RtkGetMemory(sizeof(t_hi2c_TransferReq)));
  if (p_Req == nullptr) {
    *pp_Status = 0;
    // With no message posted nothing would produce the semaphore, so waiting here would block the
    // caller.
    return;
  }
  // Only pointers travel in the message; buffer and status byte must stay valid until the
  // semaphore is produced.
  p_Req->pp_Data = pp_Data;
  p_Req->pp_Status = pp_Status;
  p_Req->v_Length = vp_Length;
  p_Req->v_SemaphoreId = vp_SemaphoreId;
  p_Req->v_SlaveAdr = vp_SlaveAdr;
  hi2c3_3Post(vp_ProcessId, vp_Type, &p_Req->s_Header, vp_SemaphoreId);
}

void hi2c3_0SendReadReq(u8 vp_SemaphoreId, u8 vp_ProcessId, u8 vp_SlaveAdr, u16 vp_Length, u8* pp_Data, u8* pp_Status) {
  hi2c3_4Transfer(I2C_READ_REQ, vp_SemaphoreId, vp_ProcessId, vp_SlaveAdr, vp_Length, pp_Data, pp_Status);
}

void hi2c3_1SendWriteReq(u8 vp_SemaphoreId, u8 vp_ProcessId, u8 vp_SlaveAdr, u16 vp_Length, u8* pp_Data,
                         u8* pp_Status) {
  hi2c3_4Transfer(I2C_WRITE_REQ, vp_SemaphoreId, vp_ProcessId, vp_SlaveAdr, vp_Length, pp_Data, pp_Status);
}

void hi2c3_2SendTestSlavePresenceReq(u8 vp_SemaphoreId, u8 vp_ProcessId, u8 vp_SlaveAdr, u8* pp_Status) {
  t_hi2c_TestSlaveReq* p_Req = static_cast<t_hi2c_TestSlaveReq*>(RtkGetMemory(sizeof(t_hi2c_TestSlaveReq)));
  if (p_Req == nullptr) {
    *pp_Status = 0;
    return;
  }
  // No buffer or length is needed, as the test ends at the slave's answer to its address.
  p_Req->pp_Status = pp_Status;
  p_Req->v_SemaphoreId = vp_SemaphoreId;
  p_Req->v_SlaveAdr = vp_SlaveAdr;
  hi2c3_3Post(vp_ProcessId, I2C_TEST_SLAVE_PRESENCE_REQ, &p_Req->s_Header, vp_SemaphoreId);
}
