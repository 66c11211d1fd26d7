// Phone parameters supervisor (process 41): relays battery, charger, field
// strength, ciphering, accessories and switch-off to the user interface, asks
// the radio resource process for measurements and the timing advance, tells
// which of its card files are accessible, and takes part in the access
// process's start (init ids 22, 18, 20, 19). Its card files are in spp1file.cpp.
//
// One card-file request is served at a time: the wait states keep the status
// relays going and save the requests (and measurements) for the idle state.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "henif.h"
#include "rap.h"
#include "rtkconf.h"
#include "spp_priv.h"
#include "upvsap.h"

// Keeps the last reported battery, field strength and ciphering values and sends them to
// PROCESS_MMI on each report, with state tables choosing the handler for an incoming message. The
// process begins in a_spp_Init, reaches a_spp_Idle with the field level start-init, and from there
// a card-file request may open a wait state that ends in idle again. Radio requests keep the
// state: the requester is stored, PROCESS_RR is asked and a later message brings the answer.
// s_spp_RcvObject belongs to the card request being served, so handlers that also run in wait
// states must not write it.
t_upv_RcvObject s_spp_RcvObject{};
// The start-init request kept by spp0_KeepInit for the end-of-init call: the header and at most
// two body octets.
u8 a_spp_InitMsg[UPV_APPI_HEADER_SIZE + 2];

