// The baseband DSP as the ARM sees it: its 16-bit host port, its reset line,
// the time-base unit's frame phase, and the DSP's own fetches from ARM RAM.
//
// Host port (window map::kDspPortBase, 0x10 bytes):
//   +0x03 u8  status: bit 0 the DSP can take a word, bit 1 a word is waiting
//   +0x06 u16 next word from the DSP (reading consumes it; 0 when none)
//   +0x0A u16 next word to the DSP
// Reset line: bit 11 of the port register 0xFFFF840A (low holds the DSP in
// reset; the rising edge starts its boot ROM). Result interrupt: source 13,
// pulsed for every message the running firmware queues.
// Time base (window map::kTimeBaseBase): +0x02 u16 frame phase 0..19,999
// (three board cycles a step; phase 0 is the frame interrupt, moved by the
// DSP's timing-offset adjustment).
//
// The DSP fetches handed-over buffers, ramp tables and feature images from ARM
// RAM by itself: the firmware names them by DSP-visible addresses from
// hw_dsp_bind() (below 0x20000000). An address outside every binding is a DSP
// fatal error (code kFatalBadAddress), never a host access.
//
// Boot: the ROM takes 0x000B (answer 0x0026), 0x0001 addr N + N words (load),
// 0x0003 addr (run). Running the loader at 0xDC00 answers 0x0000, 0xFFFF; the
// loader takes 0x00FA, N/2 and N firmware words and answers 0x0000, 0xFFFF;
// after the boot stream, run at 0 starts the firmware, which sends
// 0xFF03, 0x0000, 0x0001. Each image block begins with its identity word and its
// words sum to 0 (mod 65536); a block that fails is refused (the answer that
// should follow it is wrong, or a patch block is a fatal error).
//
// The running firmware takes class-0 messages (word 0 = their length): 0x0005
// 0x0006 (length << 3 | serial) addr-high addr-low hands over a buffer; system
// codes 2 (sleep), 3 (reset of the job queues), 4 (a transceiver frame);
// 0x0000 0x0000 count addr data... writes DSP memory; 0x0006 addr count reads
// `count` words of DSP memory back (the dump); a class-0x41 record wrapped in a
// length word reads (0xF161) or writes (0xF164) a DSP register; a class-0x31
// record 0x3105 with 0x800C moves the frame boundary. Jobs of a buffer handed
// over at the end of frame N run in frame N+1 at their start quarter bit;
// results of one queue leave strictly in job order.
//
// Radio jobs go through the radio environment (board::Air): a normal-burst
// receive (class 0x11, procedures 0x4038/0x403C/0x40CC) answers each burst with
// its information record, and burst 3 with the block decoder on answers the
// decoded block the environment gives for the block's first frame (bad-frame
// indication set when it gives none, when the cell is heard below
// `sensitivity_dbm` or when `block_error` says so); the block's octets come two
// to a word, the first in the high byte. An earlier burst with the decoder on
// (an early-decode attempt) answers the record of a block not decoded. An access burst (class 0x11, access
// codes 0x6064..0x6074) sends its 8 information bits on the uplink; a
// normal-burst transmit (procedure 0x606C) sends the block of the last CCH
// encoding (class 0x01, 0x005C) with its fourth burst (only a traffic block's
// first burst is reported, in queue 1; a signalling channel's transmit jobs and
// the other bursts' (queue 7) have no result); both are kept in
// tx_bursts() with their ARFCN, PA peak level (word 16 of the last ramp table
// handed over) and timing advance. A DC-offset measurement (procedure 0x4028)
// answers dc_offsets.
//
// Synchronisation and measurement jobs: a frequency-burst search (0x4044, kept
// alive by 0x4048, ended by 0x404C) finds the next FCCH of the cell on its ARFCN
// (timeslot 0 of the cell's frames 0, 10, 20, 30, 40 of the 51-multiframe, at
// the cell's offset_qb) and reports its distance from the window start in bits
// (not found: the report at the stop); with immediate SCH decoding the SCH of
// the following frame follows. An SCH receive (0x4040) decodes the SCH of the
// cell frame that starts within its window (BSIC, T1, T2, T3' of the frame, in
// the DSP's packing of GSM 05.02's 25 information bits). A power measurement
// (0x402C) reports the cells on the ARFCN over `noise_floor_dbm`, an
// interference measurement (0x4034) that level for each of its timeslots;
// levels are in 1/8 dB. A frequency measurement (0x4024) answers a quality
// (0: nothing heard) and the frequency error (as for a normal burst) in units of 100 Hz.
//
// The timeslot is the cell's slot in which the job's window opens (the start
// quarter bit taken against the cell's frame timing, Air::offset_qb_now, less
// the frame boundary's moves; an uplink one three slots earlier), the ARFCN
// that of the channel register word (register 0x21), the frame number the
// cell's frame in which the burst lies (AirCell::fn_base).
//
// Control loops: a normal burst reports its timing offset as 12 plus how far the
// cell's burst lies from the window start (the cell's timing less the frame
// boundary's moves less the start, within a timeslot), so the handset's TOI
// adjustments (0x3105 0x800C, which move the frame boundary and the frame
// interrupt) pull it back to 12. Its frequency error is the cell's carrier offset
// now less the handset's own: the crystal's error at its temperature
// (`crystal_ppb` at `crystal_temperature_mdeg`, by default the battery's
// temperature that the thermistor also reads) plus the pull of the AFC word the
// job carries in transceiver register 0x22 (`afc_ppb_per_step` for each step
// from `afc_nominal`), both scaled to the carrier; the driver's Foi_Im x 869 /
// Foi_Re is that error in Hz. So the handset's AFC corrections and a temperature
// change both move what the next burst reports.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "board/bus.h"
#include "board/clock.h"
#include "board/tone_generator.h"
#include "hw_dspjob.h"

