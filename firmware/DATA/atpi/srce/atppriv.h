// The AT parser's state shared between its source files.
#pragma once

#include "atpctm.h"
#include "atpi.h"
#include "basictypes.h"
#include "rtkgener.h"
#include "spmstore.h"

#include <cstring>

// ---- Settings (parameter blocks of section 17) --------------------------------------------
inline constexpr u16 ATP_BLK_BITFIELDS = 0x1101, ATP_BLK_BITFIELDS2 = 0x1102, ATP_BLK_BITFIELDS1 = 0x110D,
                     ATP_BLK_S0 = 0x110E, ATP_BLK_S1 = 0x110F, ATP_BLK_S3 = 0x1110, ATP_BLK_S4 = 0x1111,
                     ATP_BLK_S5 = 0x1112, ATP_BLK_S7 = 0x1113, ATP_BLK_S8 = 0x1114, ATP_BLK_S10 = 0x1115,
                     ATP_BLK_PROFILE0 = 0x1116, ATP_BLK_PROFILE1 = 0x1117;
u32 atp_Get32(u16 vp_Block);
void atp_Set32(u16 vp_Block, u32 vp_Value);
u8 atp_Get8(u16 vp_Block);
void atp_Set8(u16 vp_Block, u8 vp_Value);
// A field of a 32-bit block: vp_Width bits whose most significant is bit vp_High (31 = MSB).
u32 atp_Field(u16 vp_Block, u8 vp_High, u8 vp_Width);
void atp_SetField(u16 vp_Block, u8 vp_High, u8 vp_Width, u32 vp_Value);
// The fields of block 0x110D and 0x1101 by their bit positions.
inline u8 atp_Echo() { return static_cast<u8>(atp_Field(ATP_BLK_BITFIELDS1, 31, 1)); }
inline u8 atp_Quiet() { return static_cast<u8>(atp_Field(ATP_BLK_BITFIELDS1, 30, 1)); }
inline u8 atp_Verbose() { return static_cast<u8>(atp_Field(ATP_BLK_BITFIELDS1, 29, 1)); }
inline u8 atp_XLevel() { return static_cast<u8>(atp_Field(ATP_BLK_BITFIELDS1, 28, 3)); }
inline u8 atp_DcdControl() { return static_cast<u8>(atp_Field(ATP_BLK_BITFIELDS1, 23, 1)); }
inline u8 atp_Cmee() { return static_cast<u8>(atp_Field(ATP_BLK_BITFIELDS, 8, 2)); }
inline u8 atp_S3() { return atp_Get8(ATP_BLK_S3); }
inline u8 atp_S4() { return atp_Get8(ATP_BLK_S4); }
inline u8 atp_S5() { return atp_Get8(ATP_BLK_S5); }
// atp1_101SetDefaultRegistersValue: the default settings (with the service centre when 1).
void atp1_101SetDefaultRegistersValue(u8 vp_WithServiceCentre);

// ---- Process state -------------------------------------------------------------------------
extern u8 v_atp_ManTransactionId;  // the link (255: none)
extern u16 v_atp_RemotePacketSize;
extern u8 v_atp_Result;
extern u8 v_atp_GetSMSMsg;  // 1 while an SMS text is entered
extern u8 v_atp_SCurrentRegister;
extern bool v_atp_CallOfPc;  // the PC owns a call (for A/)
extern t_RtkState p_atp_StateAfterOverflow;

// Sending: every message leaves wrapped through process 53.
void atp5_351SendOutgoingMsg(u8 vp_TxProcess, u8 vp_TxInstance, u8 vp_RxProcess, u8 vp_RxInstance, u16 vp_Op,
                             t_MsgHeader* pp_Msg);
// A message of vp_Header + vp_Len octets, body copied, length set.
t_MsgHeader* atp_NewMsg(u16 vp_Header, const void* pp_Body, u16 vp_Len);
// A message of the application families (12-octet header) to vp_To, through process 53.
void atp_SendAppi(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len);
void atp1_350SendMapiAtpctmCommandEnd(u8 vp_Code);
void atp5_350SendMapiAtpctmConfigAtpInd();
void atp1_168SendMapiAtpGetPermissionInd(u8 vp_Event);
void atp_StartTimer(u16 vp_Op, u32 vp_Ticks);
void atp_StopTimer(u16 vp_Op);

// ---- Line collection and parse (atp2) --------------------------------------------------------
void atp1_103ResetLine();
// atp1_1ReceivedData: serial data and command lines; returns the next state (null: stay).
t_RtkState atp1_1ReceivedData(t_RtkObject* pp_Obj);
t_RtkState atp1_97MapiAtpGetPermissionRsp(t_RtkObject* pp_Obj);
bool atp_PermissionPending();
// Asks the user interface's permission (ATP_PERMISSION_COMMAND_LINE or _INCOMING_CALL).
void atp2_AskPermission(u8 vp_Event);
// The state after a line whose result was sent (or held): from the return state.
t_RtkState atp_StateAfterLine(u8 vp_Result);

