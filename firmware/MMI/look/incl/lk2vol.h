// The volume screens of the screen scripts: MCC_DISPLAY_VOLUME shows the
// gauge of the key-tone (a3 0), ring (2), FM radio (3) or speaker (other)
// volume and waits in MCC_DISPLAY_VOLUME_S, where the volume and arrow keys
// step the level (0-5, 0-5, 0-10, 1-5), each step applied, saved and drawn at
// once by running the drawing instruction again; MCC_DISPLAY_INCOMINGMEL_VOLUME
// steps the incoming-call melody level 1 (silent or vibrate, quiet mode on) to
// 6 with a preview of each volume.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

inline constexpr u8 LK_VOLUME_KEYTONE = 0, LK_VOLUME_RING = 2, LK_VOLUME_FM = 3;
inline constexpr u16 LK_SOUND_BLOCK = 0x0F01, LK_QUIET_BLOCK = 0x0F05;
// 1 while a volume screen redraws only its gauge after a change.
extern u8 DspMode_Popup;

// The gauge picture of a kind at a level (100 + the skin's offset + level; FM 173 + level).
u16 lk_VolumeGaugeIcon(u8 vp_Kind, u8 vp_Level);
// The incoming melody's gauge: 100 at level 1 with silent chosen, else 100 + level.
u16 lk_MelodyGaugeIcon(u8 vp_Level);

u16 MCFN_MCC_DISPLAY_VOLUME(t_me* pp_Me);
u16 MCFN_MCC_DISPLAY_VOLUME_S(t_me* pp_Me);
u16 MCFN_MCC_DISPLAY_INCOMINGMEL_VOLUME(t_me* pp_Me);
u16 MCFN_MCC_DISPLAY_INCOMINGMEL_VOLUME_S(t_me* pp_Me);
