// The interface between the two halves of layer 1: the task L1A and the frame
// interrupt part L1S.
//
// They exchange the internal MP_* primitives. L1A hands its orders to L1S
// through four single-slot request queues that L1S inspects once per frame;
// L1S sends its confirmations, indications and errors to L1A as kernel
// messages from interrupt level, transmitter 0x55 (the virtual process L1S),
// receiver 0 (L1A). The GSM time arithmetic that both halves use lives here too.
//
// Layout: as for the primitives (l1a_prim.h), every record is aligned to 4
// bytes and its size rounded up to 4, so that each message has the length
// given in a_l1s_MsgConvert.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "l1a_prim.h"
#include "rtkgener.h"

// ---- Timing ----------------------------------------------------------------------------
inline constexpr u16 L1_FN_MOD = 42432;             // frame numbers travel modulo 42432
inline constexpr u16 L1_FN_DIV_MAX = 63;            // 64 x 42432 = the hyperframe
inline constexpr s32 L1_HYPERFRAME = 2715648;       // full frame numbers 0 to 2,715,647
inline constexpr u16 L1_QB_PER_FRAME = 5000;        // quarter bits per TDMA frame
inline constexpr u16 L1_EXEC_WINDOW = 510;          // frames ahead an order may be posted
inline constexpr u16 L1_FN_HALF_CIRCLE = 21216;     // half of 42432
inline constexpr u16 L1_FN_LOWER_MAX = 20000;       // "t1 before t2" means 1 to 20,000 frames before
inline constexpr u16 L1_START_TIME_BEHIND = 31901;  // a start this far ahead lies behind
inline constexpr u16 L1_MIN_DELAY = 5;              // earliest scheduling distance, frames

struct alignas(4) t_exec_time {
  u16 tdma_frame;  // frame number modulo 42432 of execution (orders) or production (results)
  u16 qb;          // quarter-bit offset 0 to 4999 of the cell against the serving frame
};

struct alignas(4) t_gsm_time {
  u16 fn_mod42432;  // 0 to 42431
  u16 fn_div42432;  // 0 to 63
};

// ---- Process identities and queues ----------------------------------------------------
inline constexpr u8 L1S_PROCESS = 0x55;  // the virtual sender of L1S's messages
inline constexpr u8 L1_QUEUE_MODE = 0;
inline constexpr u8 L1_QUEUE_NCELL = 1;
inline constexpr u8 L1_QUEUE_PREEMPTIVE_NCELL = 2;
inline constexpr u8 L1_QUEUE_TEMP = 3;
inline constexpr u8 L1_NB_QUEUES = 4;
// Queue column of a_l1s_MsgConvert for messages that no request queue carries
// (the values are not used): 4 L1S to L1A, 5 L1S internal images, 6 packet
// data between the MAC/RLC and L1S.
inline constexpr u8 L1_QUEUE_NONE_TO_L1A = 4;
inline constexpr u8 L1_QUEUE_NONE_INTERNAL = 5;
inline constexpr u8 L1_QUEUE_NONE_PACKET = 6;
inline constexpr u8 L1_MSG_ID_MODE_QUEUE = 255;  // message identity of every mode-queue order
inline constexpr u8 L1_MSG_ID_MAX = 254;         // queues 1 to 3 run 0 to 254

