#include "key_rig.h"

#include <cstring>

#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "dkb.h"
#include "henif.h"
#include "dpcpmu.h"
#include "hfd2pro.h"
#include "hkbd.h"

namespace key_rig {

Rig::Rig() {
  v_din_LcdState = 1;
  Flip_On_Off_Flag = 1;        // no folder: as the start-up sets it
  v_hen_KeypadLockInd = 0;     // no key lock: ENV's word as a power-on's cleared RAM holds it
  v_dkb_SequenceErrors = 0;    // the keypad driver's count since the start
  v_hkbd_CongestionDrops = 0;  // the key handler's count since the start
  std::memcpy(s_hee_KbdParam.bytes(), s_hee_DefaultKbdParam.data(), s_hee_DefaultKbdParam.size());
}

void Rig::press(std::uint8_t code) {
  board::the_board().cpu.post([code] { board::sys().keypad.press(code); });
}

void Rig::release(std::uint8_t code) {
  board::the_board().cpu.post([code] { board::sys().keypad.release(code); });
}

std::vector<KeyMsg> Rig::keys() const {
  std::vector<KeyMsg> out;
  for (const auto& r : received()) {
    bool key = (r.type >= 0x1F02 && r.type <= 0x1F0A) || r.type == 0x1E0B || r.type == 0x1E13;
    if (key) out.push_back({r.process, r.type, r.body[0], r.body[1], r.body[2]});
  }
  return out;
}

std::vector<KeyMsg> Rig::keys_to(std::uint8_t process) const {
  std::vector<KeyMsg> out;
  for (const auto& k : keys())
    if (k.to == process) out.push_back(k);
  return out;
}

}  // namespace key_rig
