// Brent's root finder against GSL's Brent solver on a table of brackets: smooth, steep, flat (a multiple
// root) and with the root at an end of the bracket.
#include "BrentRoot.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_roots.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

struct RootCase
{
    char const* what;
    double end; // the bracket is [0, end]
    std::function<double(double)> f;
};

const RootCase CASES[] = {
    {"cubic with one real root", 2.0, [](double x) { return (x - 0.3) * (x * x + 1.0); }},
    {"exponential", 1.0, [](double x) { return std::exp(x) - 2.0; }},
    {"steep step", 1.0, [](double x) { return std::tanh(1e3 * (x - 0.7)); }},
    {"triple root: flat near it", 1.0, [](double x) { return std::pow(x - 0.55, 3); }},
    {"root at the bracket's end", 3.0, [](double x) { return x * x - 9.0; }},
    {"tiny bracket, as under huge loads", 1e-9, [](double x) { return std::sin(1e9 * x - 1.0); }},
    {"a polynomial's sign changes once, with a near pair outside", 1.0,
     [](double x) { return (x - 0.4) * ((x - 1.2) * (x - 1.2) + 1e-6); }},
};

struct SolverDeleter
{
    void operator()(gsl_root_fsolver* solver) const { gsl_root_fsolver_free(solver); }
};

double gslBrentRoot(RootCase const& c, double tolerance)
{
    gsl_function function;
    function.function = [](double x, void* params) { return (*static_cast<RootCase const*>(params)).f(x); };
    function.params = const_cast<RootCase*>(&c);
    std::unique_ptr<gsl_root_fsolver, SolverDeleter> solver(gsl_root_fsolver_alloc(gsl_root_fsolver_brent));
    gsl_root_fsolver_set(solver.get(), &function, 0.0, c.end);
    for (int iteration = 0; iteration < 500; ++iteration) {
        if (gsl_root_fsolver_iterate(solver.get()) != GSL_SUCCESS)
            break;
        if (gsl_root_test_interval(gsl_root_fsolver_x_lower(solver.get()), gsl_root_fsolver_x_upper(solver.get()),
                                   tolerance, 0.0)
            == GSL_SUCCESS)
            break;
    }
    return gsl_root_fsolver_root(solver.get());
}

TEST(BrentRoot, MatchesGslBrentOnEveryBracket)
{
    for (RootCase const& c : CASES) {
        // The certified method asks for 1e-14 relative to the arc length; here relative to the bracket.
        double const tolerance = 1e-14 * c.end;
        double const expected = gslBrentRoot(c, tolerance / 4.0);
        // Both stop within their tolerance of the root, up to rounding of the root itself.
        EXPECT_NEAR(brentRoot(c.f, c.end, tolerance), expected,
                    tolerance + 8.0 * std::numeric_limits<double>::epsilon() * std::fabs(expected))
            << c.what;
    }
}

} // namespace
