/*
 * Runs numbered jobs at once on threads and hands a job's exception back to the caller.
 * RunOnWorkers builds on RunInParallel, making each worker one of its jobs. Without threads the
 * same jobs run in turn on the caller's thread.
 */
#include "codec/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#if !defined(__EMSCRIPTEN__) && !defined(KORV_CODEC_NO_THREADS)
#define KORV_CODEC_THREADS 1
#include <system_error>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif
#endif

namespace korv::codec {

unsigned UsableCores() {
#if defined(KORV_CODEC_THREADS) && defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
#endif
#if defined(KORV_CODEC_THREADS)
  return std::max(1u, std::thread::hardware_concurrency());
#else
  return 1;
#endif
}

void RunInParallel(unsigned count, const std::function<void(unsigned)>& job) {
  std::vector<std::exception_ptr> thrown(count);
  auto guarded = [&](unsigned k) {
    try {
      job(k);
    } catch (...) {
      // An exception leaving a thread's function would end the program. Each job has a slot of its
      // own, so no lock is needed.
      thrown[k] = std::current_exception();
    }
  };
#if defined(KORV_CODEC_THREADS)
  std::vector<std::thread> helpers;
  for (unsigned k = 1; k < count; ++k) {
    try {
      helpers.emplace_back(guarded, k);
    } catch (const std::system_error&) {
      guarded(k);  // no thread to be had: done here, in turn
    }
  }
  if (count > 0) guarded(0);
  for (std::thread& helper : helpers) helper.join();
#else
  for (unsigned k = 0; k < count; ++k) guarded(k);
#endif
  for (const std::exception_ptr& e : thrown) {
    if (e) std::rethrow_exception(e);
  }
}

void RunOnWorkers(unsigned count, unsigned workers,
                  const std::function<void(unsigned job, unsigned worker)>& job) {
  std::atomic<unsigned> next{0};
  RunInParallel(std::min(count, workers), [&](unsigned worker) {
    // The atomic step gives each job number to one worker only.
    for (unsigned k = next++; k < count; k = next++) job(k, worker);
  });
}

}  // namespace korv::codec
