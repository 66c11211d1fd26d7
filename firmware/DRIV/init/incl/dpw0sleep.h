// The sleep-forbid word: a module sets its bit while the handset must not be
// put into deep sleep and clears it afterwards (bit 31 most significant).
#pragma once

#include <cstdint>

extern std::uint32_t v_dpw_SleepBitField;
// Deep-sleep bookkeeping shared with the environment manager.
extern std::uint8_t v_dpw_DSPSleep;
extern std::uint8_t v_dpw_FrameInterruptInSleep;
extern std::uint16_t v_dpw_AskedSleepTime;
extern std::int16_t v_dpw_SumDeltaFoi;
extern std::uint32_t v_dpw_CumulDeltaFoi;
extern std::uint32_t v_dpw_NbOfSample;
// Treatment of the wake-up interrupt.
void dpw0_12WakeUpTreatment();

inline constexpr std::uint32_t DPW_SLEEP_UART_USED = 1u << 7;
inline constexpr std::uint32_t DPW_SLEEP_SIM = 1u << 10;
inline constexpr std::uint32_t DPW_SLEEP_UART_TX = 1u << 14;
inline constexpr std::uint32_t DPW_SLEEP_UART_RX = 1u << 15;
inline constexpr std::uint32_t DPW_SLEEP_UART1_USED = 1u << 17;
inline constexpr std::uint32_t DPW_SLEEP_UART1_TX = 1u << 18;
inline constexpr std::uint32_t DPW_SLEEP_UART1_RX = 1u << 19;
inline constexpr std::uint32_t DPW_SLEEP_FLASH = 1u << 24;

// Set by the background task once it has sent the start message to the
// environment manager (every task had settled).
extern std::uint8_t v_dpw_StartMsgSent;
