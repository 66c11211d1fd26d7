// Layer-1 trace wrappers of the DSP driver's burst and measurement commands
// and of their result reads: each calls the driver's function and then, under
// its class bit, records the descriptor it filled or the result it read.
#include "basictypes.h"
#include <cstring>

#include "dsp.h"
#include "l1t.h"

namespace {

// Gives a trace entry its fixed length whatever the size of T: shorter structures are padded and
// longer ones are cut. It tests no class bit, so it is reached through l1t_Command or l1t_Read.
template <typename T>
void l1t_Copy(u8 type, u16 bytes, const T* pp_Record) {
  // Zeroed at each call, so the padding never shows stale stack bytes; `bytes` must not exceed 88.
  u8 a_Buf[88] = {};
  // For the 26-byte record of dsp2_7ReadRxSch with `bytes` 24 this gives 24, and the last two
  // bytes are dropped.
  std::size_t n = sizeof(T) < bytes ? sizeof(T) : bytes;
  // With a null pointer nothing is copied and the entry goes out as zeros at its full length.
  if (pp_Record != nullptr) std::memcpy(a_Buf, pp_Record, n);
  l1t0_0PlayBack(type, bytes, a_Buf);
}

// The class bit is tested before any copy is made, so a disabled class costs one test. Callers run
// the driver function first, so the entry holds the descriptor as the driver left it.
template <typename T>
void l1t_Command(u8 type, u16 bytes, const T* pp_Descriptor) {
  if (v_l1t_SetupTrace & L1T_CLASS_DSP_CMD) l1t_Copy(type, bytes, pp_Descriptor);
}

// Counterpart for results, under the read bit. It must follow the driver's read, which is what
// fills the structure.
template <typename T>
void l1t_Read(u8 type, u16 bytes, const T* pp_Result) {
  if (v_l1t_SetupTrace & L1T_CLASS_DSP_READ) l1t_Copy(type, bytes, pp_Result);
}

}  // namespace

// ---- Measurements --------------------------------------------------------------------------------
void dsp1_0CtrlPowerMeasure(t_dsp_RxParam* pp_Param) {
  DSP1_0CtrlPowerMeasure(pp_Param);
  // The first argument is the record type and the second its length in the trace. In this file
  // command types lie in 16 to 33 and read types in 64 to 74; type 32 is a command number recorded
  // under the read bit.
  l1t_Command(16, 24, pp_Param);
}
void dsp1_3CtrlOptionalPowerMeasure(t_dsp_RxParam* pp_Param) {
  DSP1_3CtrlOptionalPowerMeasure(pp_Param);
  l1t_Command(17, 24, pp_Param);
}
void dsp1_4CtrlInterferenceMeasure(t_dsp_InterfParam* pp_Param) {
  DSP1_4CtrlInterferenceMeasure(pp_Param);
  l1t_Command(18, 16, pp_Param);
}
void dsp1_6CtrlInsertDummyPattern(t_dsp_DummyParam* pp_Param) {
  DSP1_6CtrlInsertDummyPattern(pp_Param);
  l1t_Command(19, 4, pp_Param);
}
void dsp1_1ReadPowerMeasure(t_dsp_PwResult* pp_Result) {
  DSP1_1ReadPowerMeasure(pp_Result);
  // Just the first 4 bytes of the result are kept, or fewer with zero padding if the structure is
  // smaller.
  l1t_Read(64, 4, pp_Result);
}
void dsp1_5ReadInterferenceMeasure(t_dsp_InterfResult* pp_Result) {
  DSP1_5ReadInterferenceMeasure(pp_Result);
  l1t_Read(65, 16, pp_Result);
}

// ---- Synchronisation bursts ------------------------------------------------------------------------
void dsp2_0CtrlStopSearchFch(t_dsp_RxParam* pp_Param) {
  DSP2_0CtrlStopSearchFch(pp_Param);
  l1t_Command(20, 24, pp_Param);
}
void dsp2_1CtrlStartSearchFch(t_dsp_RxParam* pp_Param) {
  DSP2_1CtrlStartSearchFch(pp_Param);
  l1t_Command(21, 24, pp_Param);
}
void dsp2_2CtrlContSearchFch(t_dsp_RxParam* pp_Param) {
  DSP2_2CtrlContSearchFch(pp_Param);
  l1t_Command(22, 24, pp_Param);
}
void dsp2_4CtrlMeasureFreq(t_dsp_RxParam* pp_Param) {
  DSP2_4CtrlMeasureFreq(pp_Param);
  l1t_Command(23, 24, pp_Param);
}
void dsp2_6CtrlRxSch(t_dsp_RxParam* pp_Param) {
  DSP2_6CtrlRxSch(pp_Param);
  l1t_Command(24, 24, pp_Param);
}
void dsp2_3ReadSearchFch(t_dsp_SearchFch* pp_Result) {
  DSP2_3ReadSearchFch(pp_Result);
  l1t_Read(66, 4, pp_Result);
}
void dsp2_5ReadRxSchImmediate(t_dsp_RxSchImmediate* pp_Result) {
  DSP2_5ReadRxSchImmediate(pp_Result);
  l1t_Read(67, 16, pp_Result);
}
// The first 24 bytes of the 26-byte record.
void dsp2_7ReadRxSch(t_dsp_RxSch* pp_Result) {
  DSP2_7ReadRxSch(pp_Result);
  l1t_Read(68, 24, pp_Result);
}

