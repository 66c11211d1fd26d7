// Radio resource management: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"
#include "l23guf.h"  // v_rrm_FreqBandInUse, v_rrm_BandIndicator

#include "rtkgener.h"

// ---- The RR_* primitives (interface 0x72: 0x7200 + 8 x index + kind) ----------------------------
inline constexpr u16 RR_ABORT_REQ = 0x7240;
inline constexpr u16 RR_ABORT_CNF = 0x7241;
inline constexpr u16 RR_ABORT_IND = 0x7243;
inline constexpr u16 RR_ACT_REQ = 0x7248;
inline constexpr u16 RR_ACT_CNF = 0x7249;
inline constexpr u16 RR_ACT_IND = 0x724B;
inline constexpr u16 RR_ACT_RSP = 0x724C;
inline constexpr u16 RR_ACT_REJ = 0x724D;
inline constexpr u16 RR_DEACT_REQ = 0x7250;
inline constexpr u16 RR_DATA_REQ = 0x7258;
inline constexpr u16 RR_DATA_IND = 0x725B;
inline constexpr u16 RR_ESTABLISH_REQ = 0x7260;
inline constexpr u16 RR_ESTABLISH_CNF = 0x7261;
inline constexpr u16 RR_ESTABLISH_IND = 0x7263;
inline constexpr u16 RR_GET_PLMN_ABORT_REQ = 0x7268;
inline constexpr u16 RR_GET_HPLMN_REQ = 0x7270;
inline constexpr u16 RR_GET_HPLMN_CNF = 0x7271;
inline constexpr u16 RR_GET_HPLMN_REJ = 0x7275;
inline constexpr u16 RR_GET_PLMN_REQ = 0x7278;
inline constexpr u16 RR_GET_PLMN_CNF = 0x7279;
inline constexpr u16 RR_GET_PLMN_REJ = 0x727D;
inline constexpr u16 RR_NEW_LA_PARAM_REQ = 0x7280;
inline constexpr u16 RR_RELEASE_IND = 0x728B;
inline constexpr u16 RR_SYNC_IND = 0x7293;
inline constexpr u16 RR_CIPH_IND = 0x729B;
inline constexpr u16 RR_RESET_FORB_LAI_REQ = 0x72A0;
inline constexpr u16 RR_NEW_GPRS_PARAM_REQ = 0x72A8;
inline constexpr u16 RR_GPRS_STATE_REQ = 0x72B0;
inline constexpr u16 RR_PACKET_PAGING_IND = 0x72BB;
inline constexpr u16 RR_ATTACH_BEGIN_REQ = 0x72C0;
inline constexpr u16 RR_ATTACH_END_REQ = 0x72C8;

