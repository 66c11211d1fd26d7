// GPRS medium access control: the RLC/MAC control message codec (GSM 04.60) and the decoders of
// the packet system information (PSI1, PSI2, PSI3, PSI13), the SI13 rest octets (GSM 04.08) and
// the packet assignments received on the CCCH or the dedicated channel. Decoders walk the CSN.1
// bit string with the bounded reader of the layer-2/3 interface library: nothing past the given
// length is read, and a message whose fields run past it is not decodable (MAC_DEC_NOT_DECODABLE).
// The MAC's records that the decoded results are made of are declared here too, so the MAC process
// and the codec share them. Every function runs in the MAC's task (3); nothing is re-entrant.
#pragma once

#include "basictypes.h"

// ---- Results -------------------------------------------------------------------------------------------
inline constexpr u8 MAC_DEC_OK = 0;
inline constexpr u8 MAC_DEC_FREQ_UNUSABLE = 35;  // the cell's system information must be read again
inline constexpr u8 MAC_DEC_NOT_DECODABLE = 67;  // escape, reserved choice, inconsistency or overrun

// A u8 of 0xFF and a u16 of 0xFFFF mean absent; timeslot sets have timeslot 0 in bit 7.
inline constexpr u8 MAC_ABSENT8 = 0xFF;
inline constexpr u16 MAC_ABSENT16 = 0xFFFF;
inline constexpr u8 MAC_NB_FREQ = 64;        // ARFCNs of an allocation or a decoded list
inline constexpr u8 MAC_CTRL_BLOCK = 23;     // octets of an RLC/MAC control block
inline constexpr u16 MAC_PCS_MARK = 0x8000;  // on an ARFCN of 512-810 in PCS 1900

// Band codes of an ARFCN.
inline constexpr u8 MAC_BAND_NONE = 0, MAC_BAND_900 = 2, MAC_BAND_1800 = 4, MAC_BAND_1900 = 8, MAC_BAND_850 = 16;

// Mobile allocation numbers: 0-13 numbered allocations of PSI2, 14 SI13/PSI13, 15 given directly.
inline constexpr u8 MAC_MA_SI13 = 14, MAC_MA_DIRECT = 15;

// ---- Records of the MAC ----------------------------------------------------------------------------------
typedef struct {
  u8 v_BsCvMax, v_PanDec, v_PanInc, v_PanMax;
} t_mac_RlcUpParam;
typedef struct {
  u8 v_Alpha, v_TAvgW, v_TAvgT, v_Pb, v_PcMeas, v_NAvgI;
} t_mac_GlobalPowCtrlParam;
typedef struct {
  u8 v_P0, v_PrMode, v_BtsPwrCtrlMode;
} t_mac_BtsDownPowerControl;
typedef struct {
  u8 v_TimingAdvValue, v_UplinkTAIndex, v_UplinkTATimeslotNumber, v_DownlinkTAIndex, v_DownlinkTATimeslotNumber;
} t_mac_TA;
// A hopping or single-frequency channel: ARFCNs ascending as decoded, 0xFFFF after the last.
typedef struct {
  u8 v_Maio, v_Hsn, v_FreqBand, v_NbFreq;
  u16 a_Freq[MAC_NB_FREQ];
  u8 v_MaNumber;
} t_mac_MobileAllocation;
inline constexpr u8 MAC_GPRS_MA_OCTETS = 20;
typedef struct {
  u8 v_MaNumber;
  u8 a_GprsMobileAllocation[MAC_GPRS_MA_OCTETS];  // the undecoded GPRS Mobile Allocation IE, from its first bit
} t_mac_MaStruct;
inline constexpr u8 MAC_RFL_OCTETS = 18;
typedef struct {
  u8 v_RflNumber, v_LengthRflContents;  // length in octets
  u8 a_RflContents[MAC_RFL_OCTETS];
} t_mac_RefFreqStruct;
typedef struct {
  u8 v_RflNumber;
  u16 a_Freq[MAC_NB_FREQ];
} t_mac_RefFreqList;
typedef struct {
  u8 v_PeakThroughput, v_RadioPrio, v_RlcMode, v_LlPduType;
  u16 v_NbOctetCount;
  u8 v_EstabCause;
} t_mac_ChannelReqDesc;
typedef struct {
  u16 v_MeasStartingTime;
  u8 v_MeasInterval, v_MeasBitmap;
} t_mac_MeasMapping;
inline constexpr u8 MAC_NB_RFL = 4, MAC_NB_MA_SLOTS = 8, MAC_NB_PSI2_MA = 7;
// The serving cell's GPRS parameters (`s_mac_CellInfo`).
typedef struct {
  t_mac_RefFreqList a_RefFreqLists[MAC_NB_RFL];
  t_mac_MobileAllocation a_MobileAllocations[MAC_NB_MA_SLOTS];  // 0-6 numbered, 7 number 14 or 15
  t_mac_RlcUpParam s_RlcUpParam;
  t_mac_MaStruct s_GprsMaSi13Psi13;
  u16 a_CellAllocation[MAC_NB_FREQ];
  u16 v_T3170Value;
  u8 v_MaxRetrans, v_AccessBurstType, v_PMax, v_ChangeMark, v_T3168Value, v_T3192Value, v_CtrlAckType;
} t_mac_CellInfo;

