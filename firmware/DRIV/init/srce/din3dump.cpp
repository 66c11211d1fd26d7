// RAM-dump mode of the error handler: after a blocking error, when the dump
// is asked for, a PC program on UART0 reads the RAM with acknowledged values
// and chunks.
//
// The RAM of this board is the host process's: what is dumped is the RAM the
// handset keeps as its own state through a reset (the protected section, the
// RAM start-up reads before initialising it, the post-mortem area), in that
// order, from the dump's start address; the length sent is that size.
#include "din0init.h"
#include "din2func.h"
#include "din3def.h"
#include "dinhw.h"
#include "dinkern.h"
#include "dinsect.h"
#include "dkb.h"
#include "hw.h"
#include "lcd.h"

const char a_din_SoftwareVersion[] = "HANDSET PC 1.0";

namespace {

constexpr u8 DIN_DUMP_ANNOTATED = 0xCD, DIN_DUMP_PLAIN = 0xAB;
constexpr u8 DIN_ACK_OK = 'w', DIN_ACK_AGAIN = 'D';
constexpr u32 DIN_DUMP_RAM_START = 0x01000000;
constexpr u32 DIN_DUMP_CHUNK = 8192;
constexpr u32 DIN_DUMP_ROUND_PERIOD = 200000;
// A PC that never answers: after this many rounds (about a minute) the
// watchdog is left to reset the handset.
constexpr u32 DIN_DUMP_GIVE_UP_ROUNDS = 200000000;
constexpr u32 DIN_DUMP_ACK_ROUNDS = 13000000;  // about 4 s for one acknowledgement
// Rounds between two looks at the receiver: less than a character time, so
// no byte of the PC is overwritten.
constexpr u32 DIN_DUMP_POLL_STEP = 256;
constexpr int DIN_DUMP_MAX_RESENDS = 16;
// The key that changes the digits' colour, and the press that gives up the dump.
constexpr u8 DIN_DUMP_KEY = 7, DIN_DUMP_KEY_GIVE_UP = 3;

struct st_din_Region {
  const u8* p;
  u32 n;
};

__attribute__((no_sanitize("address"))) u8 din3_RamByte(u32 vp_Offset) {
  const st_din_Region a_Regions[3] = {
      {__start_din_protected_ram, static_cast<u32>(__stop_din_protected_ram - __start_din_protected_ram)},
      {__start_din_reset_ram, static_cast<u32>(__stop_din_reset_ram - __start_din_reset_ram)},
      {reinterpret_cast<const u8*>(a_din_PostMortemArea), static_cast<u32>(sizeof a_din_PostMortemArea)}};
  for (const auto& r : a_Regions) {
    if (vp_Offset < r.n) return *static_cast<const volatile u8*>(r.p + vp_Offset);
    vp_Offset -= r.n;
  }
  return 0;
}

u32 din3_RamSize() {
  return static_cast<u32>(__stop_din_protected_ram - __start_din_protected_ram) +
         static_cast<u32>(__stop_din_reset_ram - __start_din_reset_ram) + static_cast<u32>(sizeof a_din_PostMortemArea);
}

// Waits for one byte from the PC; false when none comes in time.
bool din3_GetByte(u8* pp_Byte, u32 vp_Rounds) {
  for (u32 i = 0; i < vp_Rounds; i += DIN_DUMP_POLL_STEP) {
    if (hw_read8(DIN_UART0 + DIN_USCON1) & DIN_USCON1_RX_READY) {
      *pp_Byte = hw_read8(DIN_UART0 + DIN_USBUF);
      return true;
    }
    if ((i & 0xFFFFF) < DIN_DUMP_POLL_STEP) din3_KickWatchdog();
    hw_busy_wait(DIN_DUMP_POLL_STEP);
  }
  return false;
}

// Sends bytes and waits for their 8-bit sum: 'w' moves on, 'D' sends again.
// False when the PC stops answering.
template <typename F>
bool din3_SendAcked(F send, u8 vp_Sum) {
  for (int v_Try = 0; v_Try < DIN_DUMP_MAX_RESENDS; ++v_Try) {
    send();
    u8 v_Answer = 0;
    if (!din3_GetByte(&v_Answer, DIN_DUMP_ACK_ROUNDS)) return false;
    bool v_Ok = v_Answer == vp_Sum;
    din2_92Uart0PutPolled(v_Ok ? DIN_ACK_OK : DIN_ACK_AGAIN);
    if (v_Ok) return true;
  }
  return false;
}

bool din3_SendValue(u32 vp_Value) {
  u8 a[4] = {static_cast<u8>(vp_Value), static_cast<u8>(vp_Value >> 8), static_cast<u8>(vp_Value >> 16),
             static_cast<u8>(vp_Value >> 24)};
  u8 v_Sum = static_cast<u8>(a[0] + a[1] + a[2] + a[3]);
  return din3_SendAcked(
      [&] {
        for (u8 b : a) din2_92Uart0PutPolled(b);
      },
      v_Sum);
}

// One chunk; the annotated form sends words least significant byte first and
// stands runs of 0 or 0xFFFFFFFF as the word and a repeat count.
bool din3_SendChunk(u32 vp_Offset, u32 vp_Length, bool vp_Annotated) {
  u8 v_Sum = 0;
  for (u32 i = 0; i < vp_Length; ++i) v_Sum = static_cast<u8>(v_Sum + din3_RamByte(vp_Offset + i));
  return din3_SendAcked(
      [&] {
        if (!vp_Annotated) {
          for (u32 i = 0; i < vp_Length; ++i) din2_92Uart0PutPolled(din3_RamByte(vp_Offset + i));
          return;
        }
        auto word = [&](u32 i) {
          return static_cast<u32>(din3_RamByte(vp_Offset + i) << 24 | din3_RamByte(vp_Offset + i + 1) << 16 |
                                  din3_RamByte(vp_Offset + i + 2) << 8 | din3_RamByte(vp_Offset + i + 3));
        };
        u32 i = 0;
        while (i + 4 <= vp_Length) {
          u32 w = word(i);
          for (int k = 0; k < 4; ++k) din2_92Uart0PutPolled(static_cast<u8>(w >> (8 * k)));
          i += 4;
          if (w == 0 || w == 0xFFFFFFFF) {
            u8 n = 0;
            while (n < 254 && i + 4 <= vp_Length - 4 && word(i) == w) {
              ++n;
              i += 4;
            }
            din2_92Uart0PutPolled(n);
          }
        }
        for (; i < vp_Length; ++i) din2_92Uart0PutPolled(din3_RamByte(vp_Offset + i));
      },
      v_Sum);
}

constexpr u16 DIN_SCREEN_WHITE = 0xFFFF, DIN_DIGIT_YELLOW = 0xFFE0, DIN_DIGIT_GREEN = 0x07E0, DIN_DIGIT_RED = 0xF800;
constexpr u16 DIN_DIGITS_COLUMN = 36, DIN_DIGITS_ROW = 56;

void din3_Backlight(bool vp_On) {
  const u16 v = hw_read16(DIN_PORT_OUT);
  hw_write16(DIN_PORT_OUT, static_cast<u16>(vp_On ? v | DIN_PORT_BACKLIGHT : v & ~DIN_PORT_BACKLIGHT));
}

}  // namespace