namespace {

// The field order differs from t_spp_StatusInd, which starts with the battery level and not the
// low battery flag, so one must not be copied over the other as raw octets.
struct t_spp_Status {
  u8 v_LowBattery, v_BatLevel, v_InCharge, v_FieldStrength, v_Cipher, v_BatType, v_FullCharge, v_PluggedPowerOn;
};
t_spp_Status s_spp_Status{};
u32 v_spp_peripherals = 0;
// One slot for each kind of radio request, apart from s_spp_RcvObject, so a card request can start
// while the radio's answer is still due. A second request of the same kind before that answer
// replaces the first requester.
t_upv_RcvObject s_spp_NetMesInfRcvObject{}, s_spp_TimingAdvanceRcvObject{};

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

// The values are listed by position, so their order here must follow the members of
// t_spp_StatusInd. The same record serves the indication and the confirmation, which are one type.
t_spp_StatusInd StatusRecord() {
  const t_spp_Status& s = s_spp_Status;
  return {s.v_BatLevel, s.v_InCharge, s.v_LowBattery, s.v_FieldStrength,
          s.v_Cipher,   s.v_BatType,  s.v_FullCharge, s.v_PluggedPowerOn};
}
void StatusInd() {
  const t_spp_StatusInd i = StatusRecord();
  spp0_SendAppi(PROCESS_MMI, 0, APPI_PAP_BAT_FIELD_STATUS_IND, &i, sizeof i);
  s_spp_Status.v_PluggedPowerOn = 0;  // reported once
}

// ---- Every state but the first -------------------------------------------------------------------
t_RtkState BatStatusInd(t_RtkObject* o) {
  // {level, charging, low battery, type, 90 % reached, plugged at power-on}
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  // A body under six octets changes nothing, but the indication below still goes out with the
  // values held before.
  if (upv_BodyLen(m) >= 6) {
    s_spp_Status.v_BatLevel = b[0];
    // Two bits are kept for the charge state, so an octet of 5 is stored as 1. The low battery
    // octet below counts as set at exactly 1, while the full charge and power-on octets count by
    // their lowest bit.
    s_spp_Status.v_InCharge = b[1] & 0x03;
    s_spp_Status.v_LowBattery = b[2] == 1 ? 1 : 0;
    s_spp_Status.v_BatType = b[3];
    s_spp_Status.v_FullCharge = b[4] & 1;
    s_spp_Status.v_PluggedPowerOn = b[5] & 1;
  }
  StatusInd();
  return nullptr;
}
t_RtkState FieldStrengthInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) >= 1) s_spp_Status.v_FieldStrength = upv_Body(m)[0];
  StatusInd();
  return nullptr;
}
t_RtkState CipheringInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (upv_BodyLen(m) >= 1) s_spp_Status.v_Cipher = upv_Body(m)[0] & 0x03;
  StatusInd();
  // Cleared after the indication has been built, since StatusInd reads it. A status request that
  // follows therefore reports 0.
  s_spp_Status.v_Cipher = 0;  // an event: reported once
  return nullptr;
}
t_RtkState StatusReq(t_RtkObject* o) {
  // The requester goes into a local object because this handler also runs while a card request is
  // pending. Storing it in s_spp_RcvObject would send the card's answer to the wrong process.
  t_upv_RcvObject r{};
  upv0_30StoreRcvMsg(o, &r);
  const t_spp_StatusCnf c = StatusRecord();
  spp0_SendAppi(r.v_ProcessName, r.v_ProcessInst, APPI_PAP_BAT_FIELD_STATUS_CNF, &c, sizeof c);
  // The confirmation counts as the one report of this flag, so the next indication carries 0
  // unless a new battery report sets it again.
  s_spp_Status.v_PluggedPowerOn = 0;
  return nullptr;
}
t_RtkState Plug(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8* b = upv_Body(m);
  // The four octets are copied in the processor's own byte order. With a shorter body the
  // accessories known before stay and are reported again.
  if (upv_BodyLen(m) >= 4) std::memcpy(&v_spp_peripherals, b, sizeof v_spp_peripherals);
  // Both plug messages share this handler, and the operation type decides the event: 0 for plugged
  // in, 255 for the other one.
  const t_spp_ConnectionStatusInd i{static_cast<u8>(m->v_OperationType == MOBI_ENV_PLUG_IN_IND ? 0 : 255),
                                    v_spp_peripherals};
  spp0_SendAppi(PROCESS_MMI, 0, APPI_PAP_CONNECTION_STATUS_IND, &i, sizeof i);
  return nullptr;
}
t_RtkState ConnectionStatusReq(t_RtkObject* o) {
  t_upv_RcvObject r{};
  upv0_30StoreRcvMsg(o, &r);
  const t_spp_ConnectionStatusCnf c{v_spp_peripherals};
  spp0_SendAppi(r.v_ProcessName, r.v_ProcessInst, APPI_PAP_CONNECTION_STATUS_CNF, &c, sizeof c);
  return nullptr;
}
t_RtkState ServicesReq(t_RtkObject* o) {
  // A local requester again, as this request is also answered in the wait states.
  t_upv_RcvObject r{};
  upv0_30StoreRcvMsg(o, &r);
  spp1_15SendServices(r.v_ProcessName, r.v_ProcessInst, APPI_PAP_SERVICES_CNF);
  return nullptr;
}
// Unlike the other handlers of a_spp_Common, this one names a next state: when the card is
// deactivated, a wait for its answer ends and the process is idle again. The user interface gets
// the access verdicts as they now stand.
t_RtkState NewStatusInd(t_RtkObject*) {
  spp1_15SendServices(PROCESS_MMI, 0, APPI_PAP_SERVICES_IND);
  return a_spp_Idle;
}
t_RtkState SwitchOffInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const t_spp_SwitchOffInd i{upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : u8{0}};
  spp0_SendAppi(PROCESS_MMI, 0, APPI_PAP_SWITCH_OFF_IND, &i, sizeof i);
  return nullptr;
}
t_RtkState Default(t_RtkObject* o) {
  // Objects other than messages are dropped silently. For a message, its operation type is merged
  // into the error code, so the report shows which one had no row.
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPP_ERR_UNEXPECTED | Msg(o)->v_OperationType);
  return nullptr;
}

