// Codec start-up values, command building and the audio parameters.
#include <cstddef>

#include "basictypes.h"
#include "bai_priv.h"
#include "din3def.h"
#include "dspif.h"

// Audio parameters: the audio section's gains and receive volumes per accessory.
t_bai_ModeGains v_bai_Gains_normal = {0x18, 0x10, 0x54};
// The last byte holds two analog gains: 0x43 gives 3 for levels 0 to 5 and 4 from level 6 up.
t_bai_ModeGains v_bai_Gains_headset = {0x1C, 0x0C, 0x43};
t_bai_ModeGains v_bai_Gains_carkit = {0x14, 0x08, 0x32};
t_bai_ModeGains v_bai_Gains_HDCK = {0x14, 0x08, 0x32};
t_bai_ModeGains v_bai_Gains_handsfree = {0x16, 0x0A, 0x65};
t_bai_ModeGains v_bai_Gains_earcarkit = {0x18, 0x0C, 0x43};
t_bai_ModeGains v_bai_Gains_loudspk = {0x12, 0x14, 0x76};
t_bai_ModeGains v_bai_Gains_melody = {0x3F, 0x14, 0x76};
u8 v_bai_TxBoost_normal = 1, v_bai_TxBoost_headset = 0, v_bai_TxBoost_carkit = 0, v_bai_TxBoost_loudspk = 1,
   v_bai_TxBoost_melody = 0;
// BAI0_0InitCodecRegisters shifts the normal setting into bits 9 and 10 of the manage state, so it
// must stay within 0 to 3.
u8 v_bai_equaliser_normal = 1, v_bai_equaliser_headset = 2, v_bai_equaliser_carkit = 0, v_bai_equaliser_earcarkit = 2,
   v_bai_equaliser_loudspk = 3, v_bai_equaliser_melody = 3;
u8 v_bai_SIDEPGA = 0x2A;
// Built-in tone levels (8,192 on the earpiece and car kits, 5,376 on the headset, 12,288 on the loudspeaker).
u8 a_bai_DTMF_normal = 7, a_bai_DTMF_headset = 5, a_bai_DTMF_carkit = 7, a_bai_DTMF_earcarkit = 7,
   a_bai_DTMF_loudspk = 11;
u16 v_bai_FoiInit = 0x0E10;
u16 v_pa_TxBIEN0_Default = 0x0A5C;
u8 a_bai_RXVOL_level_normal[BAI_RXVOL_LEVELS] = {40, 36, 32, 28, 24, 20, 16, 12, 8, 6, 4, 2, 1, 1, 1, 1};
u8 a_bai_RXVOL_level_headset[BAI_RXVOL_LEVELS] = {44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 6, 4, 2, 2, 2, 2};
u8 a_bai_RXVOL_level_carkit[BAI_RXVOL_LEVELS] = {38, 34, 30, 26, 22, 18, 14, 10, 6, 4, 2, 1, 1, 1, 1, 1};
u8 a_bai_RXVOL_level_earcarkit[BAI_RXVOL_LEVELS] = {42, 38, 34, 30, 26, 22, 18, 14, 10, 8, 6, 4, 2, 2, 2, 2};
u8 a_bai_RXVOL_level_loudspk[BAI_RXVOL_LEVELS] = {36, 32, 28, 24, 20, 16, 12, 8, 4, 2, 1, 0, 0, 0, 0, 0};
u8 a_bai_RXVOL_level_melodyspk[BAI_RXVOL_LEVELS] = {36, 30, 26, 22, 18, 14, 10, 6, 3, 1, 0, 0, 0, 0, 0, 0};
u16 a_bai_VCGain_normal[5] = {0x0800, 0x0A00, 0x0C00, 0x0E00, 0x1000};
u16 a_bai_VCGain_headset[5] = {0x0700, 0x0900, 0x0B00, 0x0D00, 0x0F00};
u16 a_bai_VCGain_earcarkit[5] = {0x0600, 0x0800, 0x0A00, 0x0C00, 0x0E00};