namespace board {

class Dsp : public Device {
 public:
  // Maps the host port and the time base (the board does it once).
  void map_windows(Bus& bus);
  static constexpr std::uint32_t kStatus = 0x03, kFromDsp = 0x06, kToDsp = 0x0A;
  // Identities of the images (first word of each block).
  static constexpr std::uint16_t kIdLoader = 0x4C44, kIdFirmware = 0x4657, kIdBootStream = 0x4253, kIdPatch = 0x5054,
                                 kIdFeature = 0x4654, kIdDumpRoutine = 0x4452;
  // Fatal codes this model reports (class 0xFF).
  static constexpr std::uint16_t kFatalBadAddress = 0x00BA, kFatalBadImage = 0x00B1, kFatalProtocol = 0x00B2,
                                 kFatalOversize = 0x00B3;
  static constexpr std::uint16_t kFirmwareVersion = 0x0C05;
  // Procedure identities of the radio jobs this model runs.
  static constexpr std::uint16_t kProcRxNormal = HW_DSPJOB_RX_NORMAL, kProcRxCmi = HW_DSPJOB_RX_CMI,
                                 kProcRxIdle52 = HW_DSPJOB_RX_IDLE52, kProcDcOffset = HW_DSPJOB_DC_OFFSET;
  static constexpr std::uint32_t kMaxCommandWords = 235, kMaxSerialWords = 47;
  // The observation records keep their recent entries only: a record holds at most twice its
  // bound, then drops its older half, so its memory stops growing once it is full (within the
  // first minute of packet traffic) however long the handset runs. Words written to the port
  // and transceiver frames; bursts sent; PDCH blocks sent, LLC frame jobs, descriptors handed
  // over, cipher initialisations and FACCH blocks sent.
  static constexpr std::size_t kKeepWords = 65536, kKeepBursts = 8192, kKeepBlocks = 2048;
  template <typename T>
  static void keep_recent(std::vector<T>& record, std::size_t bound) {
    // At 2 x bound, a power of two, before the vector would grow past it.
    if (record.size() >= 2 * bound) record.erase(record.begin(), record.end() - static_cast<std::ptrdiff_t>(bound));
  }

