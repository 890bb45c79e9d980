#include "CriticalLength.h"

#include "CertifiedCriticalLength.h"
#include "SolutionSet.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_odeiv2.h>

#include <sys/time.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Integration steps between two looks at the stop flag: a few milliseconds.
constexpr long STOP_CHECK_STEPS = 256;

// GSL's default handler aborts the process; here every status is handled where it is returned.
void silenceGslErrors()
{
    static bool const silenced = [] {
        gsl_set_error_handler_off();
        return true;
    }();
    (void)silenced;
}

struct StepDeleter
{
    void operator()(gsl_odeiv2_step* s) const { gsl_odeiv2_step_free(s); }
};
struct ControlDeleter
{
    void operator()(gsl_odeiv2_control* c) const { gsl_odeiv2_control_free(c); }
};
struct EvolveDeleter
{
    void operator()(gsl_odeiv2_evolve* e) const { gsl_odeiv2_evolve_free(e); }
};

// LU-decomposes the n x n row-major matrix a in place; permutationData has room for n entries.
// Returns the determinant, or its sign when wantSign is set.
double luDeterminant(double* a, size_t n, size_t* permutationData, bool wantSign)
{
    gsl_matrix_view matrix = gsl_matrix_view_array(a, n, n);
    gsl_permutation permutation = {n, permutationData};
    int signum = 0;
    gsl_linalg_LU_decomp(&matrix.matrix, &permutation, &signum);
    return wantSign ? gsl_linalg_LU_sgndet(&matrix.matrix, signum) : gsl_linalg_LU_det(&matrix.matrix, signum);
}

// Determinant of the 6 x 6 matrix whose row k is (a, b) of column k of the state y.
double stabilityDeterminant(double const* y)
{
    double matrix[36];
    for (int k = 0; k < 6; ++k)
        for (int l = 0; l < 6; ++l)
            matrix[6 * k + l] = y[CRITICAL_LENGTH_COLUMN_SIZE * k + l];
    size_t permutationData[6];
    return luDeterminant(matrix, 6, permutationData, false);
}

} // namespace

int64_t getTime()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the ODE system's form: state in, derivative out
void computeDerive(double const* y, double* dydt, double* params)
{
    double const* kInv = params + CLP_K_INV; // kInv[3 * column + row]
    double const v0 = params[CLP_V_HAT], v1 = params[CLP_V_HAT + 1], v2 = params[CLP_V_HAT + 2];
    double const u0 = params[CLP_U], u1 = params[CLP_U + 1], u2 = params[CLP_U + 2];
    double const m0 = params[CLP_M], m1 = params[CLP_M + 1], m2 = params[CLP_M + 2];
    double const n0 = params[CLP_N], n1 = params[CLP_N + 1], n2 = params[CLP_N + 2];

    double const a0 = y[0], a1 = y[1], a2 = y[2];
    double const b0 = y[3], b1 = y[4], b2 = y[5];
    double const c0 = y[6], c1 = y[7], c2 = y[8];
    double const d0 = y[9], d1 = y[10], d2 = y[11];

    // e = d + 1/2 m x b, q = K^-1 e: both K^-1 terms of b' and all three m x K^-1 terms of d' use q.
    double const e0 = d0 + 0.5 * (m1 * b2 - m2 * b1);
    double const e1 = d1 + 0.5 * (m2 * b0 - m0 * b2);
    double const e2 = d2 + 0.5 * (m0 * b1 - m1 * b0);
    double const q0 = kInv[0] * e0 + kInv[3] * e1 + kInv[6] * e2;
    double const q1 = kInv[1] * e0 + kInv[4] * e1 + kInv[7] * e2;
    double const q2 = kInv[2] * e0 + kInv[5] * e1 + kInv[8] * e2;

    // 1/2 [n x (b x v) + v x (b x n)] = (n.v) b - 1/2 (n.b) v - 1/2 (v.b) n
    double const nv = n0 * v0 + n1 * v1 + n2 * v2;
    double const halfNb = 0.5 * (n0 * b0 + n1 * b1 + n2 * b2);
    double const halfVb = 0.5 * (v0 * b0 + v1 * b1 + v2 * b2);

    // a' = a x u + b x v
    dydt[0] = a1 * u2 - a2 * u1 + b1 * v2 - b2 * v1;
    dydt[1] = a2 * u0 - a0 * u2 + b2 * v0 - b0 * v2;
    dydt[2] = a0 * u1 - a1 * u0 + b0 * v1 - b1 * v0;
    // b' = K^-1 d + 1/2 K^-1 (m x b) + b x u
    dydt[3] = q0 + b1 * u2 - b2 * u1;
    dydt[4] = q1 + b2 * u0 - b0 * u2;
    dydt[5] = q2 + b0 * u1 - b1 * u0;
    // c' = c x u
    dydt[6] = c1 * u2 - c2 * u1;
    dydt[7] = c2 * u0 - c0 * u2;
    dydt[8] = c0 * u1 - c1 * u0;
    // d' = d x u + c x v + 1/2 m x (K^-1 d) + 1/2 [n x (b x v) + v x (b x n)] + 1/4 m x (K^-1 (m x b))
    dydt[9] = d1 * u2 - d2 * u1 + c1 * v2 - c2 * v1 + 0.5 * (m1 * q2 - m2 * q1) + nv * b0 - halfNb * v0 - halfVb * n0;
    dydt[10] = d2 * u0 - d0 * u2 + c2 * v0 - c0 * v2 + 0.5 * (m2 * q0 - m0 * q2) + nv * b1 - halfNb * v1 - halfVb * n1;
    dydt[11] = d0 * u1 - d1 * u0 + c0 * v1 - c1 * v0 + 0.5 * (m0 * q1 - m1 * q0) + nv * b2 - halfNb * v2 - halfVb * n2;
}

