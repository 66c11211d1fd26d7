// The root machine's event tables: per root state, the chain that an
// unsolicited confirmation, error or indication starts. First match wins; a
// row without a chain takes the event without opening a screen. Each table
// ends with a row of operation type 0.
#include "lk1root.h"

#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "ed0if.h"
#include "mis.h"
#include "lk1ops.h"
#include "accessi.h"
#include "henif.h"
#include "spmstore.h"
#include "spvcbi.h"
#include "spvmsgi.h"
#include "edpt9h.h"

const t_ind ga_ind_init[] = {
    {APPI_ACC_SIM_CARD_IN_IND, mcc_acc_sim_card_in_ind},
    {APPI_ACC_SIM_CARD_OUT_IND, mcc_acc_sim_card_out_ind},
    {APPI_ACC_PIN_STATUS_IND, mcc_acc_pin_status_ind},
    {APPI_CALL_COST_IND, mcc_aoc_call_cost_ind},
    {APPI_CALL_ASYNC_DISCONNECT_IND, mcc_call_async_disconnect_ind},
    {APPI_CALL_DISCONNECT_IND, mcc_call_disconnect_ind},
    {APPI_CALL_MO_CONNECT_IND, mcc_call_mo_connect_ind},
    {APPI_CALL_MO_PROCEED_IND, mcc_call_mo_proceed_ind},
    {APPI_CALL_NOTIFICATION_IND, mcc_call_show_notification},
    {APPI_CALL_ECT_IND, mcc_call_ect_ind},
    {APPI_EDP_ACTIVATION_INT_IND, mcc_ed_activation_int_ind},
    {APPI_EDP_ACTIVATION_DBG_STR_IND, mcc_ed_activation_dbg_str_ind},
    {APPI_NET_NO_REGISTRATION_IND, mcc_net_no_registration_ind},
    {MOBI_CLK_EVENT_IND, mcc_pap_show_bat_low},
    {APPI_PAP_BAT_FIELD_STATUS_IND, mcc_pap_bat_low_check},
    {MOBI_CLK_ALARM_EVENT_IND, mcc_org_alarm_by_autopower},
    {APPI_CALL_SERVICES_IND, mcc_aoc_call_services_ind},
    {APPI_PAP_SERVICES_IND, mcc_pap_services_ind},
    {APPI_NET_SERVICES_IND, mcc_net_services_ind},
    {APPI_SMS_WAITING_IND, mcc_sms_waiting_ind},
    {MAPI_ATP_CONNECT_IND, mcc_at_connect_ind},
    {MAPI_ATP_DISCONNECT_IND, mcc_at_disconnect_ind},
    {APPI_ACC_ERROR_IND, mcc_acc_error_ind},
    {APPI_STK_DISPLAY_TEXT_IND, mcc_st_display_text_ind_wait_state},
    {APPI_STK_GET_INPUT_IND, mcc_st_get_input_ind_wait_state},
    {0, nullptr},
};