// ---- MP_* operation codes ----------------------------------------------------------------
inline constexpr t_OperationType MP_error_ind = 0x5500;
inline constexpr t_OperationType MP_CBCH_read_req = 0x5501;
inline constexpr t_OperationType MP_CBCH_read_cnf = 0x5502;
inline constexpr t_OperationType MP_CBCH_skip_stop_req = 0x5503;
inline constexpr t_OperationType MP_CBCH_skip_stop_cnf = 0x5504;
inline constexpr t_OperationType MP_stop_rach_req = 0x5505;
inline constexpr t_OperationType MP_stop_rach_cnf = 0x5506;
inline constexpr t_OperationType MP_chan_mode_req = 0x5507;
inline constexpr t_OperationType MP_chan_mode_cnf = 0x5508;
inline constexpr t_OperationType MP_ciphering_req = 0x5509;
inline constexpr t_OperationType MP_ciphering_cnf = 0x550a;
inline constexpr t_OperationType MP_freq_redef_req = 0x550b;
inline constexpr t_OperationType MP_freq_redef_cnf = 0x550c;
inline constexpr t_OperationType MP_HO_end_req = 0x550d;
inline constexpr t_OperationType MP_HO_end_cnf = 0x550e;
inline constexpr t_OperationType MP_mode_CCCH_req = 0x550f;
inline constexpr t_OperationType MP_mode_CCCH_cnf = 0x5510;
inline constexpr t_OperationType MP_mode_idle_req = 0x5511;
inline constexpr t_OperationType MP_mode_idle_cnf = 0x5512;
inline constexpr t_OperationType MP_mode_null_req = 0x5513;
inline constexpr t_OperationType MP_mode_null_cnf = 0x5514;
inline constexpr t_OperationType MP_mode_SDCCH_req = 0x5515;
inline constexpr t_OperationType MP_mode_SDCCH_cnf = 0x5516;
inline constexpr t_OperationType MP_mode_TCH_req = 0x5517;
inline constexpr t_OperationType MP_mode_TCH_cnf = 0x5518;
inline constexpr t_OperationType MP_mod_sysinfo_req = 0x5519;
inline constexpr t_OperationType MP_mod_sysinfo_cnf = 0x551a;
inline constexpr t_OperationType MP_new_BA_req = 0x551b;
inline constexpr t_OperationType MP_new_BA_cnf = 0x551c;
inline constexpr t_OperationType MP_sysinfo_dec_req = 0x551d;
inline constexpr t_OperationType MP_sysinfo_dec_cnf = 0x551e;
inline constexpr t_OperationType MP_test_req = 0x551f;
inline constexpr t_OperationType MP_test_cnf = 0x5520;
inline constexpr t_OperationType MP_paging_mode_ind = 0x5521;
inline constexpr t_OperationType MP_rx_BCCH_ind = 0x5522;
inline constexpr t_OperationType MP_rx_CBCH_ind = 0x5523;
inline constexpr t_OperationType MP_rx_DCCH_ind = 0x5524;
inline constexpr t_OperationType MP_rx_PAGCH_ind = 0x5525;
inline constexpr t_OperationType MP_tx_DCCH_req = 0x5526;  // image for trace playback only
inline constexpr t_OperationType MP_aloha_51_ind = 0x5527;
inline constexpr t_OperationType MP_meas_ind = 0x5528;
inline constexpr t_OperationType MP_rx_SACCH_ind = 0x5529;
inline constexpr t_OperationType MP_tx_SACCH_req = 0x552a;  // image for trace playback only
inline constexpr t_OperationType MP_freq_est_req = 0x552b;
inline constexpr t_OperationType MP_freq_est_cnf = 0x552c;
inline constexpr t_OperationType MP_power_req = 0x552d;
inline constexpr t_OperationType MP_power_cnf = 0x552e;
inline constexpr t_OperationType MP_rx_BCCH_req = 0x552f;
inline constexpr t_OperationType MP_rx_BCCH_cnf = 0x5530;
inline constexpr t_OperationType MP_rx_FCH_req = 0x5531;
inline constexpr t_OperationType MP_rx_FCH_cnf = 0x5532;
inline constexpr t_OperationType MP_rx_SCH_req = 0x5533;
inline constexpr t_OperationType MP_rx_SCH_cnf = 0x5534;
inline constexpr t_OperationType MP_pack_mode_idle_51_req = 0x5535;
inline constexpr t_OperationType MP_pack_mode_idle_51_cnf = 0x5536;
inline constexpr t_OperationType MP_pack_mode_idle_52_req = 0x5537;
inline constexpr t_OperationType MP_pack_mode_idle_52_cnf = 0x5538;
inline constexpr t_OperationType MP_pack_mode_CCCH_req = 0x5539;
inline constexpr t_OperationType MP_pack_mode_CCCH_cnf = 0x553a;
inline constexpr t_OperationType MP_pack_mode_PCCCH_req = 0x553b;
inline constexpr t_OperationType MP_pack_mode_PCCCH_cnf = 0x553c;
inline constexpr t_OperationType MP_pack_update_PCCCH_req = 0x553d;
inline constexpr t_OperationType MP_pack_update_PCCCH_cnf = 0x553e;
inline constexpr t_OperationType MP_pack_mode_transfer_req = 0x553f;
inline constexpr t_OperationType MP_pack_mode_transfer_cnf = 0x5540;
inline constexpr t_OperationType MP_pack_update_transfer_req = 0x5541;
inline constexpr t_OperationType MP_pack_update_transfer_cnf = 0x5542;
inline constexpr t_OperationType MP_pack_mode_ul_single_block_req = 0x5543;
inline constexpr t_OperationType MP_pack_mode_ul_single_block_cnf = 0x5544;
inline constexpr t_OperationType MP_pack_mode_ctrl_ack_req = 0x5545;
inline constexpr t_OperationType MP_pack_mode_ctrl_ack_cnf = 0x5546;
inline constexpr t_OperationType MP_pack_mode_dl_single_block_req = 0x5547;
inline constexpr t_OperationType MP_pack_mode_dl_single_block_cnf = 0x5548;
inline constexpr t_OperationType MP_pack_start_repeat_alloc_ind = 0x5549;
inline constexpr t_OperationType MP_pack_start_repeat_alloc_req = 0x554a;
inline constexpr t_OperationType MP_pack_start_repeat_alloc_cnf = 0x554b;
inline constexpr t_OperationType MP_pack_stop_repeat_alloc_req = 0x554c;
inline constexpr t_OperationType MP_pack_stop_repeat_alloc_cnf = 0x554d;
inline constexpr t_OperationType MP_pack_PDCH_release_req = 0x554e;
inline constexpr t_OperationType MP_pack_PDCH_release_cnf = 0x554f;
inline constexpr t_OperationType MP_pack_si_decode_req = 0x5550;
inline constexpr t_OperationType MP_pack_si_decode_cnf = 0x5551;
inline constexpr t_OperationType MP_pack_psi_decode_req = 0x5552;
inline constexpr t_OperationType MP_pack_psi_decode_cnf = 0x5553;
inline constexpr t_OperationType MP_pack_update_TA_Tx_req = 0x5554;
inline constexpr t_OperationType MP_pack_update_TA_Tx_cnf = 0x5555;
inline constexpr t_OperationType MP_pack_nc12_meas_req = 0x5556;
inline constexpr t_OperationType MP_pack_nc12_meas_cnf = 0x5557;
inline constexpr t_OperationType MP_pack_int_meas_req = 0x5558;
inline constexpr t_OperationType MP_pack_int_meas_cnf = 0x5559;
inline constexpr t_OperationType MP_pack_ext_meas_req = 0x555a;
inline constexpr t_OperationType MP_pack_ext_meas_cnf = 0x555b;
inline constexpr t_OperationType MP_pack_error_ind = 0x555c;
inline constexpr t_OperationType MP_pack_stop_prach_req = 0x555d;
inline constexpr t_OperationType MP_pack_stop_prach_cnf = 0x555e;
inline constexpr t_OperationType MP_pack_test_req = 0x555f;
inline constexpr t_OperationType MP_pack_test_cnf = 0x5560;
inline constexpr t_OperationType MP_pack_update_TLLI_req = 0x5561;
inline constexpr t_OperationType MP_pack_update_TLLI_cnf = 0x5562;
inline constexpr t_OperationType MP_pack_aloha_51_ind = 0x5563;
inline constexpr t_OperationType MP_pack_aloha_52_ind = 0x5564;
inline constexpr t_OperationType MP_pack_rx_PBCCH_ind = 0x5565;
inline constexpr t_OperationType MP_pack_meas_ind = 0x5566;
inline constexpr t_OperationType MP_pack_nc12_meas_ind = 0x5567;
inline constexpr t_OperationType MP_pack_ext_meas_ind = 0x5568;
inline constexpr t_OperationType MP_pack_rx_AGC_req = 0x5569;
inline constexpr t_OperationType MP_pack_rx_AGC_cnf = 0x556a;
inline constexpr t_OperationType MP_pack_power_req = 0x556b;
inline constexpr t_OperationType MP_pack_power_cnf = 0x556c;
inline constexpr t_OperationType MP_pack_rx_BCCH_req = 0x556d;
inline constexpr t_OperationType MP_pack_rx_BCCH_cnf = 0x556e;
inline constexpr t_OperationType MP_pack_tx_PDCH_req = 0x556f;
inline constexpr t_OperationType MP_pack_tx_PDCH_cnf = 0x5570;
inline constexpr t_OperationType MP_pack_clr_PDCH_req = 0x5571;
inline constexpr t_OperationType MP_pack_clr_PDCH_cnf = 0x5572;
inline constexpr t_OperationType MP_pack_rx_PDCH_ind = 0x5573;
inline constexpr t_OperationType MP_pack_rx_PCCCH_ind = 0x5574;
inline constexpr t_OperationType MP_pack_exhaust_alloc_ind = 0x5575;
inline constexpr t_OperationType MP_pack_tx_PDCH_rej = 0x5576;
inline constexpr t_OperationType MP_pack_T3180_expiry_ind = 0x5577;
inline constexpr t_OperationType MP_temp_meas_cnf = 0x5578;
inline constexpr t_OperationType MP_temp_meas_req = 0x5579;
inline constexpr t_OperationType MP_FIRST = MP_error_ind;
inline constexpr t_OperationType MP_LAST = MP_temp_meas_req;
inline constexpr u16 L1_MSG_CONVERT_ROWS = 122;  // indexed by the low 7 bits of an MP_* code