u8 v_bai_AudioMode = 10;
u8 v_bai_level = 0;
u16 v_bai_AudioManage_state = 0;
u8 v_bai_AudioTXPGA_gain = 0, v_bai_AudioRXPGA_gain = 0, v_bai_AudioAnalog_gain = 0, v_bai_LastAnalog_gain = 0xFF;
u16 a_bai_later_tab[BAI_LATER_HALVES];
u8 v_bai_nb_sci_later = 0;
u8 v_bai_nb_wait_frame = 0;
u8 v_bai_AudioClosingRequest = 0;
u8 v_bai_save_AudioRequested = 0;
u8 v_bai_startup_by_reset = 0;
st_bai_QMBReg s_bai_QMB4425Reg = {0, 0};

// Must run before the first add: only the count is set, and the halves keep whatever they held.
void bai_CmdInit(t_bai_SciCmd* pp_Cmd) { pp_Cmd->v_NbWords = 0; }

void bai_CmdAddWord(t_bai_SciCmd* pp_Cmd, u32 vp_Word) {
  if (pp_Cmd->v_NbWords >= BAI_MAX_WORDS) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, BAI_ERR_COMMAND_FULL);
    return;
  }
  // The high half goes first. Bank 0xE9, register 4 and data 8 make the word 0x0CA808E9, stored as
  // 0x0CA8 and 0x08E9.
  pp_Cmd->a_Halves[2 * pp_Cmd->v_NbWords] = static_cast<u16>(vp_Word >> 16);
  pp_Cmd->a_Halves[2 * pp_Cmd->v_NbWords + 1] = static_cast<u16>(vp_Word);
  ++pp_Cmd->v_NbWords;
}

void bai_CmdAdd(t_bai_SciCmd* pp_Cmd, u8 vp_Bank, u8 vp_Register, u16 vp_Data) {
  bai_CmdAddWord(pp_Cmd, bai_ControlWord(vp_Bank, vp_Register, vp_Data));
}

namespace {
// True when n more words fit in the half of the driver's buffer that p fills
// (the driver hands the halves over in turn). A buffer outside the driver's
// arrays is its owner's to size.
bool bai_Room(const u16* p, std::size_t n, const u16* pp_Base, std::size_t vp_Half) {
  // The address just past the second half still counts as the driver's own, so a completely filled
  // buffer yields no room instead of skipping the check.
  if (p < pp_Base || p > pp_Base + 2 * vp_Half) return true;
  const u16* end = p < pp_Base + vp_Half ? pp_Base + vp_Half : pp_Base + 2 * vp_Half;
  return p + n <= end;
}
}  // namespace

// Appends the command as a four-word header and its halves. Interrupts stay off from reading the
// shared buffer pointer to storing its new value, so no other writer can land in the same place.
// Twelve words make 24 halves: the header is 0x21C, the job, 36, and 12 unless vp_Count overrides
// it.
void bai_CmdAppend(const t_bai_SciCmd* pp_Cmd, u16 vp_Job, u16 vp_Count) {
  const u16 v_Halves = static_cast<u16>(2 * pp_Cmd->v_NbWords);
  u32 v_Saved = mc_rtk_save_disable_int();
  u16* p = p_dsp_SciBuffPtr;
  if (!bai_Room(p, v_Halves + 4u, a_dsp_SciBuffer, DSP_SCI_HALF)) {
    // Nothing handed the buffer over since it filled: the command cannot be written.
    mc_rtk_restore_int(v_Saved);
    // Reported only after the interrupt state is restored, to keep the error handler out of the
    // locked section. The whole command is dropped, not part of it.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, BAI_ERR_BUFFER_FULL);
    return;
  }
  *p++ = static_cast<u16>(0x200 | (v_Halves + 4));
  *p++ = vp_Job;
  *p++ = static_cast<u16>(3 * pp_Cmd->v_NbWords);
  *p++ = vp_Count != 0 ? vp_Count : pp_Cmd->v_NbWords;
  for (u16 i = 0; i < v_Halves; ++i) *p++ = pp_Cmd->a_Halves[i];
  p_dsp_SciBuffPtr = p;
  mc_rtk_restore_int(v_Saved);
}

