// Codec interface internals: building serial-control commands and DSP memory writes.
#pragma once

#include "basictypes.h"

#include "bai.h"

// One serial-control command being built: at most BAI_MAX_WORDS control words.
struct t_bai_SciCmd {
  u16 a_Halves[2 * BAI_MAX_WORDS];
  u8 v_NbWords;
};

void bai_CmdInit(t_bai_SciCmd* pp_Cmd);
// Adds a control word; a full command is a blocking error and the word is dropped.
void bai_CmdAdd(t_bai_SciCmd* pp_Cmd, u8 vp_Bank, u8 vp_Register, u16 vp_Data);
void bai_CmdAddWord(t_bai_SciCmd* pp_Cmd, u32 vp_Word);
// Appends the command to the DSP's serial-control buffer; vp_Count is the
// count word (0 = the number of words, else the value given, e.g. 0x8002).
void bai_CmdAppend(const t_bai_SciCmd* pp_Cmd, u16 vp_Job, u16 vp_Count = 0);
// DSP memory write of one word (command 0x107).
void bai_DspWrite(u16 vp_Address, u16 vp_Value);
// Feature-level write (command 0x108).
void bai_DspWriteFeature(u16 vp_Address, u16 vp_Value);
// Compressor choice for a mode and level (modulo 5).
void bai_ChooseCompressor(u8 vp_Mode, u8 vp_Level);
// Kind of a mode for the compressor choice: 0 loudspeaker, 1 headset, 2 other.
u8 bai_ModeKind(u8 vp_Mode);
u8 bai_RxVolume(u8 vp_Mode, u8 vp_Level);
// Writes the receive volume (DSP, or codec register with the DAI test interface on).
void bai_WriteRxVolume(t_bai_SciCmd* pp_Cmd, u8 vp_Mode, u8 vp_Level);
