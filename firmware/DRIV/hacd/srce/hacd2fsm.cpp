// Accessory detection state tables.
#include "ha2d.h"
#include "hacd_priv.h"

// Each table maps an operation to its handler and to the state that follows, so control runs from
// the init request to s_hacd_Idle and on from there. Three rows across the tables leave the next
// state to the handler: the accessory debounce in s_hacd_Idle, and the read confirmation and read
// error in s_hacd_RecognitionInProgress. Every table ends in a default row, which sends an
// operation without a row of its own to hacd1_99Unexpected.
const t_OperationDescriptor s_hacd_NotInitialised[] = {
    RTK_ROW(0x0B80 /* MOBI_HACD_INIT_REQ */, hacd1_01InitReq, s_hacd_Idle),
    RTK_DEFAULT_ROW(hacd1_99Unexpected, nullptr),
};

// No row names s_hacd_RecognitionInProgress. HACD_TIM_ACCESSORY is the one row whose handler
// chooses the state, so leaving Idle depends on hacd1_15AccessoryDebounce.
const t_OperationDescriptor s_hacd_Idle[] = {
    RTK_ROW(HARI_HACD_ACC_DETECT_IND, hacd1_02AccDetect, nullptr),
    RTK_ROW(HARI_HACD_CHARGER_PLUG_IND, hacd1_09CheckAccState, nullptr),
    RTK_ROW(HARI_HACD_CHARGER_UNPLUG_IND, hacd1_09CheckAccState, nullptr),
    RTK_ROW(HACD_TIM_CHARGER, hacd1_11ChargerDebounce, nullptr),
    RTK_ROW(HACD_TIM_EAR_JACK, hacd1_12EarJackDebounce, nullptr),
    RTK_ROW(MOBI_AUDIO_OPEN_REQ, hacd1_13AudioOpen, nullptr),
    RTK_ROW(MOBI_AUDIO_CLOSE_REQ, hacd1_14AudioClose, nullptr),
    RTK_ROW(HACD_TIM_ACCESSORY, hacd1_15AccessoryDebounce, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(HARI_HACD_ACCESSORY_REMOVE_IND, hacd1_16AccessoryRemove, nullptr),
    RTK_ROW(HACD_TIM_REMOTE, hacd1_21RemoteDebounce, nullptr),
    RTK_ROW(HARI_HACD_REMOTE_PRESS_IND, hacd1_22RemotePress, nullptr),
    RTK_ROW(HARI_HACD_REMOTE_RELEASE_IND, hacd1_23RemoteRelease, nullptr),
    RTK_ROW(HACD_TIM_REMOTE_HELD, hacd1_24RemoteHeld, nullptr),
    RTK_DEFAULT_ROW(hacd1_99Unexpected, nullptr),
};

// What waits while an accessory is measured.
const t_OperationType MemoTable[] = {HARI_HACD_CHARGER_PLUG_IND,
                                     HARI_HACD_CHARGER_UNPLUG_IND,
                                     HARI_HACD_ACCESSORY_REMOVE_IND,
                                     HARI_HACD_ACCESSORY_DETECT_IND,
                                     HARI_HACD_ACC_DETECT_IND,
                                     HACD_TIM_ACCESSORY,
                                     HACD_TIM_REMOTE,
                                     HACD_TIM_CHARGER,
                                     HACD_TIM_EAR_JACK,
                                     MOBI_AUDIO_OPEN_REQ,
                                     MOBI_AUDIO_CLOSE_REQ,
                                     RTK_SAVE_LIST_END};

// An operation that has neither a row here nor an entry in MemoTable reaches hacd1_99Unexpected
// and is not kept for later. A new Idle operation that must survive a measurement therefore needs
// an entry in MemoTable too.
const t_OperationDescriptor s_hacd_RecognitionInProgress[] = {
    RTK_ROW(HARI_HACD_ACCESSORY_DETECT_IND, hacd1_17RecognitionStart, nullptr),
    RTK_ROW(HACD_TIM_RECOGNITION, hacd1_18RecognitionMeasure, nullptr),
    RTK_ROW(MOBI_HA2D_READ_CNF, hacd1_19RecognitionReadCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_HA2D_READ_ERR, hacd1_20RecognitionReadErr, RTK_NEXT_FROM_HANDLER),
    RTK_SAVE_ROW(MemoTable),
    RTK_DEFAULT_ROW(hacd1_99Unexpected, nullptr),
};
