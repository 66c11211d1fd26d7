// Where a rig call was written, for failures that point at the test's own line
// (test_support::SourceLine is not available to every compiler the tests build with).
#pragma once

namespace test_support {

class SourceLine {
 public:
  constexpr SourceLine() = default;
  static constexpr SourceLine current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return SourceLine(file, line);
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  constexpr SourceLine(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_ = "";
  unsigned line_ = 0;
};

}  // namespace test_support