const t_ind ga_ind_wait[] = {
    {APPI_ACC_PIN_STATUS_IND, mcc_acc_pin_status_ind},
    {APPI_ACC_SIM_CARD_OUT_IND, mcc_acc_sim_card_out_ind},
    {APPI_CALL_COST_IND, mcc_aoc_call_cost_ind},
    {APPI_CALL_ASYNC_DISCONNECT_IND, mcc_call_async_disconnect_ind},
    {APPI_CALL_DISCONNECT_IND, mcc_call_disconnect_ind},
    {APPI_CALL_MO_CONNECT_IND, mcc_call_mo_connect_ind},
    {APPI_CALL_MO_PROCEED_IND, mcc_call_mo_proceed_ind},
    {APPI_CALL_NOTIFICATION_IND, mcc_call_show_notification},
    {APPI_CALL_ECT_IND, mcc_call_ect_ind},
    {APPI_EDP_ACTIVATION_INT_IND, mcc_ed_activation_int_ind},
    {APPI_EDP_ACTIVATION_DBG_STR_IND, mcc_ed_activation_dbg_str_ind},
    {APPI_NET_NO_REGISTRATION_IND, mcc_net_no_registration_ind},
    {MOBI_CLK_EVENT_IND, mcc_pap_show_bat_low},
    {APPI_PAP_BAT_FIELD_STATUS_IND, mcc_pap_bat_low_check},
    {APPI_NET_SERVICES_IND, mcc_net_services_ind},
    {APPI_CALL_SERVICES_IND, mcc_aoc_call_services_ind},
    {MAPI_ATP_CONNECT_IND, mcc_at_connect_ind},
    {MAPI_ATP_DISCONNECT_IND, mcc_at_disconnect_ind},
    {APPI_SMS_WAITING_IND, mcc_sms_waiting_ind},
    {APPI_STK_DISPLAY_TEXT_IND, mcc_st_display_text_ind_wait_state},
    {APPI_STK_GET_INPUT_IND, mcc_st_get_input_ind_wait_state},
    {0, nullptr},
};