// The controller is written directly: the kernel and the screen process are stopped.
void din3_13ClearScreen() {
  lcd_Lock();
  lcd_SetPixelArea(0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1);
  for (u32 i = 0; i < u32{LCD_WIDTH} * LCD_HEIGHT; ++i) LCDWriteDatCl(DIN_SCREEN_WHITE);
  lcd_Unlock();
}

void din3_12ShowCode(u32 vp_Code, u8 vp_KeyCount) {
  const u16 v_Colour = vp_KeyCount == 0 ? DIN_DIGIT_YELLOW : vp_KeyCount == 1 ? DIN_DIGIT_GREEN : DIN_DIGIT_RED;
  lcd_Lock();
  for (u16 i = 0; i < 8; ++i) {
    const u8* g = dinFont[(vp_Code >> (28 - 4 * i)) & 0xF];
    const u16 x = static_cast<u16>(DIN_DIGITS_COLUMN + 8 * i);
    lcd_SetPixelArea(x, DIN_DIGITS_ROW, static_cast<u16>(x + 7), DIN_DIGITS_ROW + 15);
    for (u16 r = 0; r < 16; ++r)
      for (u16 c = 0; c < 8; ++c) LCDWriteDatCl(((g[(r / 8) * 8 + c] >> (r % 8)) & 1) ? v_Colour : DIN_SCREEN_WHITE);
  }
  lcd_Unlock();
}

