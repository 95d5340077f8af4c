// A process's resident memory, read from outside it, as the kernel counts it.
#pragma once

#include <sys/types.h>

// VmRSS of /proc/PID/status, in KiB; -1 when it cannot be read.
long residentKib(pid_t pid);

// The median of 21 readings, 47 ms apart. For some 2 ms of every frame a
// driver fills a frame's buffer, mapped afresh for each frame, and resident
// memory is up to a buffer's size lower. Readings a whole number of frames
// apart (a tenth of a second is six at 60 a second) would all fall in the
// same part of the frame, that one too; 47 ms is not, and 21 of them cover
// the frame's parts some four times over.
long typicalResidentKib(pid_t pid);
