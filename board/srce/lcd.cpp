/*
 * Models a display controller written through two 16-bit ports, and converts RGB565 images to and
 * from PNG. Bytes at offset 0 pass through command_byte(), which gathers parameters and calls
 * execute(); values at offset 2 go through pixel_write() into gram_, at a cursor that runs inside
 * the current window. Power-up order and timing are checked against the event clock, and
 * violations are collected in errors_ without stopping the command. save_png() shows gram_ only
 * while the display is on.
 */
#include "board/lcd.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "board/board.h"

namespace board {

namespace {

constexpr std::uint8_t kCmdContrast = 0x2A, kCmdRows = 0x42, kCmdColumns = 0x43, kCmdOff = 0x50, kCmdOn = 0x51;
constexpr std::uint8_t kCmdOscillatorOn = 0x2C, kCmdPowerSave = 0x2D, kCmdBooster = 0x26;
// The booster values in the order they must be sent; execute() compares each one with its
// predecessor here.
constexpr std::uint8_t kBoosterSteps[] = {0x01, 0x09, 0x0B, 0x0F};

// Parameter count of each known command; -1 for an unknown byte.
int parameter_count(std::uint8_t cmd) {
  switch (cmd) {
    case kCmdRows:
    case kCmdColumns:
      return 2;
    case kCmdOff:
    case kCmdOn:
    case kCmdOscillatorOn:
    case kCmdPowerSave:
      return 0;
    case kCmdContrast:
    case kCmdBooster:
    case 0x02:
    case 0x10:
    case 0x20:
    case 0x24:
    case 0x28:
    case 0x30:
    case 0x32:
    case 0x34:
    case 0x36:
    case 0x40:
    case 0x45:
    case 0x53:
    case 0x55:
      return 1;
    default:
      return -1;
  }
}

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%02X", v);
  return b;
}

}  // namespace

LcdController::LcdController(EventQueue& events) : events_(events) {}

void LcdController::reset() {
  gram_.fill(0);
  cmd_ = 0;
  need_ = got_ = 0;
  x0_ = y0_ = 0;
  // The window starts as the whole panel, so pixels can be written before any window command.
  x1_ = kWidth - 1;
  y1_ = kHeight - 1;
  cx_ = cy_ = 0;
  display_on_ = oscillator_on_ = false;
  booster_ = contrast_ = 0;
  last_booster_ = 0;
  pixels_ = commands_ = windows_ = 0;
  log_.clear();
  errors_.clear();
}

void LcdController::error(const std::string& what) { errors_.push_back(what); }

std::uint32_t LcdController::read(std::uint32_t, unsigned) { return 0; }

void LcdController::write(std::uint32_t offset, std::uint32_t value, unsigned width) {
  // A malformed access is recorded and otherwise ignored: it neither feeds a command nor moves the
  // cursor.
  if (width != 2 || (offset != 0 && offset != 2)) {
    error("access of width " + std::to_string(width) + " at offset " + std::to_string(offset));
    return;
  }
  if (offset == 0)
    command_byte(static_cast<std::uint8_t>(value));
  else
    pixel_write(static_cast<std::uint16_t>(value));
}

void LcdController::command_byte(std::uint8_t b) {
  ++commands_;
  log_.push_back(b);
  // While parameters are due, a byte is data even if its value is also a command code. For
  // example, 0x43 sets need_ to 2, the next byte makes got_ 1, and the one after completes the
  // pair and runs the command.
  if (need_ > got_) {
    params_[got_++] = b;
    if (got_ == need_) {
      need_ = got_ = 0;
      execute(cmd_, params_);
    }
    return;
  }
  int n = parameter_count(b);
  // An unknown byte has no known length, so nothing is skipped: the next byte is taken as a
  // command again.
  if (n < 0) {
    error("unknown command " + hex(b));
    return;
  }
  cmd_ = b;
  if (n == 0)
    execute(b, nullptr);
  else
    need_ = n, got_ = 0;
}

