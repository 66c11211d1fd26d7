// AT parser: the serial link and the service class: +IPR, +ICF, +IFC, &K,
// +FCLASS and #CLS, the fax answers +FRH, +FTH, +FRM, +FTM, and the protocol
// switch +CPROT. Only flow control changes the link (through the serial
// medium manager); the rate and framing are the link's own.
#include <cstring>

#include "atpctm.h"
#include "atppriv.h"
#include "mis.h"
#include "rtkconf.h"

namespace {

const t_atp_CurrentCommandInfo& Cmd() { return s_atp_CurrentCommandInfo; }

// The fields of block 0x110D: flow control of the DCE by the DTE, of the DTE by the DCE, &K.
constexpr u8 k_DceByDte = 22, k_DteByDce = 20, k_FlowControl = 18, k_Fclass = 15;
// The link's hardware flow control (status item 3): on 16, off 14.
constexpr u8 k_ItemFlow = 3, k_FlowOn = 16, k_FlowOff = 14;

// atp5_107SendStatusReq.
void SendStatusReq(u8 vp_Item, u32 vp_Value) {
  t_mis_Status s{};
  s.v_Port = v_atp_ManTransactionId;
  s.v_StatusSelect = vp_Item;
  s.v_StatusValue = vp_Value;
  constexpr u16 k_Kernel = sizeof(t_MsgHeader);
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, PROCESS_MIS, 0, MOBI_MIS_STATUS_REQ,
                          atp_NewMsg(k_Kernel, reinterpret_cast<const u8*>(&s) + k_Kernel, sizeof s - k_Kernel));
}

void SetFlow(u32 vp_DceByDte, u32 vp_DteByDce, u32 vp_K) {
  atp_SetField(ATP_BLK_BITFIELDS1, k_DceByDte, 2, vp_DceByDte);
  atp_SetField(ATP_BLK_BITFIELDS1, k_DteByDce, 2, vp_DteByDce);
  atp_SetField(ATP_BLK_BITFIELDS1, k_FlowControl, 3, vp_K);
  SendStatusReq(k_ItemFlow, vp_K == 4 ? k_FlowOn : k_FlowOff);
}

}  // namespace

// ---- +IPR, +ICF --------------------------------------------------------------------------------------
u8 atp5_6SetIPRParameter() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v)) return ATP_ERROR;
  // The rates the link takes; it keeps the one it runs at.
  return v == 0 || v == 2400 || v == 4800 || v == 9600 || v == 19200 ? ATP_OK : ATP_ERROR;
}
u8 atp3_3IPRTestCmd() { return atp_ExtendedAnswer("(2400,4800,9600,19200),(2400,4800,9600,19200)"); }
u8 atp3_4IPRReadCmd() { return atp_ExtendedAnswer("0"); }

u8 atp5_40SetICFParameter() {
  for (u8 i = 0; i < Cmd().v_NumberOfParam; ++i) {
    u32 v;
    if (!atp_ParamNumber(i, 3, &v) || v != 3) return ATP_ERROR;
  }
  return ATP_OK;
}
u8 atp3_32ICFTestCmd() { return atp_ExtendedAnswer("(3),(3)"); }
u8 atp3_33ICFReadCmd() { return atp_ExtendedAnswer("3,3"); }

// ---- +IFC, &K ----------------------------------------------------------------------------------------
u8 atp5_41SetIFCParameter() {
  u32 a, b;
  if (!atp_ParamNumber(0, 0, &a) || !atp_ParamNumber(1, 0, &b) || a > 1 || b > 1) return ATP_ERROR;
  const u32 v_DteByDce = atp_Given(1) ? b : atp_Field(ATP_BLK_BITFIELDS1, k_DteByDce, 2);
  SetFlow(a, v_DteByDce, a == 1 ? 4 : 0);
  return ATP_OK;
}
u8 atp3_34IFCTestCmd() { return atp_ExtendedAnswer("(0,1),(0,1)"); }
u8 atp3_35IFCReadCmd() {
  const char t[4] = {static_cast<char>('0' + atp_Field(ATP_BLK_BITFIELDS1, k_DceByDte, 2) % 10), ',',
                     static_cast<char>('0' + atp_Field(ATP_BLK_BITFIELDS1, k_DteByDce, 2) % 10), 0};
  return atp_ExtendedAnswer(t);
}

u8 atp5_43zKCommand() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || (v != 0 && v != 4)) return ATP_ERROR;
  if (v == 4)
    SetFlow(1, 1, 4);
  else
    SetFlow(0, 0, 0);
  return ATP_OK;
}

// ---- +FCLASS, #CLS, the fax answers --------------------------------------------------------------------
u8 atp5_7SetFCLASSParameter() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 1) return ATP_ERROR;
  atp_SetField(ATP_BLK_BITFIELDS1, k_Fclass, 1, v);
  return ATP_OK;
}
namespace {
// "+FCLASS: text", or for #CLS "#CLS: text" (its name carries its own prefix).
u8 ClassReply(const char* pp_Text) {
  if (Cmd().a_Command[0] != '#') return atp_ExtendedAnswer(pp_Text);
  char* w = a_atp_Result;
  if (atp_Verbose()) w = atp3_215AddCRLF(w);
  w = atp_AddText(w, Cmd().a_Command);
  w = atp_AddText(w, ": ");
  w = atp_AddText(w, pp_Text);
  atp_SendUpTo(atp3_215AddCRLF(w));
  return ATP_OK;
}
}  // namespace
u8 atp3_5FCLASSTestCmd() { return ClassReply("(0,1)"); }
u8 atp3_6FCLASSReadCmd() { return ClassReply(atp_Field(ATP_BLK_BITFIELDS1, k_Fclass, 1) ? "1" : "0"); }
u8 atp3_7FRH_FTHReadTestCmd() { return atp_ExtendedAnswer("3"); }
u8 atp3_8FRM_FTMTestCmd() { return atp_ExtendedAnswer("(24,48,72,96)"); }
u8 atp3_9FRM_FTMReadCmd() { return atp_ExtendedAnswer("96"); }

// ---- +CPROT --------------------------------------------------------------------------------------------
u8 atp5_70CProtSetCmd() {
  u32 v_Proto, v_Lay;
  if (!atp_ParamNumber(0, 0, &v_Proto) || v_Proto != 0) return atp5_117ReturnCMEError(4);
  if ((atp_Given(1) || atp_Given(2)) && (!atp_ParamNumber(2, 0, &v_Lay) || v_Lay != 8))
    return atp5_117ReturnCMEError(4);
  // The user interface takes the link over and answers the PC itself.
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_PROT_SWITCH_IND, nullptr, 0);
  return ATP_NOTHING_TO_PRINT;
}
u8 atp3_62CProtCmd() { return atp_ExtendedAnswer("(0)"); }
