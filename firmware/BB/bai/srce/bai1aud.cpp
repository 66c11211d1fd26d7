// Audio paths per mode, gains, receive level, closing, channel and test-tool access.
#include "basictypes.h"
#include "bai_priv.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "dspif.h"
#include "hauif.h"
#include "hw.h"

namespace {

// Turns an audio mode, a direction and a level into codec control words and DSP memory writes. An
// opening works out the wanted switch word, compares it with v_bai_AudioManage_state and sends
// switch words for the differences, while a level change touches the compressor, the feature gain
// and the receive volume. Closing takes two calls: BAI1_2CtrlSetAudioOFF records the request and
// sets the waits, and BAI1_2CtrlSetAudioOFFBis builds the closing words. Commands are built with
// interrupts disabled, so the recorded state and the words sent change together.
constexpr u32 kAudioControlPort = 0xFFFF840A;
constexpr u16 kAudioDisableBit = 0x0800;
constexpr u32 kSleepAudioClosing = 0x04000000;
constexpr u16 kDspRxVolume = 0xB121;
constexpr u16 kDspTxVolume = 0xB122;
constexpr u16 kDspFeatureLevel = 0xB097;

// Mode-set bits: 10..0 except 6.
constexpr u16 kModeBits = 0x07BF;

// A null result is how BAI1_0CtrlSetAudioOnMode recognises an unknown mode, so a new mode needs a
// case here as well as in bai_ModeSwitchBits.
const t_bai_ModeGains* bai_ModeGains(u8 vp_Mode) {
  switch (vp_Mode) {
    case 0:
      return &v_bai_Gains_normal;
    case 1:
    case 6:
      return &v_bai_Gains_headset;
    case 2:
    case 3:
    case 8:
      return &v_bai_Gains_carkit;
    case 4:
      return &v_bai_Gains_HDCK;
    case 5:
      return &v_bai_Gains_handsfree;
    case 9:
      return &v_bai_Gains_earcarkit;
    case 11:
      return &v_bai_Gains_loudspk;
    case 15:
      return &v_bai_Gains_melody;
    default:
      return nullptr;
  }
}

// The equaliser number takes bits 9 and 10 of the switch word: 3 gives 0x0600. Higher bits of the
// setting are dropped.
u16 bai_EqBits(u8 vp_Eq) { return static_cast<u16>((vp_Eq & 3u) << 9); }
u16 bai_Boost(u8 vp_Boost) { return vp_Boost ? BAI_TX_BOOST : 0; }

// Switch bits a mode sets (step 4 of an opening).
u16 bai_ModeSwitchBits(u8 vp_Mode) {
  // Each constant is one bit of the switch word, named by its position. Mode 5 with equaliser 0,
  // for example, gives b1 | b5 = 0x0022.
  constexpr u16 b0 = 1, b1 = 2, b2 = 4, b3 = 8, b4 = 16, b5 = 32, b7 = 128, b8 = 256;
  switch (vp_Mode) {
    case 0:
      return bai_EqBits(v_bai_equaliser_normal) | bai_Boost(v_bai_TxBoost_normal) | b2 | b3 | b7 | b8;
    case 1:
    case 6:
      return bai_EqBits(v_bai_equaliser_headset) | bai_Boost(v_bai_TxBoost_headset) | b0 | b2 | b3 | b7 | b8;
    case 2:
    case 3:
      return bai_EqBits(v_bai_equaliser_carkit) | b0 | b4 | b7;
    case 4:
      return bai_EqBits(v_bai_equaliser_carkit) | b1 | b4 | b7;
    case 5:
      return bai_EqBits(v_bai_equaliser_earcarkit) | b1 | b5;
    case 8:
      return bai_EqBits(v_bai_equaliser_carkit) | bai_Boost(v_bai_TxBoost_carkit) | b4 | b7;
    case 9:
      return bai_EqBits(v_bai_equaliser_earcarkit) | b1 | b2 | b3 | b7 | b8;
    case 11:
      return bai_EqBits(v_bai_equaliser_loudspk) | bai_Boost(v_bai_TxBoost_loudspk) | b2 | b3 | b7;
    case 15:
      return bai_EqBits(v_bai_equaliser_melody) | bai_Boost(v_bai_TxBoost_melody) | b2 | b3 | b7;
    default:
      return 0;
  }
}

// Deferred output-switch write: sent by the DSP driver one frame later.
void bai_Later(u32 vp_Word) {
  // Room for both halves is checked before either is stored, so a word is dropped whole and never
  // left half written.
  if (v_bai_nb_sci_later + 2u > BAI_LATER_HALVES) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, BAI_ERR_LATER_FULL);
    return;
  }
  // The high half goes first: 0x12345678 is stored as 0x1234, then 0x5678.
  a_bai_later_tab[v_bai_nb_sci_later++] = static_cast<u16>(vp_Word >> 16);
  a_bai_later_tab[v_bai_nb_sci_later++] = static_cast<u16>(vp_Word);
  v_bai_nb_wait_frame = 1;
}

}  // namespace

