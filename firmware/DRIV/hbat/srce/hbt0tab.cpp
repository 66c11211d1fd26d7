// Battery manager state tables: start, discharge, constant-current /
// constant-voltage charge, suspended charge, and the rows they share.
#include "basictypes.h"
#include "hbat_priv.h"

namespace {
// Rows every state ends with: measurement answers, calls, backlight, the
// minute count, the PC's reports, and the error row.
const t_OperationDescriptor s_hbat_CommonState[] = {
    RTK_ROW(MOBI_HA2D_READ_CNF, hbt1_42ReadCnf, nullptr),
    RTK_ROW(MOBI_HA2D_READ_ERR, hbt1_43ReadErr, nullptr),
    RTK_ROW(HBAT_ENV_COM_IN_PROGRESS_IND, hbt1_35CallStart, nullptr),
    RTK_ROW(HBAT_ENV_COM_RELEASED_IND, hbt1_36CallEnd, nullptr),
    RTK_ROW(HBAT_CYC_BACKLIGHT_ON_IND, hbt1_40BacklightOn, nullptr),
    RTK_ROW(HBAT_CYC_BACKLIGHT_OFF_IND, hbt1_41BacklightOff, nullptr),
    RTK_ROW(HBAT_TIM_LEVEL_MINUTE, hbt1_44LevelMinute, nullptr),
    RTK_ROW(HBAT_TIM_BURST, hbt1_45Ignore, nullptr),
    RTK_ROW(MOBI_HBAT_SEND_BATTABLE_TO_PC_REQ, hbt1_80BatTable, nullptr),
    RTK_ROW(MOBI_HBAT_SEND_BATUPDATE_REQ, hbt1_81BatUpdate, nullptr),
    RTK_ROW(MOBI_HBAT_SEND_BATLEVEL_TO_PC_REQ, hbt1_82BatLevel, nullptr),
    RTK_ROW(HBAT_TIM_PC_LEVEL, hbt1_83PcLevelTimer, nullptr),
    RTK_DEFAULT_ROW(hbt1_00Error, nullptr),
};
}  // namespace

// The two measurement rows stand before the shared ones because answers during the start must also
// lead to the confirmation, which the common handlers do not send. The discharge request is the
// row here that names a new state. The charge request stays in this state: its handler reports the
// charge and asks for a voltage.
const t_OperationDescriptor s_hbat_INIT[] = {
    RTK_ROW(MOBI_HBAT_INIT_REQ, hbt1_01StartInitialisation, nullptr),
    RTK_ROW(MOBI_HA2D_READ_CNF, hbt1_03InitReadCnf, nullptr),
    RTK_ROW(MOBI_HA2D_READ_ERR, hbt1_06InitReadErr, nullptr),
    RTK_ROW(MOBI_HBAT_START_DISCHARGE_REQ, hbt1_04InitStartDischarge, s_hbat_DISCHARGE),
    RTK_ROW(MOBI_HBAT_START_CHARGE_REQ, hbt1_05InitStartCharge, nullptr),
    RTK_CONTINUE_ROW(s_hbat_CommonState),
};