const t_ind ga_ind_operational[] = {
    {APPI_ACC_SIM_CARD_OUT_IND, mcc_acc_sim_card_out_ind},
    {APPI_CALL_COST_IND, mcc_aoc_call_cost_ind},
    {APPI_CALL_ASYNC_DISCONNECT_IND, mcc_call_async_disconnect_ind},
    {APPI_CALL_DISCONNECT_IND, mcc_call_disconnect_ind},
    {APPI_CALL_MO_CONNECT_IND, mcc_call_mo_connect_ind},
    {APPI_CALL_MO_PROCEED_IND, mcc_call_mo_proceed_ind},
    {APPI_CALL_MO_SETUP_IND, mcc_call_mo_setup_ind},
    {APPI_CALL_NOTIFICATION_IND, mcc_call_show_notification},
    {APPI_CALL_ECT_IND, mcc_call_ect_ind},
    {APPI_CALL_SETUP_IND, mcc_call_setup_ind},
    {APPI_CALL_USER_ALERT_IND, mcc_call_user_alert_ind},
    {APPI_CB_RECEIVE_MSG_IND, mcc_cb_receive_msg_ind},
    {APPI_EDP_ACTIVATION_INT_IND, mcc_ed_activation_int_ind},
    {APPI_EDP_ACTIVATION_DBG_STR_IND, mcc_ed_activation_dbg_str_ind},
    {APPI_NET_NO_REGISTRATION_IND, mcc_net_no_registration_ind},
    {APPI_PAP_BAT_FIELD_STATUS_IND, mcc_pap_bat_low_check},
    {APPI_SMS_RECEIVE_MSG_IND, mcc_sms_search_name_for_receive_msg},
    {APPI_SS_GET_PASSWORD_IND, mcc_ss_get_password_ind},
    {APPI_SS_UNSTRUCTURED_IND, mcc_ss_unstructured_ind},
    {APPI_SS_UNSTRUCTURED_NOTIFY_IND, mcc_ss_unstructured_notify_display},
    {APPI_STK_NOTIFICATION_IND, mcc_st_notification_ind},
    {APPI_STK_DISPLAY_TEXT_IND, mcc_st_display_text_ind},
    {APPI_STK_GET_INKEY_IND, mcc_st_get_inkey_ind},
    {APPI_STK_PROCESSING_IND, mcc_st_processing_ind},
    {APPI_STK_GET_INPUT_IND, mcc_st_get_input_ind},
    {APPI_STK_PLAY_TONE_IND, mcc_st_play_tone_ind},
    {APPI_STK_SELECT_ITEM_IND, mcc_st_select_item_ind},
    {APPI_STK_CONTROL_BY_SIM_IND, mcc_st_control_by_sim_ind},
    {APPI_STK_SETUP_CALL_IND, mcc_st_setup_call_ind},
    {APPI_STK_END_CALL_IND, mcc_st_end_call_ind},
    {APPI_STK_SET_UP_IDLE_MODE_TEXT_IND, mcc_st_set_up_idle_mode_text_ind},
    {APPI_STK_REFRESH_IND, mcc_st_refresh_ind},
    {APPI_STK_END_SESSION_IND, mcc_st_end_session_ind},
    {APPI_STK_REPORT_IND, mcc_st_popup_report_ind},
    {MAPI_ATP_CONNECT_IND, mcc_at_connect_ind},
    {0x3843, mcc_wap_alert_aser_ind},       // LK_MAPI_WCTR_ALERT_ASER_IND
    {0x7913, mcc_wap_deactivate_aser_ind},  // MAPI_WCTR_DEACTIVATE_ASER_IND
    {0x3853, mcc_wap_dd_receive_ind},       // MAPI_WCTR_DOWNLOAD_DESCRIPTOR_IND
    {0x3873, mcc_wctr_pushon_aser_ind},     // MAPI_WCTR_PUSHON_ASER_IND
    {0x387B, mcc_wctr_pushoff_aser_ind},    // MAPI_WCTR_PUSHOFF_ASER_IND
    {MAPI_WCTR_PUSH_MSG_NOTIFY_IND, mcc_wap_receive_push_msg_ind},
    {APPI_SS_FEATURE_SS_IND, mcc_ss_feature_ind},
    {MAPI_IRMC_INBOX_CONNECT_IND, mcc_smtp_irmc_inbox_connect_ind},
    {MAPI_IRMC_INBOX_OBJECT_IND, mcc_smtp_irmc_inbox_object_ind},
    {0x4F4B, mcc_smtp_irmc_inbox_disconnect_ind},        // MAPI_IRMC_INBOX_DISCONNECT_IND
    {0x4F53, mcc_smtp_irmc_discovery_fail_ind},          // MAPI_IRMC_DISCOVERY_FAIL_IND
    {0x4F3B, mcc_smtp_irmc_abort_operation_ind_server},  // LK_MAPI_IRMC_ABORT_OPERATION_IND
    {MOBI_MIS_DESACTIVATE_IND, mcc_smtp_display_timer_expired},
    {MOBI_MIS_DEVICE_CONNECTED_IND, mcc_smtp_mis_device_connect_ind},
    {MOBI_CLK_ALARM_EVENT_IND, mcc_org_alarm_event_ind},
    {MOBI_CLK_EVENT_IND, mcc_set_clock_event_ind},
    {APPI_EDP_T9_ENTERMENU_IND, mcc_ed_IndParser},
    {APPI_CALL_SERVICES_IND, mcc_aoc_call_services_ind},
    {APPI_PAP_SERVICES_IND, mcc_pap_services_ind},
    {MAPI_ATP_PDP_ACT_ICON_ON_IND, mcc_at_pdp_act_icon_on_ind},
    {MAPI_ATP_PDP_ACT_ICON_OFF_IND, mcc_at_pdp_act_icon_off_ind},
    {0x395B, mcc_wap_pdp_act_icon_on_ind},   // MAPI_WNET_PDP_ACT_ICON_ON_IND
    {0x3963, mcc_wap_pdp_act_icon_off_ind},  // MAPI_WNET_PDP_ACT_ICON_OFF_IND
    {MAPI_ATP_BYTE_COUNT_IND, mcc_at_byte_count_ind},
    {MAPI_ATP_COM_INFO_IND, mcc_at_com_info_ind},
    {MAPI_ATP_COM_NOINFO_IND, mcc_at_com_noinfo_ind},
    {MAPI_ATP_COM_START_IND, mcc_at_com_start_ind},
    {MAPI_ATP_COM_STOP_IND, mcc_at_com_stop_ind},
    {MAPI_ATP_DISCONNECT_IND, mcc_at_disconnect_ind},
    {0x3413, mcc_at_speech_outcall_ind},  // MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND
    {APPI_CALL_ANSWER_IND, mcc_call_answer_ind_at},
    {APPI_SMS_WAITING_IND, mcc_sms_waiting_ind},
    {0x7803, mcc_lk_pc_sync},  // the AT parser's PC synchronisation
    {MOBI_CYC_MAINLIGHT_STATUS_IND, mcc_lk_branch_keypad_mode},
    {APPI_STK_LAUNCH_BROWSER_IND, mcc_st_launch_browser_ind},
    {APPI_ACC_PIN_STATUS_IND, mcc_acc_pin_status_ind},
    {APPI_SS_SESSION_COMPLETE_IND, mcc_ss_mt_ussd_complete_report},
    {0, nullptr},
};