// ---- Results and output (atp3) -----------------------------------------------------------------
inline constexpr u16 ATP_RESULT_SIZE = 700;
extern char a_atp_Result[ATP_RESULT_SIZE];
void atp1_102SendResult(u8 vp_Code, u8 vp_RspType);
void atp3_200SendDataReq(u16 vp_Length);
// Raw octets to the PC (the echo).
void atp3_199SendRaw(const u8* pp_Data, u16 vp_Length);
// Appends vp_Length octets of a_atp_Result to the transmit buffer; false when they do not fit.
bool atp1_151WriteDataToBuffer(u16 vp_Length);
void atp1_153MisDatatoSendReq(u16 vp_Length);
bool atp_TxBufferInUse();
// A listing line of a waiting command (vp_Length octets of a_atp_Result) into the transmit
// buffer, which the line drains at its own pace; false when it does not fit now: it is kept and
// goes out on the drain, and pp_After then goes on with the listing.
bool atp_ListLine(u16 vp_Length, t_RtkState (*pp_After)());
// The drain confirmation while a command waits for a supervisor: the rest written meanwhile is
// announced (false), or the buffer is free again (true); no held result is involved.
bool atp1_66TxDrainedInWait();
void atp_TxBufferReset();
t_RtkState atp1_65MisDataToSendCnf(t_RtkObject* pp_Obj);
char* atp3_215AddCRLF(char* pp_At);
char* atp3_214FillExtendedCmdResult(char* pp_At);
char* atp3_201IntegerToAscii(u32 vp_Value, char* pp_At);
char* atp5_115FormatString(u8 vp_Width, u32 vp_Value, char* pp_At);
char* atp_AddText(char* pp_At, const char* pp_Text);
// Sends a_atp_Result up to pp_End.
void atp_SendUpTo(const char* pp_End);
u8 atp5_117ReturnCMEError(u16 vp_Error);
u8 atp5_119ReturnCMSError(u16 vp_Error);
u8 atp1_116ExtractCMEError(u8 vp_CauseSelect, u8 vp_Cause);
u16 atp1_117ExtractCMSError(u8 vp_CauseSelect, u8 vp_Cause);
const char* atp_CmeText(u16 vp_Error);

// ---- Handlers (atp5) ----------------------------------------------------------------------------
u8 atp5_99IgnoredCommand();
// A command whose handler is not built into this parser: +CME ERROR: 4 (operation not supported).
u8 atp5_98NotSupported();
bool atp5_106StringCmp(const char* pp_A, const char* pp_B);
// The parameter i as a number; false when absent (vp_Default then) or not all digits.
bool atp_ParamNumber(u8 vp_Index, u32 vp_Default, u32* pp_Value);
// The parameter i's text ("" when absent); whether it was given (not empty) and quoted.
const char* atp_Param(u8 vp_Index);
bool atp_Given(u8 vp_Index);
bool atp_Quoted(u8 vp_Index);
// "+NAME: text" framed as information text, for the final result OK that it returns.
u8 atp_ExtendedAnswer(const char* pp_Text);
// A 27.007 time "yy/MM/dd,hh:mm:ss±zz" (exactly 20 characters, every field decimal, day
// within its month, February 29 in years divisible by 4, the zone in quarter hours within
// -47..+48); false when it is not one.
typedef struct st_atp_Time {
  u32 v_Year, v_Month, v_Day, v_Hour, v_Minute, v_Second, v_Zone;  // v_Year: the two digits
  char v_Sign;
} t_atp_Time;
bool atp_ParseTime(const char* pp_Text, t_atp_Time* pp_Time);
// The MCC and MNC digits of the network supervisor's PLMN words (5 or 6 digits, NUL-ended).
void atp_PlmnDigits(u16 vp_Mcc, u16 vp_Mnc, char pp_Out[7]);
// The basic commands (atp5basic.cpp).
u8 atp5_3ECommand();
u8 atp5_12QCommand();
u8 atp5_11VCommand();
u8 atp5_14XCommand();
u8 atp5_15ZCommand();
u8 atp5_16zFCommand();
u8 atp5_17zCCommand();
u8 atp5_18zDCommand();
u8 atp5_34zVCommand();
u8 atp5_35zWCommand();
u8 atp5_56WCommand();
u8 atp5_19SetSParameter();
u8 atp3_12SReadCmd();
u8 atp5_39ICommand();
u8 atp5_67GCAPCommand();
u8 atp5_30CGMICommand();
u8 atp5_31CGMMCommand();
u8 atp5_32CGMRCommand();
u8 atp5_33CGSNCommand();
// Writes the handset's IMEI (its own record, 15 digits) at w; answers the end.
char* atp5_ImeiDigits(char* w);
u8 atp5_81CIMICommand();
u8 atp5_27SetCMEEParameter();
u8 atp3_25CMEETestCmd();
u8 atp3_26CMEEReadCmd();
u8 atp5_48SetCSCSParameter();
u8 atp3_44CSCSTestCmd();
u8 atp3_45CSCSReadCmd();
u8 atp5_70CFUNCommand();
u8 atp3_71CFUNTestCmd();
u8 atp3_72CFUNReadCmd();