// The call rows replace the shared ones: besides recording the call, their handlers drop the
// pending voltage timer and arm a short call timer, whose expiry restarts the measurement with
// empty windows. They must stay before the continuation for this to happen. The charge request has
// no fixed target, as hbt1_02InitCharge chooses the charge state.
const t_OperationDescriptor s_hbat_DISCHARGE[] = {
    RTK_ROW(MOBI_HBAT_START_CHARGE_REQ, hbt1_02InitCharge, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(HBAT_TIM_VOLTAGE, hbt1_32VoltAndTempTreatment, nullptr),
    RTK_ROW(HBAT_ENV_COM_IN_PROGRESS_IND, hbt1_37DischargeCallStart, nullptr),
    RTK_ROW(HBAT_ENV_COM_RELEASED_IND, hbt1_38DischargeCallEnd, nullptr),
    RTK_ROW(HBAT_TIM_CALL_END, hbt1_39RestartMeasurement, nullptr),
    RTK_ROW(HBAT_TIM_CALL_START, hbt1_39RestartMeasurement, nullptr),
    RTK_CONTINUE_ROW(s_hbat_CommonState),
};

// The suspended charge returns to this table after posting MOBI_HBAT_SUSPEND_START_RECHARGE_REQ to
// its own process, and this is the one table with a row for that request. Removing the row would
// send the recharge to the error handler. The security timer and the suspend indication both lead
// to the suspended charge, while a discharge request ends charging altogether.
const t_OperationDescriptor s_hbat_CCCV_CHARGE[] = {
    RTK_ROW(HBAT_TIM_VOLTAGE, hbt4_08BatVoltLevelInd, nullptr),
    RTK_ROW(HBAT_TIM_TEMPERATURE, hbt4_15TemperatureTreatment, nullptr),
    RTK_ROW(HBAT_CHARGE_CURRENT_INT, hbt4_07BatCurrLevelInd, nullptr),
    RTK_ROW(HBAT_TIM_END_CURRENT_CHECK, hbt4_31BatVoltDropInd, nullptr),
    RTK_ROW(HBAT_TIM_SECURITY, hbt4_32SecurityTimer, s_hbat_SUSPENDED_CHARGE),
    RTK_ROW(HBAT_START_SUSPENDED_CHARGE_IND, hbt4_33StartSuspended, s_hbat_SUSPENDED_CHARGE),
    RTK_ROW(MOBI_HBAT_START_CHARGE_REQ, hbt4_34RestartCharge, nullptr),
    RTK_ROW(MOBI_HBAT_SUSPEND_START_RECHARGE_REQ, hbt4_35SuspendStartRecharge, nullptr),
    RTK_ROW(MOBI_HBAT_START_DISCHARGE_REQ, hbt4_36StartDischarge, s_hbat_DISCHARGE),
    RTK_CONTINUE_ROW(s_hbat_CommonState),
};

// The temperature, voltage and full-check handlers return s_hbat_CCCV_CHARGE when charging may
// resume, and nullptr otherwise, so their rows must take the state from the handler. The report
// timer has its row here alone and has to be stopped before a recharge. The PC's update and level
// requests leave this state by posting a discharge request to the process itself.
const t_OperationDescriptor s_hbat_SUSPENDED_CHARGE[] = {
    RTK_ROW(HBAT_TIM_TEMPERATURE, hbt1_59SuspendedTempTreatement, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(HBAT_TIM_VOLTAGE, hbt1_60SuspendedVoltTreatement, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(HBAT_TIM_FULL_CHECK, hbt1_58BatVoltDropInAdcCal, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(HBAT_TIM_SUSPENDED_REPORT, hbt1_61SuspendedReport, nullptr),
    RTK_ROW(MOBI_HBAT_START_DISCHARGE_REQ, hbt1_62SuspendedDischarge, s_hbat_DISCHARGE),
    RTK_CONTINUE_ROW(s_hbat_CommonState),
};

// Pulsed charge: phases 1 and 3 charge continuously, 2 and 4 in pulses; each
// phase starts by the process's own request, which also moves the state.
const t_OperationDescriptor s_hbat_CONTINUOUS_CHARGE_LI_ION[] = {
    RTK_ROW(MOBI_HBAT_START_PHASE1_REQ, hbt3_10StartPhase, s_hbat_CONTINUOUS_CHARGE_LI_ION),
    RTK_ROW(MOBI_HBAT_START_PHASE3_REQ, hbt3_10StartPhase, s_hbat_CONTINUOUS_CHARGE_LI_ION),
    RTK_ROW(MOBI_HBAT_START_PHASE2_REQ, hbt3_10StartPhase, s_hbat_TRICKLE_CHARGE_LI_ION),
    RTK_ROW(MOBI_HBAT_START_PHASE4_REQ, hbt3_10StartPhase, s_hbat_TRICKLE_CHARGE_LI_ION),
    RTK_ROW(HBAT_TIM_VOLTAGE, hbt3_11ContinuousVoltage, nullptr),
    RTK_ROW(HBAT_TIM_PHASE1, hbt3_12ContinuousTimeOut, nullptr),
    RTK_ROW(HBAT_TIM_PHASE3, hbt3_12ContinuousTimeOut, nullptr),
    RTK_ROW(HBAT_TIM_TEMPERATURE, hbt4_15TemperatureTreatment, nullptr),
    RTK_ROW(HBAT_TIM_SECURITY, hbt3_19SecurityTimer, s_hbat_SUSPENDED_CHARGE),
    RTK_ROW(HBAT_START_SUSPENDED_CHARGE_IND, hbt3_17StartSuspended, s_hbat_SUSPENDED_CHARGE),
    RTK_ROW(MOBI_HBAT_START_DISCHARGE_REQ, hbt3_18StartDischarge, s_hbat_DISCHARGE),
    RTK_CONTINUE_ROW(s_hbat_CommonState),
};
// The four phase rows are the same as in the continuous table, because a phase request can arrive
// in either state: phases 1 and 3 lead to the continuous table, 2 and 4 stay here or come here.
// The pulse, sample and relaxation timers exist once for each pulsed phase but share their
// handlers, which therefore have to tell phase 2 from phase 4 themselves. The end of a pulse has
// one timer for both.
const t_OperationDescriptor s_hbat_TRICKLE_CHARGE_LI_ION[] = {
    RTK_ROW(MOBI_HBAT_START_PHASE1_REQ, hbt3_10StartPhase, s_hbat_CONTINUOUS_CHARGE_LI_ION),
    RTK_ROW(MOBI_HBAT_START_PHASE3_REQ, hbt3_10StartPhase, s_hbat_CONTINUOUS_CHARGE_LI_ION),
    RTK_ROW(MOBI_HBAT_START_PHASE2_REQ, hbt3_10StartPhase, s_hbat_TRICKLE_CHARGE_LI_ION),
    RTK_ROW(MOBI_HBAT_START_PHASE4_REQ, hbt3_10StartPhase, s_hbat_TRICKLE_CHARGE_LI_ION),
    RTK_ROW(HBAT_TIM_PHASE2, hbt3_13Pulse, nullptr),
    RTK_ROW(HBAT_TIM_PHASE4, hbt3_13Pulse, nullptr),
    RTK_ROW(HBAT_TIM_PULSE_END, hbt3_14PulseEnd, nullptr),
    RTK_ROW(HBAT_TIM_SAMPLE2, hbt3_15PulsedSample, nullptr),
    RTK_ROW(HBAT_TIM_SAMPLE4, hbt3_15PulsedSample, nullptr),
    RTK_ROW(HBAT_TIM_RELAX2, hbt3_16Relaxation, nullptr),
    RTK_ROW(HBAT_TIM_RELAX4, hbt3_16Relaxation, nullptr),
    RTK_ROW(HBAT_TIM_TEMPERATURE, hbt4_15TemperatureTreatment, nullptr),
    RTK_ROW(HBAT_TIM_SECURITY, hbt3_19SecurityTimer, s_hbat_SUSPENDED_CHARGE),
    RTK_ROW(HBAT_START_SUSPENDED_CHARGE_IND, hbt3_17StartSuspended, s_hbat_SUSPENDED_CHARGE),
    RTK_ROW(MOBI_HBAT_START_DISCHARGE_REQ, hbt3_18StartDischarge, s_hbat_DISCHARGE),
    RTK_CONTINUE_ROW(s_hbat_CommonState),
};
