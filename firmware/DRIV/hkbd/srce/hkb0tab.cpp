// Key handler state tables.
#include "dkb.h"
#include "hkbd.h"

// Rows shared by the three states.
#define HKBD_COMMON_ROWS                                                     \
  RTK_ROW(MOBI_HKBD_CONFIG_REQ, hkbd1_2UpdateMode, nullptr),                 \
      RTK_ROW(HKBD_TIM_EAR_PRESS, hkbd1_17EarSWPressDelayTime, nullptr),     \
      RTK_ROW(HKBD_TIM_EAR_RELEASE, hkbd1_18EarSWReleaseDelayTime, nullptr), \
      RTK_DEFAULT_ROW(hkbd1_1RejectEvent, nullptr)

const t_OperationDescriptor a_hkbd_Idle[] = {
    RTK_ROW(HARI_DKBD_PH_KEY_PRESSED_IND, hkbd1_0StartKeyFrame, a_hkbd_Short),
    HKBD_COMMON_ROWS,
};

const t_OperationDescriptor a_hkbd_Short[] = {
    RTK_ROW(HARI_DKBD_PH_KEY_PRESSED_IND, hkbd1_3ReleaseLost, nullptr),
    RTK_ROW(HKBD_TIM_LONG, hkbd1_4LongDetected, a_hkbd_Long),
    RTK_ROW(HARI_DKBD_PH_KEY_RELEASED_IND, hkbd1_5ShortDetected, a_hkbd_Idle),
    HKBD_COMMON_ROWS,
};

const t_OperationDescriptor a_hkbd_Long[] = {
    RTK_ROW(HARI_DKBD_PH_KEY_PRESSED_IND, hkbd1_3ReleaseLost, a_hkbd_Short),
    RTK_ROW(HKBD_TIM_LONG, hkbd1_6LongRunning, nullptr),
    RTK_ROW(HARI_DKBD_PH_KEY_RELEASED_IND, hkbd1_7EndOfLong, a_hkbd_Idle),
    HKBD_COMMON_ROWS,
};
