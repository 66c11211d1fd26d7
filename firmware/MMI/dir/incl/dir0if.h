// The phonebook application as the look runs it: its start, its five hooks, its answer table, the
// case numbers that the screen chains and the hooks share, and the functions other modules call.
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"

// Requests (dir0_1bs, dir0_2rp): the rows of ga_dir_cnf_err_tab.
inline constexpr u16 BSRP_DIR_READ = 0, BSRP_DIR_SAVE = 1, BSRP_DIR_DELETE = 2, BSRP_DIR_LIST_STATUS = 3,
                     BSRP_DIR_RESTRICTION = 4, BSRP_DIR_CHANGE_MODE = 5, BSRP_DIR_READ_SMPB_ME = 6,
                     BSRP_DIR_SMPB_LIST_STATUS = 7, BSRP_DIR_SMPB_COPY_ALL = 8, BSRP_DIR_SMPB_COPY_TO_SIM = 9,
                     BSRP_DIR_SMPB_ABORT_COPY_ALL = 10, BSRP_DIR_SMPB_ABORT_DELETE_ALL = 11,
                     BSRP_DIR_SMPB_DELETE_ALL = 12, BSRP_DIR_SMPB_COPY_ALL_2 = 13, BSRP_DIR_SMPB_SAVE = 14,
                     BSRP_DIR_SMPB_READ = 15, BSRP_DIR_SMPB_DELETE = 16, BSRP_DIR_READ_SMPB_LIST_BY_EDIT = 17,
                     BSRP_DIR_READ_BY_EDIT = 18, BSRP_DIR_READ_OWN = 19, BSRP_DIR_READ_SDN = 20, BSRP_DIR_READ_VMS = 21,
                     BSRP_DIR_SMPB_SEARCH_SETTING = 22, BSRP_DIR_SMPB_SEARCH_SETTING_2 = 23, BSRP_DIR_NONE = 24,
                     BSRP_DIR_SMPB_SEARCH_EMAIL = 25;
inline constexpr u16 LK_DIR_REQUESTS = 26;
// The purposes (a3) of the reads that the screens and the look use.
inline constexpr u16 DIR_READ_INCALL = 1, DIR_READ_TYPED_LOCATION = 2, DIR_READ_SAVED_LOCATION = 4, DIR_READ_OWN = 7,
                     DIR_READ_SDN = 8, DIR_READ_TEMP_INDEX = 9, DIR_READ_PHYSICAL = 10, DIR_READ_PHYSICAL_NEXT = 11,
                     DIR_READ_BY_NUMBER = 12, DIR_READ_LAST = 13, DIR_READ_PB_NUMBER = 20, DIR_READ_VMS = 22;
inline constexpr u16 DIR_SMPB_READ_CALL = 6, DIR_SMPB_READ_SMS = 12, DIR_SMPB_READ_SAME_NUMBER = 21,
                     DIR_SMPB_READ_SAME_NAME = 30, DIR_SMPB_READ_SAME_NAME_NEXT = 31, DIR_LIST_STATUS_SORT = 32,
                     DIR_LIST_STATUS_KEEP_VMS_SEARCH = 20, DIR_DELETE_ALL_OF_LIST = 10;
// Indication (dir0_3ip): the mailbox list's status.
inline constexpr u16 IP_DIR_VMS_LIST_STATUS = 1;

void dir0_0init();
bool dir0_1bs(const t_mcc* pp_Mcc);
bool dir0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc);
void dir0_3ip(void* v_inparam, const t_mcc* pp_Mcc);
bool dir0_4if(void* v_inparam, const t_mcc* pp_Mcc);
void dir0_5task(const t_mcc* pp_Mcc);
extern const t_ce ga_dir_cnf_err_tab[LK_DIR_REQUESTS];

// The message list's name look-up of one line: store 0 the card, 1 the handset; the number as text.
void dir1_6SendReadReqForSms(u32 vp_Memory, const void* pp_SearchRecord);
// The characters still free in an editor of a card name of vp_MaxBytes octets that holds
// vp_TypedBytes / 2 characters (pp_Text, UCS-2): one octet a character when every one is of the
// GSM default alphabet, else one coding octet and two a character (negative: too long).
s16 GetRemainSimLength(const u16* pp_Text, u16 vp_TypedBytes, u16 vp_MaxBytes);
