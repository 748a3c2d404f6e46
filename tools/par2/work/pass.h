#pragma once
// One pass of the arithmetic: every input slice of a list, in batches, multiplied into a
// group of output slices held in memory (output k += coefficient(i, k) * input i). Three
// batches are in flight at once: one being read, one being looked at (hashed, by the
// caller's tasks) and turned into the split layout, one being multiplied in by every
// thread. Cache-blocked: a block of every output is finished against the whole batch
// before the next, so the batch's blocks stay in the processor's cache.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "par2/field/buffer.h"
#include "par2/field/kernels.h"
#include "par2/work/workers.h"

namespace par2 {

struct Batch {
  std::size_t first = 0, count = 0;  // the pass's inputs first .. first + count - 1
  std::size_t stride = 0;            // bytes of each input in the buffers
  Buffer plain;                      // as read, zero-padded
  Buffer split;
  std::vector<Multiplier> multipliers;  // [input * outputs + output]
  std::uint8_t* input(std::size_t i) { return plain.data() + i * stride; }
};

class Pass {
 public:
  // stride: bytes of every slice (a multiple of kUnit); outputs: how many are made.
  Pass(const Kernel& kernel, Workers& workers, std::size_t stride, std::size_t outputs, std::size_t batchInputs);

  // Fills the plain bytes of batch's inputs (the rest zero).
  using Read = std::function<void(Batch& batch)>;
  // Adds tasks that look at a batch's plain bytes, run beside the others.
  using Inspect = std::function<void(Batch& batch, std::vector<Task>& tasks)>;
  using Coefficient = std::function<std::uint16_t(std::size_t input, std::size_t output)>;

  void run(std::size_t inputs, const Read& read, const Inspect& inspect, const Coefficient& coefficient);

  // The outputs, back in plain layout (after run).
  std::uint8_t* output(std::size_t k) { return outputs_.data() + k * stride_; }
  void finish();

 private:
  void multiplyTasks(Batch& batch, std::vector<Task>& tasks);

  const Kernel& kernel_;
  Workers& workers_;
  std::size_t stride_, outputCount_, batchInputs_;
  Buffer outputs_;
};

// How many inputs a batch holds for slices of stride bytes: about 8 MiB, at most 64.
std::size_t batchInputsFor(std::size_t stride);

}  // namespace par2
