// Device framework: the UARTs (set-up, speed, DMA reads and writes, polled
// output, status service routine) and the baud table.
#include "basictypes.h"
#include <initializer_list>

#include "hw.h"
#include "kid.h"

const t_ThisUART aUART_TableOfInstances[2] = {
    {KID_UART0_BASE, KID_IID_UART0_STAT, KID_IID_UART0_TX, KID_IID_UART0_RX, 10, {1, 2, 3, 4}},
    {KID_UART1_BASE, KID_IID_UART1_STAT, KID_IID_UART1_TX, KID_IID_UART1_RX, 8, {0, 0, 1, 4}},
};

namespace {
constexpr u16 kNa[3] = {0, 0xFFFF, 0};  // not available at this clock
constexpr u16 kFirstColumn[12][3] = {
    {9216, 0xFFFF, 12}, {4608, 0xFFFD, 8}, {2304, 0xFFF9, 1}, {1152, 0xFFF2, 2}, {576, 0xFFE4, 3}, {384, 0xFFD6, 5},
    {192, 0xFFAC, 10},  {144, 0xFF90, 14}, {96, 0xFF57, 4},   {48, 0xFEAE, 9},   {24, 0xFD5B, 1},  {12, 0xFAB6, 3},
};

// The 13 MHz reference clock of UART0 (column 1, its clock selection 0):
// 921,600 baud is out of reach of a divisor of 16 or more.
constexpr u16 kColumn13MHz[12][3] = {
    {9216, 0xFFFF, 0}, {4608, 0xFFFF, 12}, {2304, 0xFFFD, 8}, {1152, 0xFFF9, 1}, {576, 0xFFF2, 2}, {384, 0xFFEB, 3},
    {192, 0xFFD6, 5},  {144, 0xFFC8, 7},   {96, 0xFFAC, 10},  {48, 0xFF57, 4},   {24, 0xFEAE, 9},  {12, 0xFD5B, 1},
};

struct BaudTable {
  u16 v[KID_BD_BLOCKS][KID_BD_COLUMNS][KID_BD_ENTRIES][3];
};
// The first block holds the clocks of this handset: column 0 the 26 MHz clock
// of UART1, column 1 the 13 MHz reference of UART0 (the test tool's UART test
// sets UART0's speed through it). Every other clock is marked unavailable.
constexpr BaudTable make_table() {
  BaudTable t{};
  for (unsigned b = 0; b < KID_BD_BLOCKS; ++b)
    for (unsigned c = 0; c < KID_BD_COLUMNS; ++c)
      for (unsigned e = 0; e < KID_BD_ENTRIES; ++e)
        for (unsigned k = 0; k < 3; ++k) {
          u16 v = kNa[k];
          if (b == 0 && c == 0 && e < 12) v = kFirstColumn[e][k];
          if (b == 0 && c == 1 && e < 12) v = kColumn13MHz[e][k];
          t.v[b][c][e][k] = v;
        }
  return t;
}
constexpr BaudTable kTable = make_table();

const t_ThisUART* uart_of(u16 kdn) { return kdn < 2 ? &aUART_TableOfInstances[kdn] : nullptr; }
}  // namespace

const u16 (&__U_BDTAB)[KID_BD_BLOCKS][KID_BD_COLUMNS][KID_BD_ENTRIES][3] = kTable.v;

t_kidError UART2_00Init(u16 vp_kdt, u16 vp_kdn, const t_kidInitData* pp_Init, const t_UART* pp_Image) {
  const t_ThisUART* u = uart_of(vp_kdn);
  if (!u) return KIDERR_NO_SUCH_DEVICE;
  for (u8 iid : {u->thisSTAT, u->thisRX, u->thisTX}) {
    ICU1_01InitDeviceParameter(iid, u->pThisInstance, vp_kdt, vp_kdn);
    if (pp_Init && pp_Init->pfnOnError)
      if (t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(iid); e && e->ptDevAddress == u->pThisInstance)
        e->pfnOnError = pp_Init->pfnOnError;
  }
  if (pp_Image) {
    hw_write8(u->pThisInstance + UART_USCON1, pp_Image->uscon1);
    hw_write8(u->pThisInstance + UART_USCON2, pp_Image->uscon2);
    hw_write8(u->pThisInstance + UART_USCON3, pp_Image->uscon3);
    hw_write8(u->pThisInstance + UART_USCON4, pp_Image->uscon4);
    hw_write8(u->pThisInstance + UART_UBCON, pp_Image->ubcon);
  }
  (void)hw_read8(u->pThisInstance + UART_USBUF);
  return KIDERR_OK;
}