namespace {

// What one wait of the dump screen ended with.
enum class t_din_DumpWait { Quiet, Mode, GiveUp };

// Empties the keypad controller: reports made before the dump mode (the keys
// that asked for it among them) are not presses of the dump screen.
void din3_DrainKeys() {
  for (u8 v_Guard = 0; v_Guard < 64 && hw_read8(DKB_REG_STATUS) != 0; ++v_Guard) hw_write8(DKB_REG_STATUS, 0);
}

// Looks at the keypad controller directly (interrupts are masked): a press of
// the dump key counts and shows the code at once in the colour of the new count.
bool din3_PollKey(u32 vp_Code, u8* pp_KeyCount) {
  const u8 v_Status = hw_read8(DKB_REG_STATUS);
  if (v_Status == 0) return false;
  const u8 v_Key = hw_read8(DKB_REG_CODE);
  hw_write8(DKB_REG_STATUS, 0);
  if (v_Key != DIN_DUMP_KEY || (v_Status != DKB_ACTION_PRESS && v_Status != DKB_ACTION_PRESS_RELEASE)) return false;
  if (*pp_KeyCount < 0xFF) ++*pp_KeyCount;
  din3_12ShowCode(vp_Code, *pp_KeyCount);
  din3_Backlight(true);
  return *pp_KeyCount >= DIN_DUMP_KEY_GIVE_UP;
}

// Waits vp_Rounds for the PC's mode byte, serving the keypad meanwhile.
t_din_DumpWait din3_WaitDumpScreen(u32 vp_Code, u32 vp_Rounds, u8* pp_Mode, u8* pp_KeyCount) {
  for (u32 i = 0; i < vp_Rounds; i += DIN_DUMP_POLL_STEP) {
    if (hw_read8(DIN_UART0 + DIN_USCON1) & DIN_USCON1_RX_READY) {
      *pp_Mode = hw_read8(DIN_UART0 + DIN_USBUF);
      if (*pp_Mode == DIN_DUMP_ANNOTATED || *pp_Mode == DIN_DUMP_PLAIN) return t_din_DumpWait::Mode;
    }
    if (din3_PollKey(vp_Code, pp_KeyCount)) return t_din_DumpWait::GiveUp;
    if ((i & 0xFFFFF) < DIN_DUMP_POLL_STEP) din3_KickWatchdog();
    hw_busy_wait(DIN_DUMP_POLL_STEP);
  }
  return t_din_DumpWait::Quiet;
}

}  // namespace

void din3_10RamDumpMode(u32 vp_Code) {
  din2_91Uart0Polled();
  din3_DrainKeys();
  din3_13ClearScreen();
  // Every period: the code shown (backlight on) half-way, then white again
  // (backlight off), so that a person sees the code blink. Presses of the
  // dump key change the colour; the third gives the dump up.
  u8 v_Mode = 0;
  u8 v_KeyCount = 0;
  for (u32 v_Round = 0; v_Round < DIN_DUMP_GIVE_UP_ROUNDS; v_Round += DIN_DUMP_ROUND_PERIOD) {
    din3_KickWatchdog();
    t_din_DumpWait v_End = din3_WaitDumpScreen(vp_Code, DIN_DUMP_ROUND_PERIOD / 2, &v_Mode, &v_KeyCount);
    if (v_End == t_din_DumpWait::GiveUp) return;
    if (v_End == t_din_DumpWait::Mode) break;
    din3_12ShowCode(vp_Code, v_KeyCount);
    din3_Backlight(true);
    din3_KickWatchdog();
    v_End = din3_WaitDumpScreen(vp_Code, DIN_DUMP_ROUND_PERIOD / 2, &v_Mode, &v_KeyCount);
    if (v_End == t_din_DumpWait::GiveUp) return;
    if (v_End == t_din_DumpWait::Mode) break;
    din3_13ClearScreen();
    din3_Backlight(false);
    v_Mode = 0;
  }
  if (v_Mode == 0) return;
  bool v_Annotated = v_Mode == DIN_DUMP_ANNOTATED;
  u32 v_Size = din3_RamSize();
  if (!din3_SendValue(v_Annotated ? vp_Code : DIN_DUMP_RAM_START) || !din3_SendValue(v_Size)) return;
  if (v_Annotated) {
    u8 v_Sum = 0;
    for (char c : a_din_SoftwareVersion) v_Sum = static_cast<u8>(v_Sum + static_cast<u8>(c));
    if (!din3_SendAcked(
            [] {
              for (char c : a_din_SoftwareVersion) din2_92Uart0PutPolled(static_cast<u8>(c));
            },
            v_Sum))
      return;
  }
  for (u32 v_Offset = 0; v_Offset < v_Size; v_Offset += DIN_DUMP_CHUNK) {
    u32 n = v_Size - v_Offset < DIN_DUMP_CHUNK ? v_Size - v_Offset : DIN_DUMP_CHUNK;
    if (!din3_SendChunk(v_Offset, n, v_Annotated)) return;
  }
}
