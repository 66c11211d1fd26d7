// HI2C's handlers: start of a request, end of a transfer, watchdog.
#include "basictypes.h"
#include "hi2c_priv.h"

u8 v_hi2c_TaskNumber = 0xFF;
u8 v_hi2c_Direction;
u8 v_hi2c_Slave;
u8 v_hi2c_SemaphoreId;
u8 v_hi2c_TestSlave;
u8 v_hi2c_Defense;
volatile u8 v_hi2c_TransfertInProgress;
u16 v_hi2c_Length;
u8* pp_hi2c_Data;
u8* pp_hi2c_Status;

static void hi2c1_10ForbidSleep(bool vp_Forbid) {
  u32 v_Saved = mc_rtk_save_disable_int();
  if (vp_Forbid)
    v_dpw_SleepBitField |= HI2C_SLEEP_FORBID_BIT;
  else
    v_dpw_SleepBitField &= ~HI2C_SLEEP_FORBID_BIT;
  mc_rtk_restore_int(v_Saved);
}

// The watchdog allows the transfer's own bus time on top of its two ticks: at
// 400 kHz a byte takes 9 bit times, so 400 bytes take about one tick, and a
// 1,024-byte EEPROM read (23 ms) must not be cut off by a 2-tick (18 ms) guard.
static void hi2c1_11StartWatchdog() {
  RtkStartTimer(mc_hi2c_TimerId(I2C_WATCHDOG_TIMER), v_hi2c_TaskNumber,
                HI2C_WATCHDOG_TICKS + v_hi2c_Length / HI2C_BYTES_PER_TICK, 0, 0);
}

// Common start of every request: note the task, forbid deep sleep.
static void hi2c1_12Begin() {
  if (v_hi2c_TaskNumber == 0xFF) v_hi2c_TaskNumber = RtkCurrentTask();
  hi2c1_10ForbidSleep(true);
  v_hi2c_Defense = 0;
}

static void hi2c1_13StartTransfer() {
  hi2c1_11StartWatchdog();
  u32 v_Saved = mc_rtk_save_disable_int();
  hi2c2_1InitController();
  hi2c2_2StartCondition();
  mc_rtk_restore_int(v_Saved);
}

static const t_OperationDescriptor* hi2c1_4TransferReq(t_RtkObject* pp_Obj, u8 vp_Direction) {
  const t_hi2c_TransferReq* p_Req = reinterpret_cast<const t_hi2c_TransferReq*>(mc_rtk_Message(pp_Obj));
  hi2c1_12Begin();
  u32 v_Saved = mc_rtk_save_disable_int();
  pp_hi2c_Status = p_Req->pp_Status;
  *pp_hi2c_Status = 1;
  v_hi2c_TransfertInProgress = 1;
  v_hi2c_Direction = vp_Direction;
  v_hi2c_TestSlave = 0;
  v_hi2c_Slave = static_cast<u8>(p_Req->v_SlaveAdr & 0xFE);
  v_hi2c_Length = p_Req->v_Length;
  pp_hi2c_Data = p_Req->pp_Data;
  v_hi2c_SemaphoreId = p_Req->v_SemaphoreId;
  mc_rtk_restore_int(v_Saved);
  hi2c1_13StartTransfer();
  return nullptr;
}

const t_OperationDescriptor* hi2c1_1ReadReq(t_RtkObject* pp_Obj) { return hi2c1_4TransferReq(pp_Obj, 1); }
const t_OperationDescriptor* hi2c1_2WriteReq(t_RtkObject* pp_Obj) { return hi2c1_4TransferReq(pp_Obj, 0); }

const t_OperationDescriptor* hi2c1_3TestSlavePresenceReq(t_RtkObject* pp_Obj) {
  const t_hi2c_TestSlaveReq* p_Req = reinterpret_cast<const t_hi2c_TestSlaveReq*>(mc_rtk_Message(pp_Obj));
  hi2c1_12Begin();
  u32 v_Saved = mc_rtk_save_disable_int();
  pp_hi2c_Status = p_Req->pp_Status;
  v_hi2c_TransfertInProgress = 1;
  v_hi2c_Direction = 0;
  v_hi2c_TestSlave = 1;
  v_hi2c_Slave = static_cast<u8>(p_Req->v_SlaveAdr & 0xFE);
  v_hi2c_Length = 0;
  pp_hi2c_Data = nullptr;
  v_hi2c_SemaphoreId = p_Req->v_SemaphoreId;
  mc_rtk_restore_int(v_Saved);
  hi2c1_13StartTransfer();
  return nullptr;
}

const t_OperationDescriptor* hi2c1_5SemI2cTransferFinishedInd(t_RtkObject*) {
  RtkStopTimer(mc_hi2c_TimerId(I2C_WATCHDOG_TIMER));
  v_hi2c_TransfertInProgress = 0;
  v_hi2c_TestSlave = 0;
  hi2c1_10ForbidSleep(false);
  RtkSemProduce(v_hi2c_SemaphoreId);
  return nullptr;
}

const t_OperationDescriptor* hi2c1_7SemI2cWatchdogTreatment(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING, HI2C_ERR_WATCHDOG);
  din3_0GeneralDefense(DIN_NON_BLOCKING, HI2C_ERR_WATCHDOG | v_hi2c_Slave);
  hi2c2_3StopCondition();
  hi2c2_1InitController();
  hi2c2_4InitDma();
  v_hi2c_TransfertInProgress = 0;
  v_hi2c_TestSlave = 0;
  // An end event raised while the watchdog expiry was already queued belongs
  // to this transfer: drop it so that it cannot end the next one.
  RtkClearEvents(0x0001);
  hi2c1_10ForbidSleep(false);
  *pp_hi2c_Status = 0;
  RtkSemProduce(v_hi2c_SemaphoreId);
  return nullptr;
}

const t_OperationDescriptor* hi2c1_9UnexpectedMessage(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING, HI2C_ERR_UNEXPECTED);
  return nullptr;
}
