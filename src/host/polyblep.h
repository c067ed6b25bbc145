// The PolyBLEP residual that rounds off a step of a naive square wave, shared
// by the WAV recorder and the window's speaker so both sound alike.
#pragma once

namespace host {

// t: the phase since the step, dt: the phase advance per sample (both in periods).
inline double Blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace host