// Errors of MP_error_ind that L1A treats (the others come from the sequencers).
inline constexpr u16 MP_ERR_DSC_EXPIRED = 2;   // downlink signalling counter, idle
inline constexpr u16 MP_ERR_RLT_EXPIRED = 3;   // radio-link counter, dedicated
inline constexpr u16 MP_ERR_BCCH_LOST = 6;     // a serving-cell BCCH block was lost
inline constexpr u16 MP_ERR_NOT_IN_TIME = 10;  // a neighbour order missed its execution time
inline constexpr u8 MP_PACK_ERR_NOT_IN_TIME = 10;

// ---- Common header and shapes -----------------------------------------------------------
struct alignas(4) t_l1s_Header {
  t_MsgHeader s_FsmHeader;
  u8 v_queue_id;    // request queue 0 to 3
  u8 v_message_id;  // 0 to 254 on queues 1 to 3; 255 on queue 0
};

struct alignas(4) t_default {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
};

struct alignas(4) t_def_gsm {
  t_l1s_Header s_MsgHeader;
  t_gsm_time gsm_time;
};

// ---- GSM sub-records ------------------------------------------------------------------------
struct alignas(4) t_access_bursts {
  u8 random_ref;
  u8 bsic;
  u8 type;
};

struct alignas(4) t_chan_desc {
  u8 channel_type;  // 1 TCH/F, 2 + sub TCH/H, 4 + sub SDCCH/4, 8 + sub SDCCH/8
  u8 timeslot;
  u8 mode;
  u8 dtx;
  u8 pwrc;
  u8 tsc;
};

struct alignas(4) t_ciphering {
  u16 ciphermode;  // 0 none, 1 A5/1, 2 A5/2
  u16 cipherkey[4];
};

struct alignas(4) t_ta_power {
  u8 ta;
  u8 power;  // 255 = unchanged
};

struct alignas(4) t_ma {
  u8 maio;
  u8 hsn;
  u16 length;
  u16 ma[L1_MA_MAX];
};

inline constexpr s16 L1_AGC_NONE = 4095;  // no gain known / no neighbour power pending

struct alignas(4) t_agc_arfcn {
  u16 arfcn;
  s16 agc;  // 4095 = no gain known
};

struct alignas(4) t_meas {
  u16 length;  // 2 x number of BA carriers + 5
  s16 rxlev_full;
  s16 rxlev_sub;
  u8 dtx;
  u8 meas_valid;
  u8 rxqual_full;
  u8 rxqual_sub;
  s16 rxlev_neighb[L1_BA_MAX];  // half-dBm steps
  u16 freq_neighb[L1_BA_MAX];
};

struct alignas(4) t_sch_data {
  u16 t1;
  u8 t2;
  u8 t3p;
  u8 bsic;
};

struct alignas(4) t_paging_param {
  u8 bs_pa_frms;
  u8 paging_mode;
  u8 paging_index;
  u8 paging_mfrm_index;
  u8 comb;
  u8 bs_ag_blk_res;
};

struct alignas(4) t_CBCH_params {
  u16 slot0_15;  // bit n-1 set = read slot n
  u16 slot16_31;
  u16 slot32_47;
  u8 slot48;
  u8 channel_type;
  u8 timeslot;
  u8 fif;
  u8 tsc;
  u8 index;  // next slot, 0-based
};

struct alignas(4) t_sysinfo_data {
  u8 decode_immediately;
  u8 sysinfo_to_decode;
};

// ---- GSM bodies (fields after s_MsgHeader) ------------------------------------------------------
struct alignas(4) t_error_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u16 error;
};

struct alignas(4) t_CBCH_read_req {
  t_l1s_Header s_MsgHeader;
  t_CBCH_params CBCH_params;
  t_ma ma;
};