// Appends a memory write of one value. The low byte of 0x107 equals the record's 7 words, and the
// pointer moves only after all of them are in place.
void bai_DspWrite(u16 vp_Address, u16 vp_Value) {
  u32 v_Saved = mc_rtk_save_disable_int();
  u16* p = p_dsp_TxBuffPtr;
  if (!bai_Room(p, 7u + 1u, a_dsp_TxBuffer, DSP_TX_HALF)) {  // one word stays for the end marker
    mc_rtk_restore_int(v_Saved);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, BAI_ERR_BUFFER_FULL);
    return;
  }
  const u16 a_Record[] = {0x107, v_dsp_JobId, 0xBC, vp_Address, 0, 1, vp_Value};
  for (u16 w : a_Record) *p++ = w;
  p_dsp_TxBuffPtr = p;
  mc_rtk_restore_int(v_Saved);
}

// Works like bai_DspWrite, but the record carries a second data word, a fixed 6, and so grows to 8
// words.
void bai_DspWriteFeature(u16 vp_Address, u16 vp_Value) {
  u32 v_Saved = mc_rtk_save_disable_int();
  u16* p = p_dsp_TxBuffPtr;
  if (!bai_Room(p, 8u + 1u, a_dsp_TxBuffer, DSP_TX_HALF)) {  // one word stays for the end marker
    mc_rtk_restore_int(v_Saved);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, BAI_ERR_BUFFER_FULL);
    return;
  }
  const u16 a_Record[] = {0x108, v_dsp_JobId, 0xBC, vp_Address, 0, 2, vp_Value, 6};
  for (u16 w : a_Record) *p++ = w;
  p_dsp_TxBuffPtr = p;
  mc_rtk_restore_int(v_Saved);
}

// Builds 12 control words, within the limit of 20, in a local command and appends them as one
// record, so they stay together and in this order.
void BAI0_0InitCodecRegisters() {
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  bai_CmdAdd(&v_Cmd, BAI_BANK_E9, 4, 8);
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 1, 0);
  // The value is wider than the 9-bit data field, so it takes two writes to the same register:
  // 0x0A5C goes out as 0x5C, then as 0x10A, where bit 8 tells the upper part from the lower.
  bai_CmdAdd(&v_Cmd, BAI_BANK_RF, 3, v_pa_TxBIEN0_Default & 0xFF);
  bai_CmdAdd(&v_Cmd, BAI_BANK_RF, 3, 0x100 | ((v_pa_TxBIEN0_Default >> 8) & 0x0F));
  // The AFC DAC word carries the whole 16-bit start value as register and data.
  bai_CmdAddWord(&v_Cmd, 0x0C000000u | (static_cast<u32>(v_bai_FoiInit) << 8) | BAI_BANK_AFC);
  // For 0x0E10 the word just added is 0x0C0E1029; DAC2 records the same start value.
  s_bai_QMB4425Reg.DAC2 = v_bai_FoiInit;
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 6, 1);
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 4, 2);
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 5, 2);
  bai_CmdAdd(&v_Cmd, BAI_BANK_E9, 0, 2);
  bai_CmdAdd(&v_Cmd, BAI_BANK_EQUALISER, 6, v_bai_equaliser_normal);
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 3, v_bai_SIDEPGA & 63);
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 2, 0x20);
  // The append and the state change share one locked section, so no interrupt handler sees one
  // without the other.
  u32 v_Saved = mc_rtk_save_disable_int();
  bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  v_bai_AudioMode = 10;
  // 0x182 is side tone, closing done and transmit boost; equaliser 1 adds 0x200, giving 0x382.
  v_bai_AudioManage_state = static_cast<u16>(v_bai_equaliser_normal * 512 + 0x182);
  v_bai_LastAnalog_gain = 0xFF;
  // Any halves still deferred from before the start-up are discarded.
  v_bai_nb_sci_later = 0;
  v_bai_startup_by_reset = 1;
  mc_rtk_restore_int(v_Saved);
}

void BAI0_1NullProcedure(u16, u8) {}