// ---- Commands that wait for a supervisor (atp6, atp7) ----------------------------------------
// Runs the commands of the line behind the one that waited; returns the last result.
u8 atp2_ContinueLine();
// The waiting command ended with vp_Result (its error type in v_atp_ErrorType): the rest of
// the line runs when it succeeded, then the line's final result goes out; the next state.
t_RtkState atp6_EndSpvCommand(u8 vp_Result);
// The command's wait is over without ending it (it goes on with another request or hands the
// link over): its answer is no longer waited for, its time limit stopped.
void atp6_StopWait();
// A request to a supervisor (12-octet header) or a driver (kernel header); the command then
// waits (return state 1).
u8 atp6_AskSpv(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len);
u8 atp6_AskDriver(u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len);

// The network as the registration reports give it.
extern u8 v_atp_CREGstat;                                                              // 27.007 <stat>
extern u16 v_atp_LacIdentity, v_atp_CellIdentity, v_atp_VisitedMcc, v_atp_VisitedMnc;  // MCC 0xFFFF: none
extern u8 v_atp_CopsFormat, v_atp_CopsMode;
extern u8 v_atp_BattChg, v_atp_FieldStrength;  // +CIND's battchg 0-5 and signal 0-4
// The codes as the security supervisor reports them (2 required, 3 disabled, 5 blocked) and
// whether each was given since.
extern u8 v_atp_Pin1Status, v_atp_Pin2Status, v_atp_Password1Status, v_atp_Password2Status, v_atp_AddCpinInfo;
// The codes of the AT+CPIN that waits for the status (digits only, NUL-terminated).
extern char a_atp_CpinCode[9], a_atp_CpinNewCode[9];
inline u8 atp_CregN() { return static_cast<u8>(atp_Field(ATP_BLK_BITFIELDS, 6, 2)); }
// "+CREG: [n,]stat[,"LAC","CI"]" framed by S3 S4; with n only for the command itself.
char* atp3_28CregLine(char* pp_At, bool vp_WithN);
// The same for a registration of prefix pp_Prefix ("+CGREG: "), n and stat; LAC and cell
// for n 2 when registered (1 or 5).
char* atp_RegistrationLine(char* pp_At, const char* pp_Prefix, u8 vp_N, u8 vp_Stat, bool vp_WithN);
void atp5_205SendCPINVerifyReq();
void atp5_206SendCPINUnblockReq();
// The unsolicited and answer handlers of the supervisors (atp6): state-table entries.
t_RtkState atp1_27RegisterInd(t_RtkObject* pp_Obj);
t_RtkState atp6_SpvAnswer(t_RtkObject* pp_Obj);
t_RtkState atp6_SpvTimeout(t_RtkObject* pp_Obj);
t_RtkState atp6_LateAnswer(t_RtkObject* pp_Obj);
t_RtkState atp12_AbortMoCall(t_RtkObject* pp_Obj);
t_RtkState atp1_95SmsReadParamCnf(t_RtkObject* pp_Obj);
// The transmit buffer drained while a listing waits: its held line goes out, the listing goes on.
t_RtkState atp6_SpvDrained(t_RtkObject* pp_Obj);
t_RtkState atp6_PapStatusInd(t_RtkObject* pp_Obj);
t_RtkState atp6_PinStatusInd(t_RtkObject* pp_Obj);

// The phone, security and network commands (atp7).
u8 atp5_200SetCPINParameter();
u8 atp5_202CPINReadCmd();
u8 atp5_36SetCREGParameter();
u8 atp3_27CREGTestCmd();
u8 atp3_28CREGReadCmd();
u8 atp5_37SetCOPSParameter();
u8 atp3_29COPSTestCmd();
u8 atp3_30COPSReadCmd();
u8 atp5_38CBCParameter();
u8 atp3_36CSQTestCmd();
u8 atp3_31CBCTestCmd();
u8 atp5_53CPASCommand();
u8 atp3_53CPASTestCmd();
u8 atp3_37CINDTestCmd();
u8 atp3_38CINDReadCmd();
u8 atp5_44CMERSetCmd();
u8 atp3_39CMERTestCmd();
u8 atp3_40CMERReadCmd();
u8 atp5_45CMECSetCmd();
u8 atp3_41CMECTestCmd();
u8 atp3_42CMECReadCmd();
u8 atp5_46CCLKCommand();
u8 atp3_43CCLKReadCmd();
// Packs "yy/MM/dd,hh:mm:ss±zz" into the clock's set-up request; false when it is not a time.
bool atp5_118FillTimeParam(const char* pp_Text, u8* pp_Request);

