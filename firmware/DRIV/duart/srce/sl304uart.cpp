// SL3's UART0 glue: the dual UART set-up, frame reception in two DMA steps
// (header, then body and checksum) and the end of transmission.
#include <cstring>

#include "duartpriv.h"

// Receives frames into one fixed buffer and passes complete ones to the SL3 process as messages.
// Each reception end advances the state in s_sl3_Rx, which gives the offset and count of the next
// read, and then starts that read. The end of a transmission only raises an event for the task.
// p_sl3_Uart0ConnexionId is null while the UART is closed, and both reception and closing test it.
alignas(SL3_RX_BUFFER_SIZE) u8 DSL_BUFFER_Base[SL3_RX_BUFFER_SIZE];
t_duart_services* p_sl3_Uart0ConnexionId;

namespace {

t_sl3_Rx s_sl3_Rx;

void sl304_StartReception() {
  if (p_sl3_Uart0ConnexionId == nullptr) return;
  dua2Rx_2Read(p_sl3_Uart0ConnexionId, s_sl3_Rx.v_Count, DSL_BUFFER_Base + s_sl3_Rx.v_Offset);
}

// End of a reception step (interrupt level).
void sl304_10EndOfRx() {
  // sl304_21RxDone returns false for a header, for skipped bytes and for a refused length; the
  // change in this counter singles out the last.
  u32 v_TooLong = s_sl3_RxStats.v_TooLong;
  if (sl304_21RxDone(&s_sl3_Rx, DSL_BUFFER_Base)) {
    // The length covers the whole frame: a payload of 1 byte takes a read of 4, then a read of 2,
    // and gives 6.
    u16 n = s_sl3_Rx.v_FrameLength;
    // When no block is free, the frame is counted and dropped, and reception goes on.
    auto* m = static_cast<t_MsgHeader*>(RtkGetFittingMemoryNoTrap(static_cast<u16>(sizeof(t_MsgHeader) + n)));
    if (m) {
      // Copied before the next read starts, because that read writes over the same buffer.
      std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), DSL_BUFFER_Base, n);
      m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + n);
      duart_Send(PROCESS_SL3, PROCESS_SL3, SL3_DATA_IND, m);
    } else {
      ++s_sl3_RxStats.v_NoMemory;
      duart_Report(SL3_ERR_RX_NO_MEMORY);
    }
    duart_SleepForbid(DPW_SLEEP_UART_RX, false);
    dua4Misc_1ActivateMatching(p_sl3_Uart0ConnexionId);
  } else if (s_sl3_RxStats.v_TooLong != v_TooLong) {
    duart_Report(SL3_ERR_RX_TOO_LONG);
  }
  sl304_StartReception();
}

// The start byte forbids sleep until the frame is complete, a line error occurs or the UART is
// opened or closed.
void sl304_11Matching() { duart_SleepForbid(DPW_SLEEP_UART_RX, true); }

// A line error ended the reception: start again with a header.
void sl304_12Error(u8) {
  ++s_sl3_RxStats.v_LineErrors;
  duart_SleepForbid(DPW_SLEEP_UART_RX, false);
  dua4Misc_1ActivateMatching(p_sl3_Uart0ConnexionId);
  // Discards what was received of the frame; the next read is a fresh four-byte header at offset
  // 0.
  sl304_20RxStart(&s_sl3_Rx);
  sl304_StartReception();
}

// Releasing the block and choosing the next frame are left to sl301_05SemAll_FrameSentInd.
void sl304_13EndOfTx() { RtkSetEvent(DUART_TASK, SL3_EVENT_FRAME_SENT); }

void sl304_00SetDuartParameters(t_duart_configuration* c) {
  std::memset(c, 0, sizeof *c);
  c->v_UartID = UART0;
  c->v_UartConfig = {false, t_duart_NbBits::DataBits8, t_duart_Parity::None, t_duart_Stop::One};
  // Read at each opening, which is how a reopening takes up a new speed.
  c->v_Speed = sl304_Uart0Speed();
  c->v_MatchConfig = {SL3_BEGIN_OF_FRAME, sl304_11Matching, nullptr};
  c->v_RxMode.v_Mode = t_duart_Mode::DMA_Linear;
  c->v_RxMode.v_RxModeParameter.s_Linear = {sl304_10EndOfRx, sl304_10EndOfRx, nullptr, nullptr};
  c->v_TxMode = {t_duart_Mode::DMA_Linear, sl304_13EndOfTx, nullptr};
  c->v_FlowControlConfig = {t_duart_FlowMode::NoFlowControl, 0};
  c->v_ErrorConfig = {true, true, sl304_12Error};
  c->v_IT_Stat = {DUA_IT_FAST, 1};
  c->v_IT_Tx = {DUA_IT_FAST, 1};
  c->v_IT_Rx = {DUA_IT_NORMAL, 4};
}

}  // namespace

void sl304_01OpenUart0() {
  t_duart_configuration c;
  sl304_00SetDuartParameters(&c);
  p_sl3_Uart0ConnexionId = dua1Init_1Open(&c);
  if (p_sl3_Uart0ConnexionId == nullptr) return;
  duart_SleepForbid(DPW_SLEEP_UART_RX, false);
  dua4Misc_1ActivateMatching(p_sl3_Uart0ConnexionId);
  // The engine must be reset before the first read, which takes its offset and count from it.
  sl304_20RxStart(&s_sl3_Rx);
  sl304_StartReception();
}

void sl304_02CloseUart0() {
  if (p_sl3_Uart0ConnexionId == nullptr) return;
  dua1Init_2Close(p_sl3_Uart0ConnexionId);
  p_sl3_Uart0ConnexionId = nullptr;
  duart_SleepForbid(DPW_SLEEP_UART_RX, false);
}

// The block is not copied here, so the caller keeps it until the frame-sent event.
void sl304_03WriteFrame(u8* pp_Frame, u16 vp_Length) { dua3Tx_1Write(p_sl3_Uart0ConnexionId, vp_Length, pp_Frame); }

// ---- helpers shared with the serial data link ----
t_MsgHeader* duart_NewMsg(u16 vp_Body) {
  u16 v_Len = static_cast<u16>(sizeof(t_MsgHeader) + vp_Body);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(v_Len));
  std::memset(m, 0, v_Len);
  // Set after the clearing, which covers the header too.
  m->v_Length = v_Len;
  return m;
}

void duart_Send(u8 vp_From, u8 vp_To, u16 vp_Op, t_MsgHeader* pp_Msg) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, vp_From), Rtk_Identity(0, vp_To), vp_Op, pp_Msg);
}

void duart_SleepForbid(u32 vp_Bit, bool vp_Set) {
  // The bit field is changed from interrupt callbacks as well as from the process, so the
  // read-modify-write must not be interrupted.
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  if (vp_Set)
    v_dpw_SleepBitField |= vp_Bit;
  else
    v_dpw_SleepBitField &= ~vp_Bit;
  mc_rtk_restore_all_int(w);
}

void duart_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }
