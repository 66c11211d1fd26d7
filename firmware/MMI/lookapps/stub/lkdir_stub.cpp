// The phonebook application's screens that are still the stand-in's (lkdir.h): the idle dialler's
// speed dial and voice-mail call, and the saving of a typed number into the card's phonebook, on the
// phonebook module's hooks (firmware/MMI/dir).
#include "basictypes.h"
#include "cal0if.h"
#include "dir.h"
#include "lk1mcc.h"
#include "lkapps.h"
#include "cal0if.h"
#include "lkdir.h"

namespace {
// A typed number keeps 40 characters, 41 with a leading '+' (the card's and the call's limit).
constexpr u16 kNumberDigits = 40;
// Labels of the save's screens.
constexpr u16 kLabelEnterName = 278, kLabelNumberTooLong = 260, kLabelNotInit = 338, kLabelSaved = 1304,
              kLabelMemoryFull = 2565, kLabelNameTooLong = 2582;
// Soft keys of the name editor: "OK", "Exit".
constexpr u16 kSoftOk = 17, kSoftExit = 18;
// The engine's report kinds (information, saved, warning) and how long they stay, in seconds.
constexpr u8 kReportInfo = 1, kReportSave = 2, kReportWarning = 5;
constexpr u16 kReportSeconds = 2;
// The editor kind of a card name (its maximum read from the edit buffer's first integer slot).
constexpr u16 kEditPbName = 23;
// The keys that end the name entry (the key filter's bits): send and OK, end, cancel, the soft
// keys and the internal key.
constexpr u16 kNameEndKeys = 0x030B;
// The idle dialler's key conditions and indication: the key-info indication kept, its key is a3.
constexpr u16 kEdKeyInfo = 3, kEdKeyIs = 1;
constexpr u16 kKeyCancel = 1, kKeyEnd = 9, kKeySoftkey2 = 15;
}  // namespace

namespace {
// A read that found no number ends the chain.
const t_mcc mcc_dir_no_number[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
}  // namespace

// The speed dial of the digit in Digit_Value: its record read, its number dialled.
const t_mcc lkapp_dir_check_speed_dial[] = {
    {MCC_TASK, SG_DIR, DIR_TASK_PREPARE_DIAL_READ, DIR_DIAL_SPEED, 0, nullptr, 0},
    {MCC_BSRP, SG_DIR, BSRP_DIR_READ, DIR_READ_SAVED_LOCATION, 0, mcc_dir_no_number, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_DIAL_READ, DIR_DIAL_SPEED, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_MO_READY, 1, 0, mcc_call_mo_setup, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The voice mailbox: the first mailbox number read, dialled.
const t_mcc lkapp_dir_check_vms_dial[] = {
    {MCC_TASK, SG_DIR, DIR_TASK_PREPARE_DIAL_READ, DIR_DIAL_MAILBOX, 0, nullptr, 0},
    {MCC_BSRP, SG_DIR, BSRP_DIR_READ_VMS, DIR_READ_VMS, 0, mcc_dir_no_number, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_DIAL_READ, DIR_DIAL_MAILBOX, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_MO_READY, 1, 0, mcc_call_mo_setup, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

namespace {
// The ends of the save: the report, then the idle screen.
const t_mcc mcc_dir_idle_exit[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_dir_idle_long_number[] = {
    {MCC_REPORT, kReportWarning, kReportSeconds, 0, kLabelNumberTooLong, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
const t_mcc mcc_dir_not_init_error[] = {
    {MCC_REPORT, kReportInfo, kReportSeconds, 0, kLabelNotInit, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
const t_mcc mcc_dir_sim_mem_full[] = {
    {MCC_REPORT, kReportWarning, kReportSeconds, 0, kLabelMemoryFull, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
const t_mcc mcc_dir_max_name_long[] = {
    {MCC_TASK, SG_DIR, DIR_TASK_MAX_NAME_TEXT, 0, 0, nullptr, 0},
    {MCC_REPORT_MORE, kReportWarning, kReportSeconds, 0, kLabelNameTooLong, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
// The supervisor's refusal: its text from the edit buffer.
const t_mcc mcc_dir_sim_save_error[] = {
    {MCC_REPORT_MORE, kReportWarning, kReportSeconds, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
const t_mcc mcc_dir_sim_add_new_save[] = {
    {MCC_BSRP, SG_DIR, BSRP_DIR_SAVE, 0, 0, mcc_dir_sim_save_error, 0},
    {MCC_REPORT, kReportSave, kReportSeconds, 0, kLabelSaved, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_idle_exit, 0},
};
// The name of the card entry: an empty editor as long as the card's name field; back, cancel
// and end leave without saving.
const t_mcc mcc_dir_sim_add_new_input_name[] = {
    {MCC_EBUF, 0, 0, 0, 0, nullptr, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_NAME_LENGTH, 0, 0, nullptr, 0},
    {MCC_SKDISPLAY, SG_DIR, 0, kSoftOk, kSoftExit, nullptr, 0},
    {MCC_EDIT, SG_DIR, kEditPbName, kNameEndKeys, kLabelEnterName, nullptr, 0},
    {MCC_IP, SG_ED, kEdKeyInfo, 0, 0, nullptr, 0},
    {MCC_IF, SG_ED, kEdKeyIs, kKeySoftkey2, 0, mcc_dir_idle_exit, 0},
    {MCC_ELSEIF, SG_ED, kEdKeyIs, kKeyCancel, 0, mcc_dir_idle_exit, 0},
    {MCC_ELSEIF, SG_ED, kEdKeyIs, kKeyEnd, 0, mcc_dir_idle_exit, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_SIM_ENTRY_FROM_NUMBER, 0, 0, nullptr, 0},
    {MCC_IF, SG_DIR, IF_DIR_LONG_NUMBER, 1, 0, mcc_dir_idle_long_number, 0},
    {MCC_ELSEIF, SG_DIR, IF_DIR_NAME_TOO_LONG, 0, 0, mcc_dir_max_name_long, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_sim_add_new_save, 0},
};
}  // namespace

// The dialler's number saved in the card's phonebook (see lkdir.h).
const t_mcc lkapp_dir_idle_phonebook_save[] = {
    {MCC_TASK, SG_DIR, DIR_TASK_IDLE_SAVE_FLAG, 1, 0, nullptr, 0},
    {MCC_IF, SG_DIR, IF_DIR_EDIT_NUMBER_LONGER, kNumberDigits, 0, mcc_dir_idle_long_number, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_NUMBER_ENTRY, 0, 0, nullptr, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_SET_LIST_TYPE, DIR_BOOK_ADN, 0, nullptr, 0},
    {MCC_BSRP, SG_DIR, BSRP_DIR_LIST_STATUS, 0, 0, mcc_dir_not_init_error, 0},
    {MCC_IF, SG_DIR, IF_DIR_SIM_BOOK_FULL, 0, 0, mcc_dir_sim_mem_full, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_dir_sim_add_new_input_name, 0},
};