void LcdController::execute(std::uint8_t cmd, const std::uint8_t* p) {
  const Cycles now = events_.now();
  // Window, contrast and display-off commands are accepted in any power state. The next test also
  // exempts the oscillator start and booster value 0, which do not depend on a running oscillator.
  const bool setup = cmd != kCmdRows && cmd != kCmdColumns && cmd != kCmdContrast && cmd != kCmdOff;
  if (setup && cmd != kCmdOscillatorOn && !(cmd == kCmdBooster && p[0] == 0)) {
    if (!oscillator_on_)
      error("command " + hex(cmd) + " with the oscillator off");
    else if (booster_ == 0 && now - last_booster_ < kBoosterStep)
      error("command " + hex(cmd) + " less than 10 ms after the oscillator start");
  }
  switch (cmd) {
    case kCmdOscillatorOn:
      // A start (or restart) of the power-up: the booster steps follow, timed from here.
      oscillator_on_ = true;
      booster_ = 0;
      last_booster_ = now;
      break;
    case kCmdPowerSave:
      // Later set-up commands are reported until the oscillator is started again.
      oscillator_on_ = false;
      break;
    case kCmdBooster: {
      std::uint8_t v = p[0];
      if (v == 0) {
        booster_ = 0;
        break;
      }
      // Each step raises one stage of the booster and needs the previous one settled.
      std::size_t i = 0;
      while (i < std::size(kBoosterSteps) && kBoosterSteps[i] != v) ++i;
      // The step must directly follow its predecessor: 0x0B has index 2 and needs booster_ at
      // 0x09. The first step needs booster_ at 0, and its delay has already been checked at the
      // top of this function, so only later steps are timed here.
      if (i == std::size(kBoosterSteps))
        error("booster value " + hex(v));
      else if ((i == 0 && booster_ != 0) || (i > 0 && booster_ != kBoosterSteps[i - 1]))
        error("booster step " + hex(v) + " after " + hex(booster_));
      else if (i > 0 && now - last_booster_ < kBoosterStep)
        error("booster step " + hex(v) + " less than 10 ms after the previous one");
      // Taken over even after an error, so the next step is judged by what was really sent: 0x01,
      // 0x0B, 0x0F reports the skipped 0x09 once, not twice.
      booster_ = v;
      last_booster_ = now;
      break;
    }
    case kCmdOn:
      // Needs the last booster step, 0x0F, and then kDisplayOnDelay since that step. The display
      // turns on in either case; a violation is only reported.
      if (booster_ != kBoosterSteps[3])
        error("display on with the booster at " + hex(booster_));
      else if (now - last_booster_ < kDisplayOnDelay)
        error("display on less than 40 ms after the booster came up");
      display_on_ = true;
      break;
    case kCmdOff:
      display_on_ = false;
      break;
    case kCmdContrast:
      contrast_ = p[0];
      break;
    case kCmdRows:
    case kCmdColumns: {
      // Parameters carry a bias of kOffset and both ends are inclusive: kOffset and kOffset + 9
      // select 0 to 9.
      int first = p[0] - kOffset, last = p[1] - kOffset;
      int limit = cmd == kCmdRows ? kHeight : kWidth;
      if (first < 0 || last >= limit || first > last) {
        error("window " + hex(p[0]) + ".." + hex(p[1]) + " off the panel");
        // The clamped window always lies inside the panel with first <= last, which pixel_write()
        // needs because it indexes gram_ without a check. A range of -2 to 5 becomes 0 to 5, and
        // 20 to 10 becomes 20 to 20.
        first = std::max(0, std::min(first, limit - 1));
        last = std::max(first, std::min(last, limit - 1));
      }
      // Either command moves the cursor to the start of the window on both axes, so the order in
      // which rows and columns are set does not matter.
      if (cmd == kCmdRows)
        y0_ = first, y1_ = last, cy_ = first, cx_ = x0_;
      else
        x0_ = first, x1_ = last, cx_ = first, cy_ = y0_;
      ++windows_;
      break;
    }
    default:
      break;  // driving set-up: accepted, no visible effect in this model
  }
}

void LcdController::pixel_write(std::uint16_t v) {
  // The pixel is still stored, and the command goes on waiting for its parameters.
  if (need_ > got_) error("pixel while command " + hex(cmd_) + " waits for its parameters");
  ++pixels_;
  gram_[static_cast<std::size_t>(cy_) * kWidth + cx_] = v;
  // Runs along x first, then y, and wraps to the window's start. A 2 by 2 window at the origin is
  // filled as (0,0), (1,0), (0,1), (1,1), then (0,0) again.
  if (++cx_ > x1_) {
    cx_ = x0_;
    if (++cy_ > y1_) cy_ = y0_;
  }
}

namespace {

// Lives in the caller of the setjmp function, so the libpng structures are released on success, on
// a libpng error and when only png could be created.
struct PngWriteGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteGuard() { png_destroy_write_struct(&png, &info); }
};