// Call control and the circuit-switched data settings (atp8).
u8 atp5_1DCommand();
// D>: the dial from a phonebook entry (D>mem<n>, D>"name", D><n> of 27.007 6.3); the entry's
// number is dialled as D dials a number (atp8_DialString). v_atp_DirectVoice: the dial string
// ended with ";" (a voice call).
u8 atp5_29DirectDialCommand();
extern bool v_atp_DirectVoice;
// The checks and the call of D on a dial string (a final ";" a voice call); the result as D's.
u8 atp8_DialString(const char* pp_Dial);
u8 atp5_2ACommand();
u8 atp5_5HCommand();
// Releases the next call the hang-up has not asked for yet (a supervisor request, return
// state 1), or OK when none is left.
u8 atp5_137DisconnectNextCSCall();
// The supervisor refused to release a call the hang-up in progress asked for.
void atp5_138ReleaseRefused();
u8 atp5_13OCommand();
u8 atp5_10SetCBSTParameter();
u8 atp3_10CBSTTestCmd();
u8 atp3_11CBSTReadCmd();
u8 atp5_4SetCRLPParameter();
u8 atp3_1CRLPTestCmd();
u8 atp3_2CRLPReadCmd();
u8 atp5_20SetCMODParameter();
u8 atp3_14CMODTestCmd();
u8 atp3_13CMODReadCmd();
u8 atp5_8SetCSTAParameter();
u8 atp3_18CSTATestCmd();
u8 atp3_19CSTAReadCmd();
u8 atp5_23SetCRParameter();
u8 atp3_17CRReadCmd();
u8 atp5_22SetCRCParameter();
u8 atp3_16CRCReadCmd();
u8 atp3_15BooleanTestCmd();
u8 atp5_42CEERCommand();
// The link is announced to the user interface as released (it takes the line for a call);
// the connection is asked for again by the connect timer.
void atp1_124MapiDisconnectInd();

// The short-message settings (atp9).
u8 atp5_51CSMSSetCmd();
u8 atp3_49CSMSTestCmd();
u8 atp3_50CSMSReadCmd();
u8 atp5_54CMGFSetCmd();
u8 atp3_54CMGFTestCmd();
u8 atp3_55CMGFReadCmd();
u8 atp5_58SetCSDHParameter();
u8 atp3_58CSDHTestCmd();
u8 atp3_59CSDHReadCmd();
u8 atp5_55CSCASetCmd();
u8 atp3_56CSCAReadCmd();
u8 atp5_57CSMPSetCmd();
u8 atp3_57CSMPReadCmd();
u8 atp5_59SettingsSetCmd();
u8 atp3_60SettingsTestCmd();
u8 atp5_61CNMISetCmd();
u8 atp3_63CNMITestCmd();
u8 atp3_64CNMIReadCmd();

