// The four single-slot request queues from L1A to L1S: the conversion table of
// the MP_* codes (length and queue of each order) and the queues' fixed message
// buffers. L1A allocates and posts its orders in them (l1a2fifo.cpp), L1S takes
// them once per frame (l1s59queue.cpp).
#include <cstddef>

#include "basictypes.h"
#include "l1a_mp.h"
#include "l1s_pdch.h"

namespace {
constexpr u16 TO_L1A = L1_QUEUE_NONE_TO_L1A;
constexpr u16 INTERNAL = L1_QUEUE_NONE_INTERNAL;
constexpr u16 PACKET = L1_QUEUE_NONE_PACKET;
}  // namespace

// Indexed by the low 7 bits of the code (0x5500 to 0x5579).
constexpr t_msg_convert a_l1s_MsgConvert[L1_MSG_CONVERT_ROWS] = {
    {20, TO_L1A},    // 0x00 MP_error_ind
    {156, 0},        // 0x01 MP_CBCH_read_req
    {16, TO_L1A},    // 0x02 MP_CBCH_read_cnf
    {16, 0},         // 0x03 MP_CBCH_skip_stop_req
    {16, TO_L1A},    // 0x04 MP_CBCH_skip_stop_cnf
    {16, 0},         // 0x05 MP_stop_rach_req
    {16, TO_L1A},    // 0x06 MP_stop_rach_cnf
    {160, 0},        // 0x07 MP_chan_mode_req
    {16, TO_L1A},    // 0x08 MP_chan_mode_cnf
    {24, 0},         // 0x09 MP_ciphering_req
    {16, TO_L1A},    // 0x0a MP_ciphering_cnf
    {160, 0},        // 0x0b MP_freq_redef_req
    {16, TO_L1A},    // 0x0c MP_freq_redef_cnf
    {16, 0},         // 0x0d MP_HO_end_req
    {16, TO_L1A},    // 0x0e MP_HO_end_cnf
    {28, 0},         // 0x0f MP_mode_CCCH_req
    {16, TO_L1A},    // 0x10 MP_mode_CCCH_cnf
    {40, 0},         // 0x11 MP_mode_idle_req
    {16, TO_L1A},    // 0x12 MP_mode_idle_cnf
    {16, 0},         // 0x13 MP_mode_null_req
    {16, TO_L1A},    // 0x14 MP_mode_null_cnf
    {188, 0},        // 0x15 MP_mode_SDCCH_req
    {20, TO_L1A},    // 0x16 MP_mode_SDCCH_cnf
    {196, 0},        // 0x17 MP_mode_TCH_req
    {20, TO_L1A},    // 0x18 MP_mode_TCH_cnf
    {16, 0},         // 0x19 MP_mod_sysinfo_req
    {16, TO_L1A},    // 0x1a MP_mod_sysinfo_cnf
    {80, 0},         // 0x1b MP_new_BA_req
    {16, TO_L1A},    // 0x1c MP_new_BA_cnf
    {16, 0},         // 0x1d MP_sysinfo_dec_req
    {16, TO_L1A},    // 0x1e MP_sysinfo_dec_cnf
    {16, 0},         // 0x1f MP_test_req
    {16, TO_L1A},    // 0x20 MP_test_cnf
    {20, TO_L1A},    // 0x21 MP_paging_mode_ind
    {40, TO_L1A},    // 0x22 MP_rx_BCCH_ind
    {44, TO_L1A},    // 0x23 MP_rx_CBCH_ind
    {40, TO_L1A},    // 0x24 MP_rx_DCCH_ind
    {40, TO_L1A},    // 0x25 MP_rx_PAGCH_ind
    {36, INTERNAL},  // 0x26 MP_tx_DCCH_req
    {24, TO_L1A},    // 0x27 MP_aloha_51_ind
    {160, TO_L1A},   // 0x28 MP_meas_ind
    {184, TO_L1A},   // 0x29 MP_rx_SACCH_ind
    {36, INTERNAL},  // 0x2a MP_tx_SACCH_req
    {20, 1},         // 0x2b MP_freq_est_req
    {20, TO_L1A},    // 0x2c MP_freq_est_cnf
    {760, 1},        // 0x2d MP_power_req
    {388, TO_L1A},   // 0x2e MP_power_cnf
    {24, 1},         // 0x2f MP_rx_BCCH_req
    {40, TO_L1A},    // 0x30 MP_rx_BCCH_cnf
    {24, 1},         // 0x31 MP_rx_FCH_req
    {20, TO_L1A},    // 0x32 MP_rx_FCH_cnf
    {24, 1},         // 0x33 MP_rx_SCH_req
    {28, TO_L1A},    // 0x34 MP_rx_SCH_cnf
    {184, 0},        // 0x35 MP_pack_mode_idle_51_req
    {16, TO_L1A},    // 0x36 MP_pack_mode_idle_51_cnf
    {468, 0},        // 0x37 MP_pack_mode_idle_52_req
    {16, TO_L1A},    // 0x38 MP_pack_mode_idle_52_cnf
    {32, 0},         // 0x39 MP_pack_mode_CCCH_req
    {16, TO_L1A},    // 0x3a MP_pack_mode_CCCH_cnf
    {28, 0},         // 0x3b MP_pack_mode_PCCCH_req
    {16, TO_L1A},    // 0x3c MP_pack_mode_PCCCH_cnf
    {20, 0},         // 0x3d MP_pack_update_PCCCH_req
    {16, TO_L1A},    // 0x3e MP_pack_update_PCCCH_cnf
    {240, 0},        // 0x3f MP_pack_mode_transfer_req
    {20, TO_L1A},    // 0x40 MP_pack_mode_transfer_cnf
    {160, 0},        // 0x41 MP_pack_update_transfer_req
    {16, TO_L1A},    // 0x42 MP_pack_update_transfer_cnf
    {184, 0},        // 0x43 MP_pack_mode_ul_single_block_req
    {16, TO_L1A},    // 0x44 MP_pack_mode_ul_single_block_cnf
    {160, 0},        // 0x45 MP_pack_mode_ctrl_ack_req
    {16, TO_L1A},    // 0x46 MP_pack_mode_ctrl_ack_cnf
    {152, 0},        // 0x47 MP_pack_mode_dl_single_block_req
    {16, TO_L1A},    // 0x48 MP_pack_mode_dl_single_block_cnf
    {16, TO_L1A},    // 0x49 MP_pack_start_repeat_alloc_ind
    {36, 0},         // 0x4a MP_pack_start_repeat_alloc_req
    {16, TO_L1A},    // 0x4b MP_pack_start_repeat_alloc_cnf
    {20, 0},         // 0x4c MP_pack_stop_repeat_alloc_req
    {16, TO_L1A},    // 0x4d MP_pack_stop_repeat_alloc_cnf
    {20, 0},         // 0x4e MP_pack_PDCH_release_req
    {16, TO_L1A},    // 0x4f MP_pack_PDCH_release_cnf
    {20, 0},         // 0x50 MP_pack_si_decode_req
    {16, TO_L1A},    // 0x51 MP_pack_si_decode_cnf
    {28, 0},         // 0x52 MP_pack_psi_decode_req
    {16, TO_L1A},    // 0x53 MP_pack_psi_decode_cnf
    {44, 0},         // 0x54 MP_pack_update_TA_Tx_req
    {16, TO_L1A},    // 0x55 MP_pack_update_TA_Tx_cnf
    {20, 0},         // 0x56 MP_pack_nc12_meas_req
    {16, TO_L1A},    // 0x57 MP_pack_nc12_meas_cnf
    {156, 0},        // 0x58 MP_pack_int_meas_req
    {16, TO_L1A},    // 0x59 MP_pack_int_meas_cnf
    {84, 0},         // 0x5a MP_pack_ext_meas_req
    {16, TO_L1A},    // 0x5b MP_pack_ext_meas_cnf
    {20, TO_L1A},    // 0x5c MP_pack_error_ind
    {16, 0},         // 0x5d MP_pack_stop_prach_req
    {16, TO_L1A},    // 0x5e MP_pack_stop_prach_cnf
    {16, 0},         // 0x5f MP_pack_test_req
    {16, TO_L1A},    // 0x60 MP_pack_test_cnf
    {20, PACKET},    // 0x61 MP_pack_update_TLLI_req
    {16, PACKET},    // 0x62 MP_pack_update_TLLI_cnf
    {24, TO_L1A},    // 0x63 MP_pack_aloha_51_ind
    {20, TO_L1A},    // 0x64 MP_pack_aloha_52_ind
    {44, TO_L1A},    // 0x65 MP_pack_rx_PBCCH_ind
    {156, TO_L1A},   // 0x66 MP_pack_meas_ind
    {156, TO_L1A},   // 0x67 MP_pack_nc12_meas_ind
    {100, TO_L1A},   // 0x68 MP_pack_ext_meas_ind
    {20, 1},         // 0x69 MP_pack_rx_AGC_req
    {20, TO_L1A},    // 0x6a MP_pack_rx_AGC_cnf
    {760, 2},        // 0x6b MP_pack_power_req
    {388, TO_L1A},   // 0x6c MP_pack_power_cnf
    {24, 2},         // 0x6d MP_pack_rx_BCCH_req
    {40, TO_L1A},    // 0x6e MP_pack_rx_BCCH_cnf
    {52, PACKET},    // 0x6f MP_pack_tx_PDCH_req
    {32, PACKET},    // 0x70 MP_pack_tx_PDCH_cnf
    {12, PACKET},    // 0x71 MP_pack_clr_PDCH_req
    {16, PACKET},    // 0x72 MP_pack_clr_PDCH_cnf
    {68, PACKET},    // 0x73 MP_pack_rx_PDCH_ind
    {24, PACKET},    // 0x74 MP_pack_rx_PCCCH_ind
    {16, PACKET},    // 0x75 MP_pack_exhaust_alloc_ind
    {20, PACKET},    // 0x76 MP_pack_tx_PDCH_rej
    {16, PACKET},    // 0x77 MP_pack_T3180_expiry_ind
    {20, 3},         // 0x78 MP_temp_meas_cnf
    {16, TO_L1A},    // 0x79 MP_temp_meas_req
};