const t_ind ga_ind_operational_no_disp[] = {
    {0x3013, mcc_int_pdp_deactivate_complete_ind},    // APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND
    {0x3023, mcc_int_pdp_modification_complete_ind},  // APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND
    {APPI_SMS_STATUS_MSG_LIST_IND, nullptr},
    {APPI_STK_LANGUAGE_NOTIFICATION_IND, mcc_st_language_notification_ind},
    {0x36AB, mcc_st_abort_session_ind},  // APPI_STK_ABORT_SESSION_IND
    {APPI_NET_SERVICES_IND, mcc_net_services_ind},
    {APPI_SMS_SERVICES_IND, mcc_sms_services_ind},
    {MAPI_ATP_BYTE_COUNT_IND, mcc_at_byte_count_ind},
    {APPI_CALL_BC_REJECT_IND, mcc_call_bc_reject_ind},
    {0, nullptr},
};

const t_ind ga_ind_wap_disp[] = {
    {APPI_ACC_SIM_CARD_OUT_IND, mcc_acc_sim_card_out_ind},
    {APPI_CALL_NOTIFICATION_IND, mcc_call_show_notification},
    {APPI_STK_NOTIFICATION_IND, mcc_st_notification_ind},
    {APPI_STK_DISPLAY_TEXT_IND, mcc_st_not_idle_display_text_ind},
    {APPI_STK_GET_INKEY_IND, mcc_st_not_idle_get_inkey_ind},
    {APPI_STK_PROCESSING_IND, mcc_st_processing_ind},
    {APPI_STK_GET_INPUT_IND, mcc_st_not_idle_get_input_ind},
    {APPI_STK_PLAY_TONE_IND, mcc_st_play_tone_ind_wap},
    {APPI_STK_SELECT_ITEM_IND, mcc_st_select_item_ind},
    {APPI_STK_CONTROL_BY_SIM_IND, mcc_st_control_by_sim_ind},
    {APPI_STK_SETUP_CALL_IND, mcc_st_setup_call_ind},
    {APPI_STK_END_CALL_IND, mcc_st_end_call_ind},
    {APPI_STK_LAUNCH_BROWSER_IND, mcc_st_launch_browser_ind},
    {MOBI_CLK_ALARM_EVENT_IND, mcc_org_alarm_event_ind},
    {MAPI_IRMC_INBOX_CONNECT_IND, mcc_smtp_irmc_inbox_connect_ind},
    {MAPI_IRMC_INBOX_OBJECT_IND, mcc_smtp_irmc_inbox_object_ind},
    {0x4F4B, mcc_smtp_irmc_inbox_disconnect_ind},        // MAPI_IRMC_INBOX_DISCONNECT_IND
    {0x4F53, mcc_smtp_irmc_discovery_fail_ind},          // MAPI_IRMC_DISCOVERY_FAIL_IND
    {0x4F3B, mcc_smtp_irmc_abort_operation_ind_server},  // LK_MAPI_IRMC_ABORT_OPERATION_IND
    {MOBI_MIS_DESACTIVATE_IND, mcc_smtp_display_timer_expired},
    {MOBI_MIS_DEVICE_CONNECTED_IND, mcc_smtp_mis_device_connect_ind},
    {0x0BA3, mcc_fm_radio_onoff_for_wap},  // HACD_EAR_JACK_OFF_IND
    {0, nullptr},
};