int stabilityFunction(double /*t*/, double const* y, double* dydt, void* params)
{
    for (int k = 0; k < CRITICAL_LENGTH_STATE_SIZE; k += CRITICAL_LENGTH_COLUMN_SIZE)
        computeDerive(y + k, dydt + k, static_cast<double*>(params));
    return GSL_SUCCESS;
}

char const* criticalLengthMethodName(CriticalLengthMethod method)
{
    return method == CriticalLengthMethod::INTEGRATE ? "integrate" : "certified";
}

bool parseCriticalLengthMethod(char const* name, CriticalLengthMethod& method)
{
    for (CriticalLengthMethod candidate : {CriticalLengthMethod::CERTIFIED, CriticalLengthMethod::INTEGRATE})
        if (std::strcmp(name, criticalLengthMethodName(candidate)) == 0) {
            method = candidate;
            return true;
        }
    return false;
}

double computeCriticalLength(double* params, double ivpAccuracy, double zeroMargin, double maxLength, double maxDet,
                             CriticalLengthMethod method, std::atomic<bool> const* stop, CriticalLengthEnd* end)
{
    return computeCriticalLength(params, ComputationOptions{ivpAccuracy, zeroMargin, maxLength, maxDet}, method, stop,
                                 end);
}

double computeCriticalLength(double* params, ComputationOptions const& options, CriticalLengthMethod method,
                             std::atomic<bool> const* stop, CriticalLengthEnd* end)
{
    CriticalLengthEnd ignored = CriticalLengthEnd::COMPUTED;
    CriticalLengthEnd& ending = end ? *end : ignored;
    if (method == CriticalLengthMethod::INTEGRATE)
        return integrateCriticalLength(params, options, stop, ending);
    return CertifiedCriticalLength(params, options, stop).compute(ending);
}