// The serial link, the service class and the protocol switch (atp10).
u8 atp5_6SetIPRParameter();
u8 atp3_3IPRTestCmd();
u8 atp3_4IPRReadCmd();
u8 atp5_40SetICFParameter();
u8 atp3_32ICFTestCmd();
u8 atp3_33ICFReadCmd();
u8 atp5_41SetIFCParameter();
u8 atp3_34IFCTestCmd();
u8 atp3_35IFCReadCmd();
u8 atp5_43zKCommand();
u8 atp5_7SetFCLASSParameter();
u8 atp3_5FCLASSTestCmd();
u8 atp3_6FCLASSReadCmd();
u8 atp3_7FRH_FTHReadTestCmd();
u8 atp3_8FRM_FTMTestCmd();
u8 atp3_9FRM_FTMReadCmd();
u8 atp5_70CProtSetCmd();
u8 atp3_62CProtCmd();
u8 atp5_52CPMSSetCmd();
u8 atp3_51CPMSTestCmd();
u8 atp3_52CPMSReadCmd();
u8 atp5_50CMGDSetCmd();
// The SMS supervisor's list-status answer of +CPMS (two requests: stored, then all records).
t_RtkState atp1_44SmsStatusMsgListCnf(const u8* pp_Body, u16 vp_Len);
// ---- The PC tool's organiser and call-log commands (atp13org.cpp) ---------------------------------
u8 atp5_121FactoryCommand();
u8 atp13_OrgStatus();
u8 atp13_OrgRead();
u8 atp13_OrgWrite();
u8 atp13_OrgDelete();
u8 atp13_LogStatus();
u8 atp13_LogRead();
u8 atp13_LogDelete();
u8 atp13_LogErase();
u8 atp13_LogTimes();
u8 atp13_LogCosts();
bool atp13_IsOrgAnswer(u16 vp_Op);
t_RtkState atp13_OrgAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len);
// Reads the answer's fields in order; a field past the answer's end makes it short.
struct t_atp_Reader {
  const u8* p;
  u16 n;
  u16 at = 0;
  bool v_Short = false;
  // vp_Size octets of the answer as they are (null when the answer is shorter).
  const u8* Raw(u16 vp_Size) {
    if (at + vp_Size > n) {
      v_Short = true;
      return nullptr;
    }
    const u8* q = p + at;
    at = static_cast<u16>(at + vp_Size);
    return q;
  }
  u16 Take(u8 vp_Width) {
    if (at + vp_Width > n) {
      v_Short = true;
      return 0;
    }
    u16 v = p[at];
    if (vp_Width == 2) std::memcpy(&v, p + at, 2);
    at = static_cast<u16>(at + vp_Width);
    return v;
  }
  u32 Take32() {
    if (at + 4 > n) {
      v_Short = true;
      return 0;
    }
    u32 v;
    std::memcpy(&v, p + at, 4);
    at = static_cast<u16>(at + 4);
    return v;
  }
  // A text field of vp_Size octets printed within its field, quotes never inside.
  char* Text(u16 vp_Size, char* w, const char* pp_End, bool vp_Quoted) {
    if (at + vp_Size > n) {
      v_Short = true;
      return w;
    }
    if (vp_Quoted && w < pp_End) *w++ = '"';
    for (u16 i = 0; i < vp_Size && p[at + i] != 0 && w + 2 < pp_End; ++i)
      *w++ = p[at + i] == '"' ? '\'' : static_cast<char>(p[at + i]);
    if (vp_Quoted && w < pp_End) *w++ = '"';
    at = static_cast<u16>(at + vp_Size);
    return w;
  }
};

// ---- The factory and identification commands (atp15factory.cpp) ---------------------------------
u8 atp15_InfoCommand();
u8 atp15_SwverCommand();
u8 atp15_ImeiNumCommand();
u8 atp15_TestCommand();
// BLUETH (any form): nothing to do on this handset; OK.
u8 atp5_714BlueToothTest();
// BATGETTABLE, BATGETLEVEL, BATUPDATE (any form): the battery driver sends its lines to the PC.
u8 atp15_BatteryCommand();
// A key event (MOBI_HKBD_KEY_PRESSED_TO_ATP_IND) while the PC traces keys.
t_RtkState atp15_KeyTrace(t_RtkObject* pp_Obj);
void atp15_Forget();
// A new parser instance: the PC's call state of an earlier one is forgotten.
void atp12_Forget();
// A new instance: no supervisor's answer is awaited; no registration, attach or PIN state is known.
void atp6_Forget();
void atp7_Forget();
void atp11_ForgetAttach();
// A new instance: the message storage is the card's.
void atp9_Forget();
// ---- The PC tool's media files (atp14files.cpp) -----------------------------------------------
u8 atp14_FsifCommand();
u8 atp14_FscdSetCommand();
u8 atp14_FscdReadCommand();
u8 atp14_FsciCommand();
u8 atp14_FsdiCommand();
u8 atp14_FsdlCommand();
u8 atp14_FsfeCommand();
u8 atp14_FsfrCommand();
u8 atp14_FsfwCommand();
u8 atp14_FsslCommand();
bool atp14_IsFileAnswer(u16 vp_Op);
t_RtkState atp14_FileAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len);
// A transfer or listing is under way: the PC's characters are its data or control words.
bool atp14_Transferring();
t_RtkState atp14_ReceivedData(const u8* pp_Data, u16 vp_Len);
// The PC's octets ended the transfer (or completed an upload): the completion timer measures the
// quiet that ends the PC's chunk, and its expiry gives the transfer's end (atp14_QuietLine).
bool atp14_AwaitsQuiet();
t_RtkState atp14_QuietLine();
// The link went, the wait timed out: the buffer is freed and the transfer forgotten.
void atp14_Abort();
// A new parser instance: what an earlier one held is forgotten (its memory went with it).
void atp14_Forget();
// The indications that tell the handset's applications the PC changes stored data.
void atp6_SyncIndications();