struct PngReadGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadGuard() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// libpng reports its errors by longjmp back to the setjmp of the function that
// called it. The functions holding a setjmp below create no C++ object after it
// (no string, no vector), so the jump skips no destructor and clobbers nothing;
// their callers build the error messages.
bool png_write_image(png_structp png, png_infop info, std::FILE* f, int width, int height, const std::uint16_t* pixels,
                     png_byte* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint16_t v = pixels[static_cast<std::size_t>(y) * width + x];
      // The top bits are repeated in the low ones, so full scale stays full: red 31 gives 248 | 7
      // = 255, green 32 gives 128 | 2 = 130. Shifting right when reading returns the same 5 or 6
      // bits.
      unsigned r = v >> 11, gr = (v >> 5) & 0x3F, b = v & 0x1F;
      row[3 * x] = static_cast<png_byte>(r << 3 | r >> 2);
      row[3 * x + 1] = static_cast<png_byte>(gr << 2 | gr >> 4);
      row[3 * x + 2] = static_cast<png_byte>(b << 3 | b >> 2);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

// Reads the header and sets the transforms to 8-bit RGB without alpha.
bool png_read_header(png_structp png, png_infop info, std::FILE* f, png_uint_32* w, png_uint_32* h,
                     png_size_t* rowbytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_read_info(png, info);
  // Expands palettes and low-depth grey to 8 bits and turns transparency into an alpha channel,
  // which png_set_strip_alpha then removes.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Applies the transforms to info; without it the row size read below would describe the file's
  // own format.
  png_read_update_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  *rowbytes = png_get_rowbytes(png, info);
  return true;
}

bool png_read_image(png_structp png, png_uint_32 w, png_uint_32 h, png_byte* row, std::uint16_t* pixels) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (png_uint_32 y = 0; y < h; ++y) {
    png_read_row(png, row, nullptr);
    for (png_uint_32 x = 0; x < w; ++x) {
      // Keeps the upper bits of each channel: 255, 130, 8 gives 31, 32, 1, packed as 0xFC01.
      pixels[static_cast<std::size_t>(y) * w + x] =
          static_cast<std::uint16_t>((row[3 * x] >> 3) << 11 | (row[3 * x + 1] >> 2) << 5 | (row[3 * x + 2] >> 3));
    }
  }
  return true;
}

}  // namespace

// pixels must hold width * height values, row by row. The file is created or truncated first, so a
// later failure can leave a partial file. error may be null.
bool write_png_rgb565(const std::string& path, int width, int height, const std::uint16_t* pixels, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  PngWriteGuard g;
  g.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!g.png || !(g.info = png_create_info_struct(g.png))) {
    if (error) *error = "libpng could not start";
    return false;
  }
  // Allocated before the call, because nothing with a destructor may be created after the setjmp
  // inside it.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  if (!png_write_image(g.png, g.info, f.get(), width, height, pixels, row.data())) {
    if (error) *error = "libpng failed writing " + path;
    return false;
  }
  return true;
}

// The outputs are assigned only after the whole image has been decoded; on failure they keep their
// old values.
bool read_png_rgb565(const std::string& path, int* width, int* height, std::vector<std::uint16_t>* pixels,
                     std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  // Declared after f, so libpng's structures are destroyed before the file is closed.
  PngReadGuard g;
  g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!g.png || !(g.info = png_create_info_struct(g.png))) {
    if (error) *error = "libpng could not start";
    return false;
  }
  png_uint_32 w = 0, h = 0;
  png_size_t rowbytes = 0;
  if (!png_read_header(g.png, g.info, f.get(), &w, &h, &rowbytes)) {
    if (error) *error = path + " is not a readable PNG";
    return false;
  }
  // rowbytes must equal w * 3 because the row buffer below has exactly that size and libpng fills
  // a whole row. The size limit bounds the image to 4096 * 4096 * 2 bytes, or 32 MiB.
  if (w == 0 || h == 0 || w > 4096 || h > 4096 || rowbytes != w * 3) {
    if (error) *error = path + ": unsupported size or format";
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
  std::vector<std::uint16_t> image(static_cast<std::size_t>(w) * h, 0);
  if (!png_read_image(g.png, w, h, row.data(), image.data())) {
    if (error) *error = path + " is not a readable PNG";
    return false;
  }
  *pixels = std::move(image);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool LcdController::save_png(const std::string& path, std::string* error) const {
  // Zero is black in RGB565, so a display that is off gives a black picture while gram_ keeps its
  // contents.
  std::array<std::uint16_t, kWidth * kHeight> shown{};
  if (display_on_) shown = gram_;
  return write_png_rgb565(path, kWidth, kHeight, shown.data(), error);
}

LcdController& lcd() { return the_board().lcd; }

}  // namespace board