// Bodies (octet records, multi-octet numbers big-endian).
typedef struct {
  u8 length;
  u8 imsi_con[8];  // the IMSI digits in GSM 04.08 mobile-identity form
} T_imsi;
typedef struct {
  T_imsi imsi;
  u8 sel_plmn[3];        // GSM 04.08 PLMN coding; all zero: no PLMN requested
  u8 neighbor_cell[16];  // the SIM's BCCH carrier list (neighbour cell description)
  u8 ms_access_control_class[2];
  u8 ms_mode;  // 1 GSM only
  u8 sim_phase;
  u8 sim_ad_op_mode;  // 128, 129 and 4 mark a test SIM
  u8 reconf;          // non-zero: try the last serving cell first
} T_rr_act_req;
static_assert(sizeof(T_rr_act_req) == 34);
// Routing area: the LAI (MCC/MNC as in T_plmn_selected, LAC high octet first) and the RAC.
typedef struct {
  u8 lai[5];
  u8 rac;
} T_rai;
// RR_ACT_CNF, RR_ACT_IND and RR_GET_HPLMN_CNF (32 octets with the record's padding).
typedef struct alignas(4) {
  T_rai rai;
  u16 cell_identity;  // high octet first in memory
  bool att;
  u8 neighbor_cell[16];
  u8 t3212;
  u8 new_camped_cell;
  u8 network_mode;  // 0 I, 1 II, 2 III; 255 packet access not allowed
  u8 split_pg_cycle;
} T_rr_act_cnf;
typedef T_rr_act_cnf T_rr_act_ind, T_rr_get_hplmn_cnf;
static_assert(sizeof(T_rr_act_cnf) == 32);
typedef struct {
  u8 mcc[2];
  u8 mnc;
  u8 CellInfo;  // 1: a cell of this PLMN is not in a forbidden location area
} T_plmn_cellinfo_selected;
typedef struct {
  T_plmn_cellinfo_selected possible_plmn[10];  // three zero octets end the list
  u8 previous_selected_plmn[3];
  u8 lai[5];
  u8 cell_identity[2];
} T_rr_act_rej;
typedef struct {
  T_rai rai;
  u8 cell_identity[2];
} T_rr_act_rsp;
typedef struct {
  u8 sapi;
  u8 calltype;  // 255 when not a call
  u8 length;
  u8 msg[251];  // the initial layer-3 message
} T_rr_establish_req;
typedef struct {
  u8 sapi;
} T_rr_establish_cnf;
typedef struct {
  u8 sapi;
  u8 estab_cause;  // 1 answer to a paging, 2 without MM's request
} T_rr_establish_ind;
typedef struct {
  u8 sapi;
  u8 length;
  u8 msg[4];
} T_rr_abort_req;
typedef struct {
  u8 cause;  // 1 LAPDm released the link, 0 RR released it locally
} T_rr_abort_ind;
typedef struct {
  u8 sel_plmn[3];
} T_rr_get_hplmn_req;
typedef struct {
  u8 mcc[2];
  u8 mnc;
  u8 CellInfo;
  u8 a_Lac[2];
} T_plmn_cellinfo_selected_with_lac;
typedef struct {
  T_plmn_cellinfo_selected_with_lac possible_plmn[10];
} T_rr_get_plmn_cnf;
typedef struct {
  bool tmsi_valid;
  u8 tmsi[4];
  u8 enc_key_sequence;
  u8 encr_key[8];
  u8 forb_lai_for_national_raom[5];
} T_rr_new_la_param_req;
typedef struct {
  u8 sapi;
  u8 reason;
  u8 gprs_resumption;
} T_rr_release_ind;
typedef struct {
  u8 sync_id;
  u8 chan_desc;
  u8 chan_mode;
} T_rr_sync_ind;
typedef struct {
  T_rai stored_rai;
  u8 tlli_flag;
  u8 tlli[4];
  u8 ptmsi_flag;
  u8 ptmsi[4];
} T_rr_new_gprs_param_req;
typedef struct {
  u8 gmm_state;
} T_rr_gprs_state_req;
typedef struct {
  u8 identity_type;  // 1 IMSI, 4 P-TMSI
} T_rr_packet_paging_ind;

// The supervisor's requests to RR (CAPI RMI interface 0x03).
inline constexpr u16 CAPI_RMI_SMSCB_LISTEN_REQ = 0x0308;
inline constexpr u16 CAPI_RMI_SMSCB_RESEND_PAGES_REQ = 0x0310;
inline constexpr u16 CAPI_RMI_TIMING_ADVANCE_REQ = 0x0328;
inline constexpr u16 CAPI_RMI_NET_MEASURE_INF_REQ = 0x0320;
// RR's answers and cell-broadcast pages to the supervisor.
inline constexpr u16 CAPI_RMI_SMSCB_DATA_IND = 0x031B;       // to the cell-broadcast supervisor (40)
inline constexpr u16 CAPI_RMI_NET_MEASURE_INF_CNF = 0x0321;  // to the phone-parameters supervisor (41)
inline constexpr u16 CAPI_RMI_TIMING_ADVANCE_CNF = 0x0329;   // to the phone-parameters supervisor (41)
// A cell-broadcast page: the length octet (22 x blocks, 88 for a whole page), then the blocks.
typedef struct {
  u8 v_Length;
  u8 a_Blocks[88];
} t_CRmiSmscbDataInd;
// The GSM 04.08 Measurement Results value (10.5.2.20) behind its length octet (16).
typedef struct {
  u8 v_Length;
  u8 a_Value[16];
} t_Measures;
// GSM 11.14 BCCH channel list: the octets used (0 none), then up to 32 ARFCNs of 10 bits, most
// significant bit first.
typedef struct {
  u8 v_Length;
  u8 a_List[40];
} t_BcchList;
typedef struct {
  t_Measures s_Nmr;
  t_BcchList s_BcchList;
} t_CRmiNetMeasureInfCnf;
static_assert(sizeof(t_CRmiNetMeasureInfCnf) == 58);
typedef struct {
  u8 v_Dedicated;  // 1 on a dedicated channel, 0 in the idle, selection and packet states
  u8 v_TimingAdvance;
} t_CRmiTimingAdvanceCnf;
// RR's indications to the supervisor.
inline constexpr u16 CAPI_RMI_FIELD_STRENGTH_IND = 0x0303;  // to the phone-parameters supervisor (41)
inline constexpr u16 CAPI_RMI_CIPHER_IND = 0x0333;          // to the phone-parameters supervisor (41)
inline constexpr u16 CAPI_RMI_NMO_CHANGE_IND = 0x033B;      // to the network supervisor (44)
typedef struct {
  u8 v_FieldStrength;
} t_CRmiFieldStrengthInd;
typedef struct {
  u8 v_Ciphering;  // 1 ciphered, 2 not ciphered
} t_CRmiCipherInd;
typedef struct {
  u8 v_Nmo;
} t_CRmiNmoChangeInd;

