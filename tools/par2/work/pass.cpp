#include "par2/work/pass.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "par2/work/sync.h"

namespace par2 {

namespace {

// A batch's bytes: every output is read and written once per batch, so a batch is as
// large as the outputs up to a point, and no smaller than a few slices' reads are worth.
constexpr std::size_t kMostBatchBytes = std::size_t{8} << 20, kLeastBatchBytes = std::size_t{2} << 20;
constexpr std::size_t kMaxBatchInputs = 64;
// A block of each slice small enough that the inputs' blocks stay in the level 2 cache
// while every output is multiplied with them (about half of it for them all), and large
// enough that each output's block, read from memory, is a run the processor streams.
constexpr std::size_t kInputBlocks = std::size_t{512} << 10;
constexpr std::size_t kLeastBlock = 4096, kMostBlock = 32768;
// The multiply-accumulates (bytes times outputs) of the smallest multiply task, and the
// bytes of the smallest conversion task.
constexpr std::uint64_t kTaskWork = std::uint64_t{8} << 20;
constexpr std::size_t kConvertBytes = std::size_t{1} << 20;
// About the bytes one read task moves: enough for a few slices in one call, few enough
// that a batch is read by several threads.
constexpr std::size_t kReadBytes = std::size_t{2} << 20;

}  // namespace

std::size_t batchInputsFor(std::size_t stride, std::size_t outputs) {
  const std::uint64_t wanted = static_cast<std::uint64_t>(stride) * outputs;
  const std::size_t bytes = static_cast<std::size_t>(
      std::max<std::uint64_t>(kLeastBatchBytes, std::min<std::uint64_t>(kMostBatchBytes, wanted)));
  return std::max<std::size_t>(1, std::min(kMaxBatchInputs, bytes / std::max<std::size_t>(stride, 1)));
}

Pass::Pass(const Kernel& kernel, Workers& workers, std::size_t stride, std::size_t outputs, std::size_t batchInputs)
    : kernel_(kernel),
      workers_(workers),
      stride_(stride),
      outputCount_(outputs),
      batchInputs_(batchInputs),
      outputs_(stride * outputs) {}

void Pass::multiplyTasks(const std::vector<Batch*>& batches, std::vector<Task>& tasks) {
  std::size_t count = 0;
  for (const Batch* batch : batches) count += batch->count;
  if (count == 0 || outputCount_ == 0) return;
  // Enough tasks for every thread, twice over, cut by blocks of the slices and, where a
  // slice has few blocks, by outputs; but no task shorter than a tenth of a millisecond or
  // so, or handing it on costs more than it saves (a repair's few outputs).
  const std::uint64_t work = static_cast<std::uint64_t>(count) * outputCount_ * stride_;
  const std::size_t wanted = static_cast<std::size_t>(
      std::max<std::uint64_t>(1, std::min<std::uint64_t>(2 * workers_.size(), work / kTaskWork)));
  const std::size_t units = stride_ / kUnit;
  const std::size_t ranges = std::min(units, wanted);
  const std::size_t groups = std::min(outputCount_, (wanted + ranges - 1) / ranges);
  for (std::size_t r = 0; r < ranges; ++r) {
    const std::size_t begin = units * r / ranges * kUnit, end = units * (r + 1) / ranges * kUnit;
    for (std::size_t g = 0; g < groups; ++g) {
      const std::size_t kBegin = outputCount_ * g / groups, kEnd = outputCount_ * (g + 1) / groups;
      const std::size_t block = std::max(kLeastBlock, std::min(kMostBlock, kInputBlocks / count / kUnit * kUnit));
      tasks.push_back([this, batches, count, begin, end, kBegin, kEnd, block] {
        std::vector<const std::uint8_t*> srcs(count);
        std::vector<const Multiplier*> multipliers(count);
        for (std::size_t at = begin; at < end; at += block) {
          const std::size_t length = std::min(block, end - at);
          std::size_t n = 0;
          for (const Batch* batch : batches)
            for (std::size_t i = 0; i < batch->count; ++i) srcs[n++] = batch->bytes.data() + i * stride_ + at;
          for (std::size_t k = kBegin; k < kEnd; ++k) {
            n = 0;
            for (const Batch* batch : batches)
              for (std::size_t i = 0; i < batch->count; ++i) multipliers[n++] = &batch->multipliers[i * outputCount_ + k];
            // The next output's block is asked for from memory while this one is worked on.
            if (k + 1 < kEnd)
              for (std::size_t line = 0; line < length; line += kUnit)
                __builtin_prefetch(outputs_.data() + (k + 1) * stride_ + at + line, 1);
            kernel_.mulAddMany(outputs_.data() + k * stride_ + at, srcs.data(), multipliers.data(), count, length);
          }
        }
      });
    }
  }
}

// The batches of one run and where each is: every task that ends says so here, and what
// has become ready is posted at once. One lock for all of it: a batch's stage changes a
// few dozen times per batch, against milliseconds of work per stage.
class Flow {
 public:
  Flow(Pass& pass, std::size_t inputs, const Pass::Read& read, const Pass::Inspect& inspect,
       const Pass::Coefficient& coefficient)
      : pass_(pass), inputs_(inputs), read_(read), inspect_(inspect), coefficient_(coefficient) {
    batchCount_ = (inputs + pass.batchInputs_ - 1) / pass.batchInputs_;
    slots_.resize(std::min(kBatchesInFlight, batchCount_));
    for (Slot& slot : slots_) {
      slot.batch.stride = pass.stride_;
      slot.batch.bytes = Buffer(pass.stride_ * pass.batchInputs_);
      slot.batch.multipliers.resize(pass.batchInputs_ * pass.outputCount_);
    }
  }

