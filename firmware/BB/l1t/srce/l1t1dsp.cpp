// Layer-1 trace wrappers of the DSP driver's commands and reads: each calls
// the driver's function and then records what it was given or what it read.
#include "basictypes.h"
#include <cstring>

#include "dsp.h"
#include "l1t.h"

namespace {

// Record types of the wrappers.
constexpr u8 L1T_DSP_START_TCH = 34, L1T_DSP_STOP_TCH = 35, L1T_DSP_CHANGE_MODE = 36, L1T_DSP_ENCODE_FACCH = 37,
             L1T_DSP_START_PDTCH = 38, L1T_DSP_STOP_PDTCH = 39, L1T_DSP_START_FULL_PCCCH = 40,
             L1T_DSP_READ_DECODE_TCH = 75;
// The type number does not carry the class: each wrapper tests its own bit, so a new type needs
// both a number here and the matching test in its wrapper.
constexpr u8 L1T_DSP_INIT_ALL = 41, L1T_DSP_USE_DTX = 42, L1T_DSP_SET_TX_POWER = 43, L1T_DSP_ADJUST_TOI = 44,
             L1T_DSP_ADJUST_FOI = 45, L1T_DSP_DC_OFFSET = 46, L1T_DSP_CIPHER_INIT = 47, L1T_DSP_READ_DC_OFFSET = 76;

// A record of `bytes` bytes from a record in memory: the bytes it has, zero
// bytes beyond its size.
template <typename T>
void l1t_Record(u8 type, u16 bytes, const T* pp_Record) {
  // The buffer bounds `bytes` at 88, the length dsp6_5ReadDecodeTch passes; a longer record needs
  // a larger buffer first.
  u8 a_Buf[88] = {};
  // The smaller of the two sizes is copied, so a structure larger than `bytes` is cut at its end.
  std::size_t n = sizeof(T) < bytes ? sizeof(T) : bytes;
  // A null record still produces an entry of the full length, all zeros.
  if (pp_Record != nullptr) std::memcpy(a_Buf, pp_Record, n);
  l1t0_0PlayBack(type, bytes, a_Buf);
}

// The mask is read at each call, so a change of v_l1t_SetupTrace takes effect from the next
// command.
bool l1t_Commands() { return (v_l1t_SetupTrace & L1T_CLASS_DSP_CMD) != 0; }
bool l1t_Reads() { return (v_l1t_SetupTrace & L1T_CLASS_DSP_READ) != 0; }

}  // namespace

void dsp0_1CtxTime(t_dsp_Time* pp_time) { DSP0_1CtxTime(pp_time); }
void dsp0_3Send() { DSP0_3Send(); }

void dsp6_0CtrlStartTch(t_dsp_StartTch* pp_Tch) {
  DSP6_0CtrlStartTch(pp_Tch);
  // Recorded after the driver call, so the entry shows the structure as the driver left it,
  // including fields it may have filled through the non-const pointer.
  if (l1t_Commands()) l1t_Record(L1T_DSP_START_TCH, 20, pp_Tch);
}

void dsp6_1CtrlStopTch(const t_dsp_StopTch* pp_Tch) {
  DSP6_1CtrlStopTch(pp_Tch);
  if (l1t_Commands()) l1t_Record(L1T_DSP_STOP_TCH, 4, pp_Tch);
}

void dsp6_2CtrlChangeChannelMode(t_dsp_StartTch* pp_Tch) {
  DSP6_2CtrlChangeChannelMode(pp_Tch);
  if (l1t_Commands()) l1t_Record(L1T_DSP_CHANGE_MODE, 20, pp_Tch);
}

void dsp6_4CtrlEncodeFacch(const u8* pp_Block) {
  DSP6_4CtrlEncodeFacch(pp_Block);
  // The block goes to the trace directly, without l1t_Record's buffer; a null block therefore
  // leaves no entry instead of a zeroed one.
  if (l1t_Commands() && pp_Block != nullptr) l1t0_0PlayBack(L1T_DSP_ENCODE_FACCH, 24, pp_Block);
}

void dsp6_5ReadDecodeTch(t_dsp_DecodeTch* pp_Result) {
  DSP6_5ReadDecodeTch(pp_Result);
  // The read has to come first: recording before it would store the previous contents of the
  // result.
  if (l1t_Reads()) l1t_Record(L1T_DSP_READ_DECODE_TCH, 88, pp_Result);
}