double integrateCriticalLength(double* params, ComputationOptions const& options, std::atomic<bool> const* stop,
                               CriticalLengthEnd& end)
{
    end = CriticalLengthEnd::COMPUTED;
    if (std::fabs(params[CLP_U]) <= options.zeroMargin && std::fabs(params[CLP_U + 1]) <= options.zeroMargin)
        return -1.0;

    // The (c, d) parts of the six columns start as the 6 x 6 identity, a = b = 0.
    double y[CRITICAL_LENGTH_STATE_SIZE] = {};
    for (int k = 0; k < 6; ++k)
        y[CRITICAL_LENGTH_COLUMN_SIZE * k + 6 + k] = 1.0;
    double const ivpAccuracy = options.ivpAccuracy;
    double const zeroMargin = std::fabs(options.zeroMargin);
    double const maxLength = options.maxLength;
    double const maxDet = options.maxDet;

    silenceGslErrors();
    std::unique_ptr<gsl_odeiv2_step, StepDeleter> step(
        gsl_odeiv2_step_alloc(gsl_odeiv2_step_rk8pd, CRITICAL_LENGTH_STATE_SIZE));
    // Refuses a negative accuracy by returning null.
    std::unique_ptr<gsl_odeiv2_control, ControlDeleter> control(gsl_odeiv2_control_y_new(ivpAccuracy, ivpAccuracy));
    std::unique_ptr<gsl_odeiv2_evolve, EvolveDeleter> evolve(gsl_odeiv2_evolve_alloc(CRITICAL_LENGTH_STATE_SIZE));
    if (!step || !control || !evolve)
        return -1.0;
    gsl_odeiv2_system system = {stabilityFunction, nullptr, CRITICAL_LENGTH_STATE_SIZE, params};

    double s = 0.0;
    double h = 1e-6;
    double prevS = 0.0;
    double prevDet = 0.0;
    for (long steps = 0; s < maxLength; ++steps) {
        if (steps == INTEGRATION_MAX_STEPS) {
            end = CriticalLengthEnd::OVER_WORK_BOUND;
            return -1.0;
        }
        if (stop && steps % STOP_CHECK_STEPS == 0 && stop->load(std::memory_order_relaxed)) {
            end = CriticalLengthEnd::STOPPED;
            return -1.0;
        }
        if (gsl_odeiv2_evolve_apply(evolve.get(), control.get(), step.get(), &system, &s, maxLength, &h, y)
            != GSL_SUCCESS)
            return -1.0;
        double const det = stabilityDeterminant(y);
        // A NaN determinant (non-finite helix data) never compares and would end as "stable up to the
        // maximal length": it is a failed integration.
        if (std::isnan(det))
            return -1.0;
        if (det > maxDet || det < -maxDet)
            return std::numeric_limits<double>::infinity();
        if (std::fabs(det) <= zeroMargin)
            continue;
        if ((prevDet > 0.0 && det < -zeroMargin) || (prevDet < 0.0 && det > zeroMargin))
            return s - (s - prevS) * std::fabs(det) / (std::fabs(prevDet) + std::fabs(det));
        prevS = s;
        prevDet = det;
    }
    return s;
}

void fillRodParameters(SolutionSet const& solutionSet, double* params)
{
    const mathora::Matrix3<double> kInv = solutionSet.getKInv();
    const mathora::Vector3<double> vHat = solutionSet.getVHat();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            params[CLP_K_INV + 3 * column + row] = kInv[column][row];
    for (int k = 0; k < 3; ++k)
        params[CLP_V_HAT + k] = vHat[k];
}

void fillHelixParameters(SolutionSet const& solutionSet, int index, double* params)
{
    // "u1" ... "n3" are the nine consecutive fields that start at U1.
    for (int f = 0; f < 9; ++f)
        params[CLP_U + f] = solutionSet.getData(static_cast<SolutionSet::DataField>(SolutionSet::U1 + f))[index];
}

int64_t computeAllCriticalLengths(SolutionSet& solutionSet, ComputationOptions const& options,
                                  CriticalLengthMethod method)
{
    const int64_t start = getTime();
    double params[CLP_SIZE];
    fillRodParameters(solutionSet, params);
    int const numPoints = solutionSet.getNumPoints();
    for (int i = 0; i < numPoints; ++i) {
        fillHelixParameters(solutionSet, i, params);
        solutionSet.setCriticalLength(i, computeCriticalLength(params, options, method));
    }
    return getTime() - start;
}

double computeDet(double* a, int n)
{
    std::vector<size_t> permutationData(static_cast<size_t>(n));
    return luDeterminant(a, static_cast<size_t>(n), permutationData.data(), false);
}

int computeSgnDet(double* a, int n)
{
    std::vector<size_t> permutationData(static_cast<size_t>(n));
    return static_cast<int>(luDeterminant(a, static_cast<size_t>(n), permutationData.data(), true));
}
