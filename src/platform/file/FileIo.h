// Whole reads and writes at an offset, retried when a signal interrupts them.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads until `n` bytes, the end of the file or an error; returns the bytes read.
size_t ReadFileAt(int fd, void* buf, size_t n, int64_t pos);

// Writes all `n` bytes at `pos`; false when the file takes fewer (full disk, size limit).
bool WriteFileAt(int fd, const void* buf, size_t n, int64_t pos);
