/*
 * Holds, for a rod's stiffness K and reference strains uHat and vHat, the mesh of helical
 * equilibria over two parameters, and the physical fields computed at each node. The two
 * parametrizations, hyperboloid and mu1-mu2, give each node's parameters and strain u. computeData
 * runs updateData on every node, possibly split by rows across workers, keeps each field's minimum
 * and maximum, and finds whether the mesh closes on itself. Nodes are stored row by row at
 * (vDiv+1)*i+j. The critical-length field is not computed here: it is set node by node through
 * setCriticalLength, possibly from another thread, or read from a computation file whose header
 * saveComputationParameters writes. A configuration copy has no fields until its first
 * computeData.
 */
#include "SolutionSet.h"

#include "HyperboloidParametrization.h"
#include "Mu1Mu2Parametrization.h"

#include <mathora/Tolerance.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <istream>
#include <limits>
#include <locale>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

const std::string SolutionSet::DATA_FIELD_NAMES[NUM_DATA_FIELDS] = {"u1",
                                                                    "u2",
                                                                    "u3",
                                                                    "m1",
                                                                    "m2",
                                                                    "m3",
                                                                    "n1",
                                                                    "n2",
                                                                    "n3",
                                                                    "energy density",
                                                                    "critical length",
                                                                    "axial force",
                                                                    "axial moment",
                                                                    "theta",
                                                                    "rise",
                                                                    "mu1",
                                                                    "mu2",
                                                                    "Lagrangian",
                                                                    "dual energy density",
                                                                    "lambda1",
                                                                    "lambda2",
                                                                    "dual Lagrangian"};

