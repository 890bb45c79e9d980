#pragma once

#include "CriticalLength.h"

#include <atomic>
#include <complex>
#include <optional>

// Critical length of one helix by the certified method. The linear system y' = A y has a constant
// matrix A, so it is propagated exactly by exp(hA). Six columns form a Lagrangian frame Y = [X; U]
// (X: positions a, b; U: momenta c, d), kept orthonormal, with log|det X| carried as a logarithm so that
// growing solutions lose no digits. Conjugate points (zeros of det X) are counted by a Maslov-type phase:
// Theta = 2 arg det(U + iX), lifted continuously, minus the principal eigenphases of the frame, is 2 pi
// times the number of conjugate points passed. The count certifies the first root, even of a close
// pair; bisection and Brent's method then locate it to about 1e-14 relative.
//
// Steps are capped at h_top = 8 / ||A||_1: longer ones can alias the lifted phase by 2 pi near roots.
// Through stretches without roots (long arcs of growing solutions) twice that step is taken, from a
// counted frame on: a segment holding such a step is kept only when its count is 0 and det X kept its
// sign (an aliased phase changes the count's parity); otherwise it is computed again with capped steps.
//
// Two position/momentum pairs are scaled symplectically first where their couplings are far weaker than
// the solutions' rate (huge loads, nearly straight helices), so that X is not nearly singular along the
// whole arc (see strengthenWeakPairs).
//
// Results: -1 for a straight rod (|u1|, |u2| within the zero margin) or unusable data; the first
// conjugate point; +infinity when |det X| passes the maximal determinant before any conjugate point; the
// maximal length when neither happens before it. A node whose count cannot be certified where the
// answer depends on it gets -1 and ends as OVER_WORK_BOUND, never a length that is not certified.
class CertifiedCriticalLength
{
public:
    // Work bound: propagation steps per node. A normal node needs a few hundred; a stiff rod
    // (a huge ||A||) would need millions. A node over the bound gets -1 and ends as OVER_WORK_BOUND.
    static long const MAX_STEPS = 100000;

    // params: the 21-value parameter block of one helix; options: the zero margin, maximal length and
    // maximal determinant are read (the IVP accuracy serves the integrating method only). stop: checked at every step
    // and every substep of the root search; when it reads true the computation ends at once with -1 and STOPPED. May be
    // null.
    CertifiedCriticalLength(double const* params, ComputationOptions const& options, std::atomic<bool> const* stop);

    // The critical length as described above; end tells whether it was computed, stopped or over the bound.
    double compute(CriticalLengthEnd& end);

private:
    static int const N = 12;      // rows of a column (a, b, c, d)
    static int const COLUMNS = 6; // columns of the frame
    static int const LEVELS = 8;  // dyadic step sizes h_top * 2^(l - 7)
    // Levels above h_top, taken only through stretches without roots (see isRootFree).
    static int const EXTENDED_LEVELS = 1;
    static int const ALL_LEVELS = LEVELS + EXTENDED_LEVELS;
    static int const SEGMENT = 64;      // frames kept between two counts
    static int const TAYLOR_TERMS = 24; // most terms of the polynomial a root is located on

    // The frame at one arc length, with everything the lifting and counting need.
    struct Frame
    {
        double s;
        double y[N * COLUMNS];     // orthonormal columns, column after column
        double logScale;           // log|det X_true| - log|det X of y|
        double detX;               // det of the position block of y
        std::complex<double> detZ; // det(U + iX), of modulus 1
        double rate;               // tr(y^T S y): d/ds arg det Z
        double theta;              // 2 arg det Z, lifted continuously from 0 at s = 0
        int level;                 // dyadic level of the step that ended here; -1 for any other step
        double logDetX() const;
    };

