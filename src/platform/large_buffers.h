// Big byte buffers that are written once and read whole (a decoded atlas).
//
// Each 4 KiB page of fresh memory costs a page fault when first written, and
// on a virtual machine a fault is dear: a 48 MB image is 12,000 of them.
// These buffers ask the kernel for 2 MiB pages instead (transparent huge
// pages, where the system allows them for memory that asks), a few dozen
// faults for the same image.
#pragma once
#include <cstddef>
#include <cstdint>

// At least `bytes` bytes, freed with std::free; nullptr when out of memory.
uint8_t* allocate_large_buffer(size_t bytes);
