// Work spread over the cores the process may run on, where the codec is
// built with threads (KORV_CODEC_THREADS, on by default; a WebAssembly
// module, which has no threads without shared memory, and a build with
// the option off do everything on the caller's thread).
#pragma once

#include <functional>

namespace korv::codec {

// The threads the process may run on (its CPU affinity), 1 without threads.
unsigned UsableCores();

// job(0) ... job(count - 1), at once where threads are built in, job(0) on
// the caller's thread; returns when all are done. An exception of a job
// comes out here, after all have ended.
void RunInParallel(unsigned count, const std::function<void(unsigned)>& job);

// job(k, worker) for k from 0 to count - 1 on `workers` threads (the
// caller's one of them), each worker taking the next job when it is done,
// so that jobs of uneven cost even out.
void RunOnWorkers(unsigned count, unsigned workers,
                  const std::function<void(unsigned job, unsigned worker)>& job);

}  // namespace korv::codec
