// Accessory detection state tables.
#include "hacd_priv.h"

const t_OperationDescriptor s_hacd_NotInitialised[] = {
    RTK_ROW(0x0B80 /* MOBI_HACD_INIT_REQ */, hacd1_01InitReq, s_hacd_Idle),
    RTK_DEFAULT_ROW(hacd1_99Unexpected, nullptr),
};

const t_OperationDescriptor s_hacd_Idle[] = {
    RTK_ROW(HARI_HACD_ACC_DETECT_IND, hacd1_02AccDetect, nullptr),
    RTK_ROW(HARI_HACD_CHARGER_PLUG_IND, hacd1_09CheckAccState, nullptr),
    RTK_ROW(HARI_HACD_CHARGER_UNPLUG_IND, hacd1_09CheckAccState, nullptr),
    RTK_ROW(HACD_TIM_CHARGER, hacd1_11ChargerDebounce, nullptr),
    RTK_ROW(HACD_TIM_EAR_JACK, hacd1_12EarJackDebounce, nullptr),
    RTK_ROW(MOBI_AUDIO_OPEN_REQ, hacd1_13AudioOpen, nullptr),
    RTK_ROW(MOBI_AUDIO_CLOSE_REQ, hacd1_14AudioClose, nullptr),
    RTK_DEFAULT_ROW(hacd1_99Unexpected, nullptr),
};