// ---- Idle ------------------------------------------------------------------------------------------
void ToRr(t_OperationType vp_Op) {
  // The radio requests have no body, hence the size 0. If no message can be built, nothing is
  // sent.
  t_MsgHeader* m = upv0_1BuildFsmMessage(0);
  if (m == nullptr) return;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPP), Rtk_Identity(0, PROCESS_RR), vp_Op, m);
}
t_RtkState MeasureReq(t_RtkObject* o) {
  // The requester is stored before the question goes out, because the confirmation does not name
  // it. The process stays idle meanwhile, and if a card request opens a wait state first, the
  // confirmation is saved until idle.
  upv0_30StoreRcvMsg(o, &s_spp_NetMesInfRcvObject);
  ToRr(RR_SPP_MEASURE_REQ);
  return nullptr;
}
t_RtkState MeasureCnf(t_RtkObject* o) {
  T_capi_decode_table d{};
  guf3_1CapiDecodeMsg(RR_SPP_MEASURE_CNF, reinterpret_cast<u8*>(o->u_ReceivedObj.p_Message), &d);
  // Zeroed first, so a parameter missing from the answer is reported with length 0 and empty
  // contents.
  t_spp_NetworkMeasurementInfosCnf c{};
  u16 n = 0;
  if (const u8* p = guf3_6CapiParameterValue(0, &d, &n)) {
    // The 16 value octets of the Measurement Results element (GSM 04.08 10.5.2.20) behind the
    // parameter's length octet, as GSM 11.14 12.22 wants them.
    c.s_NetworkMeasurementResult.v_Length = static_cast<u8>(n < 16 ? n : 16);
    std::memcpy(c.s_NetworkMeasurementResult.a_Contents, p, c.s_NetworkMeasurementResult.v_Length);
  }
  if (const u8* p = guf3_6CapiParameterValue(1, &d, &n)) {
    // The length sent is the clipped one and matches what is copied: a list of 50 octets becomes
    // length 40 with its first 40 octets.
    c.s_BcchChannelList.v_Length = static_cast<u8>(n < 40 ? n : 40);
    std::memcpy(c.s_BcchChannelList.a_Contents, p, c.s_BcchChannelList.v_Length);
  }
  spp0_SendAppi(s_spp_NetMesInfRcvObject.v_ProcessName, s_spp_NetMesInfRcvObject.v_ProcessInst,
                APPI_PAP_NET_MEASURE_INF_CNF, &c, sizeof c);
  return nullptr;
}
t_RtkState TimingAdvanceReq(t_RtkObject* o) {
  upv0_30StoreRcvMsg(o, &s_spp_TimingAdvanceRcvObject);
  ToRr(RR_SPP_TIMING_ADVANCE_REQ);
  return nullptr;
}
t_RtkState TimingAdvanceCnf(t_RtkObject* o) {
  T_capi_decode_table d{};
  guf3_1CapiDecodeMsg(RR_SPP_TIMING_ADVANCE_CNF, reinterpret_cast<u8*>(o->u_ReceivedObj.p_Message), &d);
  const u8* s = guf3_3CapiGetParameter(0, &d);
  const u8* t = guf3_3CapiGetParameter(1, &d);
  // A missing status is sent as 255 and a missing timing advance as 0xFFFF. The timing advance is
  // a single octet widened to 16 bits, so a real value is at most 255 and cannot be mistaken for
  // the missing one.
  const t_spp_TimingAdvanceCnf c{s != nullptr ? *s : u8{255}, t != nullptr ? u16{*t} : u16{0xFFFF}};
  spp0_SendAppi(s_spp_TimingAdvanceRcvObject.v_ProcessName, s_spp_TimingAdvanceRcvObject.v_ProcessInst,
                APPI_PAP_TIMING_ADVANCE_CNF, &c, sizeof c);
  return nullptr;
}
// Nothing has to be read for the field level, so the request is acknowledged at once from the
// message in hand. In a_spp_Init the returned state is what opens the process for the other
// start-inits.
t_RtkState FieldLevStartInitReq(t_RtkObject* o) {
  spp0_EndOfInit(Msg(o), nullptr);
  return a_spp_Idle;
}
// EF PUCT is not read at start. The request is acknowledged directly, without spp0_KeepInit, and
// the user interface then gets the access verdicts.
t_RtkState PuctStartInitReq(t_RtkObject* o) {
  spp0_EndOfInit(Msg(o), nullptr);
  spp1_15SendServices(PROCESS_MMI, 0, APPI_PAP_SERVICES_IND);
  return nullptr;
}
t_RtkState ActivationReq(t_RtkObject* o) {
  t_upv_RcvObject r{};
  const t_MsgHeader* m = upv0_30StoreRcvMsg(o, &r);
  // Activation is answered with an error whatever is asked, repeating the first body octet as the
  // activation id, or 0 when the body is empty.
  const t_spp_ActivationErr e{upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : u8{0}, SPP_CAUSE_SELECT_SPV, 0};
  spp0_SendAppi(r.v_ProcessName, r.v_ProcessInst, APPI_PAP_ACTIVATION_ERR, &e, sizeof e);
  return nullptr;
}

// SPP_ROW is for handlers whose return value is the next state, SPP_STAY for those that leave the
// state as it is. A handler that opens a card wait has to be listed with SPP_ROW.
#define SPP_ROW(op, handler) RTK_ROW(op, handler, RTK_NEXT_FROM_HANDLER)
#define SPP_STAY(op, handler) RTK_ROW(op, handler, nullptr)

}  // namespace