  // The boot answers in order; a test may make any of them wrong.
  enum Answer : unsigned {
    kRomPing1,       // 0x0026 to the first 0x000B
    kRomPing2,       // 0x0026 after the loader was loaded
    kLoaderStart1,   // 0x0000
    kLoaderStart2,   // 0xFFFF
    kFirmwareDone1,  // 0x0000
    kFirmwareDone2,  // 0xFFFF
    kRomPing3,       // 0x0026 after the boot stream
    kStartMsg1,      // 0xFF03
    kStartMsg2,      // 0x0000
    kStartMsg3,      // 0x0001
    kVersion,        // 0x0C05 in the acknowledgement of the version read
    kAnswerCount
  };
  std::array<std::uint16_t, kAnswerCount> answers{};

  enum class Phase { kHeld, kRom, kLoader, kRunning, kDead };

  Dsp();

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  void reset() override;

  // The reset line (bit 11 of 0xFFFF840A).
  void set_reset_line(bool high);
  // Frame phase of the time base (0..19,999).
  std::uint16_t frame_phase() const;

  // ---- Host-RAM bindings (hw_dsp_bind) ------------------------------------------
  std::uint32_t bind(const void* buffer, std::uint32_t length);
  // Words at a DSP-visible address; nullopt when [addr, addr + 2n) lies outside every binding.
  std::optional<std::vector<std::uint16_t>> fetch(std::uint32_t addr, std::uint32_t words) const;
  // Bytes of ARM RAM at a DSP-visible address, read and written in place (the
  // DSP's own DMA); nullptr when [addr, addr + bytes) lies outside every binding.
  std::uint8_t* ram(std::uint32_t addr, std::uint32_t bytes) const;

  // ---- Knobs --------------------------------------------------------------------------
  bool stalled = false;               // the port never takes a word
  bool drop_next_result = false;      // the next job result is not sent
  unsigned oversize_next_result = 0;  // extra words added to the next job result
  // Sends a fatal report with `code` now.
  void inject_fatal(std::uint16_t code);
  // Words queued for the ARM vanish (a word announced that never arrives).
  void drop_pending() { out_.clear(); }
  // The DSP stops answering altogether (no word taken, none sent).
  void kill() {
    phase_ = Phase::kDead;
    out_.clear();
  }
  // Queues a message from the DSP now and raises the result interrupt.
  void send(const std::vector<std::uint16_t>& message, bool interrupt = true);
  // Value an ADC channel (0..7) converts to: from `adc_source` when set (the
  // board wires the battery model's channels), else from `adc`.
  std::array<std::uint16_t, 8> adc{};
  std::function<std::uint16_t(unsigned)> adc_source;
  // What a DC-offset measurement (procedure 0x4028) finds: I1, Q1, I2, Q2.
  std::array<std::int16_t, 4> dc_offsets{};
  // Radio: the level of the receiver's own noise (what a power measurement
  // finds on an empty carrier), the lowest level at which blocks and
  // synchronisation bursts are decoded (GSM 05.05 reference sensitivity of a
  // small handset), and a script of block errors (true: the block of that
  // carrier, timeslot and first frame is a bad frame).
  std::int16_t noise_floor_dbm = -110;
  std::int16_t sensitivity_dbm = -102;
  // The handset's frequency reference. The crystal's error in ppb at a temperature
  // in degrees C (default: an AT-cut cubic turning at 25 degrees, 0.1 ppb per
  // degree cubed less 80 ppb per degree); where its temperature comes from (the
  // board wires the battery model's; millidegrees); the AFC word at which the
  // oscillator is on its nominal frequency and the pull of one AFC step in ppb.
  std::function<double(double)> crystal_ppb;
  std::function<std::int32_t()> crystal_temperature_mdeg;
  std::uint16_t afc_nominal = 0x0E10;
  double afc_ppb_per_step = 65536.0 / 232 / 925 * 1000;
  std::function<bool(std::uint16_t, std::uint8_t, std::uint32_t)> block_error;
  // Called once while the firmware reads the port status for the n-th time
  // (counted from 1; 0 = never): a test uses it to raise the result interrupt
  // inside a port access.
  unsigned hook_at_status_read = 0;
  std::function<void()> status_hook;