const t_ind ga_ind_wap_no_disp[] = {
    {MOBI_CLK_EVENT_IND, mcc_set_clock_event_ind},
    {APPI_CALL_MO_SETUP_IND, mcc_call_mo_setup_ind},
    {APPI_CALL_MO_ALERT_IND, mcc_call_mo_alert_ind},
    {APPI_CALL_MO_PROCEED_IND, nullptr},
    {APPI_CALL_MO_CONNECT_IND, mcc_call_mo_connect_ind},
    {APPI_CALL_SETUP_IND, mcc_call_setup_ind},
    {APPI_CALL_USER_ALERT_IND, mcc_call_user_alert_ind},
    {APPI_CALL_ASYNC_DISCONNECT_IND, mcc_call_async_disconnect_ind},
    {APPI_CALL_DISCONNECT_IND, mcc_call_disconnect_ind},
    {APPI_CALL_COM_END_IND, mcc_call_data_ind},
    {APPI_CALL_COST_IND, nullptr},
    {APPI_CALL_ECT_IND, nullptr},
    {APPI_CALL_COM_START_IND, mcc_call_data_ind},
    {APPI_CALL_ANSWER_IND, mcc_call_data_ind},
    {APPI_CALL_HOLD_IND, mcc_call_data_ind},
    {APPI_CALL_MPTY_IND, mcc_call_data_ind},
    {APPI_CALL_RETRIEVE_IND, mcc_call_data_ind},
    {APPI_SS_UNSTRUCTURED_IND, nullptr},
    {APPI_PAP_BAT_FIELD_STATUS_IND, mcc_pap_bat_low_check},
    {APPI_NET_NO_REGISTRATION_IND, mcc_net_no_registration_ind_wap},
    {APPI_STK_LANGUAGE_NOTIFICATION_IND, mcc_st_language_notification_ind},
    {APPI_STK_SET_UP_IDLE_MODE_TEXT_IND, mcc_st_set_up_idle_mode_text_ind},
    {APPI_STK_END_SESSION_IND, mcc_st_end_session_ind_wap},
    {0x36AB, mcc_st_abort_session_ind},  // APPI_STK_ABORT_SESSION_IND
    {MAPI_ATP_CONNECT_IND, mcc_at_connect_ind},
    {APPI_SMS_RECEIVE_MSG_IND, mcc_sms_search_name_for_receive_msg},
    {MAPI_WCTR_ACTIVATE_UI_MENU_IND, mcc_wap_internet_key_menu},
    {0x383B, mcc_wap_termination_aser_ind},    // MAPI_WCTR_TERMINATION_ASER_IND
    {0x7913, mcc_wap_deactivate_aser_ind},     // MAPI_WCTR_DEACTIVATE_ASER_IND
    {0x380B, mcc_wap_wml_call_aser_ind},       // MAPI_WCTR_WML_CALL_ASER_IND
    {0x3813, mcc_wap_wml_save_phonebook_ind},  // MAPI_WCTR_WML_SAVE_PHONEBOOK_ASER_IND
    {0x7903, mcc_wap_wml_call_no_number_ind},  // MAPI_WCTR_WML_CALL_NO_NUMBER_IND
    {0x3833, mcc_wap_download_success_ind},    // MAPI_WCTR_DOWNLOAD_SUCCESS_IND
    {0x5C43, mcc_wap_download_fail_ind},       // MAPI_WCTR_DOWNLOAD_FAIL_IND
    {0x5C4B, mcc_wap_not_supported_ind},       // MAPI_WUI_NOT_SUPPORTED_IND
    {0x3853, mcc_wap_dd_receive_ind},          // MAPI_WCTR_DOWNLOAD_DESCRIPTOR_IND
    {MAPI_ATP_PDP_ACT_ICON_ON_IND, mcc_at_pdp_act_icon_on_ind},
    {MAPI_ATP_PDP_ACT_ICON_OFF_IND, mcc_at_pdp_act_icon_off_ind},
    {0x395B, mcc_wap_pdp_act_icon_on_ind},   // MAPI_WNET_PDP_ACT_ICON_ON_IND
    {0x3963, mcc_wap_pdp_act_icon_off_ind},  // MAPI_WNET_PDP_ACT_ICON_OFF_IND
    {0x396B, mcc_wap_gprs_first_fail},       // MAPI_WNET_REQ_CHANGE_BEARER_STATE_IND
    {MAPI_ATP_BYTE_COUNT_IND, mcc_at_byte_count_ind},
    {MAPI_ATP_COM_INFO_IND, mcc_at_com_info_ind},
    {MAPI_ATP_COM_NOINFO_IND, mcc_at_com_noinfo_ind},
    {MAPI_ATP_COM_START_IND, mcc_at_com_start_ind},
    {MAPI_ATP_COM_STOP_IND, mcc_at_com_stop_ind},
    {MAPI_ATP_DISCONNECT_IND, mcc_at_disconnect_ind},
    {0x3413, mcc_at_speech_outcall_ind},  // MAPI_ATP_EXTERN_SPEECH_OUTGOING_CALL_IND
    {0x3873, mcc_wctr_pushon_aser_ind},   // MAPI_WCTR_PUSHON_ASER_IND
    {0x387B, mcc_wctr_pushoff_aser_ind},  // MAPI_WCTR_PUSHOFF_ASER_IND
    {MAPI_WCTR_PUSH_MSG_NOTIFY_IND, mcc_wap_receive_push_msg_ind},
    {0, nullptr},
};

