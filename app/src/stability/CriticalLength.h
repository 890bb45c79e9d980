#pragma once

#include "ComputationOptions.h"

#include <atomic>
#include <cstdint>

class SolutionSet;

// Critical length of an equilibrium helix: the arc length at which the helix stops being stable.
// The linearised equilibrium equations along the helix are solved for six independent solutions;
// the first sign change of the determinant built from them marks the critical length.
// Two methods: the certified one (exact propagator and a counted phase, CertifiedCriticalLength) is the
// default; the integrating one (adaptive Runge-Kutta, sign tested at step ends) stays for comparison.
enum class CriticalLengthMethod { CERTIFIED = 0, INTEGRATE = 1 };

// How one node's computation ended. Both STOPPED and OVER_WORK_BOUND give the length -1.
enum class CriticalLengthEnd { COMPUTED, STOPPED, OVER_WORK_BOUND };

// The method's name on command lines and in files ("certified", "integrate"), and back; false if unknown.
char const* criticalLengthMethodName(CriticalLengthMethod method);
bool parseCriticalLengthMethod(char const* name, CriticalLengthMethod& method);

// Layout of the 21-double parameter block that describes one helix (the ODE system's params).
enum CriticalLengthParams {
    CLP_K_INV = 0, // K^-1, column by column (9 values)
    CLP_V_HAT = 9, // vHat (3 values)
    CLP_U = 12,    // u of the helix (3 values)
    CLP_M = 15,    // m of the helix (3 values)
    CLP_N = 18,    // n of the helix (3 values)
    CLP_SIZE = 21
};

// One column of the linear system: four 3-vectors a, b, c, d.
constexpr int CRITICAL_LENGTH_COLUMN_SIZE = 12;
// Six columns integrated at once.
constexpr int CRITICAL_LENGTH_STATE_SIZE = 6 * CRITICAL_LENGTH_COLUMN_SIZE;

// Wall-clock time in microseconds since the epoch, from the time-of-day clock.
int64_t getTime();

// Right-hand side of the linear system for one column.
// In: y (12 values: a, b, c, d), params (the 21-value parameter block). Out: dydt (12 values).
void computeDerive(double const* y, double* dydt, double* params);

// The ODE system in GSL's form: computeDerive on each of the six columns of y (72 values).
// Does not depend on t; always returns 0 (GSL_SUCCESS).
int stabilityFunction(double t, double const* y, double* dydt, void* params);

// Critical length of the helix described by params, by the chosen method (ivpAccuracy serves the
// integrating method only). Returns -1 when the first two components of u lie within the zero margin
// or the computation fails, +infinity when |det| exceeds maxDet before any sign change, maxLength when
// the determinant keeps its sign up to maxLength, and otherwise the arc length of the first sign change.
// stop (may be null) is polled during the computation: once it reads true the result is -1 within a
// fraction of a millisecond. end (may be null) receives how the computation ended.
double computeCriticalLength(double* params, double ivpAccuracy, double zeroMargin, double maxLength, double maxDet,
                             CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED,
                             std::atomic<bool> const* stop = nullptr, CriticalLengthEnd* end = nullptr);
// The same with the options named: what the programs call.
double computeCriticalLength(double* params, ComputationOptions const& options,
                             CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED,
                             std::atomic<bool> const* stop = nullptr, CriticalLengthEnd* end = nullptr);

// Work bound of the integrating method: adaptive steps per node (a normal node takes at most a few
// thousand; a stiff rod would take many millions). A node over it gives -1 and OVER_WORK_BOUND.
constexpr long INTEGRATION_MAX_STEPS = 200000;

// The integrating method: adaptive rk8pd integration of the six columns; the sign of the raw determinant
// is tested after every step (values within the zero margin ignored) and the crossing interpolated
// linearly. Results as computeCriticalLength.
double integrateCriticalLength(double* params, ComputationOptions const& options, std::atomic<bool> const* stop,
                               CriticalLengthEnd& end);

// Entries 0-11 of the parameter block: K^-1 and vHat of the solution set's rod.
void fillRodParameters(SolutionSet const& solutionSet, double* params);
// Entries 12-20 of the parameter block: the fields "u1" ... "n3" of point index (a valid index).
void fillHelixParameters(SolutionSet const& solutionSet, int index, double* params);

// Computes and stores the critical length of every point of the solution set, one after the other.
// Returns the elapsed wall-clock time in microseconds.
int64_t computeAllCriticalLengths(SolutionSet& solutionSet, ComputationOptions const& options,
                                  CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED);

// Determinant (or its sign: -1, 0, 1) of the n x n row-major matrix a; a is LU-decomposed in place.
double computeDet(double* a, int n);
int computeSgnDet(double* a, int n);