  // ---- Observation -----------------------------------------------------------------------
  Phase phase() const { return phase_; }
  struct HandOver {
    std::uint32_t frame;  // frame (counted by this model) in which the descriptor came
    bool serial;
    std::vector<std::uint16_t> words;
  };
  const std::vector<HandOver>& handed_over() const { return handed_; }
  const std::vector<std::uint16_t>& received() const { return received_; }  // every word written to the port
  std::size_t pending_words() const { return out_.size(); }
  unsigned status_reads() const { return status_reads_; }
  std::uint16_t memory(std::uint16_t addr) const;
  const std::vector<std::uint32_t>& transceiver_frames() const { return rf_frames_; }
  unsigned sleep_orders() const { return sleeps_; }
  unsigned resets() const { return job_resets_; }
  std::int32_t toi_shift_qb() const { return toi_shift_; }  // sum of the timing-offset moves
  std::uint16_t afc_word() const { return afc_word_; }      // AFC word of the last radio job that carried one
  // The handset's own frequency error on the ARFCN's downlink carrier now (Hz), and the
  // error a burst of the cell on it shows (its carrier offset less the handset's).
  double handset_offset_hz(std::uint16_t arfcn) const;
  std::int32_t heard_offset_hz(std::uint16_t arfcn) const;
  const std::array<std::uint16_t, 4>& cipher_state() const { return cipher_; }  // B44B table words 0..3
  bool feature_loaded() const { return feature_ok_; }
  std::uint16_t register_value(std::uint16_t reg) const;
  // The tone generator (started by the tone command on the ARM's ten-slot buffer).
  const ToneGenerator& tone() const { return tone_; }
  unsigned tone_starts() const { return tone_starts_; }
  // Fatal-report requests received by direct exchange (routine 0x05BB).
  unsigned fatal_requests() const { return fatal_requests_; }
  // MIDI synthesis: running (feature downloaded and voices set), paused, and
  // the status reports sent every 200 ms while it runs.
  bool midi_running() const { return midi_running_; }
  bool midi_paused() const { return midi_paused_; }
  unsigned midi_reports() const { return midi_reports_; }

  // Number of frames counted since the firmware started (frame interrupts).
  std::uint32_t frame() const;

  // Bursts sent on the air: carrier, timeslot, cell frame number, access or
  // normal burst (with its number in the block), PA peak level and the advance
  // of the transmit time before its timeslot's nominal start (quarter bits:
  // timing advance plus the radio delay the handset adds).
  struct TxBurst {
    std::uint16_t arfcn;
    std::uint8_t ts;
    std::uint32_t fn;
    bool access;
    std::uint8_t burst;
    std::int16_t level;
    std::int16_t advance_qb;
  };
  const std::vector<TxBurst>& tx_bursts() const { return tx_; }
  // DRX permission given at once (system code 3 on word 0x0F34).
  bool drx_allowed() const { return drx_allowed_; }
  // Level (1/8 dB) a receiver tuned to the ARFCN measures: the cells on it over the noise floor.
  std::int16_t measured_level(std::uint16_t arfcn) const;

