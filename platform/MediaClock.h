#pragma once

// The clock that live layer animations begin on: seconds of a monotonic clock since the process started. A live
// view renders its layer tree at this time.
double currentMediaTime();