struct alignas(4) t_CBCH_skip_stop_req {
  t_l1s_Header s_MsgHeader;
  u8 skip;
  u8 stop;
};

struct alignas(4) t_stop_rach_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
};

struct alignas(4) t_chan_mode_req {
  t_l1s_Header s_MsgHeader;
  t_chan_desc chan_desc;
  t_ma ma;
  u16 amr_config[3];
};

struct alignas(4) t_ciphering_req {
  t_l1s_Header s_MsgHeader;
  t_ciphering ciphering;
};

struct alignas(4) t_freq_redef_req {
  t_l1s_Header s_MsgHeader;
  t_gsm_time gsm_time;  // starting time
  t_chan_desc chan_desc;
  t_ma ma;
  u8 FreqBand;
};

struct alignas(4) t_HO_end_req {
  t_l1s_Header s_MsgHeader;
  u8 ta;
};

struct alignas(4) t_mode_CCCH_req {
  t_l1s_Header s_MsgHeader;
  t_gsm_time gsm_time;  // start
  t_access_bursts access_bursts;
  t_ta_power ta_power;
  u8 max_retrans;
  u8 tx_integer;
  u8 estabcause;
  u8 rach_random_size;
};

struct alignas(4) t_mode_idle_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  t_paging_param paging_param;
  t_agc_arfcn agc_arfcn;
  t_sysinfo_data sys_data;
  u16 tsc;
};

struct alignas(4) t_mode_null_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
};

struct alignas(4) t_mode_SDCCH_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  t_access_bursts access_bursts;
  t_chan_desc chan_desc;
  t_ciphering ciphering;
  t_ta_power ta_power;
  t_ma ma;
  u16 c0_arfcn;
  s16 agc;
  u16 rlc;
  u8 FreqBand;
  u8 gprs_access;
};

struct alignas(4) t_mode_TCH_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  t_access_bursts access_bursts;
  t_chan_desc chan_desc;
  t_ciphering ciphering;
  t_ta_power ta_power;
  t_ma ma;
  u16 c0_arfcn;
  s16 agc;
  u16 rlc;
  u8 FreqBand;
  u8 gprs_access;
  u16 amr_config[3];
  u8 config_action;
};

struct alignas(4) t_mode_SDCCH_cnf {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u8 c_value;
  u8 rxqual;
  u8 sign_var;
};
typedef t_mode_SDCCH_cnf t_mode_TCH_cnf;

struct alignas(4) t_mod_sysinfo_req {
  t_l1s_Header s_MsgHeader;
  u8 rlc;
  u8 dtx;
  u8 pwrc;
};

struct alignas(4) t_new_ba_req {
  t_l1s_Header s_MsgHeader;
  u16 ba[L1_BA_MAX];
  u8 ba_len;
};

struct alignas(4) t_sysinfo_dec_req {
  t_l1s_Header s_MsgHeader;
  t_sysinfo_data sys_data;
};

struct alignas(4) t_test_req {
  t_l1s_Header s_MsgHeader;
  u16 test_mode;
};

struct alignas(4) t_paging_mode_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u16 mode;
};

// A 23-byte block (data u16[12]) with its frame stamp.
struct alignas(4) t_rx_BCCH_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u16 data[12];
};
typedef t_rx_BCCH_ind t_DCCH_ind;
typedef t_rx_BCCH_ind t_PAGCH_ind;
typedef t_rx_BCCH_ind t_rx_BCCH_cnf;

struct alignas(4) t_CBCH_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u16 data[12];
  u8 slot;
  u8 bfi;
};

struct alignas(4) t_tx_DCCH_req {
  t_l1s_Header s_MsgHeader;
  u16 data[12];
};
typedef t_tx_DCCH_req t_tx_SACCH_req;

struct alignas(4) t_aloha_51_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u32 fn;  // full frame number
  u8 random_reference;
};

struct alignas(4) t_meas_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_meas meas;
};

struct alignas(4) t_SACCH_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u16 data[11];
  u8 data23;
  u8 bfi;
  t_meas meas;
};

struct alignas(4) t_freq_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_agc_arfcn agc_arfcn;
};

struct alignas(4) t_freq_cnf {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  s16 power;
};
typedef t_freq_cnf t_FCH_cnf;

inline constexpr u16 L1_POWER_REQ_MAX = 185;

struct alignas(4) t_power_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u8 NbFreq;
  t_agc_arfcn agc_arfcn[L1_POWER_REQ_MAX];
};

struct alignas(4) t_power_cnf {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  s16 rxlev[L1_POWER_REQ_MAX];
};

struct alignas(4) t_BCCH_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_agc_arfcn agc_arfcn;
  u16 tsc;
};

struct alignas(4) t_rx_FCH_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_agc_arfcn agc_arfcn;
  u16 repetitions;
};
typedef t_rx_FCH_req t_rx_SCH_req;

struct alignas(4) t_SCH_cnf {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_sch_data data;
  s16 power;
};

typedef t_default t_temp_meas_req;

struct alignas(4) t_temp_meas_cnf {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  s32 temperature;
};