  // ---- Traffic channel ---------------------------------------------------------------------------
  // A traffic channel runs from its start record (speech 0x410B ... 0xB440, data
  // 0x410B ... 0xB441 or the download of the RLP or fax feature, list argument 0x0601 or
  // 0x0701; no other download starts one) to its stop (0x4106 ... 0xB440
  // 0x0002, 0x4104 ... 0xB441 0x0002/0x0080). While it runs, the normal-burst
  // receive that ends a traffic block (burst 3 of a full-rate channel mode, burst
  // 1 of a half-rate one) is answered in queue 3 with a traffic decode of 44 words
  // under the channel's job id (& 0xF800, queue 3): the FACCH block the air
  // gives for the block's first frame (FACCH flag 1, octets two to a word, the
  // first in the high byte), else a speech or data frame in the DSP's short
  // layout whose payload words are opaque (`speech_payload`, zeros when unset).
  // A half-rate block's two bursts lie two frames apart (the sub-channel's own
  // frames), so its first frame is the one two before the decoding burst's.
  // The TAF and end-of-reporting flags of the burst's control word come back in
  // bits 15 and 14 of RxQual. A FACCH block encoded by the firmware (0x0113 on
  // table 0xB0CF) goes out on the air with the next block's last burst (the
  // fourth, or the second of a half-rate channel mode, 2 or 5 in bits 12..10 of
  // the transmit's control word), at the frame of its first.
  struct Traffic {
    bool active = false;
    bool data = false;
    std::uint16_t id = 0;     // job id of the start
    std::uint16_t codec = 0;  // W1 bits 4..0
    // The cipher state in force when the channel started: mode word, T1, T2, T3.
    std::array<std::uint16_t, 4> cipher{};
    unsigned decodes = 0;  // decode results sent
  };
  const Traffic& traffic() const { return traffic_; }
  // Every cipher initialisation (table 0xB44B from word 0: mode word, T1, T2, T3, key), in order.
  struct CipherInit {
    std::uint32_t frame;  // model frame of the record
    std::uint16_t mode, t1, t2, t3;
  };
  const std::vector<CipherInit>& cipher_inits() const { return cipher_inits_; }
  // ---- LLC frame jobs ------------------------------------------------------------------------------
  // The pool record (0x4109 ... 0xB445 0x0040, by direct exchange or in a
  // command buffer) names the 13-word job the firmware fills; the start (0x4106
  // ... 0xB445 0x0020 0x0001) runs it on the frame in ARM RAM: the 24-bit FCS of
  // 3GPP TS 44.064 over the covered bytes (uplink: written LSB first into the
  // last 3 bytes; downlink: checked, the last byte then 0 when right, 1 when
  // wrong), GEA3 on the bytes from the cipher offset to the end when bit 1 of
  // word 6 is set (key a_Kc words high byte first, input words 7 and 8,
  // direction bit 0); `llc_frames` frames later information 0x100C with the
  // job's number. A job naming RAM outside every binding is a fatal error.
  struct LlcJob {
    std::uint16_t number;
    bool downlink, ciphered, fcs_ok;
    std::uint16_t bytes, fcs_bytes, offset;
  };
  const std::vector<LlcJob>& llc_jobs() const { return llc_jobs_; }
  // Sees each job's frame: `air` as it goes over the air (an uplink frame after the job, a
  // downlink frame before it), `plain` as the handset reads or wrote it (deciphered, the
  // downlink FCS checked): a capture of the LLC frames both ways, a network's view of them.
  std::function<void(const LlcJob&, const std::vector<std::uint8_t>& air, const std::vector<std::uint8_t>& plain)>
      llc_tap;
  unsigned llc_frames = 3;
  bool llc_silent = false;  // the job never ends (no 0x100C)
  // ---- Packet data channel ---------------------------------------------------------------------------
  // The packet channel runs from its start record (class 0x31, 0x8018: mode,
  // TTB, 3 x USF granularity + 1, then pairs of the mobile's USF and the mask
  // of the position it belongs to) to the stop (0x4104 ... 0xB444 0x0002).
  // Positions count timeslots from the frame boundary (the first allocated
  // timeslot); position p of the downlink is the cell's timeslot in which the
  // window p x 625 quarter bits opens, and transmit index i goes out on the
  // uplink timeslot of the same number as downlink position i.
  //
  // A block period starts with the allocation record (0x31xx, 0x8010: n | U
  // << 8, then n entries of the slot mask with bits 11..8 of the transmit
  // word, and the address of the block). The DSP answers it in queue 5 at the
  // period's first frame with one word: the receive positions it runs (high
  // byte) and the transmit indexes it sends (low byte): an entry with bit 9
  // (0x0B00, 0x0300, 0x0A00, 0x0200) goes only when the mobile's USF of that
  // position was decoded in the last block (with granularity 4 it holds for
  // four block periods, GSM 04.60 8.1.1.1); one with bit 10 (0x0400, 0x0C00)
  // always goes; 0x0800 alone only watches the USF. The block to send lies at
  // its address as its number word (host order: the RLC's BSN, 0x8000 and up
  // for a control block, 0xFF00 the dummy block), the coding scheme byte and
  // the 23 octets of the RLC/MAC block; an access-burst entry names the
  // access-burst block (0xFFFF, format bits, BSIC bits, information bits).
  //
  // Receive (0x1112/0x1113 with 0x8054, then per position 0x010B, or 0x010E on
  // burst 3 with the buffer address): each burst answers in queue 0 with
  // PowerMeasure, Snr, Toi, Foi_Re, Foi_Im, USF_ret, Foi; burst 3 writes the
  // decoded block to its buffer (coding scheme byte 1, then the 23 octets),
  // answers an empty message in queue 4 per position, and after the last
  // position the four RxQual, Bfi pairs in queue 3. Transmit (0x1119/0x111A
  // with 0x6078/0x7078): burst 0 answers in queue 1 with the number words of
  // the blocks sent (nothing when none goes); each block goes on the air as a
  // PDCH block with its fourth burst, an access burst as an access burst.
  struct Pdch {
    bool active = false;
    std::uint16_t mode = 0;
    bool usf = false;                       // uplink state flags decoded (dynamic allocation)
    bool granularity4 = false;              // a USF grants four block periods
    std::array<std::int16_t, 8> own_usf{};  // the mobile's USF by position (-1: none)
    unsigned allocations = 0;               // block periods answered
  };
  const Pdch& pdch() const { return pdch_; }
  // Uplink PDCH blocks sent (cell timeslot, first frame, number word, octets).
  struct PdchSent {
    std::uint16_t arfcn;
    std::uint8_t ts;
    std::uint32_t fn;
    std::uint16_t number;
    std::vector<std::uint8_t> data;  // 23, 34, 40 or 54 octets by the block's coding scheme
  };
  const std::vector<PdchSent>& pdch_sent() const { return pdch_sent_; }
  // Opaque downlink payload of a traffic frame (20 words: Data and NextData) by cell frame number.
  std::function<std::vector<std::uint16_t>(std::uint32_t)> speech_payload;
  // FACCH blocks the handset sent (23 octets each).
  const std::vector<std::vector<std::uint8_t>>& facch_sent() const { return facch_sent_; }
  // ---- Data traffic channel ---------------------------------------------------------------------
  // A data channel's start (the RLP or fax feature's parameters, or the direct 0xB441 record)
  // names the data service's two 50-octet exchange areas in ARM RAM, its rate selector (0
  // transparent data, 1 non-transparent, 2 fax) and its character format; a mode change
  // (0x4107 ... 0xB441 0x0010) gives a new selector and format. From the start, every 20 ms of
  // board time while the channel runs, the DSP ends a data block: the transmit area as the
  // handset left it goes to `data_uplink` (from the second block on: the first block's area is
  // the preload), the receive area is filled by `data_downlink` (all zero when unset: a block
  // without characters), and the data events 0x01C0 (receive area filled) and 0x01E0 (transmit
  // area wanted) are queued, one result interrupt each, in that order.
  using DataArea = std::array<std::uint8_t, 50>;
  std::function<void(DataArea& rx)> data_downlink;
  std::function<void(const DataArea& tx)> data_uplink;
  static constexpr Cycles kDataBlockCycles = kCyclesPerSecond / 50;  // 20 ms
  struct DataChannel {
    bool running = false;          // blocks are being exchanged
    std::uint32_t tx = 0, rx = 0;  // DSP-visible addresses of the exchange areas
    std::uint16_t selector = 0, config = 0;
    unsigned blocks = 0;  // blocks ended since the start
  };
  const DataChannel& data_channel() const { return data_; }

