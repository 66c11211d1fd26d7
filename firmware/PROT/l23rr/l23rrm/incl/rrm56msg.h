// RR's GSM 04.08 air messages: recognition and checking of a downlink message before a state
// handler acts on it, the examiners of its information elements, the storing of an assignment
// into the assignment data, the matching of immediate assignments and pagings against this
// handset, the CHANNEL REQUEST cause derived from MM's initial message and the builders of the
// uplink RR messages. Everything runs in RR's task on the message in p_rrm_InFsmMsgPtr.
#pragma once

#include "rrm.h"
#include "rrm57sys.h"

// ---- Data ----------------------------------------------------------------------------------------
extern u8 v_rrm_StatusToBeSend;  // 1 when the failed check owes an RR STATUS
extern T_assign_data s_rrm_AssignBackup;
extern T_cell_channel_data s_rrm_CellChannelDescBackup;
extern u8 v_rrm_PagingForPacket;  // 1 when the matching paging was for packet service
extern u8 v_rrm_PagingByPtmsi;    // 1 when the matching paging named the P-TMSI
extern u8 v_rrm_CmServiceType;    // service type of MM's CM SERVICE REQUEST, 255 none
extern u8 v_rrm_Mm_Procedure;     // 1 location updating or IMSI detach, 0 CM service or re-establishment
// The identities pagings are compared with (besides the IMSI of RR_ACT_REQ): names for the
// fields of the one identity store s_rrm_TmsiData (rrm_celldb.h) that RR_NEW_LA_PARAM_REQ and
// RR_NEW_GPRS_PARAM_REQ fill, so a paging is matched against what MM and GMM last gave.
extern u8& v_rrm_TmsiValid;
extern u8 (&a_rrm_Tmsi)[4];
extern u8& v_rrm_PtmsiValid;
extern u8 (&a_rrm_Ptmsi)[4];

// RR causes (GSM 04.08 10.5.2.31) and RR's own refusal of a ciphering algorithm.
inline constexpr u8 RRM_CAUSE_NORMAL = 0, RRM_CAUSE_MODE_UNACCEPTABLE = 9, RRM_CAUSE_FREQ_NOT_IMPLEMENTED = 10,
                    RRM_CAUSE_SEMANTIC = 0x5F, RRM_CAUSE_INVALID_MANDATORY = 0x60, RRM_CAUSE_CONDITIONAL_IE = 0x64,
                    RRM_CAUSE_NO_CELL_ALLOCATION = 0x65, RRM_CAUSE_PROTOCOL_ERROR = 0x6F,
                    RRM_CAUSE_CIPHER_REFUSED = 254;
// Non-blocking reports.
inline constexpr u32 RRM_ERR_MSG_TYPE_OP = 0x0C381D00, RRM_ERR_CIPHER_REFUSED = 0x0C381BFE,
                     RRM_ERR_AMR_CONFIG = 0x0C381B20, RRM_ERR_FREQ_NO_BAND = 0x0C382B00;

// RR message types (GSM 04.08 10.4).
enum : u8 {
  RRM_MT_CELL_CHANGE_ORDER = 0x08,
  RRM_MT_PARTIAL_RELEASE = 0x0A,
  RRM_MT_CHANNEL_RELEASE = 0x0D,
  RRM_MT_CHANNEL_MODE_MODIFY = 0x10,
  RRM_MT_RR_STATUS = 0x12,
  RRM_MT_CLASSMARK_ENQUIRY = 0x13,
  RRM_MT_FREQUENCY_REDEFINITION = 0x14,
  RRM_MT_MEASUREMENT_REPORT = 0x15,
  RRM_MT_CLASSMARK_CHANGE = 0x16,
  RRM_MT_CHANNEL_MODE_MODIFY_ACK = 0x17,
  RRM_MT_PAGING_REQUEST_1 = 0x21,
  RRM_MT_PAGING_REQUEST_2 = 0x22,
  RRM_MT_PDCH_ASSIGNMENT = 0x23,
  RRM_MT_PAGING_REQUEST_3 = 0x24,
  RRM_MT_PAGING_RESPONSE = 0x27,
  RRM_MT_HANDOVER_FAILURE = 0x28,
  RRM_MT_ASSIGNMENT_COMPLETE = 0x29,
  RRM_MT_HANDOVER_COMMAND = 0x2B,
  RRM_MT_HANDOVER_COMPLETE = 0x2C,
  RRM_MT_PHYSICAL_INFORMATION = 0x2D,
  RRM_MT_ASSIGNMENT_COMMAND = 0x2E,
  RRM_MT_ASSIGNMENT_FAILURE = 0x2F,
  RRM_MT_CIPHERING_MODE_COMPLETE = 0x32,
  RRM_MT_GPRS_SUSPENSION_REQUEST = 0x34,
  RRM_MT_CIPHERING_MODE_COMMAND = 0x35,
  RRM_MT_IMM_ASSIGNMENT_EXTENDED = 0x39,
  RRM_MT_IMM_ASSIGNMENT_REJECT = 0x3A,
  RRM_MT_ADDITIONAL_ASSIGNMENT = 0x3B,
  RRM_MT_IMM_ASSIGNMENT = 0x3F,
};

// ---- Recognition and checking ----------------------------------------------------------------------
u8 rrm56_29MessageType();
bool rrm56_31RrMessage();
bool rrm56_38TestMessage();
bool rrm56_73IsMsgBcch();
bool rrm56_27DcchMsgCorrect();
bool rrm56_12ChannelInfoComplete();