// The handset's message store in the user interface (+CPMS "ME", spmstore.h): the counts
// ({list, status} -> {list, status, count}), the reads of +CMGR/+CMGL/+CMSS, the deletions.
u8 atp6_82SMS_ME_StatusReq(u8 vp_Status);
t_RtkState atp6_83SMS_ME_StatusCnf(const u8* pp_Body, u16 vp_Len);
// The memory messages are read, listed and deleted from (27.005 <mem1>) is the handset's ("ME").
bool atp_SmsMeStore();
// The memory messages are written to and sent from (27.005 <mem2>) is the handset's.
bool atp_SmsMeWriteStore();
t_RtkState atp1_49SmsMeReadCnf(const u8* pp_Body, u16 vp_Len);
t_RtkState atp6_SmsMeDeleteCnf(const u8* pp_Body, u16 vp_Len);
u8 atp5_60CMGRSetCmd();
u8 atp5_62CMGLSetCmd();
u8 atp3_46CMGLTestCmd();
// The SMS supervisor's read answer (PDU form) of +CMGR and +CMGL.
t_RtkState atp1_49SmsReadMsgCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error);
// BANDSEL n: the bands searched (0 GSM 850, 1 with PCS 1900, 2 DCS 1800, 3 and above all three),
// then the registration restarts.
u8 atp5_352BandSelectionCmd();

