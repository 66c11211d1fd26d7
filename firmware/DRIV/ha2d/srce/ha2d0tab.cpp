// ADC request handler: its single state and the temperature table.
#include "basictypes.h"
#include "ha2d_priv.h"

const t_OperationDescriptor s_ha2d_Idle[] = {
    RTK_ROW(MOBI_HA2D_READ_REQ, ha2d1_1ReadReq, nullptr),
    RTK_ROW(MOBI_HA2D_ADC_MEAS_IND, ha2d1_21SsmeHa2dReadCnf, nullptr),
    RTK_ROW(MOBI_HA2D_CONVERT_TO_ADC_REQ, ha2d1_30ConvertToAdcReq, nullptr),
    RTK_ROW(HA2D_TIM_CONVERSION, ha2d1_31ConversionTimeout, nullptr),
    RTK_DEFAULT_ROW(ha2d1_99Unexpected, nullptr),
};

// Thermistor: raw readings for -20 .. 60 degrees Celsius in steps of 10.
const u16 a_TempAdcTable[HA2D_TEMP_POINTS] = {815, 759, 681, 580, 491, 371, 267, 190, 127};
const s8 a_TempDegreeTable[HA2D_TEMP_POINTS] = {-20, -10, 0, 10, 20, 30, 40, 50, 60};
