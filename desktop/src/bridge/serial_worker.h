#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrin::desktop {

// One background thread that runs the jobs posted to it one at a time, in the
// order posted, so that whatever they use is used from one thread at a time.
// `stop` (and the destructor) drops the jobs not yet started, waits for the
// one running and ends the thread; a job posted after it is dropped.
class SerialWorker {
 public:
  using Job = std::function<void()>;

  SerialWorker();
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // From any thread but the worker's own.
  void post(Job job);
  void stop();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest is in place
};

}  // namespace tavrin::desktop
