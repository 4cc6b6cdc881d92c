// Opening a regular file, and whole reads and writes at an offset, retried when a signal
// interrupts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

// Opens `path` with `flags` (O_RDONLY or O_RDWR; close-on-exec is added) only when it names a
// regular file, and returns the descriptor in blocking mode, or -1. A FIFO, socket, device or
// folder named like a file is refused without waiting: the open itself does not block (a
// FIFO without a writer would hold it until one comes). `st`, when given, receives the
// file's status.
int OpenRegularFile(const char* path, int flags, struct stat* st = nullptr);

// Reads until `n` bytes, the end of the file or an error; returns the bytes read.
size_t ReadFileAt(int fd, void* buf, size_t n, int64_t pos);

// Writes all `n` bytes at `pos`; false when the file takes fewer (full disk, size limit).
bool WriteFileAt(int fd, const void* buf, size_t n, int64_t pos);