t_kidError UART2_04Ioctl(u16, u16 vp_kdn, u32 vp_Function, std::uintptr_t vp_Param) {
  const t_ThisUART* u = uart_of(vp_kdn);
  if (!u) return KIDERR_NO_SUCH_DEVICE;
  if (vp_Function != UART_IOCTL_SET_SPEED) return KIDERR_INVALID_ARGUMENTS;
  u32 regs = u->pThisInstance;
  u8 ubcon = static_cast<u8>(hw_read8(regs + UART_UBCON) & ~UART_UBCON_BAUD_ON);
  hw_write8(regs + UART_UBCON, ubcon);
  u8 selection = 0, opclock = 0;
  CGU2_04Ioctl(CGU, 0, u->thisCGU, reinterpret_cast<std::uintptr_t>(&selection));
  CGU2_04Ioctl(CGU, 0, 12, reinterpret_cast<std::uintptr_t>(&opclock));
  unsigned block = opclock <= 1 ? 0 : opclock - 1;
  unsigned column = u->CGU2offset[selection & 3];
  if (vp_Param >= 12 || column >= KID_BD_COLUMNS) return KIDERR_OUT_OF_RANGE;
  const u16* entry = kTable.v[block][column][vp_Param];
  if (entry[1] == 0xFFFF && entry[2] == 0) return KIDERR_OUT_OF_RANGE;
  hw_write8(regs + UART_UBREGH, static_cast<u8>(entry[1] >> 8));
  hw_write8(regs + UART_UBREGL, static_cast<u8>(entry[1]));
  ubcon = static_cast<u8>((ubcon & 0x0F) | (entry[2] & 0x0F) << 4);
  hw_write8(regs + UART_UBCON, static_cast<u8>(ubcon | UART_UBCON_BAUD_ON));
  return KIDERR_OK;
}

t_kidError UART2_02Read(u16, u16 vp_kdn, t_IORB* pp_Iorb) {
  const t_ThisUART* u = uart_of(vp_kdn);
  if (!u) return KIDERR_NO_SUCH_DEVICE;
  if (!pp_Iorb) return KIDERR_INVALID_ARGUMENTS;
  t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(u->thisRX);
  if (!e || e->ptDevAddress != u->pThisInstance || !e->ptDMAAddress) return KIDERR_NOT_INITIALIZED;
  ICU1_17PrepareIORB(pp_Iorb);
  if (ICU1_14NewReadIORB(e, pp_Iorb) == 1) {
    DMAU1_32LoadChannel(e->ptDMAAddress, pp_Iorb->pucDataWork, static_cast<u16>(pp_Iorb->ssCount));
    DMAU1_30StartChannel(e->ptDMAAddress, DMAU_RECEIVE);
  }
  return KIDERR_OK;
}

t_kidError UART2_03Write(u16, u16 vp_kdn, t_IORB* pp_Iorb) {
  const t_ThisUART* u = uart_of(vp_kdn);
  if (!u) return KIDERR_NO_SUCH_DEVICE;
  if (!pp_Iorb) return KIDERR_INVALID_ARGUMENTS;
  t_ICU_RoutingTable* e = ICU1_22GiveIidEntry(u->thisTX);
  if (!e || e->ptDevAddress != u->pThisInstance || !e->ptDMAAddress) return KIDERR_NOT_INITIALIZED;
  ICU1_17PrepareIORB(pp_Iorb);
  if (ICU1_15NewWriteIORB(e, pp_Iorb) == 1) {
    hw_write8(u->pThisInstance + UART_USCON1,
              static_cast<u8>(hw_read8(u->pThisInstance + UART_USCON1) & ~UART_USCON1_TX_READY));
    DMAU1_31SetupDMATransmission(e, pp_Iorb);
  }
  return KIDERR_OK;
}

void UART1_03IST_STAT(u8, t_ICU_RoutingTable* e) {
  u32 reg = e->ptDevAddress + UART_USCON2;
  u8 status = hw_read8(reg);
  hw_write8(reg, static_cast<u8>(status & 0x1F));  // error flags cleared
  t_kidError err = (status & 0x40)   ? KIDERR_OVERFLOW
                   : (status & 0x80) ? KIDERR_FRAME_SEQUENCE
                   : (status & 0x20) ? KIDERR_ARBITRATION
                                     : static_cast<t_kidError>(status);
  if (e->pfnOnError) e->pfnOnError(e->kdt, e->kdn, err);
}

namespace {
// Polls for the transmit buffer to take the byte on, one poll round each; a
// transmitter that never gets ready (baud generator off) is given up after
// 100,000 rounds (31 ms, hundreds of character times) so it cannot hang.
constexpr u32 KID_PUTC_MAX_POLLS = 100000;

void putc_polled(u32 regs, u8 c) {
  hw_write8(regs + UART_USBUF, c);
  for (u32 i = 0; i < KID_PUTC_MAX_POLLS && !(hw_read8(regs + UART_USCON1) & UART_USCON1_TX_READY); ++i)
    hw_busy_wait(1);
  hw_write8(regs + UART_USCON1, static_cast<u8>(hw_read8(regs + UART_USCON1) & ~UART_USCON1_TX_READY));
}
}  // namespace

void UART1_putc(u8 vp_Char) { putc_polled(KID_UART1_BASE, vp_Char); }
void UART0_putc(u8 vp_Char) { putc_polled(KID_UART0_BASE, vp_Char); }