const t_ind ga_ind_failure[] = {
    {APPI_ACC_SIM_CARD_IN_IND, mcc_acc_sim_card_in_ind},
    {APPI_ACC_SIM_CARD_OUT_IND, mcc_acc_sim_card_out_ind},
    {APPI_CALL_COST_IND, mcc_aoc_call_cost_ind},
    {APPI_CALL_ASYNC_DISCONNECT_IND, mcc_call_async_disconnect_ind},
    {APPI_CALL_DISCONNECT_IND, mcc_call_disconnect_ind},
    {APPI_CALL_MO_ALERT_IND, mcc_call_mo_alert_ind},
    {APPI_CALL_MO_CONNECT_IND, mcc_call_mo_connect_ind},
    {APPI_CALL_MO_PROCEED_IND, mcc_call_mo_proceed_ind},
    {APPI_CALL_NOTIFICATION_IND, mcc_call_show_notification},
    {APPI_CALL_ECT_IND, mcc_call_ect_ind},
    {APPI_EDP_ACTIVATION_INT_IND, mcc_ed_activation_int_ind},
    {APPI_EDP_ACTIVATION_DBG_STR_IND, mcc_ed_activation_dbg_str_ind},
    {APPI_NET_NO_REGISTRATION_IND, mcc_net_no_registration_ind},
    {APPI_PAP_BAT_FIELD_STATUS_IND, mcc_pap_bat_low_check},
    {MOBI_CLK_EVENT_IND, mcc_pap_show_bat_low},
    {MAPI_ATP_CONNECT_IND, mcc_at_connect_ind},
    {MAPI_ATP_DISCONNECT_IND, mcc_at_disconnect_ind},
    {0, nullptr},
};