// Mode 6 counts as kind 2 here, although bai_ModeGains gives it the headset gains.
u8 bai_ModeKind(u8 vp_Mode) {
  if (vp_Mode == 5 || vp_Mode == 11) return 0;
  if (vp_Mode == 1) return 1;
  return 2;
}

// Picks the curve by kind of mode and level step, then leaves the change to the DSP driver through
// flags. A step without a curve asks for a stop, but only if compression is on.
void bai_ChooseCompressor(u8 vp_Mode, u8 vp_Level) {
  const u16* p_Table = nullptr;
  // Levels repeat every five steps: level 7 gives step 2, and levels 0, 5 and 10 give step 0,
  // which has no curve in any kind.
  const u8 v_Step = vp_Level % 5;
  switch (bai_ModeKind(vp_Mode)) {
    case 0:
      p_Table = v_Step == 2   ? a_bai_comp_ac2_0606C
                : v_Step == 3 ? a_bai_comp_ac2_LD_2
                : v_Step == 4 ? a_bai_comp_ac2_LD_1
                              : nullptr;
      break;
    case 1:
      p_Table = v_Step == 1   ? a_bai_ac2_WN_55
                : v_Step == 2 ? a_bai_ac2_WN_52
                : v_Step == 3 ? a_bai_ac2_WN_49
                : v_Step == 4 ? a_bai_ac2_HS_01
                              : nullptr;
      break;
    default:
      p_Table = v_Step == 1   ? a_bai_ac2_WN_55
                : v_Step == 2 ? a_bai_ac2_WN_52
                : v_Step == 3 ? a_bai_ac2_WN_49
                : v_Step == 4 ? a_bai_ac2_WN_46
                              : nullptr;
      break;
  }
  if (p_Table != nullptr) {
    // The pointer is set before the flag, so whoever sees the flag finds the new table.
    p_dsp_tab_compression = p_Table;
    v_dsp_update_compression = 1;
  } else if (v_dsp_compression_OnOff) {
    v_dsp_stop_compression = 1;
  }
}

// Modes without a table of their own take the normal one.
const u8* bai_RxVolTable(u8 vp_Mode) {
  switch (vp_Mode) {
    case 1:
      return a_bai_RXVOL_level_headset;
    case 8:
      return a_bai_RXVOL_level_carkit;
    case 9:
      return a_bai_RXVOL_level_earcarkit;
    case 11:
      return a_bai_RXVOL_level_loudspk;
    case 15:
      return a_bai_RXVOL_level_melodyspk;
    default:
      return a_bai_RXVOL_level_normal;
  }
}

// A level beyond the table takes its last entry: the table is never read past its end.
u8 bai_RxVolume(u8 vp_Mode, u8 vp_Level) {
  const u8 v_Index = vp_Level < BAI_RXVOL_LEVELS ? vp_Level : BAI_RXVOL_LEVELS - 1;
  return bai_RxVolTable(vp_Mode)[v_Index];
}

// With the DAI on, the volume only joins the caller's command, which the caller must still append.
// Otherwise it goes straight to the DSP and the command stays as it was.
void bai_WriteRxVolume(t_bai_SciCmd* pp_Cmd, u8 vp_Mode, u8 vp_Level) {
  const u8 v_Volume = bai_RxVolume(vp_Mode, vp_Level);
  if (v_dsp_DAI) {
    bai_CmdAdd(pp_Cmd, BAI_BANK_GAIN, 2, v_Volume & 63);
    return;
  }
  // The volume sits above bit 8 and the low bits hold 2: volume 40 gives 0x5000 | 2 = 0x5002.
  bai_DspWrite(kDspRxVolume, static_cast<u16>((v_Volume << 9) | 2));
  if (vp_Mode == 7) bai_DspWrite(kDspTxVolume, 0x5C02);
}

