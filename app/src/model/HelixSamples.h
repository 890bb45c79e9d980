#pragma once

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
    // Integration steps taken over the whole centreline.
    unsigned long steps = 0;
};

// Integration steps allowed for one whole centreline. An ordinary helix needs one to three steps per
// sample: 100000 samples (the viewer's largest division) over an arc length of 1000 at |u| = 50 take
// about 300000. Only an extreme strain needs more (|u| of a few hundred thousand over such a length
// would take billions and freeze the viewer for hours); its sampling stops there like a failed step.
// At a fraction of a microsecond per step the bound keeps one centreline within about a second.
unsigned long const MAX_HELIX_STEPS = 1000000;

// Right-hand side of the frame equations, in GSL's form. y = (d1, d2, d3, r) as twelve numbers;
// params points at u (three doubles). f receives dj' = u x dj and r' = d3. Returns 0 (success).
int helixFunction(double s, double const* y, double* f, void* params);

// Integrates the frame equations from the origin with the identity frame (adaptive RKF45, absolute
// tolerance 1e-6) and samples n points at s_i = i * arcLength / n, i = 0 ... n - 1. When a step fails it
// prints "error, return value=<code>" and the samples not reached keep their default values (zero
// vectors, identity frames); so does running out of MAX_HELIX_STEPS (the code of GSL_EMAXITER).
// A negative n gives no samples.
HelixSamples sampleHelix(mathora::Vector3<double> const& u, double arcLength, int n);