// Confirmations of the t_default shape (header and frame stamp only).
typedef t_default t_CBCH_read_cnf;
typedef t_default t_CBCH_skip_stop_cnf;
typedef t_default t_stop_rach_cnf;
typedef t_default t_chan_mode_cnf;
typedef t_default t_ciphering_cnf;
typedef t_default t_freq_redef_cnf;
typedef t_default t_HO_end_cnf;
typedef t_default t_mode_CCCH_cnf;
typedef t_default t_mode_idle_cnf;
typedef t_default t_mode_null_cnf;
typedef t_default t_mod_sysinfo_cnf;
typedef t_default t_new_ba_cnf;
typedef t_default t_sysinfo_dec_cnf;
typedef t_default t_test_cnf;
// GPRS confirmations of the same shape.
typedef t_default t_pack_mode_idle_51_cnf;
typedef t_default t_pack_mode_idle_52_cnf;
typedef t_default t_pack_mode_CCCH_cnf;
typedef t_default t_pack_mode_PCCCH_cnf;
typedef t_default t_pack_update_PCCCH_cnf;
typedef t_default t_pack_update_transfer_cnf;
typedef t_default t_pack_mode_ul_single_block_cnf;
typedef t_default t_pack_mode_ctrl_ack_cnf;
typedef t_default t_pack_mode_dl_single_block_cnf;
typedef t_default t_pack_start_repeat_alloc_ind;
typedef t_default t_pack_start_repeat_alloc_cnf;
typedef t_default t_pack_stop_repeat_alloc_cnf;
typedef t_default t_pack_pdch_release_cnf;
typedef t_default t_pack_si_decode_cnf;
typedef t_default t_pack_psi_decode_cnf;
typedef t_default t_pack_update_TA_Tx_cnf;
typedef t_default t_pack_nc12_meas_cnf;
typedef t_default t_pack_int_meas_cnf;
typedef t_default t_pack_ext_meas_cnf;
typedef t_default t_pack_stop_prach_cnf;
typedef t_default t_pack_test_cnf;

// GPRS bodies whose fields the queue check and the senders of this interface use.
struct alignas(4) t_pack_error_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u8 gprs_error_code;
};

struct alignas(4) t_pack_mode_CCCH_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  t_ta_power ta_power;
  t_access_bursts access_bursts;
  u8 max_retrans;
  u8 tx_integer;
  u8 estabcause;
  u8 rach_random_size;
};

struct alignas(4) t_prach_param {
  u8 max_retrans;
  u8 s;
  u8 tx_integer;
  u8 persistence_level;
  u8 access_burst_type;  // 0 8-bit, 1 11-bit access burst
  u8 prach_random_size;
  u8 prach_data;
  u8 pmax;
};

struct alignas(4) t_pack_mode_PCCCH_req {
  t_l1s_Header s_MsgHeader;
  t_gsm_time gsm_time;
  t_prach_param prach_param;
  u8 bsic;
};

// The head of a packet transfer order: its two execution times (the second,
// the one before the starting time, with the GSM time after it).
struct alignas(4) t_pack_mode_transfer_head {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  t_exec_time exec_time_2;
  t_gsm_time gsm_time_2;
};

struct alignas(4) t_pack_aloha_51_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u32 fn;
  u8 random_reference;
};

struct alignas(4) t_pack_aloha_52_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u16 random_reference;
};

struct alignas(4) t_pack_rx_PBCCH_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u16 data[12];
  u8 rate_group;        // 0 high rate, 1 low rate, 2 neither
  u8 rate_group_index;  // 255 with rate group 2
};

struct alignas(4) t_pack_rx_AGC_cnf {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  s16 value;
};

struct alignas(4) t_pack_mode_transfer_cnf {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u16 value;  // multislot result
};

typedef t_rx_BCCH_ind t_pack_rx_BCCH_cnf;

// ---- GPRS sub-records ------------------------------------------------------------------------
// Split paging: one word per 51- (or 52-) multiframe of the 64-multiframe cycle;
// bit k+1 = CCCH block k is a paging block; bit 15 = an inserted dummy block.
inline constexpr u16 L1_SPLIT_PG_ENTRIES = 64;
inline constexpr u16 L1_SPLIT_PG_DUMMY = 0x8004;  // dummy paging on block 1
struct alignas(4) t_split_paging_param {
  u16 b[L1_SPLIT_PG_ENTRIES];
  u16 split_pg_cycle;  // SPLIT_PG_CYCLE
};

struct alignas(4) t_global_power_control_param {
  u8 alpha;
  u8 t_avg_w;
  u8 t_avg_t;
  u8 pb;
  u8 pc_meas_chan;
  u8 n_avg_i;
};

struct alignas(4) t_si_to_decode {
  u16 sys;   // system information positions to read
  u8 start;  // decoding mode
};

struct alignas(4) t_nc_meas_param {
  u8 nc_mode;
  u8 nc_reporting_period_i;  // exponent of the idle reporting period
  u8 nc_reporting_period_t;  // exponent of the transfer reporting period
};

struct alignas(4) t_pccch_org {
  u8 bs_pbcch_blks;
  u8 bs_pag_blks_res;
  u8 bs_prach_blks;
};

struct alignas(4) t_psi_param {
  u8 psi1_repeat_period;  // 1 to 16
  u8 psi_count_hr;
  u8 psi_count_lr;
};

// PSI reading set-up: bit 0 of period_start start at once (else 6,240 frames
// later), bit 1 restart cycles at once; psi_to_decode 0 all, 1 the sets of
// hr_lr, 2 PSI1 only, 3 nothing. hr_lr: 0 the high-rate map, 1 to 4 the low-rate maps.
typedef struct st_psi_to_decode {
  u8 period_start;
  u8 psi_to_decode;
  u16 hr_lr[5];
} t_psi_to_decode;

// A packet channel's frequencies: nb_freq 255 = no list (single carrier of the cell).
struct alignas(4) t_freq_alloc {
  u8 maio;
  u8 hsn;
  u8 freq_band;
  u8 nb_freq;
  u16 ma[L1_MA_MAX];
};

struct t_packet_ta {
  u8 ta;  // 255 = none
  u8 ul_ta_index;
  u8 ul_ta_tn;
  u8 dl_ta_index;
  u8 dl_ta_tn;
};

// ---- GPRS bodies of the requests to L1S ---------------------------------------------------------
struct alignas(4) t_pack_mode_idle_51_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  t_agc_arfcn agc_arfcn;
  u8 paging_action;  // 0 split paging, 1 GSM paging group, 2/3 reorganisation, 4 extended group
  u8 tsc;
  t_paging_param paging_param;
  t_split_paging_param split_paging_param;
  t_global_power_control_param global_power_control_param;
  t_si_to_decode si_to_decode;
  t_nc_meas_param nc_meas_param;
};

