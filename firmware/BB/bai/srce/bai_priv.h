// Codec interface internals: building serial-control commands and DSP memory writes.
#pragma once

#include <cstdint>

#include "bai.h"

// One serial-control command being built: at most BAI_MAX_WORDS control words.
struct t_bai_SciCmd {
  std::uint16_t a_Halves[2 * BAI_MAX_WORDS];
  std::uint8_t v_NbWords;
};

void bai_CmdInit(t_bai_SciCmd* pp_Cmd);
// Adds a control word; a full command is a blocking error and the word is dropped.
void bai_CmdAdd(t_bai_SciCmd* pp_Cmd, std::uint8_t vp_Bank, std::uint8_t vp_Register, std::uint16_t vp_Data);
void bai_CmdAddWord(t_bai_SciCmd* pp_Cmd, std::uint32_t vp_Word);
// Appends the command to the DSP's serial-control buffer; vp_Count is the
// count word (0 = the number of words, else the value given, e.g. 0x8002).
void bai_CmdAppend(const t_bai_SciCmd* pp_Cmd, std::uint16_t vp_Job, std::uint16_t vp_Count = 0);
// DSP memory write of one word (command 0x107).
void bai_DspWrite(std::uint16_t vp_Address, std::uint16_t vp_Value);
// Feature-level write (command 0x108).
void bai_DspWriteFeature(std::uint16_t vp_Address, std::uint16_t vp_Value);
// Compressor choice for a mode and level (modulo 5).
void bai_ChooseCompressor(std::uint8_t vp_Mode, std::uint8_t vp_Level);
// Kind of a mode for the compressor choice: 0 loudspeaker, 1 headset, 2 other.
std::uint8_t bai_ModeKind(std::uint8_t vp_Mode);
// Receive-volume table of a mode, or nullptr for an unknown mode.
const std::uint8_t* bai_RxVolTable(std::uint8_t vp_Mode);
std::uint8_t bai_RxVolume(std::uint8_t vp_Mode, std::uint8_t vp_Level);
// Writes the receive volume (DSP, or codec register with the DAI test interface on).
void bai_WriteRxVolume(t_bai_SciCmd* pp_Cmd, std::uint8_t vp_Mode, std::uint8_t vp_Level);