// Request 1 opens the downlink, 2 the uplink and 3 both. Request and mode are checked before
// interrupts are disabled, so the error returns have nothing to restore and change no state.
void BAI1_0CtrlSetAudioOnMode(u8 vp_mode, u8 vp_AudioRequested, u8 vp_level) {
  if (vp_AudioRequested < 1 || vp_AudioRequested > 3) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, BAI_ERR_UNKNOWN_REQUEST);
    return;
  }
  if (vp_mode == 7) vp_level = 4;
  const t_bai_ModeGains* p_Gains = bai_ModeGains(vp_mode);
  if (p_Gains == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, BAI_ERR_UNKNOWN_MODE);
    return;
  }
  u32 v_Saved = mc_rtk_save_disable_int();
  // A stop still pending is cleared before the compressor is chosen, because bai_ChooseCompressor
  // may raise it again for the new level.
  if (vp_mode == 0) v_dsp_stop_compression = 0;
  // Both comparisons need the previous mode and level, which are overwritten only at the end of
  // the function.
  const bool v_ModeChanged = vp_mode != v_bai_AudioMode;
  const bool v_LevelChanged = vp_level != v_bai_level;
  // A mode change within one kind keeps the curve, since kind and level step alone decide it.
  // Going from mode 0 to mode 9 at the same level leaves the compressor alone.
  if (v_LevelChanged || bai_ModeKind(vp_mode) != bai_ModeKind(v_bai_AudioMode)) bai_ChooseCompressor(vp_mode, vp_level);
  dspif_SetAudioFeatures(vp_mode, vp_level);
  hau3_12PostSetEqualizerReq(vp_mode);

  const u16 v_Old = v_bai_AudioManage_state;
  // Bits outside kModeBits survive a mode change. An old state of 0x08C5 keeps 0x0840, and mode 5
  // with equaliser 0 makes it 0x0862.
  u16 v_New = static_cast<u16>((v_Old & ~kModeBits) | bai_ModeSwitchBits(vp_mode));
  u8 v_Tx = p_Gains->v_TXPGA;
  if (vp_mode == 0 && !v_hau_Call_Active) v_Tx = 63;
  // The whisper gain comes last, so it wins over both the mode's gain and the 63 used in mode 0
  // without a call.
  if (v_Hau_Wisper_OnOff) v_Tx = static_cast<u8>(v_Hau_Wisper_TxPGA);
  // One byte holds two analog gains: the low half serves levels 0 to 5, the high half level 6 and
  // up. With 0x73, level 3 gives 3 and level 8 gives 7.
  const u8 v_Analog =
      vp_level < 6 ? static_cast<u8>(p_Gains->v_Analog & 0x0F) : static_cast<u8>(p_Gains->v_Analog >> 4);

  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  if (v_ModeChanged) {
    bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 0, v_Tx & 63);
    bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 1, p_Gains->v_RXPGA & 63);
  }
  // The analog gain can change with the level inside one mode, so it is compared with the last
  // value sent and not tied to the mode alone.
  if (v_ModeChanged || v_Analog != v_bai_LastAnalog_gain) {
    bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 6, v_Analog & 63);
    v_bai_LastAnalog_gain = v_Analog;
  }
  v_bai_AudioTXPGA_gain = v_Tx;
  v_bai_AudioRXPGA_gain = p_Gains->v_RXPGA;
  v_bai_AudioAnalog_gain = v_Analog;

  // Direction: a one-way opening keeps the other way's switches as they were.
  if (vp_AudioRequested == 1) {
    // The microphone bits are cleared from the mode's word and taken from the old one, so they
    // cannot show up as changed below.
    v_New = static_cast<u16>((v_New & ~BAI_MIC_SWITCH) | (v_Old & BAI_MIC_SWITCH) | BAI_DOWNLINK);
  } else if (vp_AudioRequested == 2) {
    v_New = static_cast<u16>((v_New & ~BAI_OUT_SWITCH) | (v_Old & BAI_OUT_SWITCH) | BAI_UPLINK);
  } else {
    v_New |= BAI_DOWNLINK | BAI_UPLINK;
  }
  // A set bit marks a switch that differs. From 0x0204 to 0x0004 the result is 0x0200, so only the
  // equaliser word is sent.
  const u16 v_Changed = v_Old ^ v_New;

  bool v_MicOnce = false;
  // The first opening after a reset that includes the uplink, in a mode other than 1, writes the
  // microphone switch even if its bits did not change. Downlink-only and mode 1 openings leave the
  // flag set for a later one.
  if (v_bai_startup_by_reset && vp_AudioRequested != 1 && vp_mode != 1) {
    v_MicOnce = true;
    v_bai_startup_by_reset = 0;
  }
  if ((v_Changed & BAI_MIC_SWITCH) || v_MicOnce) bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 0, v_New & BAI_MIC_SWITCH);
  if (v_Changed & BAI_TX_BOOST) bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 7, (v_New & BAI_TX_BOOST) ? 1 : 0);
  // This word goes to the deferred table and not into v_Cmd, so it follows the rest of the
  // opening. The shift brings the switch field down to bit 0.
  if (v_Changed & BAI_OUT_SWITCH) bai_Later(bai_ControlWord(BAI_BANK_SWITCH, 1, (v_New & BAI_OUT_SWITCH) >> 2));
  if (v_Changed & BAI_CLOSING_DONE) bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 3, (v_New & BAI_CLOSING_DONE) ? 1 : 0);
  if (v_Changed & BAI_SIDE_TONE)
    bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 3, (v_New & BAI_SIDE_TONE) ? (v_bai_SIDEPGA & 63) : 0);
  if (v_ModeChanged || v_LevelChanged) bai_WriteRxVolume(&v_Cmd, vp_mode, vp_level);
  if (v_Changed & BAI_EQUALISER) bai_CmdAdd(&v_Cmd, BAI_BANK_EQUALISER, 6, (v_New & BAI_EQUALISER) >> 9);
  // Both directions share register 2 of the path bank: bit 8 picks the downlink and bit 0 switches
  // it on, so 0x101 and 0x100 are downlink on and off, 1 and 0 uplink on and off.
  if (v_Changed & BAI_DOWNLINK) bai_CmdAdd(&v_Cmd, BAI_BANK_PATH, 2, (v_New & BAI_DOWNLINK) ? 0x101 : 0x100);
  if (v_Changed & BAI_UPLINK) bai_CmdAdd(&v_Cmd, BAI_BANK_PATH, 2, (v_New & BAI_UPLINK) ? 1 : 0);

  v_bai_AudioMode = vp_mode;
  v_bai_level = vp_level;
  v_bai_AudioManage_state = v_New;
  v_dsp_StopMwPending_StartMw = 2;
  // An opening that changes nothing builds no words, and appending it would still put an empty
  // header in the buffer.
  if (v_Cmd.v_NbWords != 0) bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  mc_rtk_restore_int(v_Saved);
}