struct alignas(4) t_pack_mode_idle_52_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  t_agc_arfcn agc_arfcn;
  u8 paging_action;
  u8 tsc;
  t_paging_param paging_param;
  t_split_paging_param split_paging_param;
  t_global_power_control_param global_power_control_param;
  t_nc_meas_param nc_meas_param;
  t_pccch_org pccch_org;
  t_psi_param psi_param;
  t_psi_to_decode psi_to_decode;
  u8 timeslot_pbcch;
  u8 tsc_pbcch;
  u8 timeslot_pccch;
  u8 tsc_pccch;
  t_freq_alloc freq_alloc_pbcch;
  t_freq_alloc freq_alloc_pccch;
};

struct alignas(4) t_pack_update_PCCCH_req {
  t_l1s_Header s_MsgHeader;
  t_gsm_time gsm_time;
  u8 persistence_level;
};

struct alignas(4) t_pack_update_transfer_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_pccch_org pccch_org;
  t_psi_param psi_param;
  u8 config_51_or_52;
  u8 timeslot_pbcch;
  u8 tsc_pbcch;
  t_freq_alloc freq_alloc_pbcch;
};

struct alignas(4) t_dl_meas_param {
  u16 dl_meas_starting_time;
  u8 ts;
  u8 meas_interval;
};

struct alignas(4) t_pack_mode_transfer_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  t_exec_time exec_time_2;  // all 0xFFFF: the order had waited for its start time
  t_gsm_time gsm_time_2;
  u8 dl_action, ul_action, mac_mode;  // tbf_mode
  u8 dl_tfi;
  u8 dl_ts_alloc;
  u8 ul_tfi;
  u8 ul_ts_alloc;
  u8 ul_downlink_control_ts;  // fixed allocation
  u8 ul_blocks_or_block_periods;
  u8 ul_allocation_bitmap_length;
  u8 ul_allocation_bitmap[16];
  u8 usf[8];  // dynamic allocation
  u8 usf_granularity;
  t_dl_meas_param dl_meas_param;
  u32 tlli;
  t_packet_ta packet_ta;
  u8 bts_down_pwr_control[3];
  u8 gamma[8];
  u8 alpha;
  u8 pmax;
  u8 access_burst_type;
  u8 bsic;
  u8 tsc;
  u8 int_meas_index;
  u16 starting_time;
  t_freq_alloc freq_alloc;
};

struct alignas(4) t_pack_mode_ul_single_block_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u8 gamma_ts;
  u8 alpha;
  u8 pmax;
  u8 bsic;
  u8 add_one_frame;
  t_packet_ta packet_ta;
  u8 data[23];
  t_freq_alloc freq_alloc;
};

struct alignas(4) t_pack_mode_ctrl_ack_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_gsm_time gsm_time;
  u8 timeslot;
  u8 tsc;
  u8 bsic;
  u8 pmax;
  u8 access_burst_type;
  u8 ta;  // 255 = none
  t_freq_alloc freq_alloc;
};

struct alignas(4) t_pack_mode_dl_single_block_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u8 tsc;
  u8 add_one_frame;
  t_freq_alloc freq_alloc;
};

struct alignas(4) t_pack_start_repeat_alloc_req {
  t_l1s_Header s_MsgHeader;
  t_packet_ta packet_ta;
  u8 gamma[8];
  u8 alpha;
  u8 ts_override;
  u16 fn_modulo42432;
};

struct alignas(4) t_pack_stop_repeat_alloc_req {
  t_l1s_Header s_MsgHeader;
  u16 fn_modulo42432;
};

struct alignas(4) t_pack_pdch_release_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  u8 ts_available;
};

struct alignas(4) t_pack_si_decode_req {
  t_l1s_Header s_MsgHeader;
  t_si_to_decode si_to_decode;
};

struct alignas(4) t_pack_psi_decode_req {
  t_l1s_Header s_MsgHeader;
  t_psi_to_decode psi_to_decode;
};

struct alignas(4) t_pack_update_TA_Tx_req {
  t_l1s_Header s_MsgHeader;
  t_packet_ta packet_ta;
  t_global_power_control_param global_power_control_param;
  u8 gamma[8];
  u8 pmax;
  u8 ta_tx_update;
};

struct alignas(4) t_pack_nc12_meas_req {
  t_l1s_Header s_MsgHeader;
  t_nc_meas_param nc_meas_param;
};

struct alignas(4) t_pack_int_meas_req {
  t_l1s_Header s_MsgHeader;
  u8 mode;
  u8 n_avg_i;
  u8 int_meas_index;  // 254 = any free slot of the interference list
  u8 timeslot_allocation;
  t_freq_alloc freq_alloc;
};

inline constexpr u8 L1_EXT_MEAS_MAX = 32;
struct alignas(4) t_pack_ext_meas_req {
  t_l1s_Header s_MsgHeader;
  u16 int_arfcn;
  u8 nb_meas;
  u16 arfcn[L1_EXT_MEAS_MAX];
};

typedef t_default t_pack_stop_prach_req;
typedef t_test_req t_pack_test_req;

struct alignas(4) t_pack_rx_AGC_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_agc_arfcn agc_arfcn;
};
typedef t_power_req t_pack_power_req;
typedef t_power_cnf t_pack_power_cnf;

struct alignas(4) t_pack_rx_BCCH_req {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_agc_arfcn agc_arfcn;
  u8 tsc;
  u8 ext_bcch;  // 1: the extended BCCH block follows (a second result)
};

// ---- GPRS measurement reports from L1S (levels in half-dBm; 510 no level,
// 0xFFFF no entry, 32767 no interference level) ------------------------------------------------------
inline constexpr s16 L1_LEVEL_NONE = 510;
inline constexpr u16 L1_ENTRY_NONE = 0xFFFF;
inline constexpr s16 L1_ILEVEL_NONE = 32767;

