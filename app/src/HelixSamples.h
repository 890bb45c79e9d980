#ifndef QUELMAR_HELIXSAMPLES_H
#define QUELMAR_HELIXSAMPLES_H

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <vector>

// The framed centreline of a rod of constant strain u, sampled at equal arc-length steps.
struct HelixSamples
{
    std::vector<mathora::Vector3<double>> positions;
    // The first director d1 at each sample (the ribbon's direction).
    std::vector<mathora::Vector3<double>> firstDirectors;
    // The rotation turning the coordinate axes into (d1, d2, d3) at each sample.
    std::vector<mathora::Quaternion<double>> frames;
};

// Right-hand side of the frame equations, in GSL's form. y = (d1, d2, d3, r) as twelve numbers;
// params points at u (three doubles). f receives dj' = u x dj and r' = d3. Returns 0 (success).
int helixFunction(double s, double const* y, double* f, void* params);

// Integrates the frame equations from the origin with the identity frame (adaptive RKF45, absolute
// tolerance 1e-6) and samples n points at s_i = i * arcLength / n, i = 0 ... n - 1. When a step fails it
// prints "error, return value=<code>" and the samples not reached keep their default values (zero
// vectors, identity frames). A negative n gives no samples.
HelixSamples sampleHelix(mathora::Vector3<double> const& u, double arcLength, int n);

#endif
