#include "common/program_heap.h"

#include <new>

#include "common/program_runner.h"
#include "pc/dos/dos.h"

namespace korv {

uint8_t* TakeHeapBlock(uint32_t bytes) {
  ConventionalMemory& memory = ProgramMemory();
  if (bytes > memory.heapFreeBytes) pc::dos::HeapErrorStop();
  auto* block = new (std::nothrow) uint8_t[bytes];
  if (block == nullptr) pc::dos::HeapErrorStop();
  memory.heapFreeBytes -= bytes;
  return block;
}

void GiveBackHeapBlock(uint8_t*& block, uint32_t bytes) {
  if (block == nullptr) return;
  delete[] block;
  block = nullptr;
  ProgramMemory().heapFreeBytes += bytes;
}

uint32_t FreeHeap() {
  return ProgramMemory().heapFreeBytes;
}

}  // namespace korv