// The layer-3 message of the DL_DATA_IND or DL_UNIT_DATA_IND in hand (from its protocol
// discriminator) and its length, both checked against the block; null and 0 otherwise.
const u8* rrm56_DcchMessage(u8* pp_Length);

// ---- Examiners: true when acceptable, else v_rrm_RrCause is set -------------------------------------
bool rrm56_03ExamineChannelDesc(const u8* pp_Ie);
bool rrm56_47ExamineChannelDescBefore(const u8* pp_Ie);
bool rrm56_02ExamineCellDesc(const u8* pp_Ie);
bool rrm56_01ExamineCellChannelDesc(u8 vp_FirstOctet);
bool rrm56_04ExamineChannelMode(u8 vp_Mode);
// pp_CellChannelIe: the 16-octet value of the message's cell channel description, or null for
// the stored cell allocation.
bool rrm56_06ExamineMobileAllocation(u8 vp_MaLength, const u8* pp_Ma, const u8* pp_CellChannelIe);
bool rrm56_42ExamineFreqList(const u8* pp_Lv);
bool rrm56_41ExamineFreqShortList(const u8* pp_V);
bool rrm56_46ExamineFreqChannelSeq(const u8* pp_V);
bool rrm56_66ExamineMultiRateConfiguration(const u8* pp_Lv);
bool rrm56_48ExamineCiphering();
bool rrm56_49ExamineTimingAdvance(u8 vp_Octet);
bool rrm56_07ExamineRrCause(u8 vp_Cause);
bool rrm56_61ArfcnIsAllowed(u16 vp_Arfcn);
bool rrm56_72CheckAllFreqInSameBand(const T_radio_freq_no* pp_List, u8 vp_Max);
// Kind 0 compares also the low 6 bits of the third octet.
bool rrm56_51CheckChannelDescriptions(const u8* pp_A, const u8* pp_B, u8 vp_Kind);
// The length to skip for an element no walk handles (0 for a comprehension-required one, which fails).
u8 rrm56_57LengthOfUnknownIE(const u8* pp_Ie, u8 vp_Remaining);

// ---- Storing and conversions ---------------------------------------------------------------------
void rrm56_32SaveAssCmdMessage();
void rrm56_33SaveChnModeModifyMessage();
void rrm56_34SaveFreqRedefMessage();
void rrm56_35SaveHandoverCmdMessage();
void rrm56_55SaveImmAssCmdMessage(const u8* pp_Block, u8 vp_DescOffset, u8 vp_TaOffset);
void rrm56_36SaveLayer3Message();
void rrm56_56SaveEstablishReasonFromMM();
void rrm56_54UpdateChannelBeforeTime(u8 vp_BeforeFrequenciesGiven);
void rrm56_14ConvChannelDescription(const u8* pp_Ie, T_channel_desc* pp_Out);
void rrm56_15ConvChannelType(u8 vp_Octet, T_channel_desc* pp_Out);
// Frequency channel sequence (GSM 04.08 10.5.2.12, 900 only) into a mobile allocation.
void rrm56_16ConvFreqSequence(const u8* pp_V, T_mobile_alloc* pp_Ma);
// Mobile allocation against the stored cell allocation (ARFCN 0 counts last, GSM 04.08 10.5.2.21).
void rrm56_17ConvMobileAllocation(u8 vp_Length, const u8* pp_Octets, T_mobile_alloc* pp_Ma);
void rrm56_43ConvFreqListToMobileAllocation(const u8* pp_V, u8 vp_Length, T_mobile_alloc* pp_Ma);
void rrm56_18ConvStartingTime(const u8* pp_V, T_starting_time* pp_Out);
void rrm56_67ConvMultiRateConfiguration(u8 vp_Given, u16* pp_Out, u8 vp_Length, const u8* pp_V);

// ---- Matching ---------------------------------------------------------------------------------------
// What the immediate assignment (extended, reject) in hand is for this handset.
enum : u8 {
  RRM_IA_NOT_OURS = 0,
  RRM_IA_OURS = 1,             // a channel is assigned and stored
  RRM_IA_REJECT_OURS = 2,      // the wait indication is taken
  RRM_IA_OURS_INCOMPLETE = 3,  // ours, but its frequencies cannot be completed (cause 101)
};
u8 rrm56_28ImmediateAssignForUs();
bool rrm56_30OurPaging();
// The handover is synchronised, pre- or pseudo-synchronised (empties the idle BA list).
bool rrm56_37SyncHandover();
// The last test-loop request was CLOSE_TCH_LOOP_CMD (type 0).
bool rrm56_40TestModeCnfNeeded();
// Whether a request reference (3 octets) is one of the last three access bursts.
bool rrm56_RequestReferenceMatches(const u8* pp_Ref);

// ---- Builders of uplink messages ---------------------------------------------------------------------
void rrm56_19CreAssignFailure();
void rrm56_22CreHandoverFailure();
void rrm56_20CreChannelModeModifyAck(u8 vp_Kind);
void rrm56_21CreCipherModeComplete();
void rrm56_24CrePagingResponseMsg();
void rrm56_25CreRrStatus(u8 vp_Cause);
void rrm56_26CreTestModeCnf();
void rrm56_52CreClassmarkChangeMessage();
// MEASUREMENT REPORT of the PH_DEDI_MEASURE_IND in hand (DL_UNIT_DATA_REQ), and one neighbour
// (0-5) written into a measurement results value.
void rrm56_23CreMeasReport();
void rrm56_44InsertInMeasReport(u8 vp_Level, u8 vp_BaIndex, u8 vp_Bsic, u8 vp_Position, u8* pp_Ie);