// ---- What the decoders read of the MAC's state -------------------------------------------------------------
// A GSM 04.08 frequency list (or cell channel description) decoder: RR's, handed in by the caller
// (the MAC sits below RR). Writes at most vp_Capacity ARFCNs, 0xFFFF after the last.
typedef void (*t_mac_FreqListDecoder)(const u8* pp_Ie, u8 vp_Len, u16* pp_Out, u8 vp_Capacity, u8 vp_Band);
// The addresses of this handset, for a message that addresses several handsets (PACKET ACCESS
// REJECT): the ones the RLC downlink's filter holds. Packet request references as the IE carries
// them (RANDOM_ACCESS_INFORMATION 11 bits, FRAME_NUMBER 16 bits). Nothing given (TLLI 0xFFFFFFFF,
// TFIs 0xFF, no reference): the first addressed part is taken.
inline constexpr u8 MAC_NB_REQ_REF = 3;
typedef struct {
  u32 v_Tlli;
  u8 v_UpTfi, v_DwTfi, v_NbReqRef;
  u16 a_ReqRefRa[MAC_NB_REQ_REF], a_ReqRefFn[MAC_NB_REQ_REF];
} t_mac_OwnAddress;
typedef struct {
  const t_mac_CellInfo* p_Cell;             // stored lists, allocations, cell allocation and PSI2 change mark
  u16 v_ReceivedCtrlBlockFn;                // frame of the block that carried the message, 0xFFFF unknown
  u8 v_ReceivedCtrlBlockTn;                 // its timeslot
  u8 v_CellBand;                            // band code of the serving cell
  u8 v_Pcs1900;                             // 1: an ARFCN of 512-810 is PCS 1900 (RR's band indicator)
  u8 v_RadioPrio;                           // uplink radio priority (PSI1 persistence level)
  t_mac_FreqListDecoder p_FreqListDecoder;  // null: a frequency list is unusable (35)
  t_mac_OwnAddress s_Own;
} t_mac_CodecEnv;

// ---- Decoded downlink control messages ---------------------------------------------------------------------
typedef struct {
  u32 v_T3172Value;  // ms, 0 without a wait indication
} t_mac_PacketAccessReject;
typedef struct {
  u16 v_Tqi;
} t_mac_PacketQueuingNotification;
typedef struct {
  u8 v_UpTfi, v_DwTfi, v_UplinkRelease, v_DownlinkRelease, v_RelCause;
} t_mac_PacketTbfRelease;
typedef struct {
  u8 v_TimeslotAvailable;
} t_mac_PacketPdchRelease;
typedef struct {
  t_mac_GlobalPowCtrlParam s_GlobalPowCtrlParam;
  t_mac_TA s_GlobalPacketTimingAdv;
  u8 a_Gamma[8];
  u8 v_Alpha;
} t_mac_PacketPwrCtrlTimingAdv;
typedef struct {
  u8 v_Value, v_Index, v_TimeslotNumber;
} t_mac_PacketTimingAdvance;
inline constexpr u8 MAC_FREQ_INFO_OCTETS = 22;
// v_FIType: how the frequencies were given.
inline constexpr u8 MAC_FI_CCCH_PCD = 1, MAC_FI_FREQ_PARAMS = 2, MAC_FI_MA_AFTER = 3, MAC_FI_MA_BEFORE = 4,
                    MAC_FI_MA_BOTH = 5;