// Makes no driver call: it records what the caller passes, so the caller must have filled the
// result beforehand. With the read bit off it has no effect.
void dsp2_10ReadMeasureFreq(const t_dsp_MeasureFreq* pp_Result) { l1t_Read(70, 4, pp_Result); }

// ---- Access burst and control-channel bursts ------------------------------------------------------
void dsp3_0CtrlTxRach(t_dsp_TxRachParam* pp_Param) {
  DSP3_0CtrlTxRach(pp_Param);
  l1t_Command(26, 12, pp_Param);
}
// The block's 23 bytes and a zero byte.
void dsp5_0CtrlEncodeCch(const u8* pp_Block) {
  DSP5_0CtrlEncodeCch(pp_Block);
  // l1t_Command does not fit here: the pointer is to u8, so sizeof(T) would be 1 and just the
  // first byte of the block would be recorded.
  if (!(v_l1t_SetupTrace & L1T_CLASS_DSP_CMD)) return;
  u8 a_Buf[24] = {};
  // A null block leaves the buffer zeroed, and the entry is still written with 24 bytes.
  if (pp_Block != nullptr) std::memcpy(a_Buf, pp_Block, DSP_CCH_BLOCK_BYTES);
  l1t0_0PlayBack(27, sizeof a_Buf, a_Buf);
}
void dsp5_1CtrlRxNormalBurst(t_dsp_RxParam* pp_Param) {
  DSP5_1CtrlRxNormalBurst(pp_Param);
  l1t_Command(28, 24, pp_Param);
}
void dsp5_2CtrlTxNormalBurst(t_dsp_TxParam* pp_Param) {
  DSP5_2CtrlTxNormalBurst(pp_Param);
  l1t_Command(29, 16, pp_Param);
}
void dsp5_3CtrlAllowDRX(t_dsp_AllowDRX* pp_Param) {
  DSP5_3CtrlAllowDRX(pp_Param);
  l1t_Command(30, 4, pp_Param);
}
void dsp5_7CtrlTrigDecodeRxBlock(u8 vp_SubChannelType) {
  DSP5_7CtrlTrigDecodeRxBlock(vp_SubChannelType);
  // The argument is a single byte, so its own address serves as the record and no buffer is
  // needed.
  if (v_l1t_SetupTrace & L1T_CLASS_DSP_CMD) l1t0_0PlayBack(31, 1, &vp_SubChannelType);
}
void dsp5_10CtrlRxNormalBurstIdle52(t_dsp_RxParam* pp_Param) {
  DSP5_10CtrlRxNormalBurstIdle52(pp_Param);
  l1t_Command(33, 24, pp_Param);
}
// A lone type byte under the read class.
void dsp5_9CtrlResetCchBuff() {
  DSP5_9CtrlResetCchBuff();
  if (v_l1t_SetupTrace & L1T_CLASS_DSP_READ) l1t0_0PlayBack(32, 0, nullptr);
}
void dsp5_4ReadRx_NB_Info(t_dsp_Rx_NB_Info* pp_Result) {
  DSP5_4ReadRx_NB_Info(pp_Result);
  l1t_Read(72, 12, pp_Result);
}
void dsp5_5ReadRx_NB_Decode(t_dsp_Rx_NB_Decode* pp_Result) {
  DSP5_5ReadRx_NB_Decode(pp_Result);
  l1t_Read(73, 40, pp_Result);
}
bool dsp5_6ReadDtxUsed() {
  // The driver is asked once and the answer kept, so the value recorded and the value returned are
  // the same.
  bool v_Used = DSP5_6ReadDtxUsed();
  if (v_l1t_SetupTrace & L1T_CLASS_DSP_READ) {
    const u8 v_Byte = v_Used ? 1 : 0;
    l1t0_0PlayBack(74, 1, &v_Byte);
  }
  // Returned whether or not the read class is traced; tracing must not change the answer.
  return v_Used;
}
