// State tables of the melody process: s_mel_INIT (no sound started) and
// s_mel_ON (a sound has been started) serve the same rows.
#include "hmel_priv.h"
#include "spaif.h"

// Routes every message and timer of the melody process to its handler through one shared row list,
// expanded into a table for each of the two states. Each row ties an event to a handler and a
// next-state entry. Engine confirmations, file-service answers and timers arrive as ordinary
// events beside the play requests, so a polyphonic melody advances one message at a time through
// these rows.
inline constexpr u16 ENV_MEL_CALL_STATE = 0x0C4B;

// The third column is a fixed state, nullptr, or RTK_NEXT_FROM_HANDLER where the handler's result
// decides. hmel3_HandleDmidiCnf shows why: a stop confirmation returns s_mel_INIT, while start,
// pause and resume confirmations return nullptr. Events that need no action still have a row with
// hmel0_Ignore, because an event without a row falls to the default row, which calls hmel0_Unknown
// and names s_mel_INIT. Both file-service errors share one handler, since either failure ends the
// load.
#define HMEL_ROWS(self)                                                                                             \
  RTK_ROW(MOBI_MEL_MELODY_REQ, hmel0_1SemMain, RTK_NEXT_FROM_HANDLER),                                              \
      RTK_ROW(MOBI_MEL_TAT_MELODY_REQ, hmel0_6SemTATMelodyReq, nullptr),                                            \
      RTK_ROW(ENV_MEL_CALL_STATE, hmel0_CallState, nullptr),                                                        \
      RTK_ROW(MEL_TIM_END, hmel0_10AudioMelEndingTreatment, nullptr),                                               \
      RTK_ROW(MEL_TIM_VIBRATOR_STEP, hmel0_VibratorStep, nullptr),                                                  \
      RTK_ROW(MEL_TIM_STK_DURATION, hmel0_4STKTimerTimeOutMng, s_mel_INIT),                                         \
      RTK_ROW(MEL_TIM_CALL_WAITING, Hmel1_60RestartWaitingTone, nullptr),                                           \
      RTK_ROW(MOBI_MEL_MULTIPOLY_MELODY_REQ, hmel0_Ignore, nullptr),                                                \
      RTK_ROW(MOBI_YMA_CBFUNC_IND, hmel0_Ignore, nullptr), RTK_ROW(MEL_TIM_INCOMING_VOLUME, hmel0_Ignore, nullptr), \
      RTK_ROW(MOBI_MEL_ACOUSTIC_SHOCK, hmel0_AcousticShockTimer, nullptr),                                          \
      RTK_ROW(MEL_TIM_AMP_OFF, hmel0_AmpOffTimer, nullptr), RTK_ROW(MEL_TIM_AMP_ON, hmel0_AmpOnTimer, nullptr),     \
      RTK_ROW(MOBI_MEL_SET_DEFAULT_MIDI_MELODY_REQ, hmel3_HandleSetDefault, nullptr),                               \
      RTK_ROW(MOBI_MEL_DIMIDI_END_IND, hmel3_HandleEndInd, RTK_NEXT_FROM_HANDLER),                                  \
      RTK_ROW(MOBI_MEL_DIMIDI_CNF, hmel3_HandleDmidiCnf, RTK_NEXT_FROM_HANDLER),                                    \
      RTK_ROW(MOBI_MEL_DIMIDI_ERROR_IND, hmel3_HandleErrorInd, s_mel_INIT),                                         \
      RTK_ROW(MOBI_MEL_DIMIDI_CRESCENDO_LOOP_IND, hmel0_Ignore, nullptr),                                           \
      RTK_ROW(MOBI_MEL_DIMIDI_BUFFER_READY_IND, hmel3_HandleBufferReady, nullptr),                                  \
      RTK_ROW(MOBI_MEL_TAT_SET_DSP_GAIN_REQ, hmel3_HandleTatGain, nullptr),                                         \
      RTK_ROW(SPA_CNF(MAPI_SPA_GET_FILE_SIZE_REQ), hmel3_HandleFileSizeCnf, nullptr),                               \
      RTK_ROW(SPA_CNF(MAPI_SPA_READ_REQ), hmel3_HandleFileReadCnf, nullptr),                                        \
      RTK_ROW(SPA_ERR(MAPI_SPA_GET_FILE_SIZE_REQ), hmel3_HandleFileError, nullptr),                                 \
      RTK_ROW(SPA_ERR(MAPI_SPA_READ_REQ), hmel3_HandleFileError, nullptr), RTK_DEFAULT_ROW(hmel0_Unknown, s_mel_INIT)

const t_OperationDescriptor s_mel_INIT[] = {HMEL_ROWS(s_mel_INIT)};
// A row added to HMEL_ROWS reaches both states; one meant for a single state has to be written
// outside the macro.
const t_OperationDescriptor s_mel_ON[] = {HMEL_ROWS(s_mel_ON)};