typedef struct {
  u32 v_Tlli;  // 0 when addressed by TFI
  u8 v_DwTfi, v_MacMode, v_RlcMode, v_ControlAck;
  t_mac_PacketTimingAdvance s_PacketTimingAdvance;
  t_mac_BtsDownPowerControl s_BtsDownPowerControl;
  t_mac_MobileAllocation s_MobileAllocationAT, s_MobileAllocationBT;  // after / before the starting time
  t_mac_MeasMapping s_MeasurementMapping;
  u8 a_FrequencyInfoAT[MAC_FREQ_INFO_OCTETS], a_FrequencyInfoBT[MAC_FREQ_INFO_OCTETS];  // undecoded
  u16 v_StartingTime;
  u8 a_Gamma[8];
  u8 v_TimeslotAllocation, v_Alpha, v_Tsc, v_ImmDwSingleBlockAssign, v_FIType, v_PDAInIdle52;
} t_mac_PacketDownlinkAssignment;
// Allocation types (also the MAC mode).
inline constexpr u8 MAC_ALLOC_SINGLE = 0, MAC_ALLOC_FIXED = 1, MAC_ALLOC_DYNAMIC = 2, MAC_ALLOC_EXT_DYNAMIC = 3;
inline constexpr u8 MAC_BITMAP_OCTETS = 16;
typedef struct {
  u8 v_Tfi, v_FinalAlloc, v_DwCtrlTimeslot, v_TimeslotAllocation, v_BBP, v_BitmapLength;
  u8 a_AllocBitmap[MAC_BITMAP_OCTETS];  // from the most significant bit of the first octet
} t_mac_FixedAlloc;
typedef struct {
  u8 a_Usf[8];
  u16 v_NbBlocksGranted;  // 0 open-ended
  u8 v_UsfGranularity, v_TimeslotAllocation, v_Tfi;
} t_mac_DynAlloc;
typedef struct {
  u8 v_Timeslot;
} t_mac_SingleAlloc;
typedef union {
  t_mac_FixedAlloc s_FixedAlloc;
  t_mac_DynAlloc s_DynAlloc;
  t_mac_SingleAlloc s_SingleAlloc;
} t_mac_UpAlloc;
typedef struct {
  u8 v_DataCs, v_TlliCs, v_Tsc, v_AllocType;
  t_mac_PacketTimingAdvance s_PacketTimingAdvance;
  t_mac_MobileAllocation s_MobileAllocationAT, s_MobileAllocationBT;
  t_mac_UpAlloc u_UpAlloc;
  t_mac_BtsDownPowerControl s_BtsDownPowerControl;
  u8 a_Gamma[8];
  u16 v_StartingTime;
  u8 v_Alpha;
} t_mac_PacketUplinkAssignment;
typedef struct {
  u8 v_CtrlAck, v_DataCs, v_RlcModeDw, v_TimeslotAllocDw;
  u16 v_StartingTime;
  u8 v_DwTfi, v_AllocType;
  t_mac_TA s_TimingAdvance;
  t_mac_MobileAllocation s_MobileAllocation;
  t_mac_UpAlloc u_UpAlloc;
  t_mac_BtsDownPowerControl s_BtsDownPowerControl;
  t_mac_MeasMapping s_MeasurementMapping;
  u8 a_Gamma[8];
  u8 v_Alpha, v_Tsc;
} t_mac_PacketTimeslotReconfigure;
// v_AccessType: 0 two-phase access, 1 page response, 2 cell update, 3 mobility management,
// 4 inside an uplink TBF (addressed by the uplink TFI).
inline constexpr u8 MAC_PRR_IN_TBF = 4;
typedef struct {
  u8 v_AccessType;
} t_mac_PacketResourceRequest;