namespace {
constexpr std::size_t a_QueueSize[L1_NB_QUEUES] = {L1_BUF_MODE_SIZE, L1_BUF_NCELL_SIZE, L1_BUF_NCELL_SIZE,
                                                   L1_BUF_TEMP_SIZE};
// Every order fits its queue's buffer.
constexpr bool OrdersFitBuffers() {
  for (const t_msg_convert& r : a_l1s_MsgConvert) {
    if (r.queue < L1_NB_QUEUES && r.length > a_QueueSize[r.queue]) return false;
  }
  return true;
}
static_assert(OrdersFitBuffers());
// The bodies laid out in l1a_mp.h have the lengths of the table.
static_assert(sizeof(t_error_ind) == 20 && sizeof(t_CBCH_read_req) == 156 && sizeof(t_chan_mode_req) == 160);
static_assert(sizeof(t_ciphering_req) == 24 && sizeof(t_freq_redef_req) == 160 && sizeof(t_mode_CCCH_req) == 28);
static_assert(sizeof(t_mode_idle_req) == 40 && sizeof(t_mode_SDCCH_req) == 188 && sizeof(t_mode_TCH_req) == 196);
static_assert(sizeof(t_mode_SDCCH_cnf) == 20 && sizeof(t_new_ba_req) == 80 && sizeof(t_paging_mode_ind) == 20);
static_assert(sizeof(t_rx_BCCH_ind) == 40 && sizeof(t_CBCH_ind) == 44 && sizeof(t_tx_DCCH_req) == 36);
static_assert(sizeof(t_aloha_51_ind) == 24 && sizeof(t_meas_ind) == 160 && sizeof(t_SACCH_ind) == 184);
static_assert(sizeof(t_freq_req) == 20 && sizeof(t_freq_cnf) == 20 && sizeof(t_power_req) == 760);
static_assert(sizeof(t_power_cnf) == 388 && sizeof(t_BCCH_req) == 24 && sizeof(t_rx_FCH_req) == 24);
static_assert(sizeof(t_SCH_cnf) == 28 && sizeof(t_temp_meas_cnf) == 20 && sizeof(t_default) == 16);
static_assert(sizeof(t_pack_mode_CCCH_req) == 32 && sizeof(t_pack_mode_PCCCH_req) == 28);
static_assert(sizeof(t_pack_error_ind) == 20 && sizeof(t_pack_aloha_52_ind) == 20);
static_assert(sizeof(t_pack_rx_PBCCH_ind) == 44 && sizeof(t_pack_aloha_51_ind) == 24);
// The GPRS bodies fit the lengths of the table.
constexpr bool Fits(t_OperationType vp_Code, std::size_t vp_Size) {
  return vp_Size <= a_l1s_MsgConvert[vp_Code & 0x7F].length;
}
static_assert(Fits(MP_pack_mode_idle_51_req, sizeof(t_pack_mode_idle_51_req)) &&
              Fits(MP_pack_mode_idle_52_req, sizeof(t_pack_mode_idle_52_req)) &&
              Fits(MP_pack_update_PCCCH_req, sizeof(t_pack_update_PCCCH_req)) &&
              Fits(MP_pack_mode_transfer_req, sizeof(t_pack_mode_transfer_req)) &&
              Fits(MP_pack_update_transfer_req, sizeof(t_pack_update_transfer_req)) &&
              Fits(MP_pack_mode_ul_single_block_req, sizeof(t_pack_mode_ul_single_block_req)) &&
              Fits(MP_pack_mode_ctrl_ack_req, sizeof(t_pack_mode_ctrl_ack_req)) &&
              Fits(MP_pack_mode_dl_single_block_req, sizeof(t_pack_mode_dl_single_block_req)) &&
              Fits(MP_pack_start_repeat_alloc_req, sizeof(t_pack_start_repeat_alloc_req)) &&
              Fits(MP_pack_stop_repeat_alloc_req, sizeof(t_pack_stop_repeat_alloc_req)) &&
              Fits(MP_pack_PDCH_release_req, sizeof(t_pack_pdch_release_req)) &&
              Fits(MP_pack_si_decode_req, sizeof(t_pack_si_decode_req)) &&
              Fits(MP_pack_psi_decode_req, sizeof(t_pack_psi_decode_req)) &&
              Fits(MP_pack_update_TA_Tx_req, sizeof(t_pack_update_TA_Tx_req)) &&
              Fits(MP_pack_nc12_meas_req, sizeof(t_pack_nc12_meas_req)) &&
              Fits(MP_pack_int_meas_req, sizeof(t_pack_int_meas_req)) &&
              Fits(MP_pack_ext_meas_req, sizeof(t_pack_ext_meas_req)) &&
              Fits(MP_pack_rx_AGC_req, sizeof(t_pack_rx_AGC_req)) &&
              Fits(MP_pack_rx_BCCH_req, sizeof(t_pack_rx_BCCH_req)));
static_assert(Fits(MP_pack_meas_ind, sizeof(t_pack_meas_ind)) &&
              Fits(MP_pack_nc12_meas_ind, sizeof(t_pack_nc12_meas_ind)) &&
              Fits(MP_pack_ext_meas_ind, sizeof(t_pack_ext_meas_ind)) &&
              Fits(MP_pack_tx_PDCH_cnf, sizeof(t_pack_tx_PDCH_cnf)) &&
              Fits(MP_pack_tx_PDCH_rej, sizeof(t_pack_tx_PDCH_rej)) &&
              Fits(MP_pack_clr_PDCH_cnf, sizeof(t_pack_clr_PDCH_cnf)) &&
              Fits(MP_pack_update_TLLI_cnf, sizeof(t_pack_update_TLLI_cnf)) &&
              Fits(MP_pack_update_TLLI_req, sizeof(t_pack_update_TLLI_req)));
// MP_pack_rx_PDCH_ind and MP_pack_rx_PCCCH_ind carry block pointers: the table
// gives their lengths with 4-byte pointers; their sender allocates them at
// their own size.
}  // namespace

alignas(8) u8 a_l1s_BufMode[L1_BUF_MODE_SIZE];
alignas(8) u8 a_l1s_BufNcell[L1_BUF_NCELL_SIZE];
alignas(8) u8 a_l1s_BufPreemptiveNcell[L1_BUF_NCELL_SIZE];
alignas(8) u8 a_l1s_BufTempMeas[L1_BUF_TEMP_SIZE];
t_msg_in_fifo s_l1s_Fifo[L1_NB_QUEUES] = {
    {a_l1s_BufMode, 0}, {a_l1s_BufNcell, 0}, {a_l1s_BufPreemptiveNcell, 0}, {a_l1s_BufTempMeas, 0}};