// ---- The process ---------------------------------------------------------------------------------
// RR's state tables (process 3, one instance; `s_rrm_Null` is the initial state). Every
// table but the last two ends with its save row and a continue row to `s_rrm_Common`.
extern const t_OperationDescriptor s_rrm_Null[];
extern const t_OperationDescriptor s_rrm_Sel[];
extern const t_OperationDescriptor s_rrm_Cch[];
extern const t_OperationDescriptor s_rrm_Gap[];
extern const t_OperationDescriptor s_rrm_Idl[];
extern const t_OperationDescriptor s_rrm_Emi[];
extern const t_OperationDescriptor s_rrm_Wae[];
extern const t_OperationDescriptor s_rrm_Wl0[];
extern const t_OperationDescriptor s_rrm_Wl3[];
extern const t_OperationDescriptor s_rrm_Es0[];
extern const t_OperationDescriptor s_rrm_Es3[];
extern const t_OperationDescriptor s_rrm_Nro[];
extern const t_OperationDescriptor s_rrm_Nrt[];
extern const t_OperationDescriptor s_rrm_Lro[];
extern const t_OperationDescriptor s_rrm_Lrt[];
extern const t_OperationDescriptor s_rrm_Ass[];
extern const t_OperationDescriptor s_rrm_Asf[];
extern const t_OperationDescriptor s_rrm_Syn[];
extern const t_OperationDescriptor s_rrm_Asy[];
extern const t_OperationDescriptor s_rrm_Aht[];
extern const t_OperationDescriptor s_rrm_Hof[];
extern const t_OperationDescriptor s_rrm_I51[];
extern const t_OperationDescriptor s_rrm_I52[];
extern const t_OperationDescriptor s_rrm_Psa[];
extern const t_OperationDescriptor s_rrm_Ptr[];
extern const t_OperationDescriptor s_rrm_PtrTestMode[];
extern const t_OperationDescriptor s_rrm_Common[];

// Band of the camped cell or channel in use (v_rrm_FreqBandInUse) and the band
// indicator of SI1 and PSI1 (v_rrm_BandIndicator): l23guf.h, whose classmarks read them.

// RR's active state as a number (error codes, restart report): Sel 1 ... Ptr 25, 255 other.
u8 rrm51_26GetDebugCurrentState();
// Whether the SIM's administrative operation mode marks a test SIM (128, 129 or 4).
bool rrm51_15SimTestCard();

// ---- Random numbers --------------------------------------------------------------------------------
// The radio layer's pseudo-random generator: a 16-bit linear congruential
// state (`v_rrm_RandomSeed`) advanced at each call; returns a number from 0 to
// vp_Max, (vp_Max + 1) x state div 65536.
u16 rrm54_30GenerateRandomNumber(u32 vp_Max);
// One step of its formula: multiplier 25173, increment 13849, modulus 65536
// (the caller keeps the low 16 bits; `rand` also uses it on a fresh seed).
inline constexpr u32 rrm54_LcgStep(u32 vp_State) { return vp_State * 25173u + 13849u; }
// The state a seed of 0 is replaced by (a state that is never 0 at the start).
inline constexpr u16 RRM_RANDOM_SEED_NOT_ZERO = 0x1D2B;
// The C library's rand/srand for the whole program are this generator
// (rrm54crand.cpp): a seed decides only the next number (one step of the
// formula scaled to 0..255); every other call is rrm54_30GenerateRandomNumber(255).
// seedValid is 1 after srand until the next rand.
extern u8 seedValid;
extern u32 seedValue;
extern u16 v_rrm_RandomSeed;
