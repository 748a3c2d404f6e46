#pragma once
// One pass of the arithmetic: every input slice of a list, in batches, multiplied into a
// group of output slices held in memory (output k += coefficient(i, k) * input i).
//
// A few batches are in flight at once, each going through its stages as soon as its own
// work allows, with no step that waits for every batch's slowest task: read (several
// inputs at once), looked at (the caller's tasks on the plain bytes: hashes, comparisons),
// turned into the split layout in place, and multiplied in by every thread, the batches
// in turn, those that are ready together. A batch's buffer is read into again once it is
// multiplied in.
// Cache-blocked: a block of every output is finished against the whole batch before the
// next, so the batch's blocks stay in the processor's cache.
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
  std::size_t stride = 0;            // bytes of each input in the buffer
  // As read, zero-padded, while the batch is read and looked at; then in the split layout.
  Buffer bytes;
  std::vector<Multiplier> multipliers;  // [input * outputs + output]
  std::uint8_t* input(std::size_t i) { return bytes.data() + i * stride; }
};

// What the caller runs on a batch's plain bytes before they are converted.
struct Looks {
  std::vector<Task> tasks;  // in any order, beside any other work
  // chained[c], where given: run only once chain c's task of every earlier batch is done
  // (a stream that goes on from one batch into the next, a file read in order).
  std::vector<Task> chained;
};

class Pass {
 public:
  // stride: bytes of every slice (a multiple of kUnit); outputs: how many are made.
  Pass(const Kernel& kernel, Workers& workers, std::size_t stride, std::size_t outputs, std::size_t batchInputs);

  // Puts inputs begin .. end - 1 of the batch at batch.input(i), each zero-padded to the
  // stride. Called on any thread, for several ranges at once.
  using Read = std::function<void(Batch& batch, std::size_t begin, std::size_t end)>;
  // Says what to run on a batch's plain bytes. Called once for every batch, in order, one
  // call at a time.
  using Inspect = std::function<void(Batch& batch, Looks& looks)>;
  using Coefficient = std::function<std::uint16_t(std::size_t input, std::size_t output)>;

  void run(std::size_t inputs, const Read& read, const Inspect& inspect, const Coefficient& coefficient);

  // The outputs, back in plain layout (after run).
  std::uint8_t* output(std::size_t k) { return outputs_.data() + k * stride_; }
  void finish();

 private:
  friend class Flow;
  void multiplyTasks(const std::vector<Batch*>& batches, std::vector<Task>& tasks);

  const Kernel& kernel_;
  Workers& workers_;
  std::size_t stride_, outputCount_, batchInputs_;
  Buffer outputs_;
};

// How many inputs a batch holds for slices of stride bytes and so many outputs: as many
// bytes as the outputs have, from 2 to 8 MiB; at most 64 inputs.
std::size_t batchInputsFor(std::size_t stride, std::size_t outputs);

// How many batches a pass keeps in flight.
constexpr std::size_t kBatchesInFlight = 3;

}  // namespace par2
