/*
 * Takes time from steady_clock, which wall-clock changes do not affect; sleeps may overrun the
 * requested milliseconds.
 */
#include "platform/clock/clock.h"

#include <chrono>
#include <thread>

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepMilliseconds(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
