// ENV's shared state, kept here below the drivers: the protected RAM records of
// the mobile and the devices, the key lock and line-test flags, the low-battery
// display limit, the melody level tables and the power amplifier's type. ENV
// writes most of it, the accessory detection the device status and the battery
// manager the low-battery byte; the drivers read it through the queries below
// and name no module above them.
#include "henif.h"

#include "dintypes.h"

t_env_MobileState s_env_MobileState DIN_PROTECTED_RAM;
t_env_DeviceStatus s_env_DeviceStatus DIN_PROTECTED_RAM;

u8 v_hen_KeypadLockInd;
u8 v_hen_HW_ModuleTest;
u8 v_hen_LowBat_LcdControl;
u8 MelodyLevel[6];
u8 PowerMelodyLevel[6];
u8 EarMelodyVol[6];
u8 v_hen_PA_TypeSource2;

bool henif_MobileOn() { return (s_env_MobileState.v_Flags & ENV_MOBILE_ON) != 0; }

bool henif_Device(u8 vp_Bit) { return (s_env_DeviceStatus.v_Flags & vp_Bit) != 0; }

void henif_SetDevice(u8 vp_Bit, bool vp_On) {
  if (vp_On)
    s_env_DeviceStatus.v_Flags = static_cast<u8>(s_env_DeviceStatus.v_Flags | vp_Bit);
  else
    s_env_DeviceStatus.v_Flags = static_cast<u8>(s_env_DeviceStatus.v_Flags & ~vp_Bit);
}

bool henif_KeypadLocked() { return (v_hen_KeypadLockInd & 0x01) != 0; }

bool henif_HwModuleTest() { return v_hen_HW_ModuleTest == 1; }

void henif_SetLowBatLcdControl(u8 vp_Low) { v_hen_LowBat_LcdControl = vp_Low; }

bool hen7_73GetLowBattLevelState() { return v_hen_LowBat_LcdControl != 0; }

bool henif_PaTypeSource2() { return v_hen_PA_TypeSource2 != 0; }

u8 henif_MelodyLevel(u8 vp_Step) { return MelodyLevel[vp_Step % 6]; }

u8 henif_PowerMelodyLevel(u8 vp_Step) { return PowerMelodyLevel[vp_Step % 6]; }

u8 henif_EarMelodyVolume(u8 vp_Step) { return EarMelodyVol[vp_Step % 6]; }
