#pragma once

// Hands the heap's free pages back to the system, so that large buffers freed after use (decoded video
// frames) lower the resident size and are not only kept for later allocations. Does nothing where the
// C library has no such call.
void releaseFreeMemoryToSystem();
