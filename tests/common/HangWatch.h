#pragma once

// A test case that hangs would end its whole program at CTest's timeout without a name. Past the limit
// (QUORLANE_TEST_HANG_SECONDS, ten minutes by default) the case is named, every thread's stack is printed (where
// gdb is installed) and the program aborts.
void installHangWatch();