const t_ind ga_cnf_mmi[] = {
    {APPI_SS_UNSTRUCTURED_SEND_CNF, mcc_ss_unstructured_send_rsp},
    {APPI_SMS_SEND_MSG_CNF, mcc_sms_send_rp_cnf},
    {APPI_NET_REGISTRATION_CNF, mcc_net_registration_rsp},
    {APPI_CALL_ANSWER_CNF, mcc_call_answer_rsp},
    {APPI_CALL_DISCONNECT_CNF, mcc_call_disconnect_rsp},
    {APPI_CALL_HOLD_CNF, mcc_call_hold_rsp},
    {APPI_CALL_MPTY_CNF, mcc_call_mpty_rsp},
    {APPI_CALL_RETRIEVE_CNF, mcc_call_retrieve_rsp},
    {APPI_CALL_SWAP_CNF, mcc_call_swap_rsp},
    {APPI_CALL_ECT_CNF, mcc_call_ect_rsp},
    {APPI_CALL_CHECK_EMERGENCY_CNF, mcc_call_check_emergency_rsp},
    {APPI_CALL_MO_SETUP_CNF, mcc_call_mo_setup_rsp},
    {0x7911, mcc_wap_deactivate_browser_cnf},  // MAPI_WCTR_DEACTIVATE_HSER_CNF
    {APPI_STK_SEND_SM_CNF, mcc_st_send_sm_cnf},
    {APPI_STK_SEND_SS_CNF, mcc_st_report_send_ss_sent},
    {APPI_STK_MENU_SELECTION_CNF, mcc_st_end_session_ind},
    {0x4F39, mcc_smtp_abort_for_incoming_call},     // MAPI_IRMC_ABORT_OPERATION_CNF
    {0x3459, mcc_at_kill_com_rsp},                  // MAPI_ATP_KILL_COM_CNF
    {0x3831, mcc_wap_2nd_deactivation_successful},  // MAPI_WCTR_2ND_WAPDEACTIV_HSER_CNF
    {0, nullptr},
};

const t_ind ga_err_mmi[] = {
    {0x2B12, mcc_ss_activation_rsp},         // APPI_SS_ACTIVATION_ERR
    {0x2B1A, mcc_ss_deactivation_rsp},       // APPI_SS_DEACTIVATION_ERR
    {0x2B0A, mcc_ss_erasure_rsp},            // APPI_SS_ERASURE_ERR
    {0x2B22, mcc_ss_interrogation_rsp},      // APPI_SS_INTERROGATION_ERR
    {0x2B2A, mcc_ss_register_password_rsp},  // APPI_SS_REGISTER_PASSWORD_ERR
    {0x2B02, mcc_ss_registration_rsp},       // APPI_SS_REGISTRATION_ERR
    {APPI_SMS_SEND_MSG_ERR, mcc_sms_send_rp_err},
    {APPI_NET_REGISTRATION_ERR, mcc_net_registration_rsp},
    {APPI_CALL_ANSWER_ERR, mcc_call_answer_rsp},
    {APPI_CALL_DISCONNECT_ERR, mcc_call_disconnect_rsp},
    {APPI_CALL_HOLD_ERR, mcc_call_hold_rsp},
    {APPI_CALL_MPTY_ERR, mcc_call_mpty_rsp},
    {APPI_CALL_RETRIEVE_ERR, mcc_call_retrieve_rsp},
    {APPI_CALL_SWAP_ERR, mcc_call_swap_rsp},
    {APPI_CALL_ECT_ERR, mcc_call_ect_rsp},
    {APPI_CALL_MO_SETUP_ERR, mcc_call_mo_setup_rsp},
    {APPI_EDP_DBG_STR_ERR, mcc_ed_dbg_str_err},
    {APPI_STK_SEND_SM_ERR, mcc_st_send_sm_err},
    {APPI_STK_SEND_SS_ERR, mcc_st_report_send_ss_error},
    {0x4F3A, mcc_smtp_abort_for_incoming_call},  // MAPI_IRMC_ABORT_OPERATION_ERR
    {0x345A, mcc_at_kill_com_rsp},               // MAPI_ATP_KILL_COM_ERR
    {0, nullptr},
};