void dsp6_6CtrlStartPDTCH(const t_dsp_StartPacketTransfer* pp_Param) {
  DSP6_6CtrlStartPDTCH(pp_Param);
  if (l1t_Commands()) l1t_Record(L1T_DSP_START_PDTCH, 16, pp_Param);
}

void dsp6_7CtrlStopPDTCH(u8 vp_ChannelType) {
  DSP6_7CtrlStopPDTCH(vp_ChannelType);
  if (l1t_Commands()) l1t0_0PlayBack(L1T_DSP_STOP_PDTCH, 1, &vp_ChannelType);
}

void dsp6_8CtrlStartFullPCCCH(const t_dsp_StartPacketTransfer* pp_Param) {
  DSP6_8CtrlStartFullPCCCH(pp_Param);
  if (l1t_Commands()) l1t_Record(L1T_DSP_START_FULL_PCCCH, 16, pp_Param);
}

void dsp7_0InitAll(u8 vp_Mode) {
  DSP7_0InitAll(vp_Mode);
  // Written whatever the class bits are, unlike the other commands here.
  l1t0_0PlayBack(L1T_DSP_INIT_ALL, 1, &vp_Mode);
}

void dsp7_1CtrlUseDtx(bool vp_UseDtx) {
  DSP7_1CtrlUseDtx(vp_UseDtx);
  if (!l1t_Commands()) return;
  // The flag becomes an explicit 0 or 1, so the entry does not depend on how bool is stored.
  const u8 v_Byte = vp_UseDtx ? 1 : 0;
  l1t0_0PlayBack(L1T_DSP_USE_DTX, 1, &v_Byte);
}

void dsp7_2CtrlSetTxPower(const t_dsp_CtrlSetPower* pp_Power) {
  DSP7_2CtrlSetTxPower(pp_Power);
  if (l1t_Commands()) l1t_Record(L1T_DSP_SET_TX_POWER, 12, pp_Power);
}

void dsp7_3CtrlAdjustToi(s16 vp_Delta) {
  DSP7_3CtrlAdjustToi(vp_Delta);
  if (!l1t_Commands()) return;
  // Going through u16 keeps the two's complement bits, and the high byte is stored first: -2
  // becomes 0xFFFE and is recorded as FF FE.
  const u16 v_Raw = static_cast<u16>(vp_Delta);
  const u8 a_Bytes[2] = {static_cast<u8>(v_Raw >> 8), static_cast<u8>(v_Raw)};
  l1t0_0PlayBack(L1T_DSP_ADJUST_TOI, 2, a_Bytes);
}

void dsp7_4CtrlAdjustFoi(const t_dsp_CtrlAdjustFoi* pp_Foi) {
  DSP7_4CtrlAdjustFoi(pp_Foi);
  if (l1t_Commands()) l1t_Record(L1T_DSP_ADJUST_FOI, 4, pp_Foi);
}

void dsp7_5CtrlDcOffsetMeasure(t_dsp_DcParam* pp_Param) {
  DSP7_5CtrlDcOffsetMeasure(pp_Param);
  if (l1t_Commands()) l1t_Record(L1T_DSP_DC_OFFSET, 8, pp_Param);
}

void dsp7_6ReadDcOffsetMeasure(const t_dsp_DcOffsetMeasure* pp_Result) {
  DSP7_6ReadDcOffsetMeasure(pp_Result);
  if (l1t_Reads()) l1t_Record(L1T_DSP_READ_DC_OFFSET, 8, pp_Result);
}

void dsp7_8CtrlCipherInit(const t_dsp_CipherInit* pp_Cipher) {
  DSP7_8CtrlCipherInit(pp_Cipher);
  // The null test protects the structure copy below, which dereferences the pointer; a null
  // argument leaves no entry.
  if (!l1t_Commands() || pp_Cipher == nullptr) return;
  // The key never reaches the trace: the area goes to data flash after a blocking error.
  t_dsp_CipherInit s_Masked = *pp_Cipher;
  // Only the local copy is cleared, after the driver has received the caller's structure, which
  // stays unchanged.
  std::memset(s_Masked.CipherKey, 0, sizeof s_Masked.CipherKey);
  l1t_Record(L1T_DSP_CIPHER_INIT, 16, &s_Masked);
}