// Applies a new level without touching the switches or the recorded mode. The receive volume is
// written even if the level is the same.
void BAI1_1CtrlSetAudioLevel(u8 vp_mode, u8 vp_level) {
  if (vp_mode == 7) vp_level = 4;
  u32 v_Saved = mc_rtk_save_disable_int();
  const bool v_LevelChanged = vp_level != v_bai_level;
  if (v_LevelChanged) bai_ChooseCompressor(vp_mode, vp_level);
  // Bit 8 means voice clarity is on; its gain follows the same modulo 5 step as the compressor.
  if ((v_dsp_AudioFeature_control & 0x100) && v_LevelChanged) {
    const u8 v_Step = vp_level % 5;
    switch (vp_mode) {
      case 0:
        bai_DspWriteFeature(kDspFeatureLevel, a_bai_VCGain_normal[v_Step]);
        break;
      case 1:
        bai_DspWriteFeature(kDspFeatureLevel, a_bai_VCGain_headset[v_Step]);
        break;
      case 9:
        bai_DspWriteFeature(kDspFeatureLevel, a_bai_VCGain_earcarkit[v_Step]);
        break;
      case 15:
        bai_DspWriteFeature(kDspFeatureLevel, 0);
        break;
      default:
        // Interrupts come back on before the error is reported. The level is not recorded on this
        // path, so a repeated call still sees it as changed.
        mc_rtk_restore_int(v_Saved);
        din3_0GeneralDefense(DIN_BLOCKING_ERROR, BAI_ERR_FEATURE_MODE);
        return;
    }
  }
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  if (v_dsp_DAI) bai_CmdAppend(&v_Cmd, v_dsp_JobId);  // the empty header the DAI test mode expects
  bai_WriteRxVolume(&v_Cmd, vp_mode, vp_level);
  // Without the DAI the volume went straight to the DSP, so the command is empty and is not sent.
  if (v_Cmd.v_NbWords != 0) bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  v_bai_level = vp_level;
  mc_rtk_restore_int(v_Saved);
}