namespace {

// Marks a value that is not defined at a node. Range comparisons are false for NaN, so it never
// enters a range.
double const NOT_AVAILABLE = std::numeric_limits<double>::quiet_NaN();
// Two mesh nodes closer than this in every strain component are the same point.
double const CLOSURE_TOLERANCE = 1e-8;
// A critical length of exactly this value means "not computed" in files.
double const NO_CRITICAL_LENGTH = -1;
// 4 parameter bounds, 9 entries of K, then 3 components each of uHat and vHat (see
// getComputationParameters).
int const NUM_COMPUTATION_PARAMETERS = 19;
// Share of a parameter range by which a node may miss a bound through rounding and still lie inside.
double const RANGE_SLACK = 1e-9;

double dot(double const* a, double const* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(double const* a, double const* b, double* result)
{
    result[0] = a[1] * b[2] - a[2] * b[1];
    result[1] = a[2] * b[0] - a[0] * b[2];
    result[2] = a[0] * b[1] - a[1] * b[0];
}

// Reads one critical length as the file writer wrote it. Besides plain numbers this takes "inf"
// (a length that is stable beyond the maximal determinant) and "nan", which operator>> refuses;
// without them one such node would make the rest of the file unreadable.
bool readCriticalLengthValue(std::istream& is, double& value)
{
    std::string token;
    if (!(is >> token))
        return false;
    for (char& c : token)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The sign is taken apart only to recognise the words, so "-INF" gives minus infinity and
    // "+nan" gives NaN.
    std::string magnitude = token[0] == '+' || token[0] == '-' ? token.substr(1) : token;
    double sign = token[0] == '-' ? -1.0 : 1.0;
    if (magnitude == "inf" || magnitude == "infinity") {
        value = sign * std::numeric_limits<double>::infinity();
        return true;
    }
    if (magnitude == "nan") {
        value = NOT_AVAILABLE;
        return true;
    }
    // Plain numbers are parsed from the whole token in the classic locale. The peek check rejects
    // trailing characters, so "1.5x" fails rather than reading 1.5.
    std::istringstream number(token);
    number.imbue(std::locale::classic());
    double parsed;
    if (!(number >> parsed) || number.peek() != std::char_traits<char>::eof())
        return false;
    value = parsed;
    return true;
}

// Out-of-range fields map to the nearest valid one: -1 gives the first field, and a value past the
// end gives the last.
SolutionSet::DataField clampField(SolutionSet::DataField f)
{
    return static_cast<SolutionSet::DataField>(
        std::min(std::max(static_cast<int>(f), 0), SolutionSet::NUM_DATA_FIELDS - 1));
}

// The critical-length field and its range are written by the compute thread while the GUI thread
// reads them: whole doubles, relaxed atomic accesses.
void storeShared(double& slot, double value)
{
    __atomic_store(&slot, &value, __ATOMIC_RELAXED);
}

double loadShared(double const& slot)
{
    double value;
    __atomic_load(&slot, &value, __ATOMIC_RELAXED);
    return value;
}

} // namespace

bool SolutionSet::isParametrizValid(ParametrizType type)
{
    return type >= 0 && type < NUM_PARAMETRIZ;
}

bool SolutionSet::isDataFieldCorrect(DataField field)
{
    return field >= 0 && field < NUM_DATA_FIELDS;
}

bool SolutionSet::isError(ParamStatus status)
{
    // The cast to unsigned makes negative values count as errors as well as those above PS_FIXED.
    return static_cast<unsigned>(status) > PS_FIXED;
}

bool SolutionSet::isCorrectAndChanged(ParamStatus status)
{
    return status == PS_CORRECT_CHANGED || status == PS_FIXED;
}

// The parametrizations are pushed in this order so that parametrizType indexes them. Fields are
// allocated at the default mesh size and computed at once; allocateMemory throws std::bad_alloc if
// that fails.
SolutionSet::SolutionSet()
    : parametrizType(HYPERBOLOID_PARAMETRIZ), hDiv(DEF_MESH_SIZE), vDiv(DEF_MESH_SIZE), closedAlongH(false),
      closedAlongV(false)
{
    parametrizations.push_back(std::make_unique<HyperboloidParametrization>());
    parametrizations.push_back(std::make_unique<Mu1Mu2Parametrization>());
    mathora::Matrix3<double> K = getK();
    mathora::Vector3<double> uHat = getUHat();
    mathora::Vector3<double> vHat = getVHat();
    getCurrentParametriz()->updateParameters(K, uHat, vHat);
    allocateMemory();
    computeData();
}

// Only the configuration is taken: clones of the parametrizations, the type and the mesh size,
// with no fields. Ranges start at their sentinels and uHatData at NaN until computeData.
SolutionSet::SolutionSet(ConfigurationOf configuration)
    : parametrizType(configuration.source.parametrizType), hDiv(configuration.source.hDiv),
      vDiv(configuration.source.vDiv), closedAlongH(false), closedAlongV(false)
{
    for (auto const& parametrization : configuration.source.parametrizations)
        parametrizations.push_back(parametrization->clone());
    resetFieldRanges();
    std::fill(uHatData, uHatData + NUM_DATA_FIELDS, NOT_AVAILABLE);
}

std::unique_ptr<SolutionSet> SolutionSet::copyConfiguration() const
{
    return std::unique_ptr<SolutionSet>(new SolutionSet(ConfigurationOf{*this}));
}

void SolutionSet::swap(SolutionSet& other) noexcept
{
    std::swap(parametrizations, other.parametrizations);
    std::swap(parametrizType, other.parametrizType);
    std::swap(hDiv, other.hDiv);
    std::swap(vDiv, other.vDiv);
    std::swap(closedAlongH, other.closedAlongH);
    std::swap(closedAlongV, other.closedAlongV);
    std::swap(maxValues, other.maxValues);
    std::swap(minValues, other.minValues);
    std::swap(data, other.data);
    std::swap(uHatData, other.uHatData);
}

SolutionSet::~SolutionSet()
{
    clear();
}

// --- parametrization ---

SolutionSet::ParametrizType SolutionSet::getParametrizType() const
{
    return static_cast<ParametrizType>(parametrizType);
}

void SolutionSet::setParametrizType(ParametrizType type)
{
    // An invalid type is ignored and the current one stays.
    if (isParametrizValid(type))
        parametrizType = type;
}

Parametrization* SolutionSet::getCurrentParametriz() const
{
    return parametrizations[parametrizType].get();
}

std::vector<std::string> SolutionSet::getUsedParametrizNames() const
{
    std::vector<std::string> names;
    for (auto const& parametrization : parametrizations)
        names.push_back(parametrization->getName());
    return names;
}

std::string const& SolutionSet::getParametrizName() const
{
    return getCurrentParametriz()->getName();
}

bool const* SolutionSet::getUsedInputs() const
{
    return getCurrentParametriz()->getUsedInputs();
}

// --- mesh ---

int SolutionSet::getHDiv() const
{
    return hDiv;
}
int SolutionSet::getVDiv() const
{
    return vDiv;
}
int SolutionSet::getNumPoints() const
{
    // Nodes include both ends of each axis: hDiv = vDiv = 3 gives 16.
    return (hDiv + 1) * (vDiv + 1);
}

bool SolutionSet::isMeshSizeAllowed(int h, int v)
{
    // The product is taken in long long so that a large h or v cannot overflow int before it is
    // compared with MAX_NUM_POINTS.
    long long numPoints = (static_cast<long long>(h) + 1) * (static_cast<long long>(v) + 1);
    return h > 0 && v > 0 && numPoints <= MAX_NUM_POINTS;
}

bool SolutionSet::allocateFields(int h, int v, Fields& fields) const
{
    if (!allocateUnfilledFields(h, v, fields))
        return false;
    // Defined contents (not available) until the next computeData.
    int const numPoints = (h + 1) * (v + 1);
    for (auto& field : fields)
        std::fill(field.get(), field.get() + numPoints, NOT_AVAILABLE);
    return true;
}

bool SolutionSet::allocateUnfilledFields(int h, int v, Fields& fields) const
{
    // Old contents are released first. On any failure every field is left empty, never partly
    // allocated.
    for (auto& field : fields)
        field.reset();
    if (!isMeshSizeAllowed(h, v))
        return false;
    int numPoints = (h + 1) * (v + 1);
    for (auto& field : fields) {
        field.reset(new (std::nothrow) double[numPoints]);
        if (!field) {
            for (auto& allocated : fields)
                allocated.reset();
            return false;
        }
    }
    return true;
}

void SolutionSet::releaseFields()
{
    for (auto& field : data)
        field.reset();
}

bool SolutionSet::setMeshParameters(int h, int v)
{
    // At least 3 divisions on each axis. The result is false when the size is unchanged, too large
    // or cannot be allocated, and in those cases the mesh and data stay as they were.
    h = std::max(h, 3);
    v = std::max(v, 3);
    if (h == hDiv && v == vDiv)
        return false;
    // A set without fields (a configuration copy) gets them from computeData, on its thread.
    if (!data[0]) {
        if (!isMeshSizeAllowed(h, v))
            return false;
        hDiv = h;
        vDiv = v;
        return true;
    }
    Fields fields;
    // The new fields are allocated into a local set, so data is replaced only once allocation has
    // succeeded. Its values are NaN until the next computeData.
    if (!allocateFields(h, v, fields))
        return false;
    data = std::move(fields);
    hDiv = h;
    vDiv = v;
    return true;
}

void SolutionSet::getNodeParameters(int index, double& p1, double& p2) const
{
    int i, j;
    // An out-of-range index is clamped to the first or last node.
    getMeshIndices(std::clamp(index, 0, getNumPoints() - 1), i, j);
    getCurrentParametriz()->nodeParameters(i, hDiv, j, vDiv, p1, p2);
}

int SolutionSet::findNearestNode(double p1, double p2, bool& inside) const
{
    Parametrization const* parametrization = getCurrentParametriz();
    // Node parameters are computed from the ranges: the end nodes may miss a bound by rounding.
    double const slack1 = RANGE_SLACK * std::fabs(getPar1Max() - getPar1Min());
    double const slack2 = RANGE_SLACK * std::fabs(getPar2Max() - getPar2Min());
    // Inside means within the ranges widened by the slack, for example by 1e-9 on each side of a
    // range of length 1. The nearest node is found in either case, so a point outside maps to a
    // border node.
    inside = p1 >= getPar1Min() - slack1 && p1 <= getPar1Max() + slack1 && p2 >= getPar2Min() - slack2
             && p2 <= getPar2Max() + slack2;
    // One parameter depends only on i, the other only on j, so each axis is searched on its own.
    int nearestI = 0, nearestJ = 0;
    double bestI = INFINITY, bestJ = INFINITY;
    double q1, q2;
    for (int i = 0; i <= hDiv; ++i) {
        parametrization->nodeParameters(i, hDiv, 0, vDiv, q1, q2);
        // Strict comparison: on a tie the lower index is kept.
        if (std::fabs(q1 - p1) < bestI) {
            bestI = std::fabs(q1 - p1);
            nearestI = i;
        }
    }
    for (int j = 0; j <= vDiv; ++j) {
        parametrization->nodeParameters(0, hDiv, j, vDiv, q1, q2);
        if (std::fabs(q2 - p2) < bestJ) {
            bestJ = std::fabs(q2 - p2);
            nearestJ = j;
        }
    }
    return getDataIndex(nearestI, nearestJ);
}

int SolutionSet::getDataIndex(int i, int j) const
{
    // Row-major by i: with vDiv = 3, node (2, 1) is at 4*2+1 = 9.
    return (vDiv + 1) * i + j;
}

int SolutionSet::getMeshIndices(int index, int& i, int& j) const
{
    // The inverse of getDataIndex. It returns i as well.
    i = index / (vDiv + 1);
    j = index % (vDiv + 1);
    return i;
}

bool SolutionSet::isClosedAlongH() const
{
    return closedAlongH;
}
bool SolutionSet::isClosedAlongV() const
{
    return closedAlongV;
}

int SolutionSet::moveIndex(int index, MoveDirection direction)
{
    int n = vDiv + 1;
    int i = index / n;
    int j = index % n;
    // Along i the move stops at 0 and hDiv. Along j it wraps around: with vDiv = 3, moving back
    // from j = 0 gives j = 3.
    int hBack = std::max(i - 1, 0);
    int hForward = std::min(i + 1, hDiv);
    int vBack = (j + n - 1) % n;
    int vForward = (j + 1) % n;
    switch (direction) {
    case MOVE_H_BACK:
        i = hBack;
        break;
    case MOVE_H_FORWARD:
        i = hForward;
        break;
    case MOVE_V_BACK:
        j = vBack;
        break;
    case MOVE_V_FORWARD:
        j = vForward;
        break;
    case MOVE_H_BACK_V_BACK:
        i = hBack;
        j = vBack;
        break;
    case MOVE_H_BACK_V_FORWARD:
        i = hBack;
        j = vForward;
        break;
    case MOVE_H_FORWARD_V_BACK:
        i = hForward;
        j = vBack;
        break;
    case MOVE_H_FORWARD_V_FORWARD:
        i = hForward;
        j = vForward;
        break;
    // Any other direction leaves the index as it is.
    default:
        return index;
    }
    return n * i + j;
}

void SolutionSet::allocateMemory()
{
    // The old fields are released before the new ones are allocated. If allocation fails, it
    // throws and leaves the set without fields.
    releaseFields();
    if (!allocateFields(hDiv, vDiv, data))
        throw std::bad_alloc();
}

void SolutionSet::clear()
{
    releaseFields();
}

// --- rod and ranges ---

SolutionSet::ParamUpdateStatus SolutionSet::updateParameters(mathora::Matrix3<double>& K,
                                                             mathora::Vector3<double>& uHat,
                                                             mathora::Vector3<double>& vHat)
{
    return getCurrentParametriz()->updateParameters(K, uHat, vHat);
}

bool SolutionSet::setParamRanges(double a1, double b1, double a2, double b2)
{
    return getCurrentParametriz()->setParamRanges(a1, b1, a2, b2);
}

double SolutionSet::getPar1Min() const
{
    return getCurrentParametriz()->getPar1Min();
}
double SolutionSet::getPar1Max() const
{
    return getCurrentParametriz()->getPar1Max();
}
double SolutionSet::getPar2Min() const
{
    return getCurrentParametriz()->getPar2Min();
}
double SolutionSet::getPar2Max() const
{
    return getCurrentParametriz()->getPar2Max();
}
bool SolutionSet::isMeshCorrect() const
{
    return getCurrentParametriz()->isMeshCorrect();
}
mathora::Matrix3<double> SolutionSet::getK() const
{
    return getCurrentParametriz()->getK();
}
mathora::Matrix3<double> SolutionSet::getKInv() const
{
    return getCurrentParametriz()->getKInv();
}
mathora::Vector3<double> SolutionSet::getUHat() const
{
    return getCurrentParametriz()->getUHat();
}
mathora::Vector3<double> SolutionSet::getVHat() const
{
    return getCurrentParametriz()->getVHat();
}

// --- data ---

void SolutionSet::updateData(double* values, mathora::Vector3<double> const& uVector)
{
    // Plain component arithmetic: this runs once per mesh node.
    Parametrization const* parametrization = getCurrentParametriz();
    mathora::Vector3<double> const& uHat = parametrization->getUHat();
    mathora::Vector3<double> const& vHat = parametrization->getVHat();
    mathora::Vector3<double> mVector = parametrization->computeMFromU(uVector);
    double u[3], m[3], v[3], d[3];
    for (int c = 0; c < 3; ++c) {
        u[c] = uVector[c];
        m[c] = mVector[c];
        v[c] = vHat[c];
        d[c] = u[c] - uHat[c];
    }
    // The same value as computeEnergyFromU: 0.5*(d.(K*d)) with K*d = m.
    double W = 0.5 * dot(d, m);
    // The norm of u is stored as theta, and the rise is the share of it along the third axis. The
    // axial moment is the component of m along u.
    double norm = std::sqrt(dot(u, u));
    double axialMoment = dot(m, u) / norm;

    // Every field starts as NaN, so a field that is not set below, or that is skipped by an early
    // return, stays not available. The critical length is always left to setCriticalLength.
    std::fill(values, values + NUM_DATA_FIELDS, NOT_AVAILABLE);
    values[U1] = u[0];
    values[U2] = u[1];
    values[U3] = u[2];
    values[M1] = m[0];
    values[M2] = m[1];
    values[M3] = m[2];
    values[ENERGY_DENSITY] = W;
    values[AXIAL_MOMENT] = axialMoment;
    values[THETA] = norm;
    values[RISE] = u[2] / norm;
    values[DUAL_ENERGY_DENSITY] = W;

    // Equilibrium of a helix: m = mu1*u + mu2*vHat, force n = mu2*u. With w = u x vHat,
    // (m x vHat).w = mu1*|w|^2 and (m x u).(vHat x u) = mu2*|w|^2. The multipliers are
    // undefined when u is parallel to vHat (u = 0 included).
    double w[3], mv[3], mu[3], vu[3];
    cross(u, v, w);
    if (mathora::isEpsilonZero(w[0]) && mathora::isEpsilonZero(w[1]) && mathora::isEpsilonZero(w[2]))
        return;
    cross(m, v, mv);
    cross(m, u, mu);
    cross(v, u, vu);
    double ww = dot(w, w);
    double mu1 = dot(mv, w) / ww;
    double mu2 = dot(mu, vu) / ww;
    // The length of n = mu2*u, signed by mu2.
    double axialForce = mu2 * norm;
    values[N1] = mu2 * u[0];
    values[N2] = mu2 * u[1];
    values[N3] = mu2 * u[2];
    values[MU1] = mu1;
    values[MU2] = mu2;
    values[AXIAL_FORCE] = axialForce;
    values[LAGRANGIAN] = -0.5 * mu1 * norm * norm + W - mu2 * dot(u, v);
    // The lambdas divide by mu2, so with mu2 zero they and the dual Lagrangian stay NaN.
    if (mathora::isEpsilonZero(mu2))
        return;
    double r = 1 / mu2;
    // With r = 1/mu2: lambda1 = -mu1/mu2^2 and lambda2 = 1/mu2.
    values[LAMBDA1] = -mu1 * r * r;
    values[LAMBDA2] = r;
    values[DUAL_LAGRANGIAN] = -0.5 * values[LAMBDA1] * axialForce * axialForce + W - r * axialMoment * axialForce;
}

void SolutionSet::resetFieldRanges()
{
    // Sentinels, so the first real value replaces them. A field with no defined value keeps min
    // above max.
    std::fill(maxValues, maxValues + NUM_DATA_FIELDS, -FLT_MAX);
    std::fill(minValues, minValues + NUM_DATA_FIELDS, FLT_MAX);
}

void SolutionSet::computeData()
{
    // One worker without a runner: every row is computed on this thread.
    computeData(1, ParallelRun());
}

void SolutionSet::computeData(int workers, ParallelRun const& run)
{
    // Every value is written below, so new fields are not filled first: their memory is first touched
    // by the workers, in parallel.
    if (!data[0] && !allocateUnfilledFields(hDiv, vDiv, data))
        throw std::bad_alloc();
    Parametrization* parametrization = getCurrentParametriz();
    // Resets the parametrization's state, including its mesh check, before the copies are cloned
    // from it, so every worker starts from the same state.
    parametrization->reset();
    int const numRows = hDiv + 1;
    // Clamped to between 1 and the number of rows, for example 8 workers on 4 rows give 4. Without
    // a runner there is always one.
    workers = run ? std::clamp(workers, 1, numRows) : 1;
    // The first worker computes with the parametrization itself, the others with copies of it: its
    // mesh check is state that each worker keeps for its own rows.
    std::vector<std::unique_ptr<Parametrization>> copies(static_cast<size_t>(workers));
    for (int worker = 1; worker < workers; ++worker)
        copies[worker] = parametrization->clone();
    std::vector<FieldRanges> ranges(static_cast<size_t>(workers));
    // Each worker writes only its own entry of ranges and its own rows of data, so the workers
    // share no written memory.
    auto const computeBlock = [&](int worker) {
        FieldRanges& own = ranges[worker];
        std::fill(own.min, own.min + NUM_DATA_FIELDS, FLT_MAX);
        std::fill(own.max, own.max + NUM_DATA_FIELDS, -FLT_MAX);
        // Worker k gets rows [numRows*k/workers, numRows*(k+1)/workers): 10 rows and 3 workers
        // give [0,3), [3,6) and [6,10).
        computeRows(numRows * worker / workers, numRows * (worker + 1) / workers,
                    worker == 0 ? *parametrization : *copies[worker], own);
    };
    if (run)
        run(workers, computeBlock);
    else
        computeBlock(0);
    // Joined in row order, with the comparisons of one pass over every node: the same ranges.
    resetFieldRanges();
    for (int worker = 0; worker < workers; ++worker) {
        for (int f = 0; f < NUM_DATA_FIELDS; ++f) {
            if (ranges[worker].min[f] < minValues[f])
                minValues[f] = ranges[worker].min[f];
            if (ranges[worker].max[f] > maxValues[f])
                maxValues[f] = ranges[worker].max[f];
        }
        if (worker > 0)
            parametrization->joinMeshCheck(*copies[worker]);
    }
    // The fields at the reference strain uHat itself, computed after all workers have finished.
    updateData(uHatData, parametrization->getUHat());
    // Needs every node's strain, so it must come after all rows are filled.
    computeClosure();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the half-open row range [firstRow, endRow)
void SolutionSet::computeRows(int firstRow, int endRow, Parametrization& parametrization, FieldRanges& ranges)
{
    double values[NUM_DATA_FIELDS];
    // The rows run over [firstRow, endRow) and every j, so each node in the block gets all its
    // fields written.
    for (int i = firstRow; i < endRow; ++i) {
        for (int j = 0; j <= vDiv; ++j) {
            updateData(values, parametrization.computeUPoint(i, hDiv, j, vDiv));
            int index = getDataIndex(i, j);
            for (int f = 0; f < NUM_DATA_FIELDS; ++f) {
                double value = values[f];
                data[f][index] = value;
                // Comparisons with NaN are false: NaN values leave the range alone.
                if (value < ranges.min[f])
                    ranges.min[f] = value;
                if (value > ranges.max[f])
                    ranges.max[f] = value;
            }
        }
    }
}

void SolutionSet::computeClosure()
{
    // closedAlongH compares u at j = 0 with u at j = vDiv for every i below hDiv. closedAlongV
    // compares u at i = 0 with u at i = hDiv for every j below vDiv. Only u1 to u3 are compared,
    // and the first difference above the tolerance ends that flag's check.
    closedAlongH = true;
    closedAlongV = true;
    for (int f = U1; f <= U3; ++f) {
        double const* field = data[f].get();
        for (int i = 0; i < hDiv && closedAlongH; ++i) {
            if (std::fabs(field[getDataIndex(i, 0)] - field[getDataIndex(i, vDiv)]) > CLOSURE_TOLERANCE)
                closedAlongH = false;
        }
        for (int j = 0; j < vDiv && closedAlongV; ++j) {
            if (std::fabs(field[getDataIndex(0, j)] - field[getDataIndex(hDiv, j)]) > CLOSURE_TOLERANCE)
                closedAlongV = false;
        }
    }
}

double const* SolutionSet::getData(DataField f) const
{
    // Null when the set has no fields, as a configuration copy before computeData.
    return data[clampField(f)].get();
}

double SolutionSet::getUHatData(DataField f) const
{
    return uHatData[clampField(f)];
}

void SolutionSet::getDataFieldRange(DataField f, double& min, double& max) const
{
    // An invalid field leaves min and max as the caller set them.
    if (!isDataFieldCorrect(f))
        return;
    min = loadShared(minValues[f]);
    max = loadShared(maxValues[f]);
}

double SolutionSet::getMaxAbsDataField(DataField f) const
{
    if (!isDataFieldCorrect(f))
        return -1;
    // The larger magnitude of the two bounds, or -1 for an invalid field. Before any value it
    // gives -FLT_MAX.
    return std::max(-loadShared(minValues[f]), loadShared(maxValues[f]));
}

double SolutionSet::getCriticalLength(int index) const
{
    // An out-of-range index reads the first node.
    if (index < 0 || index >= getNumPoints())
        index = 0;
    return loadShared(data[CRITICAL_LENGTH][index]);
}

void SolutionSet::setCriticalLength(int index, double value)
{
    if (index < 0 || index >= getNumPoints())
        return;
    // The file value for "not computed" is stored as NaN. A NaN value leaves the range unchanged.
    storeShared(data[CRITICAL_LENGTH][index], value == NO_CRITICAL_LENGTH ? NOT_AVAILABLE : value);
    if (std::isnan(value))
        return;
    storeShared(minValues[CRITICAL_LENGTH], std::fmin(minValues[CRITICAL_LENGTH], value));
    storeShared(maxValues[CRITICAL_LENGTH], std::fmax(maxValues[CRITICAL_LENGTH], value));
}

void SolutionSet::resetCriticalLengthRange()
{
    storeShared(minValues[CRITICAL_LENGTH], DBL_MAX);
    storeShared(maxValues[CRITICAL_LENGTH], -DBL_MAX);
}

// values must hold one entry for each of the getNumPoints() nodes, in data index order.
void SolutionSet::setCriticalLengthData(double const* values)
{
    resetCriticalLengthRange();
    int numPoints = getNumPoints();
    for (int index = 0; index < numPoints; ++index)
        setCriticalLength(index, values[index]);
}

// --- computation files ---

void SolutionSet::getComputationParameters(double* params) const
{
    Parametrization const* parametrization = getCurrentParametriz();
    params[0] = parametrization->getPar1Min();
    params[1] = parametrization->getPar1Max();
    params[2] = parametrization->getPar2Min();
    params[3] = parametrization->getPar2Max();
    mathora::Matrix3<double> const& K = parametrization->getK();
    // K is laid out column by column: entry (column, row) goes to 4 + 3*column + row, so column 1,
    // row 2 is params[9].
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            params[4 + 3 * column + row] = K[column][row];
    for (int k = 0; k < 3; ++k) {
        params[13 + k] = parametrization->getUHat()[k];
        params[16 + k] = parametrization->getVHat()[k];
    }
}

void SolutionSet::saveComputationParameters(std::ostream& os, int precision) const
{
    double params[NUM_COMPUTATION_PARAMETERS];
    getComputationParameters(params);
    // Every value is right-aligned in a field of precision+8 characters: mesh sizes, then type,
    // then ranges, then K one column per line, then uHat and vHat. Blank lines separate these
    // groups.
    int width = precision + 8;
    os << std::right << std::setw(width) << hDiv << std::setw(width) << vDiv << "\n\n";
    os << std::setw(width) << parametrizType << "\n\n";
    os << std::scientific << std::setprecision(precision);
    for (int k = 0; k < 4; ++k)
        os << std::right << std::setw(width) << params[k];
    // The padded line break keeps the layout of the files other runs read.
    os << std::setw(width) << "\n" << '\n';
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            os << std::right << std::setw(width) << params[4 + 3 * column + row];
        os << '\n';
    }
    os << '\n';
    for (int k = 13; k < 16; ++k)
        os << std::right << std::setw(width) << params[k];
    os << "\n\n";
    for (int k = 16; k < 19; ++k)
        os << std::right << std::setw(width) << params[k];
    os << '\n';
}

SolutionSet::ParamUpdateStatus SolutionSet::setupFromComputationParameters(int newHDiv, int newVDiv,
                                                                           ParametrizType type, double* params)
{
    int oldType = parametrizType;
    int oldHDiv = hDiv;
    int oldVDiv = vDiv;
    double oldRanges[4] = {getPar1Min(), getPar1Max(), getPar2Min(), getPar2Max()};

    // An unknown type is refused before anything changes.
    if (!isParametrizValid(type))
        return ParamUpdateStatus(PS_WRONG_PARAMETRIZ_TYPE, UNCLASSIFIED_SURFACE);

    // The new mesh is allocated before anything changes, so that a mesh that is too large or
    // cannot be allocated leaves the solution set as it was.
    newHDiv = std::max(newHDiv, 3);
    newVDiv = std::max(newVDiv, 3);
    bool meshChanges = newHDiv != oldHDiv || newVDiv != oldVDiv;
    // A set without fields (a configuration copy, or after clear) only takes the size: computeData
    // allocates.
    bool const hasFields = static_cast<bool>(data[0]);
    Fields fields;
    // A set with fields allocates the new mesh now. A set without fields only checks that the size
    // is allowed. Either failure returns PS_DATA_NOT_READ with nothing changed.
    if (meshChanges && (hasFields ? !allocateFields(newHDiv, newVDiv, fields) : !isMeshSizeAllowed(newHDiv, newVDiv)))
        return ParamUpdateStatus(PS_DATA_NOT_READ, HYPERBOLOID);

    parametrizType = type;
    mathora::Matrix3<double> K(false);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            K[column][row] = params[4 + 3 * column + row];
    mathora::Vector3<double> uHat(params[13], params[14], params[15]);
    mathora::Vector3<double> vHat(params[16], params[17], params[18]);
    // The parameters go to the parametrization of the new type. On an error only the type is put
    // back, since the mesh and ranges have not been applied yet.
    ParamUpdateStatus result = getCurrentParametriz()->updateParameters(K, uHat, vHat);
    if (isError(result.first)) {
        parametrizType = oldType;
        return result;
    }

    if (meshChanges) {
        if (hasFields)
            data = std::move(fields);
        hDiv = newHDiv;
        vDiv = newVDiv;
    }
    setParamRanges(params[0], params[1], params[2], params[3]);

    // Any status other than PS_CORRECT_UNCHANGED is passed on as it is. An unchanged one becomes
    // PS_CORRECT_CHANGED when the type, the mesh or a range bound differs from before.
    if (result.first != PS_CORRECT_UNCHANGED)
        return result;
    bool unchanged = type == oldType && !meshChanges && getPar1Min() == oldRanges[0] && getPar1Max() == oldRanges[1]
                     && getPar2Min() == oldRanges[2] && getPar2Max() == oldRanges[3];
    return ParamUpdateStatus(unchanged ? PS_CORRECT_UNCHANGED : PS_CORRECT_CHANGED, result.second);
}

SolutionSet::ParamUpdateStatus SolutionSet::readCriticalLengthData(std::istream& is)
{
    // A value whose read fails is never used: the reading stops with PS_DATA_NOT_READ there,
    // and what was applied before stays applied.
    ParamUpdateStatus notRead(PS_DATA_NOT_READ, HYPERBOLOID);
    int fileHDiv = 0;
    int fileVDiv = 0;
    int type = 0;
    if (!(is >> fileHDiv >> fileVDiv) || !(is >> type))
        return notRead;
    double params[NUM_COMPUTATION_PARAMETERS];
    for (double& param : params)
        if (!(is >> param))
            return notRead;

    ParamUpdateStatus result = setupFromComputationParameters(fileHDiv, fileVDiv, static_cast<ParametrizType>(type),
                                                              params);
    if (isError(result.first))
        return result;
    // Changed parameters make the fields stale, so they are recomputed before critical lengths are
    // set on them.
    if (isCorrectAndChanged(result.first))
        computeData();

    // The range is reset first, so that it covers only the values read from this file.
    resetCriticalLengthRange();
    int numPoints = getNumPoints();
    for (int index = 0; index < numPoints; ++index) {
        double value;
        if (!readCriticalLengthValue(is, value))
            return notRead;
        setCriticalLength(index, value);
    }
    // Any successful read reports the data as changed.
    return ParamUpdateStatus(PS_CORRECT_CHANGED, HYPERBOLOID);
}