// ---- Decoded system information and CCCH assignments -------------------------------------------------------
typedef struct {
  t_mac_GlobalPowCtrlParam s_GlobalPowCtrlParam;
  t_mac_RlcUpParam s_RlcUpParam;
  u8 v_T3168Value, v_T3192Value, v_AccBurstType, v_PersLevel, v_CtrlAckType;
} t_mac_DecodedPsi1;
typedef struct {
  t_mac_RefFreqStruct a_RefFreqList[MAC_NB_RFL];
  u8 a_CellAllocation[MAC_NB_RFL];  // RFL numbers
  t_mac_MaStruct a_MaList[MAC_NB_PSI2_MA];
  u8 v_ChangeMark;
} t_mac_DecodedPsi2;
typedef struct {
  u8 v_Pmax;
} t_mac_DecodedPsi3;
typedef struct {
  t_mac_GlobalPowCtrlParam s_GlobalPowCtrlParam;
  t_mac_RlcUpParam s_RlcUpParam;
  t_mac_MobileAllocation s_GprsMobileAllocation;
  t_mac_MaStruct s_GprsMa;
  u8 v_ChangeMark, v_AccBurstType, v_T3168Value, v_T3192Value, v_CtrlAckType;
} t_mac_DecodedPsi13;
typedef struct {
  t_mac_GlobalPowCtrlParam s_GlobalPowCtrlParam;
  t_mac_RlcUpParam s_RlcUpParam;
  t_mac_MaStruct s_GprsMa;
  u8 v_ChangeMark, v_AccBurstType, v_T3168Value, v_T3192Value, v_CtrlAckType;
} t_mac_DecodedSi13;
typedef union {
  t_mac_PacketUplinkAssignment s_UpIA;
  t_mac_PacketDownlinkAssignment s_DwIA;
} t_mac_UpOrDwAssignment;
inline constexpr u8 MAC_IA_UPLINK = 0, MAC_IA_DOWNLINK = 1;
typedef struct {
  t_mac_UpOrDwAssignment u_IA;
  u8 v_UpOrDw;
  u8 a_PacketChannelDescription[3];
  u8 a_MobileAllocation[9];  // length octet and contents as received
  u8 v_PollingCcch;          // 1: the assignment polls (a PACKET CONTROL ACKNOWLEDGEMENT is due)
} t_mac_ImmediateAssignment;
typedef struct {
  t_mac_UpOrDwAssignment u_PA;
  u8 v_UpOrDw;
} t_mac_PdchAssignment;

// ---- Bit reader state of the information-element decoders --------------------------------------------------
typedef struct {
  const u8* p_Octets;
  u32 v_Bits;    // bits the buffer holds
  u32 v_Cursor;  // next bit
  bool v_Overrun;
} t_mac_CsnReader;
void mac08_40InitReader(t_mac_CsnReader* sp_R, const u8* pp_Octets, u32 vp_Length, u32 vp_FirstBit);
u32 mac08_41Get(t_mac_CsnReader* sp_R, u32 vp_NbBits);

// ---- Downlink control messages (octets from the MESSAGE_TYPE / PAGE_MODE octet, vp_Length octets) ---------
// The address is skipped, not checked: the RLC downlink's filters chose the message.
u8 mac08_00DecodePacketAccessReject(const u8* pp_Msg, u32 vp_Length, t_mac_PacketAccessReject* sp_Out,
                                    const t_mac_CodecEnv* sp_Env);
u8 mac08_01DecodePacketDownlinkAssignment(const u8* pp_Msg, u32 vp_Length, t_mac_PacketDownlinkAssignment* sp_Out,
                                          const t_mac_CodecEnv* sp_Env);
u8 mac08_02DecodePacketPdchRelease(const u8* pp_Msg, u32 vp_Length, t_mac_PacketPdchRelease* sp_Out,
                                   const t_mac_CodecEnv* sp_Env);
u8 mac08_03DecodePacketPowerControlTimingAdvance(const u8* pp_Msg, u32 vp_Length, t_mac_PacketPwrCtrlTimingAdv* sp_Out,
                                                 const t_mac_CodecEnv* sp_Env);
u8 mac08_04DecodePacketQueuingNotification(const u8* pp_Msg, u32 vp_Length, t_mac_PacketQueuingNotification* sp_Out,
                                           const t_mac_CodecEnv* sp_Env);
u8 mac08_10DecodePacketTbfRelease(const u8* pp_Msg, u32 vp_Length, t_mac_PacketTbfRelease* sp_Out,
                                  const t_mac_CodecEnv* sp_Env);
u8 mac08_11DecodePacketTimeslotReconfigure(const u8* pp_Msg, u32 vp_Length, t_mac_PacketTimeslotReconfigure* sp_Out,
                                           const t_mac_CodecEnv* sp_Env);
u8 mac08_12DecodePacketUplinkAssignment(const u8* pp_Msg, u32 vp_Length, t_mac_PacketUplinkAssignment* sp_Out,
                                        const t_mac_CodecEnv* sp_Env);

