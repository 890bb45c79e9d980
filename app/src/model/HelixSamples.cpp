#include "HelixSamples.h"

#include <mathora/Matrix3.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

#include <cstdio>
#include <memory>

using mathora::Matrix3;
using mathora::Quaternion;
using mathora::Vector3;

namespace {

int const STATE_SIZE = 12;
double const INITIAL_STEP = 1e-6;
double const ABSOLUTE_TOLERANCE = 1e-6;
double const RELATIVE_TOLERANCE = 0.0;

struct DriverDeleter
{
    void operator()(gsl_odeiv2_driver* driver) const { gsl_odeiv2_driver_free(driver); }
};

// A failed step is reported by its status here; GSL's default handler would abort the process.
void silenceGslErrors()
{
    static bool const silenced = [] {
        gsl_set_error_handler_off();
        return true;
    }();
    (void)silenced;
}

Vector3<double> director(double const* y, int j)
{
    return Vector3<double>(y + 3 * j);
}

// Advances the driver to the arc length target within what is left of the centreline's step budget,
// counting the steps taken. GSL's driver takes one step beyond its limit before it reports it, and
// a limit of 0 would mean none.
int advanceWithinBudget(gsl_odeiv2_driver* driver, double* s, double target, double* y, unsigned long& steps)
{
    if (steps + 1 >= MAX_HELIX_STEPS)
        return GSL_EMAXITER;
    gsl_odeiv2_driver_set_nmax(driver, MAX_HELIX_STEPS - steps - 1);
    int const status = gsl_odeiv2_driver_apply(driver, s, target, y);
    steps += driver->n;
    return status;
}

} // namespace

int helixFunction(double, double const* y, double* f, void* params)
{
    Vector3<double> const u(static_cast<double const*>(params));
    f[9] = y[6];
    f[10] = y[7];
    f[11] = y[8];
    Matrix3<double> const derivatives = u.crossMatrix()
                                        * Matrix3<double>(director(y, 0), director(y, 1), director(y, 2));
    derivatives.get(f, f + 3, f + 6);
    return GSL_SUCCESS;
}

HelixSamples sampleHelix(Vector3<double> const& u, double arcLength, int n)
{
    HelixSamples samples;
    if (n <= 0)
        return samples;
    samples.positions.resize(n);
    samples.firstDirectors.resize(n);
    samples.frames.resize(n);

    double params[3];
    u.get(params);
    double y[STATE_SIZE] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    silenceGslErrors();
    gsl_odeiv2_system system = {helixFunction, nullptr, STATE_SIZE, params};
    std::unique_ptr<gsl_odeiv2_driver, DriverDeleter> driver(gsl_odeiv2_driver_alloc_y_new(
        &system, gsl_odeiv2_step_rkf45, INITIAL_STEP, ABSOLUTE_TOLERANCE, RELATIVE_TOLERANCE));
    if (!driver)
        return samples;

    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        int const status = advanceWithinBudget(driver.get(), &s, i * arcLength / n, y, samples.steps);
        if (status != GSL_SUCCESS) {
            std::printf("error, return value=%d\n", status);
            std::fflush(stdout);
            break;
        }
        Vector3<double> const d1 = director(y, 0);
        samples.frames[i] = Quaternion<double>(Matrix3<double>(d1, director(y, 1), director(y, 2)));
        samples.firstDirectors[i] = d1;
        samples.positions[i] = Vector3<double>(y + 9);
    }
    return samples;
}
