// The program's heap as the runner's memory model counts it: a block taken
// comes off the free heap that ExecDos could give back to DOS, and returns
// to it when given back. The free heap is what a program compares at its
// end with what it had at its start.
#pragma once

#include <cstdint>

namespace korv {

// A block of `bytes`; the run-time heap error stop when the heap is short.
uint8_t* TakeHeapBlock(uint32_t bytes);
// Gives back a block TakeHeapBlock returned, with its size; `block` becomes
// nullptr. A nullptr is let go.
void GiveBackHeapBlock(uint8_t*& block, uint32_t bytes);
uint32_t FreeHeap();

}  // namespace korv