// Sends nothing to the codec itself: it stores the direction for the closing and starts the waits.
void BAI1_2CtrlSetAudioOFF(u8 vp_AudioRequested) {
  u32 v_Saved = mc_rtk_save_disable_int();
  v_bai_save_AudioRequested = vp_AudioRequested;
  v_bai_AudioClosingRequest = 2;
  // This is a counter, not a flag: BAI2_0ReadADCLevel starts no conversion directly until it is
  // back at 0.
  ++v_dsp_Forbid_All_ADC;
  // Deferred words of an earlier opening are thrown away, or an output switch could come on after
  // the closing.
  v_bai_nb_sci_later = 0;
  for (u16& h : a_bai_later_tab) h = 0;
  v_bai_nb_wait_frame = 2;
  v_dpw_SleepBitField |= kSleepAudioClosing;
  mc_rtk_restore_int(v_Saved);
}

// Here the request is read as bits: 1 the downlink, 2 the uplink. Request 3 with BAI_CLOSING_DONE
// clear builds four words, and any valid request at least one, so the append needs no empty check.
void BAI1_2CtrlSetAudioOFFBis(u8 vp_AudioRequested) {
  if (vp_AudioRequested < 1 || vp_AudioRequested > 3) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, BAI_ERR_CLOSE_REQUEST);
    return;
  }
  u32 v_Saved = mc_rtk_save_disable_int();
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  u16 v_State = v_bai_AudioManage_state;
  if (vp_AudioRequested & 1) {
    // Register 3 is switched before the downlink path is cut, and skipped if the state says it is
    // already set.
    if (!(v_State & BAI_CLOSING_DONE)) {
      bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 3, 1);
      v_State |= BAI_CLOSING_DONE;
    }
    bai_CmdAdd(&v_Cmd, BAI_BANK_PATH, 2, 0x100);
    bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 1, 0);
    v_State = static_cast<u16>(v_State & ~(BAI_DOWNLINK | BAI_OUT_SWITCH));
  }
  if (vp_AudioRequested & 2) {
    bai_CmdAdd(&v_Cmd, BAI_BANK_PATH, 2, 0);
    v_State = static_cast<u16>(v_State & ~BAI_UPLINK);
  }
  v_bai_AudioManage_state = v_State;
  bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  // The job number and the count word belong to a whole command, so these two words need one of
  // their own. 0x8002 replaces the plain word count.
  t_bai_SciCmd v_Tail;
  bai_CmdInit(&v_Tail);
  bai_CmdAddWord(&v_Tail, 0x0CA0C509);
  bai_CmdAddWord(&v_Tail, 0x0EA00009);
  bai_CmdAppend(&v_Tail, 5, 0x8002);
  mc_rtk_restore_int(v_Saved);
}

void BAI1_3CtrlDisableAudio() {
  u32 v_Saved = mc_rtk_save_disable_int();
  const u16 v_Port = hw_read16(kAudioControlPort);
  // Writing the bit as 0 and then as 1 gives a rising edge even if it was already set. Both values
  // come from one read, so the other bits keep their state: 0x0803 is written as 0x0003, then
  // 0x0803.
  hw_write16(kAudioControlPort, static_cast<u16>(v_Port & ~kAudioDisableBit));
  hw_write16(kAudioControlPort, static_cast<u16>(v_Port | kAudioDisableBit));
  mc_rtk_restore_int(v_Saved);
}

void BAI1_4CtrlSetAudioChannel(u8 vp_AudioChannel) {
  u32 v_Saved = mc_rtk_save_disable_int();
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  // The channel byte is split over two registers: 0x21 puts 1 in register 4 and 2 in register 5.
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 4, vp_AudioChannel & 0x0F);
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 5, vp_AudioChannel >> 4);
  bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  mc_rtk_restore_int(v_Saved);
}