  void run() {
    if (batchCount_ == 0) return;
    pass_.workers_.run({[this] {
      std::lock_guard<Lock> lock(mutex_);
      advance();
    }});
  }

 private:
  enum class Stage { Free, Reading, Read, Looking, Converting, Converted, Multiplying };
  struct Slot {
    Batch batch;
    Stage stage = Stage::Free;
    std::size_t index = 0;    // of the batch it holds
    std::size_t pending = 0;  // tasks of its stage not yet done
  };
  struct Chain {
    bool busy = false;
    std::deque<Task> waiting;  // in batch order
  };

  Slot& slotOf(std::size_t index) { return slots_[index % slots_.size()]; }

  // Posts task as part of slot's stage; its end is told here.
  void post(Slot& slot, Task task) {
    ++slot.pending;
    pass_.workers_.post([this, &slot, task = std::move(task)] {
      task();
      std::lock_guard<Lock> lock(mutex_);
      --slot.pending;
      advance();
    });
  }

  void postChained(Slot& slot, std::size_t c, Task task) {
    if (chains_.size() <= c) chains_.resize(c + 1);
    ++slot.pending;
    Task step = [this, &slot, c, task = std::move(task)] {
      task();
      std::lock_guard<Lock> lock(mutex_);
      Chain& chain = chains_[c];
      if (chain.waiting.empty()) {
        chain.busy = false;
      } else {
        pass_.workers_.post(std::move(chain.waiting.front()));
        chain.waiting.pop_front();
      }
      --slot.pending;
      advance();
    };
    Chain& chain = chains_[c];
    if (chain.busy) {
      chain.waiting.push_back(std::move(step));
    } else {
      chain.busy = true;
      pass_.workers_.post(std::move(step));
    }
  }

  void startReading(std::size_t index) {
    Slot& slot = slotOf(index);
    Batch& batch = slot.batch;
    slot.index = index;
    slot.stage = Stage::Reading;
    batch.first = index * pass_.batchInputs_;
    batch.count = std::min(pass_.batchInputs_, inputs_ - batch.first);
    const std::size_t stride = pass_.stride_;
    const std::size_t perTask = std::max<std::size_t>(1, kReadBytes / stride);
    for (std::size_t begin = 0; begin < batch.count; begin += perTask) {
      const std::size_t end = std::min(batch.count, begin + perTask);
      post(slot, [this, &batch, begin, end] { read_(batch, begin, end); });
    }
  }

  void look(Slot& slot) {
    slot.stage = Stage::Looking;
    Looks looks;
    inspect_(slot.batch, looks);
    for (Task& task : looks.tasks) post(slot, std::move(task));
    for (std::size_t c = 0; c < looks.chained.size(); ++c)
      if (looks.chained[c]) postChained(slot, c, std::move(looks.chained[c]));
  }

