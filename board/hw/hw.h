// Hardware-access header: the only board header firmware code includes.
//
// It stands for what the firmware does with volatile pointers and a few
// instructions on the target: register reads and writes by address, the
// processor's interrupt masks, wait-for-interrupt and the stack switch.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Registers -------------------------------------------------------------
std::uint8_t hw_read8(std::uint32_t addr);
std::uint16_t hw_read16(std::uint32_t addr);
std::uint32_t hw_read32(std::uint32_t addr);
void hw_write8(std::uint32_t addr, std::uint8_t value);
void hw_write16(std::uint32_t addr, std::uint16_t value);
void hw_write32(std::uint32_t addr, std::uint32_t value);

// ---- Processor status word ---------------------------------------------------
// The two interrupt-disable bits of the processor's status word (as CPSR I and
// F). Interrupts are taken only when their bit is clear and their input is high.
inline constexpr std::uint32_t HW_PSR_IRQ_DISABLE = 0x80;
inline constexpr std::uint32_t HW_PSR_FIQ_DISABLE = 0x40;

// Current status word.
std::uint32_t hw_psr_read();
// Sets the bits of `bits` that are set in `values` and clears the others of
// `bits`; returns the previous status word. Unmasking a pending interrupt takes
// it at once (before this call returns), as the processor does.
std::uint32_t hw_psr_mask(std::uint32_t bits, std::uint32_t values);
// Wait for interrupt: where an idle processor lets simulated time advance to the
// next device event (hw_busy_wait spends it too). Returns when an interrupt
// input is high (taking it first when it is unmasked).
void hw_wait_for_interrupt();

// ---- Vectors -----------------------------------------------------------------
enum hw_vector : unsigned {
  HW_VECTOR_UNDEFINED = 1,
  HW_VECTOR_SWI = 2,
  HW_VECTOR_PREFETCH_ABORT = 3,
  HW_VECTOR_DATA_ABORT = 4,
  HW_VECTOR_IRQ = 6,
  HW_VECTOR_FIQ = 7,
};
typedef void (*hw_vector_handler)();
// Installs the routine entered for a vector. IRQ entry sets the IRQ-disable
// bit, FIQ entry both; the previous status word is restored when it returns.
void hw_vector_install(hw_vector vector, hw_vector_handler handler);
hw_vector_handler hw_vector_get(hw_vector vector);
// Enters an exception vector in the running code (undefined instruction, abort,
// software interrupt), with both interrupt kinds masked; returns when it returns.
void hw_raise_exception(hw_vector vector);

// ---- Execution contexts ------------------------------------------------------
// One context per kernel task: its own stack (the caller's memory, from
// `stack_low` upwards for `size` bytes) and its own saved status word. The
// lowest bytes of the stack are never written by the context machinery, so the
// kernel's guard byte there is touched only by a real overflow.
struct hw_context;
// A new context starts `entry` with both interrupt kinds enabled; an entry
// function that returns is entered again from its beginning.
hw_context* hw_context_create(void* stack_low, std::size_t size, void (*entry)());
// A context that runs calls on its own stack: hw_context_call runs `fn` on it
// and returns when `fn` returns (directly when already running on it). The
// interrupt entries use one to move handlers onto the interrupt stack.
hw_context* hw_call_context_create(void* stack_low, std::size_t size);
void hw_context_call(hw_context* ctx, void (*fn)());
// Sets the status word a context starts with (before its first switch).
void hw_context_set_status(hw_context* ctx, std::uint32_t psr);
// Declares memory as a fresh, unused stack (before a context is created on it
// again after a reset: frames of abandoned contexts are forgotten).
void hw_stack_fresh(void* stack_low, std::size_t size);
// Saves the running context (registers and status word) into `from` and resumes
// `to` with its own status word. Returns when `from` is resumed.
void hw_context_switch(hw_context* from, hw_context* to);
hw_context* hw_context_current();
// Host side of the reset: runs `first` until the processor halts (a run limit
// of the board reached, everything idle, or hw_halt()). Returns the halt reason.
enum hw_halt_reason : int { HW_HALT_NONE = 0, HW_HALT_TIME_LIMIT = 1, HW_HALT_IDLE = 2, HW_HALT_REQUESTED = 3 };
int hw_context_run(hw_context* first);
// Stops the processor: control returns to the host caller of hw_context_run
// (or of the board's resume). The calling context stays suspended.
void hw_halt();
// True while firmware code runs on the processor (between hw_context_run and its halt).
bool hw_running();

// ---- Time ----------------------------------------------------------------------
// Simulated time in 13 MHz cycles (for traces and statistics only).
std::uint64_t hw_cycles();

// ---- Start-up and reset support (system devices) -----------------------------
// One polling-loop round each (4 cycles): the processor spends the time of
// `rounds` turns of a register-polling loop. Every loop that polls a device
// calls it per poll, so device time passes as it would on the handset: the
// device events of that time fire, and an interrupt they raise is taken after
// its event when unmasked, as in wait-for-interrupt; host input moves on.
void hw_busy_wait(std::uint32_t rounds);
// Declares a RAM region the hardware keeps through a watchdog reset (the
// protected RAM section, the post-mortem area). After a watchdog reset its
// content from before the reset is back once this returns.
void hw_retain_ram(const char* name, void* data, std::size_t size);
// Called at the instant of a watchdog reset, before the RAM is kept: the
// firmware copies what the hardware would find in RAM (stack words) into a
// retained region.
void hw_set_reset_snapshot(void (*hook)());

// ---- DMA -------------------------------------------------------------------
// Bus address under which the board's DMA channels reach `buffer` (`length`
// bytes). On the target the firmware programs the buffer's own address; on the
// PC the board needs a 32-bit handle for a host pointer. A handle stays valid
// until 16 further bindings have been made.
std::uint32_t hw_dma_bind(void* buffer, std::uint32_t length);

// ---- DSP ---------------------------------------------------------------------
// Address under which the DSP reaches `buffer` (`length` bytes) when it fetches
// handed-over buffers, ramp tables and images from ARM RAM by itself. Below
// 0x20000000; binding the same buffer again gives the same address; valid until
// the board resets. 0 when no address is left.
std::uint32_t hw_dsp_bind(const void* buffer, std::uint32_t length);
// Writes one byte of ARM RAM at a DSP-visible address (as the DSP would); false
// when the address lies outside every binding.
bool hw_dsp_write8(std::uint32_t addr, std::uint8_t value);

// ---- Audio -------------------------------------------------------------------
// PCM (8 kHz, 16-bit) the DSP plays from the MIDI engine's output buffers: it
// goes to the output the audio amplifier selects (earpiece, loudspeaker, headset).
void hw_audio_out(const std::int16_t* samples, std::size_t count);
// Runs fn(ctx) as a device event `cycles` from now (the MIDI engine's output
// clock); the event is dropped when the board resets first.
void hw_device_after(std::uint64_t cycles, void (*fn)(void*), void* ctx);
