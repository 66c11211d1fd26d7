// Baseband analog interface: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void BAI2_0ReadADCLevel(std::uint8_t vp_Level);

// ADC bookkeeping shared with the DSP driver: conversions to request (count and
// FIFO of 3-bit channels, first in the low bits), conversions requested by
// burst commands still to be read, the channel of the value being delivered,
// per-channel flags (bit c: a conversion of the codec's own, bit c + 5: deliver
// to p_BAI_ADC_RESULT) and the callback the value goes to.
extern std::uint8_t v_bai_ADC_nb2send, v_bai_ADC_nb2read, v_bai_ADCasked_idle, v_bai_SciCode, v_bai_ADC_In_Burst_Asked;
extern std::uint32_t v_bai_ADC_fifo2send, v_bai_ADC_fifo2read, v_bai_ADCState;
extern void (*p_BAI_ADC_RESULT)(std::uint16_t vp_Value);
// Codec register words left for the DSP's next flush (n words of a_bai_later_tab,
// sent once v_bai_nb_wait_frame flushes have passed).
extern std::uint8_t v_bai_nb_sci_later, v_bai_nb_wait_frame;
extern std::uint16_t a_bai_later_tab[10];