// ---- Information elements (advance the reader) -------------------------------------------------------------
void mac08_17GetGlobalPacketTimingAdvanceIe(t_mac_CsnReader* sp_R, t_mac_TA* sp_Ta);
// Returns the set of timeslots that had a gamma.
u8 mac08_18GetPowerControlParametersIe(t_mac_CsnReader* sp_R, u8* pp_Alpha, u8* ap_Gamma);
void mac08_19GetPacketTimingAdvanceIe(t_mac_CsnReader* sp_R, t_mac_PacketTimingAdvance* sp_Ta);
void mac08_20GetBtsDownPowerControlStruct(t_mac_CsnReader* sp_R, t_mac_BtsDownPowerControl* sp_Pc, u8 vp_WithMode);
// TBF Starting Time IE (absolute or relative to the carrying block's frame vp_ReceivedFn).
u16 mac08_21GetStartingTime(t_mac_CsnReader* sp_R, u16 vp_ReceivedFn);
void mac08_22GetGlobalPowerCtrlParametersIe(t_mac_CsnReader* sp_R, t_mac_GlobalPowCtrlParam* sp_P);
void mac08_23GetRlcUpParamFromCtrlBlock(t_mac_CsnReader* sp_R, t_mac_RlcUpParam* sp_P);
void mac08_26GetGprsPowerCtrlParamStruct(t_mac_CsnReader* sp_R, t_mac_GlobalPowCtrlParam* sp_P);
// The Frequency Parameters IE after its TSC, or a GPRS Mobile Allocation IE, copied raw from its
// first bit into vp_Size octets (the rest 0); the reader passes the IE.
void mac08_16GetFrequencyParametersIe(t_mac_CsnReader* sp_R, u8* pp_Out, u32 vp_Size);
void mac08_24GetGprsMAIe(t_mac_CsnReader* sp_R, u8* pp_Out, u32 vp_Size);
// Decodes a Frequency Parameters IE (after TSC) at the reader: 0, 35 or 67.
u8 mac08_27DecodeFrequencyParametersIe(t_mac_CsnReader* sp_R, t_mac_MobileAllocation* sp_Ma,
                                       const t_mac_CodecEnv* sp_Env);
// Decodes a GPRS Mobile Allocation IE at the reader against the cell's lists: 0 or 35 (67 on overrun).
u8 mac08_25DecodeGprsMAIe(t_mac_CsnReader* sp_R, t_mac_MobileAllocation* sp_Ma, const t_mac_CodecEnv* sp_Env);
// GPRS Cell Options into a PSI13/SI13/PSI1 record.
void mac08_29DecodeGprsCellOptionsIe(t_mac_CsnReader* sp_R, u8* pp_T3168, u8* pp_T3192, u8* pp_AccBurstType,
                                     u8* pp_CtrlAckType, t_mac_RlcUpParam* sp_RlcUp);

// ---- Packet system information (octets from the message type; 23 octets) ----------------------------------
u8 mac08_05DecodePacketSystemInformation1(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedPsi1* sp_Out,
                                          const t_mac_CodecEnv* sp_Env);
u8 mac08_07DecodePacketSystemInformation2(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedPsi2* sp_Out);
// Up to eight PSI2 instances (23 octets each), up to the first null pointer.
u8 mac08_06DecodeSeveralInstancePsi2(const u8* const pp_Psi2[8], t_mac_DecodedPsi2* sp_Out);
u8 mac08_08DecodePacketSystemInformation3(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedPsi3* sp_Out);
u8 mac08_09DecodePacketSystemInformation13(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedPsi13* sp_Out,
                                           const t_mac_CodecEnv* sp_Env);
// SI13 as RR holds it (L2 pseudo length, protocol discriminator, message type, then the rest octets
// from octet 3).
u8 mac08_13DecodeBcchSystemInformation13(const u8* pp_Msg, u32 vp_Length, t_mac_DecodedSi13* sp_Out);

// ---- CCCH and dedicated-channel assignments ---------------------------------------------------------------
// IMMEDIATE ASSIGNMENT as RR holds it (L2 pseudo length, protocol discriminator, message type, then
// the dedicated-mode-or-TBF octet at octet 3). Decoding the second and then the first message of a
// pair into one record leaves the first's fields; the caller fills the record with 0xFF before the
// first call, and a message assigning the other direction than the record holds is 67.
u8 mac08_14DecodeCcchImmediateAssignment(const u8* pp_Msg, u32 vp_Length, t_mac_ImmediateAssignment* sp_Out,
                                         const t_mac_CodecEnv* sp_Env);
