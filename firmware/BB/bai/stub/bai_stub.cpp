// Stand-in for the baseband analog interface until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "bai.h"

#include "plh.h"
#include "rtkconf.h"

void BAI2_0ReadADCLevel(std::uint8_t) {}
std::uint8_t v_bai_ADC_nb2send = 0, v_bai_ADC_nb2read = 0, v_bai_ADCasked_idle = 0, v_bai_SciCode = 0,
             v_bai_ADC_In_Burst_Asked = 0;
std::uint32_t v_bai_ADC_fifo2send = 0, v_bai_ADC_fifo2read = 0, v_bai_ADCState = 0;
void (*p_BAI_ADC_RESULT)(std::uint16_t) = nullptr;             // no ADC value awaited
std::uint8_t v_bai_nb_sci_later = 0, v_bai_nb_wait_frame = 0;  // no codec word waits
std::uint16_t a_bai_later_tab[10];
