// RF driver: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern std::int32_t v_rf_RadioTemperature;
// Transceiver set-up at the DSP start (RAM copy of the radio parameters), the
// refresh of its registers by serial-control records in the first frames, and
// the radio signal state (operation, band).
void RF0_1InitRAMRadioParameter();
void RF0_0InitRfRegisters();
void RF1_1CtrlRfsigState(std::uint8_t vp_Operation, std::uint8_t vp_Band);