    void buildSystem(double const* params);
    // Symplectic scaling of positions and momenta that balances the off-diagonal blocks of A.
    void balance();
    // Symplectic scalings of the positions a, and of a.e along the rod's axis e, whose couplings can be
    // far weaker than the solutions' rate (huge loads; nearly straight helices).
    void strengthenWeakPairs(double const* u, double const* vHat);
    // Positions a (all, or only a.axis for an axis) times factor, their momenta c divided by it.
    void scalePair(double const* axis, double factor);
    // (I + (factor - 1) P) A on the three rows from offset, or A (I + (factor - 1) P) on those columns;
    // P = axis axis^T, or I without an axis.
    void scaleLines(double const* axis, int offset, double factor, bool rows);
    bool isSystemFinite() const;
    // exp(hA), column-major 12 x 12.
    void exponential(double h, double* e) const;
    // Completes a frame whose y, s and logScale are set, lifting Theta from the frame before it.
    void completeFrame(Frame const& before, Frame& frame) const;
    // The lifting part of that: det Z, the rate and Theta, for a frame whose detX is set as well.
    void lift(Frame const& before, Frame& frame) const;
    // The upper-triangle 3 x 3 blocks of S with a non-zero entry, into rateBlocks.
    void findRateBlocks();
    double rateOf(double const* y) const;
    // Phase-lifting correction of a step: the measured change of arg det Z minus the trapezoidal
    // prediction from the rates, brought into [-pi, pi].
    static double liftCorrection(Frame const& before, Frame const& after);
    // Conjugate points in (0, frame.s]; -1 when the frame sits (almost) on one and the count must wait.
    int count(Frame const& frame) const;
    // The frame at from.s + t, orthonormalised: by the exponential of the given level (t is then its step),
    // or for level -1 by the Taylor series in substeps.
    void advance(Frame const& from, double t, int level, Frame& out) const;
    // The same up to detX, without the lifting (detZ, rate and theta are left as they were).
    void advancePositions(Frame const& from, double t, int level, Frame& out) const;
    void propagateTaylor(double const* from, double t, double* out) const;
    bool stopRequested() const;

    // The method's steps (see compute): the dyadic step sizes and their exponentials E_l = E_(l-1)^2;
    // the start frame [0; I] at s = 0; then the propagation until the result is certain.
    void prepareSteps();
    // exponentials[level] = exponentials[level - 1]^2.
    void squareExponential(int level);
    void startFrame(Frame& start) const;
    double propagate(double logMaxDet, CriticalLengthEnd& end);
    // Fills next with the step of the given level from current, cut at the maximal length (that last step
    // by an exponential of its own); returns the step's length.
    double proposeStep(Frame const& current, int level, Frame& next);
    // Step control by the lifting correction of a step of length h: true rejects it, with level lowered to
    // one whose step is shorter; otherwise level rises after a step whose correction was small.
    bool rejectStep(double correction, double h, int& level) const;
    // Whether frame, accepted after before as the segment's frames-th, is counted: det X changed sign,
    // log|det X| passed the bound, frame stands at the maximal length, or the count interval is over.
    bool isCheckpoint(Frame const& before, Frame const& frame, int frames, double logMaxDet) const;
    // The result when the count at the segment's last frame decides it; otherwise none, and a segment
    // without roots restarts from its last frame.
    std::optional<double> resultAtCheckpoint(int& frames, int roots, double logMaxDet, CriticalLengthEnd& end);
    // Whether a segment whose last frame counts roots (from 0 at its first) certainly holds no root: the
    // condition on which its steps above h_top are kept.
    bool isRootFree(int frames, int roots) const;
    // Keeps the first, every second and the last frame of a full segment; returns their number.
    int thinSegment(int frames);
    // The first conjugate point in the segment's frames (the first has count 0, the last count total, -1
    // when unknown); -1 if no frame holds one.
    double firstRootInSegment(int frames, int total);
    // The first conjugate point between lo (count 0) and hi (count countHi >= 1); level: the dyadic level
    // whose step is the bracket's width, -1 for none.
    double firstRootBetween(Frame lo, Frame hi, int countHi, int level);
    // The result when the frame at the maximal length (the last of the segment's frames) has no count.
    double resultAtUncountedEnd(int frames, double logMaxDet, CriticalLengthEnd& end);
    // -1, ending as stopped, or as uncertified (counted with the nodes over the work bound).
    static double stopped(CriticalLengthEnd& end);
    static double uncertified(CriticalLengthEnd& end);
    // The single simple root between lo and hi (signs of det X differ).
    double locateSimpleRoot(Frame const& lo, Frame const& hi) const;

    double zeroMargin;
    double maxLength;
    double maxDet;
    std::atomic<bool> const* stop;
    bool straight = false;
    double a[N * N];        // the system matrix, row-major
    double aColumns[N * N]; // the same, column-major
    double sMatrix[N * N];  // S = -J A, symmetric
    struct Block
    {
        int row, column; // of the block's first entry
    };
    Block rateBlocks[10]; // the upper triangle's non-zero 3 x 3 blocks of S
    int rateBlockCount = 0;
    double norm1 = 0.0;         // largest column sum of |A|
    double startLogScale = 0.0; // log|det X_true| - log|det X| of the start frame in scaled variables
    double stepSize[ALL_LEVELS];
    double exponentials[ALL_LEVELS][N * N]; // column-major
    int readyLevels = 0;                    // exponentials computed so far
    int topLevel = LEVELS - 1;              // the highest level the step control may take now
    bool segmentExtended = false;           // the segment holds a step above h_top
    double endExponential[N * N];           // of the last step, to the maximal length; column-major
    Frame segment[SEGMENT];
};
