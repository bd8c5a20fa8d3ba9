// A child program for the runner's tests: writes its arguments, one a
// line, to the file named by RUNNER_PROBE_OUT and exits with the code
// given by RUNNER_PROBE_EXIT, or ends by the signal RUNNER_PROBE_SIGNAL.
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* out = std::getenv("RUNNER_PROBE_OUT")) {
    if (FILE* f = std::fopen(out, "w")) {
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fclose(f);
    }
  }
  if (const char* signal = std::getenv("RUNNER_PROBE_SIGNAL")) std::raise(std::atoi(signal));
  const char* code = std::getenv("RUNNER_PROBE_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