struct alignas(4) t_nc_meas {
  s16 rxlev_serving_cell;
  u16 nr_of_neighbour_cell_rxlev;
  s16 rxlev[L1_BA_MAX];
  u16 arfcn[L1_BA_MAX];
  s16 int_level_serving_cell;
};

struct alignas(4) t_packet_meas {
  s16 rxlev_serving_cell;
  u16 nr_of_neighbour_cell;
  s16 rxlev[L1_BA_MAX];
  u16 arfcn[L1_BA_MAX];
};

struct alignas(4) t_ext_meas {
  u8 nr_neighbour_cells_rxlev;
  s16 rxlev[L1_EXT_MEAS_MAX];
  u16 int_meas[8];
};

struct alignas(4) t_pack_nc12_meas_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_nc_meas nc_meas;
};

struct alignas(4) t_pack_meas_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_packet_meas packet_meas;
  u8 time_reference;
};

struct alignas(4) t_pack_ext_meas_ind {
  t_l1s_Header s_MsgHeader;
  t_exec_time exec_time;
  t_ext_meas ext_meas;
};

// The orders that can stand in the neighbour queues (ncell_msg, high_prio_ncell_msg).
union t_l1s_NcellOrder {
  t_l1s_Header s_MsgHeader;
  t_default def;
  t_freq_req freqreq;
  t_power_req powreq;
  t_BCCH_req bcchreq;
  t_rx_FCH_req fchreq;
  t_rx_SCH_req schreq;
};

// ---- Request queues ---------------------------------------------------------------------------
struct t_msg_in_fifo {
  u8* buf;   // the queue's fixed message buffer
  u8 count;  // doorbell: L1A increments it after writing, L1S clears it when taking
};

inline constexpr std::size_t L1_BUF_MODE_SIZE = 472;
inline constexpr std::size_t L1_BUF_NCELL_SIZE = 764;
inline constexpr std::size_t L1_BUF_TEMP_SIZE = 24;

extern t_msg_in_fifo s_l1s_Fifo[L1_NB_QUEUES];
alignas(8) extern u8 a_l1s_BufMode[L1_BUF_MODE_SIZE];
alignas(8) extern u8 a_l1s_BufNcell[L1_BUF_NCELL_SIZE];
alignas(8) extern u8 a_l1s_BufPreemptiveNcell[L1_BUF_NCELL_SIZE];
alignas(8) extern u8 a_l1s_BufTempMeas[L1_BUF_TEMP_SIZE];

struct t_msg_convert {
  u16 length;  // bytes of the whole message, header included
  u16 queue;   // 0 to 3; 4, 5 or 6 for messages no request queue carries
};
extern const t_msg_convert a_l1s_MsgConvert[L1_MSG_CONVERT_ROWS];

// Frames from the start of the 51-multiframe to each SDCCH/4 and SDCCH/8
// subchannel's block and (over the 102-frame period) its SACCH block (L1S's
// tables; L1A schedules with them too).
extern const u8 a_l1s_Sdcch4Shift[4], a_l1s_Sdcch8Shift[8], a_l1s_Sacch4Shift[4], a_l1s_Sacch8Shift[8];

// ---- L1A side (task 1) ---------------------------------------------------------------------------
// The request buffer of the code's queue with its header filled (length,
// transmitter 0, receiver 0x55, the code, the queue and the message identity);
// on the mode queue it also sets v_l1a_WaitMsg to the confirmation (code + 1).
// The caller fills the body and posts it with l1a2_16FifoSend.
void* l1a2_17FifoAlloc(t_OperationType vp_Code);
// Posts a request written by l1a2_17FifoAlloc to L1S (rings the queue's doorbell).
void l1a2_16FifoSend(void* pp_Request);
// The message identity the next order on queues 1 to 3 gets (0 to 254).
extern u8 v_l1a_MessageId;

// GSM time arithmetic (frame numbers modulo 42432 unless said otherwise).
// {v_l1a_RefTime, the main cell's fn_div42432} + 5: the earliest time to schedule.
void l1a2_22SetGsmTime(t_gsm_time* pp_GsmTime);
void l1a2_23SubFromGsmTime(t_gsm_time* pp_GsmTime, u16 vp_Frames);
void l1a2_24AddToGsmTime(t_gsm_time* pp_GsmTime, u16 vp_Frames);
u16 l1a2_25T1MinusT2Mod42432(u16 vp_T1, u16 vp_T2);
u16 l1a2_26T1PlusT2Mod42432(u16 vp_T1, u16 vp_T2);
// 1 when t1 lies 1 to 20,000 frames before t2 on the circle, else 0.
u8 l1a2_27T1LowerT2Mod42432(u16 vp_T1, u16 vp_T2);
// Frames from the reference to the start (at least 5). A start of 65535 (none)
// gives 5; a start 31,901 or more frames ahead lies behind: 5, and the
// context's starting time (pp_CtxStartTime, may be null) becomes 65535.
u16 l1a2_15CalcDelay(u16 vp_StartTime, u16 vp_Reference, u16* pp_CtxStartTime);

// Where a message carries a cipher key Kc (L1_KC_SIZE bytes): its byte offset
// from the start of the message (PH_DEDICATED_REQ, PH_CIPHERING_REQ,
// MP_ciphering_req, MP_mode_SDCCH_req, MP_mode_TCH_req), 0 for every other
// code. Whoever keeps a copy of a message (the playback ring) masks these bytes.
inline constexpr u16 L1_KC_SIZE = 8;
u16 l1a2_44CipherKeyOffset(t_OperationType vp_Code);