// Sending and writing messages, the bearer and the new-message reports (atp12msg).
bool atp_SmsTextMode();  // +CMGF=1
u8 atp5_63CMGSWSetCmd();
u8 atp5_64CMSSSetCmd();
u8 atp5_75CGSMSSetCmd();
u8 atp3_74CGSMSTestCmd();
u8 atp3_75CGSMSReadCmd();
// The stored message +CMSS sends again (the read answer, PDU form).
t_RtkState atp12_CmssReadCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error);
// The handset store's answers to +CMSS's read and to a save (+CMGW, the sent mark of +CMSS).
t_RtkState atp12_CmssMeReadCnf(const u8* pp_Body, u16 vp_Len);
t_RtkState atp12_MeSaveCnf(const u8* pp_Body, u16 vp_Len);
// The SMS supervisor's send and save answers: +CMGS: / +CMSS: <mr>, +CMGW: <index>.
t_RtkState atp12_SendSaveAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len);
// The supervisor's indication of a new message: +CMTI / +CMT as +CNMI asks.
t_RtkState atp1_50SmsReceiveMsgInd(t_RtkObject* pp_Obj);
// The SMS supervisor's status report indication: +CDS (the report) or +CDSI (its record) as
// +CNMI ds asks.
t_RtkState atp12_StatusReportInd(t_RtkObject* pp_Obj);
// A code verified or unblocked by another application: PIN1 / PIN2 no longer awaited.
t_RtkState atp6_PinVerifyInd(t_RtkObject* pp_Obj);
// The cell-broadcast supervisor's page: +CBM as +CNMI asks.
t_RtkState atp1_51SmsCbReceiveMsgInd(t_RtkObject* pp_Obj);
// The message, cell-broadcast and status reports while the line is in online data (27.005
// 3.4.1): +CNMI mode 2 keeps them (the oldest given up beyond eight) to be reported once the line
// is back in command mode, in the order they came; another mode drops them. Leaving online data
// (atp12_SetPath to the command path) sends the parser ATP_HELD_REPORTS_IND, whose handler prints
// what was kept after the result that ended online data; the link's end drops it.
inline constexpr u16 ATP_HELD_REPORTS_IND = 0x352B;
t_RtkState atp12_DataModeReport(t_RtkObject* pp_Obj);
void atp12_FlushHeldReportsLater();
t_RtkState atp12_HeldReportsInd(t_RtkObject* pp_Obj);
t_RtkState atp12_DropHeldReports(t_RtkObject* pp_Obj);
// vp_Len octets as hexadecimal digits ("%02X" each) from pp_At; returns the end.
char* atp_HexOctets(char* pp_At, const u8* pp_Data, u16 vp_Len);
// A decoded message in text mode (27.005 3.4): the fields after <stat> as +CMGR
// (ATP_SMS_TEXT_READ), +CMGL (ATP_SMS_TEXT_LIST) or +CMT (ATP_SMS_TEXT_REPORT) give them, with
// those of +CSDH=1, then S3 S4 and the text (the user data in hexadecimal when it has a
// header); a status report has no text. Written from pp_At, never at or past pp_End.
inline constexpr u8 ATP_SMS_TEXT_READ = 0, ATP_SMS_TEXT_LIST = 1, ATP_SMS_TEXT_REPORT = 2;
struct st_spm_Sms;
char* atp_SmsTextRecord(const st_spm_Sms& pp_Msg, u8 vp_Form, char* pp_At, const char* pp_End);
// A message's user data (TP-UDL and TP-UD, SPM_USER_DATA_SIZE octets, a header when vp_Udhi)
// as the PC's text, written from pp_At, never at or past pp_End; returns the end.
char* atp_SmsUserText(u8 vp_Alphabet, bool vp_Udhi, const u8* pp_Raw, char* pp_At, const char* pp_End);
// The PC's UTF-8 text as UCS-2 characters (false when it is not UTF-8 or longer than vp_Max),
// and one character back to UTF-8 (at most three octets written).
bool atp_Utf8Decode(const char* pp_Text, u16* pp_Out, u16 vp_Max, u16* pp_Count);
char* atp_Utf8Encode(u16 vp_Char, char* pp_At);
// The phonebook commands and the own numbers (atp11book): each form asks for the selected list's
// status first.
u8 atp5_9SetCPBSParameter();
u8 atp3_20CPBSTestCmd();
u8 atp3_22CPBSReadCmd();
u8 atp3_22CPBRSetCmd();
u8 atp3_22CPBRTestCmd();
u8 atp3_22CPBFSetCmd();
u8 atp3_22CPBFTestCmd();
u8 atp3_22CPBWSetCmd();
u8 atp3_22CPBWTestCmd();
u8 atp5_28CNUMCommand();
// The directory supervisor's answers: the list status, a record read, a save or delete.
t_RtkState atp1_19DirListStatusCnf(const u8* pp_Body, u16 vp_Len);
t_RtkState atp1_20DirListStatusErr(const u8* pp_Body, u16 vp_Len);
t_RtkState atp1_21DirReadCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error);
t_RtkState atp1_23DirWriteAnswer(const u8* pp_Body, u16 vp_Len, bool vp_Error);
// The call supervisor's emergency numbers and the handset's phonebook store's answers (status,
// read, save or delete) for the "EN" and "ME" storages.
t_RtkState atp11_EmergencyCnf(const u8* pp_Body, u16 vp_Len);
t_RtkState atp11_MeStatusCnf(const u8* pp_Body, u16 vp_Len);
t_RtkState atp11_MeReadCnf(const u8* pp_Body, u16 vp_Len, bool vp_Error);
t_RtkState atp11_MeWriteAnswer(const u8* pp_Body, u16 vp_Len, bool vp_Error);
// The packet-domain commands (atp11gprs): the contexts 1-3 kept in block 0x111C.
// atp11_LoadContexts: the context table from the block (at each link connection).
void atp11_LoadContexts();
// The network supervisor's class and availability reports: the attach state and the
// unsolicited +CGREG when it changes.
t_RtkState atp11_SwitchClassInd(t_RtkObject* pp_Obj);
u8 atp5_72CGDCONTSetCmd();
u8 atp3_67CGDCONTTestCmd();
u8 atp3_68CGDCONTReadCmd();
// +CGQREQ and +CGQMIN share their handlers; the command's name picks the record.
u8 atp5_71CGQREQSetCmd();
u8 atp3_65CGQREQTestCmd();
u8 atp3_66CGQREQReadCmd();
u8 atp5_73CGACTSetCmd();
u8 atp3_69CGACTTestCmd();
u8 atp3_70CGACTReadCmd();
u8 atp5_74CGDATASetCmd();
u8 atp3_71CGDATATestCmd();
u8 atp3_73CGPADDRReadCmd();
u8 atp3_72CGPADDRTestCmd();
u8 atp5_76CGCLASSSetCmd();
u8 atp3_76CGCLASSTestCmd();
u8 atp3_77CGCLASSReadCmd();
u8 atp5_77CGATTSetCmd();
u8 atp3_78CGATTTestCmd();
u8 atp3_79CGATTReadCmd();
u8 atp5_78SetCGREGParameter();
u8 atp3_80CGREGTestCmd();
u8 atp3_81CGREGReadCmd();

