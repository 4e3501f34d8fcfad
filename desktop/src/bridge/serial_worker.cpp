/*
 * Passes jobs from the posting threads to one background thread through a queue and a stop flag,
 * both guarded by one mutex.
 */
#include "bridge/serial_worker.h"

#include <utility>

namespace tavrin::desktop {

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() { stop(); }

void SerialWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void SerialWorker::stop() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  ready_.notify_one();
  dropped.clear();  // outside the lock, before the running job is waited for
  if (thread_.joinable()) thread_.join();
}

void SerialWorker::run() {
  for (;;) {
    // Declared outside the locked block, so the job runs and its captures are destroyed with the
    // mutex free.
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace tavrin::desktop