// Temperature exchange with the ADC handler: the request to it (on
// MP_temp_meas_req) and its confirmation, posted to L1S as MP_temp_meas_cnf.
void l1a1_46Ha2dReadReq();
void l1a1_47Ha2dReadCnf(const t_MsgHeader* pp_Confirm);

// ---- L1S side (frame interrupt) ---------------------------------------------------------------
// Initialises s_l1s_Gl and the queues (L1A at task start, the test tool).
void l1s7_0InitGlobal();
// The full frame number.
u32 l1s7_1GetFramenum();
// Once per frame: takes the orders of the four queues and checks their time.
void l1s59_18CheckQueues();
// A fresh pool block of the code's length for a message to L1A, its header
// filled and exec_time.tdma_frame set to the current fn_mod42432; null when
// the pools are empty.
void* l1s59_0MsgInit(t_OperationType vp_Code);

// Senders of L1S (transmitter 0x55, receiver 0).
void l1s9_1SendCnfMsg(t_OperationType vp_Code);
void l1s9_2SendMpModeChgCnf(t_OperationType vp_Code);
void l1s9_3SendMpRxSchCnf();
void l1s9_4SendMpRxFchCnf();
void l1s9_5SendMpFreqEstCnf();
void l1s9_6SendMpRxSacchInd();
void l1s9_7SendMpRxBcchInd();
void l1s9_8SendMpRxBcchCnf();
void l1s9_9SendMpRxPagchInd();
void l1s9_10SendMpRxDcchInd(const u8* pp_Frame);
void l1s9_11SendMpMeasInd();
void l1s9_13SendMpPagingModeInd(u16 vp_Mode);
void l1s9_14SendMpRxCbchInd();
void l1s9_15SendErrorInd(u16 vp_Error);
void l1s9_19SendMpRxSchImCnf();
void l1s9_22SendMpModeCcchCnf();
void l1s9_23SendMpPackNC12MeasInd();
void l1s9_24SendMpPackExtMeasInd();
void l1s9_25SendMpPackMeasInd();
void l1s9_26SendMpPackErrorInd(u8 vp_Error);
void l1s9_27SendMpPackModeCcchCnf();
void l1s9_28SendMpPackModePccchCnf();
void l1s9_29SendMpPackAloha52Ind(u16 vp_Reference, u16 vp_Age, u8 vp_Type);
void l1s9_30SendMpPackRxPbcchInd();
void l1s9_31SendMpPackRxAgcCnf(s16 vp_Value);
void l1s9_32SendMpPackRxBcchCnf();
void l1s9_33SendModeTransferCnf(u16 vp_Value);
void l1s9_34SendMpPackAloha51Ind(u8 vp_Reference);
// The uplink single block was not sent (a neighbour reading held its frame):
// MP_pack_mode_ul_single_block_cnf with exec_time.qb = MP_SINGLE_BLOCK_NOT_SENT.
inline constexpr u16 MP_SINGLE_BLOCK_NOT_SENT = 0xFFFF;
void l1s9_37SendMpPackUlSingleBlockNotSent();
void l1s9_35SendMpAloha51Ind(u8 vp_Reference);
void l1s9_36SendMpPackModeCtrlAckCnf();
void l1s9_47SendMpTempMeasReq();

// LAPDm's uplink frames: the 23 data bytes of the next frame for the main
// DCCH or the SACCH, or null when LAPDm has none.
u8* l1s9_16CheckServCellQueue();
u8* l1s9_17CheckSacchQueue();
// Once per frame: takes the temperature answer of queue 3.
void l1s9_46CheckTempMeasQueue();

// LAPDm's queues and hooks (LAPDm sets them).
extern t_RtkQueueEnv* l1_MainSapi0Queue;
extern t_RtkQueueEnv* l1_Sapi3Queue;
extern Msg_t* l1_AssocSapi0Buffer;
typedef void (*t_l1s_StartTimerHook)(Ph_DataReq_t* pp_DataReq);
typedef u8 (*t_l1s_CalcInstanceHook)(Ph_DataInd_t* pp_DataInd);
extern t_l1s_StartTimerHook p_l1s_StartTimer;
extern t_l1s_CalcInstanceHook p_l1s_CalcInstance;

// ---- Defence codes ---------------------------------------------------------------------------
inline constexpr u32 L1S_ERR_GSM_TIME_WINDOW = 0x133B1201;  // full GSM time 510 or more frames away
inline constexpr u32 L1S_ERR_NOT_READY = 0x133B1202;        // neither ready nor a neighbour order
inline constexpr u32 L1S_ERR_MEAS_MODE = 0x13090B00;        // idle report outside modes 2 to 4
inline constexpr u32 L1S_ERR_PBCCH_HIGH_COUNT = 0x13091E00;
inline constexpr u32 L1S_ERR_PBCCH_LOW_COUNT = 0x13091E01;
inline constexpr u32 L1S_ERR_TEMP_QUEUE = 0x13092E00;
inline constexpr u32 L1S_ERR_SACCH_RXQUAL_FULL = 0x13090600;
inline constexpr u32 L1S_ERR_SACCH_RXQUAL_SUB = 0x13090601;
inline constexpr u32 L1A_ERR_MINUS_T1 = 0x1B021900, L1A_ERR_MINUS_T2 = 0x1B021901;
inline constexpr u32 L1A_ERR_PLUS_T1 = 0x1B021A00, L1A_ERR_PLUS_T2 = 0x1B021A01;
inline constexpr u32 L1A_ERR_LOWER_T1 = 0x1B021B00, L1A_ERR_LOWER_T2 = 0x1B021B01;
inline constexpr u32 L1A_ERR_LOWER_AMBIGUOUS_2 = 0x1B021B02, L1A_ERR_LOWER_AMBIGUOUS_3 = 0x1B021B03,
                     L1A_ERR_LOWER_AMBIGUOUS_4 = 0x1B021B04, L1A_ERR_LOWER_AMBIGUOUS_5 = 0x1B021B05;
