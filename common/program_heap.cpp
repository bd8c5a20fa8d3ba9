#include "common/program_heap.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "common/program_runner.h"
#include "pc/dos/dos.h"

namespace korv {
namespace {

// The blocks taken and not given back belong to the heap, which ends with
// the program as DOS frees a program's memory: a stop from deep inside a
// run, which leaves the holders' frames, loses none of them.
std::vector<std::unique_ptr<uint8_t[]>>& HeldBlocks() {
  static std::vector<std::unique_ptr<uint8_t[]>> blocks;
  return blocks;
}

}  // namespace

uint8_t* TakeHeapBlock(uint32_t bytes) {
  ConventionalMemory& memory = ProgramMemory();
  if (bytes > memory.heapFreeBytes) pc::dos::HeapErrorStop();
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes]);
  if (block == nullptr) pc::dos::HeapErrorStop();
  memory.heapFreeBytes -= bytes;
  HeldBlocks().push_back(std::move(block));
  return HeldBlocks().back().get();
}

void GiveBackHeapBlock(uint8_t*& block, uint32_t bytes) {
  if (block == nullptr) return;
  std::vector<std::unique_ptr<uint8_t[]>>& held = HeldBlocks();
  const auto taken = std::find_if(held.begin(), held.end(), [&](const std::unique_ptr<uint8_t[]>& b) {
    return b.get() == block;
  });
  if (taken != held.end()) held.erase(taken);
  block = nullptr;
  ProgramMemory().heapFreeBytes += bytes;
}

uint32_t FreeHeap() {
  return ProgramMemory().heapFreeBytes;
}

}  // namespace korv