 private:
  void feed(std::uint16_t w);
  void rom_command();
  void firmware_message();
  void hand_over(bool serial, std::uint32_t addr, std::uint32_t words);
  std::uint8_t status_byte();  // the port's status register, as read (counted, hook)
  void run_command_records(const std::vector<std::uint16_t>& words, Cycles at);
  void burst_conversion(const std::uint16_t* r, std::size_t len, Cycles at);
  void reply_conversion(unsigned c, std::uint16_t requester, Cycles at);
  void run_serial_records(const std::vector<std::uint16_t>& words, Cycles at);
  void schedule_result(unsigned queue, Cycles at, std::vector<std::uint16_t> msg);
  // As schedule_result, the message built when the job runs (nullopt: no result).
  void schedule_job(unsigned queue, Cycles at, std::function<std::optional<std::vector<std::uint16_t>>()> build);
  void apply_result_knobs(std::vector<std::uint16_t>& msg, bool& drop);
  bool receive_job(const std::uint16_t* r, std::size_t len, Cycles at);
  bool access_burst_job(const std::uint16_t* r, std::size_t len, Cycles at);
  bool search_job(const std::uint16_t* r, std::size_t len, Cycles at);
  bool sch_job(const std::uint16_t* r, std::size_t len, Cycles at);
  bool measure_job(const std::uint16_t* r, std::size_t len, Cycles at);
  bool transmit_job(const std::uint16_t* r, std::size_t len, Cycles at);
  // Traffic-channel records (start, stop, FACCH, cipher initialisation); true when consumed.
  bool traffic_record(const std::uint16_t* r, std::size_t len);
  // A traffic decode for a block ending with a receive of control word `cm` at `start`.
  void traffic_decode(std::uint16_t arfcn, unsigned start, std::uint16_t cm, Cycles at);
  // The uplink FACCH block goes with the traffic block's fourth burst.
  void traffic_transmit(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn, unsigned burst, bool half);
  Traffic traffic_;
  DataChannel data_;
  std::uint64_t data_serial_ = 0;  // a restarted data channel drops the old one's pending block
  // Starts the data blocks on the exchange areas at DSP addresses tx and rx.
  void data_start(std::uint32_t tx, std::uint32_t rx, std::uint16_t selector, std::uint16_t config);
  void data_block(std::uint64_t serial);
  std::vector<CipherInit> cipher_inits_;
  std::vector<std::vector<std::uint8_t>> facch_sent_;
  std::array<std::uint8_t, 24> facch_up_{};
  bool facch_up_ok_ = false;
  void keep_tx(std::uint16_t arfcn, unsigned t, bool access, unsigned burst, std::uint8_t& ts, std::uint32_t& fn);
  // The running frequency-burst search.
  struct Search {
    bool active = false;
    std::uint64_t serial = 0;
    std::uint16_t id = 0, arfcn = 0;
  };
  Search search_;
  std::uint64_t search_serial_ = 0;
  std::array<std::uint8_t, 23> encoded_{};
  bool encoded_ok_ = false;
  // The control-channel block kept in the CMI buffer (a decode with the copy
  // flag), which bursts with the compare flag are compared with.
  std::optional<std::array<std::uint8_t, 23>> cmi_block_;
  // A block found the same early (carrier, first frame): the DSP ends its
  // comparing reception, so its later bursts with the compare flag give no result.
  std::optional<std::pair<std::uint16_t, std::uint32_t>> ended_block_;
  // First frame of the uplink block being sent; kNoTxBlock when its first burst went before the channel.
  static constexpr std::uint32_t kNoTxBlock = 0xFFFFFFFF;
  std::uint32_t tx_block_fn_ = 0;
  std::uint32_t sacch_tx_fn_ = 0;  // first frame of the traffic channel's uplink SACCH block
  // A traffic channel's SACCH frame: frame 12 or 25 of the 26-multiframe (the
  // other one is the channel's idle frame, without own bursts).
  static bool tch_sacch_frame(std::uint32_t fn) { return fn % 13 == 12; }
  std::int16_t ramp_peak_ = 0;
  std::vector<TxBurst> tx_;
  bool drx_allowed_ = false;
  std::uint32_t network_frame(std::uint16_t arfcn) const;
  void fatal(std::uint16_t code);
  void tone_start(std::uint32_t addr, unsigned count, Cycles at);
  void tone_stop(Cycles at);
  void tone_step();
  void tone_info(std::uint16_t info);
  ToneGenerator tone_;
  std::uint32_t tone_addr_ = 0;
  unsigned tone_count_ = 0;
  unsigned tone_starts_ = 0;
  bool tone_stepping_ = false;
  unsigned fatal_requests_ = 0;
  // MIDI: the download's run-time parameters name the buffer; table 0x9806
  // holds the voices (bit 15: paused); a stop is answered with 0x1016.
  bool midi_loaded_ = false, midi_running_ = false, midi_paused_ = false, midi_stepping_ = false;
  unsigned midi_reports_ = 0;
  std::uint16_t midi_frames_ = 0;
  void midi_step();
  void midi_info(std::uint16_t info, std::uint16_t w, std::uint16_t s);
  // Packet data channel records (start, stop, allocation, GPRS receive and
  // transmit); true when consumed.
  struct GprsBlock;
  bool gprs_record(const std::uint16_t* r, std::size_t len, Cycles at);
  void gprs_allocation(const std::uint16_t* r, std::size_t len, Cycles at);
  void gprs_rx_slot(const std::uint16_t* r, std::size_t len, Cycles at);
  void gprs_tx(const std::uint16_t* r, std::size_t len, Cycles at);
  // The cell's timeslot of a position and the cell frame a burst of it lies in now.
  std::uint8_t gprs_cell_ts(std::uint16_t arfcn, unsigned position) const;
  Pdch pdch_;
  std::array<std::uint8_t, 8> usf_grant_{};  // block periods still granted by a decoded USF, by position
  // Full PCCCH reception: the USF of the last control block decoded while it runs (-1: none yet).
  std::int16_t pccch_usf_ = -1;
  std::shared_ptr<GprsBlock> gprs_block_;
  std::vector<PdchSent> pdch_sent_;
  // LLC frame job records (0x41xx with table 0xB445); true when consumed.
  bool llc_record(const std::uint16_t* r, std::size_t len);
  void llc_run();
  std::uint32_t llc_pool_ = 0;
  std::vector<LlcJob> llc_jobs_;
  // Audio feature acknowledgement (event 0x3E0 with the feature's number).
  void feature_ack(std::uint16_t feature);
  static bool block_ok(const std::vector<std::uint16_t>& data, std::uint16_t identity);
  Cycles next_frame_start() const;