const t_ind ga_cnf_wap[] = {
    {0x2B11, mcc_ss_activation_rsp_wap},  // APPI_SS_ACTIVATION_CNF
    {APPI_SS_DEACTIVATION_CNF, mcc_ss_deactivation_rsp_wap},
    {0x2B09, mcc_ss_erasure_rsp_wap},  // APPI_SS_ERASURE_CNF
    {APPI_SS_INTERROGATION_CNF, mcc_ss_interrogation_rsp_wap},
    {0x2B29, mcc_ss_register_password_rsp_wap},  // APPI_SS_REGISTER_PASSWORD_CNF
    {APPI_SS_REGISTRATION_CNF, mcc_ss_registration_rsp_wap},
    {APPI_SS_UNSTRUCTURED_SEND_CNF, mcc_ss_unstructured_send_rsp_wap},
    {APPI_NET_REGISTRATION_CNF, mcc_net_registration_rsp_wap},
    {APPI_CALL_ANSWER_CNF, mcc_call_rsp_wap},
    {APPI_CALL_DISCONNECT_CNF, mcc_call_disconnect_rsp_wap},
    {APPI_CALL_HOLD_CNF, mcc_call_rsp_wap},
    {APPI_CALL_MPTY_CNF, mcc_call_rsp_wap},
    {APPI_CALL_RETRIEVE_CNF, mcc_call_rsp_wap},
    {APPI_CALL_SWAP_CNF, mcc_call_rsp_wap},
    {APPI_CALL_ECT_CNF, mcc_call_rsp_wap},
    {APPI_CALL_CHECK_EMERGENCY_CNF, mcc_call_check_emergency_rsp},
    {APPI_CALL_MO_SETUP_CNF, nullptr},
    {0x7911, mcc_wap_deactivate_browser_cnf},  // MAPI_WCTR_DEACTIVATE_HSER_CNF
    {APPI_STK_SEND_SM_CNF, mcc_st_send_sm_cnf},
    {APPI_STK_SEND_SS_CNF, mcc_st_report_send_ss_sent},
    {0, nullptr},
};

const t_ind ga_err_wap[] = {
    {0x2B12, mcc_ss_activation_rsp_wap},         // APPI_SS_ACTIVATION_ERR
    {0x2B1A, mcc_ss_deactivation_rsp_wap},       // APPI_SS_DEACTIVATION_ERR
    {0x2B0A, mcc_ss_erasure_rsp_wap},            // APPI_SS_ERASURE_ERR
    {0x2B22, mcc_ss_interrogation_rsp_wap},      // APPI_SS_INTERROGATION_ERR
    {0x2B2A, mcc_ss_register_password_rsp_wap},  // APPI_SS_REGISTER_PASSWORD_ERR
    {0x2B02, mcc_ss_registration_rsp_wap},       // APPI_SS_REGISTRATION_ERR
    {APPI_SS_UNSTRUCTURED_SEND_ERR, mcc_ss_unstructured_send_rsp_wap},
    {APPI_NET_REGISTRATION_ERR, mcc_net_registration_rsp_wap},
    {APPI_CALL_ANSWER_ERR, mcc_call_rsp_wap},
    {APPI_CALL_DISCONNECT_ERR, mcc_call_disconnect_rsp_wap},
    {APPI_CALL_HOLD_ERR, mcc_call_rsp_wap},
    {APPI_CALL_MPTY_ERR, mcc_call_rsp_wap},
    {APPI_CALL_RETRIEVE_ERR, mcc_call_rsp_wap},
    {APPI_CALL_SWAP_ERR, mcc_call_rsp_wap},
    {APPI_CALL_ECT_ERR, mcc_call_rsp_wap},
    {APPI_CALL_MO_SETUP_ERR, mcc_call_rsp_wap},
    {APPI_STK_SEND_SM_ERR, mcc_st_send_sm_err},
    {APPI_STK_SEND_SS_ERR, mcc_st_report_send_ss_error},
    {0, nullptr},
};
