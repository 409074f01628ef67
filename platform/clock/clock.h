// Time for the main loop: a monotonic clock in seconds and a sleep.
#pragma once

// Seconds since an arbitrary start, never going back.
double MonotonicSeconds();
void SleepMilliseconds(int milliseconds);