  void convert(Slot& slot) {
    slot.stage = Stage::Converting;
    Batch& batch = slot.batch;
    const std::size_t perTask = std::max<std::size_t>(1, kConvertBytes / pass_.stride_);
    for (std::size_t begin = 0; begin < batch.count; begin += perTask)
      post(slot, [this, &batch, begin, end = std::min(batch.count, begin + perTask)] {
        const std::size_t outputs = pass_.outputCount_;
        for (std::size_t i = begin; i < end; ++i) {
          pass_.kernel_.toSplit(batch.input(i), batch.input(i), pass_.stride_);
          for (std::size_t k = 0; k < outputs; ++k)
            batch.multipliers[i * outputs + k] = multiplierFor(coefficient_(batch.first + i, k));
        }
      });
  }

  // Every output is read and written once for all the batches multiplied in together:
  // those that are ready, up to all but one (which is read meanwhile) where threads run
  // beside each other, all of them on one thread.
  void multiply(std::size_t first) {
    const std::size_t most = pass_.workers_.size() == 1 ? slots_.size() : std::max<std::size_t>(1, slots_.size() - 1);
    std::vector<Batch*> batches;
    for (std::size_t index = first; index < nextRead_ && batches.size() < most; ++index) {
      Slot& slot = slotOf(index);
      if (slot.stage != Stage::Converted || slot.pending != 0) break;
      slot.stage = Stage::Multiplying;
      batches.push_back(&slot.batch);
    }
    multiplying_ = batches.size();
    std::vector<Task> tasks;
    pass_.multiplyTasks(batches, tasks);
    for (Task& task : tasks) post(slotOf(first), std::move(task));
  }

  // Moves every batch on as far as its work is done, and starts what can start; called
  // with mutex_ held.
  void advance() {
    for (bool moved = true; moved;) {
      moved = false;
      while (nextRead_ < batchCount_ && nextRead_ < multiplied_ + slots_.size()) {
        startReading(nextRead_++);
        moved = true;
      }
      for (std::size_t index = multiplied_; index < nextRead_; ++index) {
        Slot& slot = slotOf(index);
        if (slot.pending != 0) continue;
        switch (slot.stage) {
          case Stage::Reading:
            slot.stage = Stage::Read;
            moved = true;
            break;
          case Stage::Read:
            if (index != nextLook_) break;  // the caller sees the batches in order
            ++nextLook_;
            look(slot);
            moved = true;
            break;
          case Stage::Looking:
            convert(slot);
            moved = true;
            break;
          case Stage::Converting:
            slot.stage = Stage::Converted;
            moved = true;
            break;
          case Stage::Converted:
            if (index != multiplied_) break;  // the outputs take the batches in turn
            multiply(index);
            moved = true;
            break;
          case Stage::Multiplying:
            if (index != multiplied_) break;  // the first of those multiplied together counts their tasks
            for (std::size_t done = 0; done < multiplying_; ++done) slotOf(multiplied_ + done).stage = Stage::Free;
            multiplied_ += multiplying_;
            moved = true;
            break;
          case Stage::Free:
            break;
        }
      }
    }
  }

  Pass& pass_;
  const std::size_t inputs_;
  const Pass::Read& read_;
  const Pass::Inspect& inspect_;
  const Pass::Coefficient& coefficient_;
  std::size_t batchCount_ = 0;
  std::vector<Slot> slots_;
  std::vector<Chain> chains_;
  Lock mutex_;
  std::size_t nextRead_ = 0, nextLook_ = 0, multiplied_ = 0;
  std::size_t multiplying_ = 0;  // batches being multiplied in together, from multiplied_ on
};

void Pass::run(std::size_t inputs, const Read& read, const Inspect& inspect, const Coefficient& coefficient) {
  Flow flow(*this, inputs, read, inspect, coefficient);
  flow.run();
}

void Pass::finish() {
  Buffer plain(stride_);
  for (std::size_t k = 0; k < outputCount_; ++k) {
    kernel_.fromSplit(plain.data(), output(k), stride_);
    std::copy(plain.data(), plain.data() + stride_, output(k));
  }
}

}  // namespace par2
