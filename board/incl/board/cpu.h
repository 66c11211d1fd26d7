// The processor as the board sees it: two interrupt inputs (IRQ, FIQ) driven
// by the interrupt controller model. The CPU context behind it (fibers, masks,
// vectors, wait-for-interrupt) takes an interrupt when its input is high and
// the matching mask bit is clear.
#pragma once

namespace board {

class Cpu {
 public:
  void set_irq(bool level) { irq_ = level; }
  void set_fiq(bool level) { fiq_ = level; }
  bool irq() const { return irq_; }
  bool fiq() const { return fiq_; }

 private:
  bool irq_ = false;
  bool fiq_ = false;
};

}  // namespace board