// Writes the test tool's values directly, bypassing the mode tables. A null parameter is ignored
// without a report.
void BAI1_6TATSetAudioON(const t_bai_TATAudioParam* pp_Param) {
  if (pp_Param == nullptr) return;
  dspif_MutingAudio(0, 1);
  u32 v_Saved = mc_rtk_save_disable_int();
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  // Only bit 3 of the input switch counts: 8 gives 1 and 7 gives 0.
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 0, (pp_Param->v_in_switch >> 3) & 1);
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 1, pp_Param->v_out_switch & 15);
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 2, pp_Param->v_out_mode & 15);
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 7, pp_Param->v_TX_boost & 15);
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 0, pp_Param->v_TXPGA_value & 63);
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 1, pp_Param->v_RXPGA_value & 63);
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 6, pp_Param->v_VBtune_value & 63);
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 3, pp_Param->v_SidePGA_value & 63);
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 2, pp_Param->v_RXVOL_value & 63);
  bai_CmdAdd(&v_Cmd, BAI_BANK_PATH, 2, 0x101);
  bai_CmdAdd(&v_Cmd, BAI_BANK_PATH, 2, 0x181);
  bai_CmdAdd(&v_Cmd, BAI_BANK_EQUALISER, 6, pp_Param->v_Equalizer_value);
  bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  v_bai_AudioManage_state |= BAI_DOWNLINK | BAI_UPLINK;
  mc_rtk_restore_int(v_Saved);
}

void BAI1_7TATSetAudioOFF() {
  // The downlink is muted before its path is switched off below.
  dspif_MutingAudio(1, 1);
  u32 v_Saved = mc_rtk_save_disable_int();
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  bai_CmdAdd(&v_Cmd, BAI_BANK_PATH, 2, 0);
  bai_CmdAdd(&v_Cmd, BAI_BANK_PATH, 2, 0x100);
  bai_CmdAdd(&v_Cmd, BAI_BANK_EQUALISER, 4, 0);
  bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  v_bai_AudioManage_state = static_cast<u16>(v_bai_AudioManage_state & ~(BAI_DOWNLINK | BAI_UPLINK));
  mc_rtk_restore_int(v_Saved);
}

// The level is ignored, and modes other than 7 write nothing.
void BAI1_8CtrlSetTxVOL(u8 vp_Mode, u8) {
  if (vp_Mode == 7) bai_DspWrite(kDspTxVolume, 0x6602);
}

void BAI1_9CtrlSetTxPGA(u8 vp_AudioMode, u8 vp_OnOff) {
  u8 v_Gain = 63;
  if (vp_OnOff != 0)
    v_Gain = vp_AudioMode == 5    ? v_bai_Gains_headset.v_TXPGA
             : vp_AudioMode == 14 ? v_bai_Gains_loudspk.v_TXPGA
                                  : v_bai_Gains_normal.v_TXPGA;
  u32 v_Saved = mc_rtk_save_disable_int();
  // The gain is kept as well as sent, because BAI1_0CtrlSetAudioOnMode takes it from here while
  // whisper is on.
  v_Hau_Wisper_TxPGA = v_Gain;
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 0, v_Gain & 63);
  bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  v_bai_AudioManage_state |= BAI_DOWNLINK | BAI_UPLINK;
  mc_rtk_restore_int(v_Saved);
}

void BAI1_10TATSwitchAmpCtrl(bool vp_polarity) {
  u32 v_Saved = mc_rtk_save_disable_int();
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  bai_CmdAdd(&v_Cmd, BAI_BANK_SWITCH, 3, vp_polarity ? 1 : 0);
  bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  mc_rtk_restore_int(v_Saved);
}

void BAI1_11TATAccessExperimentBits(u8 vp_value) {
  u32 v_Saved = mc_rtk_save_disable_int();
  t_bai_SciCmd v_Cmd;
  bai_CmdInit(&v_Cmd);
  // Only the low six bits reach the register: 0x7F is written as 0x3F.
  bai_CmdAdd(&v_Cmd, BAI_BANK_GAIN, 5, vp_value & 63);
  bai_CmdAppend(&v_Cmd, v_dsp_JobId);
  mc_rtk_restore_int(v_Saved);
}