// ---- The PC's packet sessions and the online data state (atp11gprs, atp12data) ----------------
// The GPRS dial (D*98 / D*99) of context text pp_Cid ("" for the default) and its kind: CONNECT
// and the session's opening, or the refusal's result.
inline constexpr u8 ATP_GPRS_DIAL_D98 = 1, ATP_GPRS_DIAL_D99 = 2;
u8 atp11_GprsDial(u8 vp_Kind, const char* pp_Cid);
// The answers a waiting command takes: the data call manager's start and stop, the network
// supervisor's class switch, the PPP server's close (ATH).
t_RtkState atp11_DcmAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len);
t_RtkState atp11_SwitchClassAnswer(const u8* pp_Body, u16 vp_Len);
t_RtkState atp11_SwitchClassError(u8 vp_Result);
t_RtkState atp11_PppCloseAnswer(const u8* pp_Body, u16 vp_Len);
// The session's reports outside a waiting command's answer (state-table entries): the PPP
// server's open confirmation, refusal and closes; the network's end of a context.
t_RtkState atp11_PppOpenCnf(t_RtkObject* pp_Obj);
t_RtkState atp11_PppClosed(t_RtkObject* pp_Obj);
t_RtkState atp11_DcmAsyncStopInd(t_RtkObject* pp_Obj);
t_RtkState atp11_ByteCountTimer(t_RtkObject* pp_Obj);
// The same reports while a command waits for something else: the contexts are kept up to date,
// nothing is printed until the command ends.
void atp11_SessionReportInWait(const t_MsgHeader* pp_Msg);
// The context whose PPP session the line can return to (ATO), 0 when none.
u8 atp11_OpenSession();
// Closes every PPP session (closing action bits: 4 ATH, 8 command mode afterwards); the number of
// sessions that were open.
u8 atp5_133CloseAllContexts(u8 vp_Action);
// ATH with a PPP session: its close is asked and waited for (return state 1); ATP_OK when none.
u8 atp11_HangUpSession();
// The waiting command's request was never answered (the completion timer).
void atp11_WaitTimedOut();
u8 atp5_79GprsCellSetCmd();
u8 atp3_82GprsCellReadCmd();
// Whether the waiting command waits for the answer to vp_Op.
bool atp6_WaitsFor(u16 vp_Op);

// The line between command mode and the data path (atp12data): the serial medium switch hands
// the PC's octets to the PPP server or the data service manager, or back to the parser.
inline constexpr u8 ATP_PATH_COMMAND = 10, ATP_PATH_CSD = 11, ATP_PATH_PPP = 12;
void atp12_SetPath(u8 vp_Path);
// The PC's circuit-switched data call: the set-up with the bearer of +CBST (return state 1), the
// call supervisor's and the data service manager's answers, the call's end.
u8 atp12_DialData(const char* pp_Number, const char* pp_Dtmf);
// The data-call fields of block 0x1101 in force (+CBST, with the network's override).
struct t_atp_Bearer {
  u32 v_Rate, v_SyncAsync, v_TransferMode, v_InfoTrans, v_ConnElm;
};
t_atp_Bearer atp8_ReadBearer();
// A voice call of the PC placed by the handset: the number (and the link) to the user
// interface, the link announced released.
void atp8_SpeechToHandset(const char* pp_Number);
// The call supervisor's connection of the PC's call: the DTMF digits of its dial string go.
void atp12_MoConnectInd(const u8* pp_Body, u16 vp_Len);
t_RtkState atp12_SetupCnf(const u8* pp_Body, u16 vp_Len);
t_RtkState atp12_SetupErr(const u8* pp_Body, u16 vp_Len);
t_RtkState atp12_DsmConnect();
t_RtkState atp12_ConnectTimedOut();
bool atp12_CallConnected();
u8 atp12_CurrentCall();  // 0xFF: none
// The release confirmation or the network's release of the PC's call (false for another call):
// the result the PC gets.
bool atp12_CallEnded(u16 vp_Op, const u8* pp_Body, u16 vp_Len, u8* pp_Result);
t_RtkState atp12_CallEndedInd(t_RtkObject* pp_Obj);
t_RtkState atp12_DsmDisconnectInd(t_RtkObject* pp_Obj);
u8 atp12_OnlineAgain();
// "+CR: <service>" of a call type (11: GPRS) when +CR is on.
void atp12_SendCrResult(u8 vp_CallType);
// The user interface's kill of the PC's communication, and its answer when nothing remains.
t_RtkState atp12_KillComReq(t_RtkObject* pp_Obj);
void atp12_KillProgress();
// Whether a PPP session is still closing (or waits for the PPP server after the network's end).
bool atp11_SessionClosing();
// The PC's link went: its call is no longer followed.
void atp12_LinkEnded();
// The calls offered to the PC: the call supervisor's set-up (the bearer negotiated), the alert and
// the ring timer (RING, +CRING; the S0th ring answers), ATA and its answer.
t_RtkState atp12_IncomingCall(t_RtkObject* pp_Obj);
// The user interface's answer to the permission asked for the offered call: the next state.
t_RtkState atp12_OfferAnswered(bool vp_Accepted);
t_RtkState atp12_AlertInd(t_RtkObject* pp_Obj);
t_RtkState atp12_RingTimer(t_RtkObject* pp_Obj);
u8 atp12_ACommand();
t_RtkState atp12_AnswerCnf(bool vp_Error, const u8* pp_Body, u16 vp_Len);
// The waiting command now waits for the answer to vp_Op (vp_Ticks at most), nothing sent.
void atp6_WaitFor(u16 vp_Op, u32 vp_Ticks);
// DTR and the escape sequence (the switch's status reports).
t_RtkState atp1_6MisStatusInd(t_RtkObject* pp_Obj);