// Continued by a_spp_Idle and by each card wait table, so these handlers must not depend on the
// state they run in.
extern const t_OperationDescriptor a_spp_Common[] = {
    SPP_STAY(MOBI_ENV_PLUG_IN_IND, Plug),
    SPP_STAY(MOBI_ENV_PLUG_OUT_IND, Plug),
    SPP_STAY(APPI_PAP_CONNECTION_STATUS_REQ, ConnectionStatusReq),
    SPP_STAY(APPI_PAP_SERVICES_REQ, ServicesReq),
    SPP_ROW(APPI_ACC_DEACTIVATE_CARD_IND, NewStatusInd),
    SPP_STAY(MOBI_ENV_BAT_STATUS_IND, BatStatusInd),
    SPP_STAY(RR_SPP_FIELD_STRENGTH_IND, FieldStrengthInd),
    SPP_STAY(APPI_PAP_BAT_FIELD_STATUS_REQ, StatusReq),
    SPP_STAY(MOBI_ENV_SWITCHOFF_IND, SwitchOffInd),
    SPP_STAY(RR_SPP_CIPHERING_IND, CipheringInd),
    RTK_DEFAULT_ROW(Default, nullptr),
};

// What a card-file operation keeps for the idle state.
extern const t_OperationType a_spp_SavedWhileWaiting[] = {MOBI_ENV_BAT_STATUS_IND,
                                                          RR_SPP_FIELD_STRENGTH_IND,
                                                          RR_SPP_CIPHERING_IND,
                                                          SPV_PAP_START_INIT_CSP_REQ,
                                                          SPV_PAP_START_INIT_LP_REQ,
                                                          SPV_PAP_START_INIT_PUCT_REQ,
                                                          SPV_PAP_START_INIT_PARAM_REQ,
                                                          SPV_PAP_START_INIT_FIELDLEV_REQ,
                                                          APPI_PAP_ACTIVATION_REQ,
                                                          APPI_PAP_READ_LANGUAGE_REQ,
                                                          APPI_PAP_SAVE_LANGUAGE_REQ,
                                                          APPI_PAP_READ_PUCT_REQ,
                                                          APPI_PAP_SAVE_PUCT_REQ,
                                                          APPI_PAP_READ_CSP_REQ,
                                                          APPI_PAP_NET_MEASURE_INF_REQ,
                                                          RR_SPP_MEASURE_CNF,
                                                          APPI_PAP_TIMING_ADVANCE_REQ,
                                                          RR_SPP_TIMING_ADVANCE_CNF,
                                                          RTK_SAVE_LIST_END};

// The start-inits for the language, the profile and the price have their rows in a_spp_Idle, so
// the field level start-init has to be served first. Status requests and switch-off are answered
// even before that.
extern const t_OperationDescriptor a_spp_Init[] = {
    SPP_ROW(SPV_PAP_START_INIT_FIELDLEV_REQ, FieldLevStartInitReq),
    SPP_STAY(APPI_PAP_BAT_FIELD_STATUS_REQ, StatusReq),
    SPP_STAY(MOBI_ENV_SWITCHOFF_IND, SwitchOffInd),
    RTK_SAVE_ROW(nullptr),
};

extern const t_OperationDescriptor a_spp_Idle[] = {
    SPP_STAY(APPI_PAP_TIMING_ADVANCE_REQ, TimingAdvanceReq),
    SPP_STAY(RR_SPP_TIMING_ADVANCE_CNF, TimingAdvanceCnf),
    SPP_STAY(APPI_PAP_NET_MEASURE_INF_REQ, MeasureReq),
    SPP_STAY(RR_SPP_MEASURE_CNF, MeasureCnf),
    SPP_STAY(SPV_PAP_START_INIT_FIELDLEV_REQ, FieldLevStartInitReq),
    SPP_ROW(SPV_PAP_START_INIT_LP_REQ, spp6_9LPStartInitReq),
    SPP_ROW(SPV_PAP_START_INIT_CSP_REQ, spp3_3CspStartInitReq),
    SPP_STAY(SPV_PAP_START_INIT_PUCT_REQ, PuctStartInitReq),
    SPP_STAY(APPI_PAP_ACTIVATION_REQ, ActivationReq),
    SPP_ROW(APPI_PAP_READ_CSP_REQ, spp3_0ReadCspReq),
    SPP_ROW(APPI_PAP_READ_LANGUAGE_REQ, spp6_0ReadLanguageReq),
    SPP_ROW(APPI_PAP_SAVE_LANGUAGE_REQ, spp6_3SaveLanguageReq),
    SPP_ROW(APPI_PAP_READ_PUCT_REQ, spp7_0PuctSettingsReadReq),
    SPP_ROW(APPI_PAP_SAVE_PUCT_REQ, spp7_7PUCTSettingsSaveReq),
    RTK_CONTINUE_ROW(a_spp_Common),
};

