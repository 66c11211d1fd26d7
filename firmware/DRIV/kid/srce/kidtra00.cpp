// Trace transport: start of the trace link on UART1.
#include "basictypes.h"
#include "kidtra.h"
#include "kidtra_priv.h"

// 8 data bits, no parity, one stop bit, receiver on.
const t_UART kKidTraceUart_8N1 = {0x50, 0, 0, 0, 0, 0, 0, 0, 0, 0};
u8 kidTraceEnable = 1;
u8 v_E2pInitialised = 0;

namespace {
// The neutral service: what the transport does with no trace service registered.
u32 neutral_time() { return 0; }
void neutral_sleep() {}
t_kidError neutral_msg_done(t_IORB* pp_Iorb) {
  if (pp_Iorb->ssLen > 0) kidTra04_PrepareRead();  // the frame is dropped, the next one awaited
  return KIDERR_OK;
}
void neutral_refusal(u32) {}
const t_kidTra_Service kNeutralService = {neutral_time, neutral_sleep, neutral_sleep, neutral_msg_done,
                                          neutral_refusal};
}  // namespace

const t_kidTra_Service* p_kidTra_Service = &kNeutralService;

void kidTra00_SetService(const t_kidTra_Service* pp_Service) {
  p_kidTra_Service = pp_Service != nullptr ? pp_Service : &kNeutralService;
}

void kidTra00_Init() {
  ICU2_00Init(ICU, 0, nullptr, nullptr);
  DMAU2_00Init(DMAU, 0, nullptr, nullptr);
  UART2_00Init(UART, 1, nullptr, &kKidTraceUart_8N1);
  UART2_04Ioctl(UART, 1, UART_IOCTL_SET_SPEED, kidTra00_BaudRate);
  const t_kidIstInstall ists[3] = {
      {KID_IID_UART1_STAT, UART1_03IST_STAT}, {KID_IID_UART1_TX, DMAU1_02DST_TX}, {KID_IID_UART1_RX, DMAU1_01DST_RX}};
  for (const auto& i : ists) ICU2_04Ioctl(ICU, 0, 5, reinterpret_cast<std::uintptr_t>(&i));
  // A line error aborts the reception in progress; the link arms it again.
  const t_kidErrInstall rx_error = {KID_IID_UART1_RX, kidTra04_OnError};
  ICU2_04Ioctl(ICU, 0, 6, reinterpret_cast<std::uintptr_t>(&rx_error));
  kidTra02_InitMgmtEntity();
  kidTra04_InitReceive();
}

void kidTra00_ParameterStoreRead(u8 vp_Uart1TxSetting) {
  kidTraceEnable = vp_Uart1TxSetting == 0 ? 1 : 0;
  v_E2pInitialised = 1;
}