  Phase phase_ = Phase::kHeld;
  bool line_ = true;
  std::deque<std::uint16_t> out_;
  std::vector<std::uint16_t> cmd_;
  std::vector<std::uint16_t> received_;
  bool loader_ok_ = false, firmware_ok_ = false, boot_ok_ = false, feature_ok_ = false;
  unsigned status_reads_ = 0;
  std::map<std::uint16_t, std::uint16_t> mem_;
  std::map<std::uint16_t, std::uint16_t> regs_;
  std::vector<HandOver> handed_;
  std::vector<std::uint32_t> rf_frames_;
  unsigned sleeps_ = 0, job_resets_ = 0;
  std::int32_t toi_shift_ = 0;
  // The start of the frame being prepared when a timing-offset move came during it: the move
  // shifts that start (the current frame grows or shrinks) and puts no boundary in between.
  Cycles moved_start_ = 0;
  std::uint16_t afc_word_ = 0x0E10;
  // Takes the AFC word from a register pair when it is transceiver register 0x22.
  void take_afc(std::uint16_t hi, std::uint16_t lo);
  std::array<std::uint16_t, 4> cipher_{};
  std::array<Cycles, 10> queue_last_{};
  std::uint64_t generation_ = 0;        // results scheduled before a reset are dropped
  std::uint64_t reset_generation_ = 0;  // serial-control replies scheduled before a DSP reset are dropped
  struct Binding {
    std::uint32_t addr;
    const std::uint8_t* host;
    std::uint32_t length;
  };
  std::vector<Binding> bindings_;
  std::uint32_t next_addr_ = 0x00100000;
};

// The DSP of this process's board (created with the board, mapped on first use).
Dsp& dsp_board();

}  // namespace board