// PDCH ASSIGNMENT COMMAND (protocol discriminator, message type at octet 1, the channel description
// at octets 2-4, then the optional IEs).
u8 mac08_15DecodeCcchPdchAssignment(const u8* pp_Msg, u32 vp_Length, t_mac_PdchAssignment* sp_Out,
                                    const t_mac_CodecEnv* sp_Env);
// The packet channel description on the CCCH (3 octets at the reader): 0, 35 or 67.
u8 mac08_28DecodePacketChannelDescriptionIe(t_mac_CsnReader* sp_R, t_mac_MobileAllocation* sp_Ma,
                                            const t_mac_CodecEnv* sp_Env);
// The frequencies of a downlink CCCH assignment kept raw (packet channel description's last two
// octets, then the mobile allocation's length octet and contents): 0, 35 or 67.
u8 mac08_30DecodeCcchFreqParamsForDw(const u8* pp_Kept, t_mac_MobileAllocation* sp_Ma, const t_mac_CodecEnv* sp_Env);
// A GSM 04.08 frequency list IE (value octets) in the band of the current cell: 0 or 35.
u8 mac08_31DecodeMaFromFrequencyList(const u8* pp_Ie, u8 vp_Len, t_mac_MobileAllocation* sp_Ma,
                                     const t_mac_CodecEnv* sp_Env);
// A mobile allocation IE (value octets, right-aligned bitmap) over a cell allocation: 0 or 35.
u8 mac08_32DecodeMaFromMaBitmapAndCellAlloc(const u8* pp_Ie, u8 vp_Len, const u16* pp_CellAlloc,
                                            t_mac_MobileAllocation* sp_Ma);

// ---- Uplink control messages ----------------------------------------------------------------------------------
// PACKET CONTROL ACKNOWLEDGEMENT into a 23-octet block: vp_CtrlAckType 1 the normal-burst form
// (TLLI, CTRL_ACK), otherwise the access-burst form (vp_AccessBurstType 1 11 bits, 0 8 bits).
void mac09_01EncodePacketControlAck(u8* pp_Block, u8 vp_CtrlAckType, u8 vp_AccessBurstType, u32 vp_Tlli, u8 vp_RetryBit,
                                    u8 vp_CtrlAck);
// What a PACKET RESOURCE REQUEST carries besides its access type.
typedef struct {
  u32 v_Tlli;
  t_mac_ChannelReqDesc s_ChannelReqDesc;
  u8 v_UpTfi, v_ChangeMark, v_RetryBit;
} t_mac_PrrInputs;
// Returns the bits written before the padding (50 in a TBF: where layer 1 inserts its measurements).
s32 mac09_00EncodePacketResourceRequest(const t_mac_PacketResourceRequest* sp_Req, const t_mac_PrrInputs* sp_In,
                                        u8* pp_Block, u8 vp_Estab);

// ---- Frequency helpers --------------------------------------------------------------------------------------
// Band code of an ARFCN (bit 15 the PCS 1900 mark); 0 with a non-blocking report when unknown.
u8 mac05_18ArfcnInWhichBand(u16 vp_Arfcn);
// Whether the allocation's first ARFCN is in a known band and all its ARFCNs in the same band.
bool mac05_31AllocInOneBand(const t_mac_MobileAllocation* sp_Ma);
// Selects from pp_List (ascending, 0xFFFF after the last) the frequencies whose bit is set: the
// first frequency is the last bit of the bitmap (right-aligned: the lowest bit of the last octet).
void mac05_05DecodeBitmap(u32 vp_NbBits, const u8* pp_Bitmap, const u16* pp_List, u16* pp_Out, u8 vp_RightAligned);
// Merges the decoded reference lists with the given numbers into one ascending list, no duplicates.
void mac05_07GetFreqListFromRflNumbers(u16* pp_Out, u8 vp_Count, const u8* pp_Numbers, const t_mac_CellInfo* sp_Cell);
void mac05_17InitializeNbFreq(t_mac_MobileAllocation* sp_Ma);
void mac05_04RemoveFreqFromFreqList(u16* pp_List, u8 vp_Position);
