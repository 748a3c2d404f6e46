#include "par2/work/pass.h"

#include <algorithm>

namespace par2 {

namespace {

constexpr std::size_t kBatchBytes = std::size_t{8} << 20;
constexpr std::size_t kMaxBatchInputs = 64;
// A block of each slice small enough that the batch's blocks stay in the level 2 cache
// while every output is multiplied with them, and an output's block in level 1.
constexpr std::size_t kBlock = 8192;

}  // namespace

std::size_t batchInputsFor(std::size_t stride) {
  return std::max<std::size_t>(1, std::min(kMaxBatchInputs, kBatchBytes / std::max<std::size_t>(stride, 1)));
}

Pass::Pass(const Kernel& kernel, Workers& workers, std::size_t stride, std::size_t outputs, std::size_t batchInputs)
    : kernel_(kernel),
      workers_(workers),
      stride_(stride),
      outputCount_(outputs),
      batchInputs_(batchInputs),
      outputs_(stride * outputs) {}

void Pass::multiplyTasks(Batch& batch, std::vector<Task>& tasks) {
  if (batch.count == 0 || outputCount_ == 0) return;
  // Enough tasks for every thread, twice over, cut by blocks of the slices and, where a
  // slice has few blocks, by outputs.
  const std::size_t wanted = 2 * workers_.size();
  const std::size_t units = stride_ / kUnit;
  const std::size_t ranges = std::min(units, wanted);
  const std::size_t groups = std::min(outputCount_, (wanted + ranges - 1) / ranges);
  for (std::size_t r = 0; r < ranges; ++r) {
    const std::size_t begin = units * r / ranges * kUnit, end = units * (r + 1) / ranges * kUnit;
    for (std::size_t g = 0; g < groups; ++g) {
      const std::size_t kBegin = outputCount_ * g / groups, kEnd = outputCount_ * (g + 1) / groups;
      tasks.push_back([this, &batch, begin, end, kBegin, kEnd] {
        std::vector<const std::uint8_t*> srcs(batch.count);
        std::vector<const Multiplier*> multipliers(batch.count);
        for (std::size_t at = begin; at < end; at += kBlock) {
          const std::size_t length = std::min(kBlock, end - at);
          for (std::size_t i = 0; i < batch.count; ++i) srcs[i] = batch.split.data() + i * stride_ + at;
          for (std::size_t k = kBegin; k < kEnd; ++k) {
            for (std::size_t i = 0; i < batch.count; ++i) multipliers[i] = &batch.multipliers[i * outputCount_ + k];
            kernel_.mulAddMany(outputs_.data() + k * stride_ + at, srcs.data(), multipliers.data(), batch.count, length);
          }
        }
      });
    }
  }
}

void Pass::run(std::size_t inputs, const Read& read, const Inspect& inspect, const Coefficient& coefficient) {
  Batch batches[3];
  for (Batch& batch : batches) {
    batch.stride = stride_;
    batch.plain = Buffer(stride_ * batchInputs_);
    batch.split = Buffer(stride_ * batchInputs_);
    batch.multipliers.resize(batchInputs_ * outputCount_);
  }
  const std::size_t batchCount = (inputs + batchInputs_ - 1) / batchInputs_;
  auto place = [&](Batch& batch, std::size_t index) {
    batch.first = index * batchInputs_;
    batch.count = index < batchCount ? std::min(batchInputs_, inputs - batch.first) : 0;
  };
  // Step s reads batch s, looks at batch s - 1 and multiplies batch s - 2 in.
  for (std::size_t step = 0; step < batchCount + 2; ++step) {
    std::vector<Task> tasks;
    Batch& reading = batches[step % 3];
    Batch& looking = batches[(step + 2) % 3];
    Batch& multiplying = batches[(step + 1) % 3];
    if (step < batchCount) {
      place(reading, step);
      tasks.push_back([&] {
        std::fill(reading.plain.data(), reading.plain.data() + reading.plain.size(), std::uint8_t{0});
        read(reading);
      });
    }
    if (step >= 1 && step - 1 < batchCount) {
      inspect(looking, tasks);
      for (std::size_t i = 0; i < looking.count; ++i)
        tasks.push_back([&, i] {
          kernel_.toSplit(looking.split.data() + i * stride_, looking.plain.data() + i * stride_, stride_);
          for (std::size_t k = 0; k < outputCount_; ++k)
            looking.multipliers[i * outputCount_ + k] = multiplierFor(coefficient(looking.first + i, k));
        });
    }
    if (step >= 2) multiplyTasks(multiplying, tasks);
    workers_.run(tasks);
  }
}

void Pass::finish() {
  Buffer plain(stride_);
  for (std::size_t k = 0; k < outputCount_; ++k) {
    kernel_.fromSplit(plain.data(), output(k), stride_);
    std::copy(plain.data(), plain.data() + stride_, output(k));
  }
}

}  // namespace par2
