#include "par2/work/hash_tasks.h"

#include <algorithm>
#include <memory>

#include "par2/hashes/crc32.h"

namespace par2 {

std::uint64_t HashJob::bytes() const {
  std::uint64_t total = 0;
  for (const Md5Part& part : parts) total += part.length;
  return total;
}

namespace {

void runJobs(const Md5Kernel& kernel, const std::vector<HashJob>& jobs) {
  std::vector<Md5Part> parts;
  for (const HashJob& job : jobs) parts.insert(parts.end(), job.parts.begin(), job.parts.end());
  addParts(kernel, parts);
  for (const HashJob& job : jobs)
    if (job.crc != nullptr) *job.crc = crc32Of(job.crcData, job.crcLength);
}

}  // namespace

void addHashTasks(std::vector<HashJob> jobs, unsigned threads, std::vector<Task>& tasks) {
  if (jobs.empty()) return;
  const Md5Kernel& kernel = bestMd5Kernel();
  std::uint64_t total = 0;
  for (const HashJob& job : jobs) total += job.bytes();
  // Longer than twice a lane's share of the whole, and than twice the others on average:
  // alone, and on the critical path. Jobs of about one length share the lanes however
  // few they are: seven slices of 1 MiB go through seven lanes at once faster than one
  // after the other in the one-lane code.
  const std::uint64_t average = total / jobs.size();
  std::vector<HashJob> rest;
  for (HashJob& job : jobs) {
    if (kernel.lanes > 1 && job.bytes() * kernel.lanes > 2 * total && job.bytes() > 2 * average) {
      auto alone = std::make_shared<std::vector<HashJob>>(1, std::move(job));
      tasks.push_back([alone] { runJobs(kMd5Scalar, *alone); });
    } else {
      rest.push_back(std::move(job));
    }
  }
  if (rest.empty()) return;
  const std::size_t wanted = (rest.size() + kernel.lanes - 1) / kernel.lanes;
  const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(wanted, threads));
  // The longest first, each to the task with the fewest bytes so far.
  std::sort(rest.begin(), rest.end(), [](const HashJob& a, const HashJob& b) { return a.bytes() > b.bytes(); });
  std::vector<std::vector<HashJob>> groups(count);
  std::vector<std::uint64_t> load(count, 0);
  for (HashJob& job : rest) {
    const std::size_t g = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[g] += job.bytes();
    groups[g].push_back(std::move(job));
  }
  for (std::vector<HashJob>& group : groups) {
    auto held = std::make_shared<std::vector<HashJob>>(std::move(group));
    tasks.push_back([held, &kernel] { runJobs(held->size() == 1 ? kMd5Scalar : kernel, *held); });
  }
}

Task hashTask(std::vector<HashJob> jobs) {
  auto held = std::make_shared<std::vector<HashJob>>(std::move(jobs));
  return [held] { runJobs(held->size() > 2 ? bestMd5Kernel() : kMd5Scalar, *held); };
}

}  // namespace par2