// ---- Shared services -------------------------------------------------------------------------------
void spp0_SendAppi(u8 vp_Process, u8 vp_Inst, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_SPP, vp_Process, vp_Inst, vp_Op, pp_Body, vp_Len);
}

// Valid only while s_spp_RcvObject still holds the requester, which is why the handlers of card
// requests store it as their first step.
void spp0_Answer(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  spp0_SendAppi(s_spp_RcvObject.v_ProcessName, s_spp_RcvObject.v_ProcessInst, vp_Op, pp_Body, vp_Len);
}

void spp0_KeepInit(const t_MsgHeader* pp_Req) {
  // The length counts from the start of the header. A longer request is cut to the buffer, and the
  // length in the copy is corrected below so that it does not claim octets that were not kept.
  const u16 n = pp_Req->v_Length < sizeof a_spp_InitMsg ? pp_Req->v_Length : static_cast<u16>(sizeof a_spp_InitMsg);
  std::memset(a_spp_InitMsg, 0, sizeof a_spp_InitMsg);
  std::memcpy(a_spp_InitMsg, pp_Req, n);
  reinterpret_cast<t_MsgHeader*>(a_spp_InitMsg)->v_Length = n;
}

void spp0_EndOfInit(const t_MsgHeader* pp_Req, const t_MsgHeader* pp_SimErr) {
  // A start-init that ends within its own handler passes its request. One that had to wait for the
  // card passes null, because the current message is then the card's answer, and the kept copy is
  // used.
  const t_MsgHeader* req = pp_Req != nullptr ? pp_Req : reinterpret_cast<const t_MsgHeader*>(a_spp_InitMsg);
  if (pp_SimErr == nullptr) {
    acc3_130EndOfSpvInit(PROCESS_SPP, req);
  } else {
    // A SIM error too short to hold a cause is reported as cause 0.
    const u8 cause =
        upv_BodyLen(pp_SimErr) >= 4 ? upv0_90DecodeSimErrorCause(reinterpret_cast<const t_sap_MobiErr*>(pp_SimErr)) : 0;
    acc3_131IncorrectInitPhase(PROCESS_SPP, req, SPP_CAUSE_SELECT_SPV, cause);
  }
}

void spp1_15SendServices(u8 vp_Process, u8 vp_Inst, t_OperationType vp_Op) {
  // The verdicts are asked afresh on each call, so the answer follows the card's present state.
  // Their positions are fixed for the receiver, and the octets after the sixth stay 0.
  t_spp_ServicesCnf s{};
  s.v_ServiceBloc = 5;
  s.a_AccConditions[0] = upv1_13TestAllAccessFiles(UPV_EF_PUCT);
  s.a_AccConditions[1] = upv1_13TestAllAccessFiles(UPV_FOR_WRITING | UPV_EF_PUCT);
  // Tested with UPV_IGNORE_SMM, as LpAccess does before it reads or writes EF LP, so the verdict
  // reported here is the one that later decides.
  s.a_AccConditions[2] = upv1_13TestAllAccessFiles(UPV_IGNORE_SMM | UPV_EF_LP);
  s.a_AccConditions[3] = upv1_13TestAllAccessFiles(UPV_IGNORE_SMM | UPV_FOR_WRITING | UPV_EF_LP);
  s.a_AccConditions[4] = upv1_13TestAllAccessFiles(SPP_FILE_CSP);
  s.a_AccConditions[5] = 1;
  spp0_SendAppi(vp_Process, vp_Inst, vp_Op, &s, sizeof s);
}

void spp0_0InitProcess() {
  // Nothing known yet of the battery, the field or the ciphering.
  s_spp_Status = {};
  // 255 marks a value not yet reported, and a status request served before the first battery or
  // field report carries it.
  s_spp_Status.v_BatLevel = s_spp_Status.v_FieldStrength = s_spp_Status.v_BatType = 255;
  s_spp_Status.v_Cipher = 3;
  v_spp_peripherals = 0;
  // The card-file data is reset before the instance is created, so no message can meet old staged
  // values.
  spp1_0ResetFiles();
  upv0_4CreateInstance(PROCESS_SPP);
}
