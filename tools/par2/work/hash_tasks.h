#pragma once
// The hashes of a batch as tasks for the workers: every stream (a slice, a piece's bytes
// in the batch) is a job, and jobs of about one length share a task and go through the MD5
// kernel's lanes side by side, however few they are. A job longer than twice a lane's
// share of all and than twice the average (a piece that spans most of the batch) goes
// alone, in the one-lane code: in a lane of many it would wait for every other lane's
// step, and it is the chain the other tasks wait for.
#include <cstdint>
#include <vector>

#include "par2/hashes/md5_streams.h"
#include "par2/work/workers.h"

namespace par2 {

struct HashJob {
  std::vector<Md5Part> parts;  // all for one stream, in order
  // Where given, the CRC-32 of crcLength bytes from crcData, worked out in the same task.
  std::uint32_t* crc = nullptr;
  const std::uint8_t* crcData = nullptr;
  std::size_t crcLength = 0;
  std::uint64_t bytes() const;
};

// Adds tasks that run every job, for threads workers.
void addHashTasks(std::vector<HashJob> jobs, unsigned threads, std::vector<Task>& tasks);

// One task that runs every job: in the lanes where there are more than two, otherwise one
// after the other in the one-lane code, which is faster for a stream than any lane.
Task hashTask(std::vector<HashJob> jobs);

}  // namespace par2
