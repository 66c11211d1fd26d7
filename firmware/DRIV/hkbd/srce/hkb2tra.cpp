// Key handler translation tables.
#include "hkbd.h"

// Indexed by used code: digit values of DIGIT_1..DIGIT_0, then the logical
// events of UP..EXTRA, then 0 for CLEAR (translated by a_hkbd_type_dep_tab2).
const u8 a_hkbd_phy_to_edp_tab1[HKBD_MAX_KEY_USED_NBER] = {1,
                                                           2,
                                                           3,
                                                           4,
                                                           5,
                                                           6,
                                                           7,
                                                           8,
                                                           9,
                                                           10,
                                                           KBD_UP,
                                                           KBD_DOWN,
                                                           KBD_LEFT,
                                                           KBD_RIGHT,
                                                           KBD_OK,
                                                           KBD_SEND,
                                                           KBD_END,
                                                           KBD_MENU,
                                                           KBD_STAR,
                                                           KBD_HASH,
                                                           KBD_SOFTKEY1,
                                                           KBD_SOFTKEY2,
                                                           KBD_VOLUP,
                                                           KBD_EAR,
                                                           KBD_INT,
                                                           KBD_VOLDOWN,
                                                           KBD_CAMERA,
                                                           KBD_EXTRA,
                                                           0};
// CLEAR: short press CLEAR, long press CANCEL.
const u8 a_hkbd_type_dep_tab2[2] = {KBD_CLEAR, KBD_CANCEL};

// Receivers whose congestion drops key presses: display, editor, WAP controller.
const u8 a_hkbd_ProcessToScan[3] = {32, 55, 56};
const u8 a_hkbd_MaxMailbox[3] = {40, 20, 20};
