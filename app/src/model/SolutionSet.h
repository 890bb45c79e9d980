#pragma once

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Parametrization;

// The set of equilibrium helices of one rod, sampled on a rectangular mesh of the current
// parametrization's two parameters, with 22 data fields evaluated at every mesh node.
// Node (i, j), i in [0, hDiv] along H and j in [0, vDiv] along V, has the flat index (vDiv + 1)*i + j.
class SolutionSet
{
public:
    enum ParametrizType : int { HYPERBOLOID_PARAMETRIZ = 0, MU1MU2_PARAMETRIZ = 1 };

    // Negative values are errors.
    enum ParamStatus : int {
        PS_DATA_NOT_READ = -4,         // a data file ended, failed or asked for an impossible mesh
        PS_WRONG_PARAMETRIZ_TYPE = -3, // a data file names an invalid parametrization type
        PS_WRONG_U_SURFACE_TYPE = -2,  // the surface type (second member) is not covered
        PS_K_NOT_SPD = -1,             // K is not symmetric positive definite
        PS_CORRECT_UNCHANGED = 0,
        PS_CORRECT_CHANGED = 1,
        PS_FIXED = 2 // corrected and accepted
    };

    enum USurfaceType : int {
        UNCLASSIFIED_SURFACE = -1,
        HYPERBOLOID = 0,
        ELLIPTIC_CONE = 1,
        HYPERBOLIC_PARABOLOID = 2,
        HYPERBOLIC_CYLINDER = 3,
        INTERSECTING_PLANES = 4,
        PLANE = 5
    };

    typedef std::pair<ParamStatus, USurfaceType> ParamUpdateStatus;

    enum DataField : int {
        U1 = 0,
        U2 = 1,
        U3 = 2,
        M1 = 3,
        M2 = 4,
        M3 = 5,
        N1 = 6,
        N2 = 7,
        N3 = 8,
        ENERGY_DENSITY = 9,
        CRITICAL_LENGTH = 10,
        AXIAL_FORCE = 11,
        AXIAL_MOMENT = 12,
        THETA = 13,
        RISE = 14,
        MU1 = 15,
        MU2 = 16,
        LAGRANGIAN = 17,
        DUAL_ENERGY_DENSITY = 18,
        LAMBDA1 = 19,
        LAMBDA2 = 20,
        DUAL_LAGRANGIAN = 21
    };

    // Steps on the mesh; callers use -1 for "no move".
    enum MoveDirection : int {
        MOVE_H_BACK = 0,
        MOVE_H_FORWARD = 1,
        MOVE_V_BACK = 2,
        MOVE_V_FORWARD = 3,
        MOVE_H_BACK_V_BACK = 4,
        MOVE_H_BACK_V_FORWARD = 5,
        MOVE_H_FORWARD_V_BACK = 6,
        MOVE_H_FORWARD_V_FORWARD = 7
    };

    static constexpr int NUM_PARAMETRIZ = 2;
    static constexpr int NUM_DATA_FIELDS = 22;
    static constexpr int DEF_MESH_SIZE = 100;
    // Largest mesh (in nodes) that is ever allocated: 22 fields of 8 bytes per node make about 700 MB.
    // It admits every mesh the main window offers (1001 x 1001 nodes) with room to spare; larger
    // requests, whether from a file or a caller, are refused and leave the solution set as it was.
    static constexpr int MAX_NUM_POINTS = 4000000;
    static const std::string DATA_FIELD_NAMES[NUM_DATA_FIELDS];

    static bool isParametrizValid(ParametrizType type);
    static bool isDataFieldCorrect(DataField field);
    static bool isError(ParamStatus status);
    static bool isCorrectAndChanged(ParamStatus status);

    // Builds both parametrizations with their default rods and computes the default mesh.
    SolutionSet();
    virtual ~SolutionSet();
    SolutionSet(SolutionSet const&) = delete;
    SolutionSet& operator=(SolutionSet const&) = delete;

    // A solution set with copies of this one's parametrizations, its type and mesh size, and no
    // fields yet: a regeneration is prepared and computed there (computeData allocates the fields)
    // while this one stays whole, and then exchanged with it by swap.
    std::unique_ptr<SolutionSet> copyConfiguration() const;
    // Exchanges the whole state with other: parametrizations, mesh, fields and ranges.
    void swap(SolutionSet& other) noexcept;

    // --- parametrization ---
    ParametrizType getParametrizType() const;
    // Stores a valid type only; does not recompute (call computeData).
    void setParametrizType(ParametrizType type);
    Parametrization* getCurrentParametriz() const;
    std::vector<std::string> getUsedParametrizNames() const;
    std::string const& getParametrizName() const;
    bool const* getUsedInputs() const;

    // --- mesh ---
    int getHDiv() const;
    int getVDiv() const;
    int getNumPoints() const;
    // Raises h and v to at least 3; true when the size changed (the fields then need computeData).
    // A mesh of more than MAX_NUM_POINTS nodes, or one that cannot be allocated, is refused:
    // false, nothing changed. A set without fields only takes the size: computeData allocates.
    bool setMeshParameters(int h, int v);
    int getDataIndex(int i, int j) const;
    // i = index / (vDiv + 1), j = index mod (vDiv + 1); returns i.
    int getMeshIndices(int index, int& i, int& j) const;
    // The current parametrization's two parameters at node index (clamped onto the mesh).
    void getNodeParameters(int index, double& p1, double& p2) const;
    // The node whose parameters lie nearest to (p1, p2), each parameter on its own axis of the mesh;
    // inside tells whether (p1, p2) lies within the parameter ranges (a point that does not is taken
    // to the nearest node on the mesh's edge; NaN counts as outside).
    int findNearestNode(double p1, double p2, bool& inside) const;
    bool isClosedAlongH() const;
    bool isClosedAlongV() const;
    // One step on the mesh: clamped along H, cyclic along V; an unknown direction does not move.
    int moveIndex(int index, MoveDirection direction);
    void allocateMemory();
    void clear();

    // --- rod and ranges, forwarded to the current parametrization ---
    // The arguments may come back corrected.
    ParamUpdateStatus updateParameters(mathora::Matrix3<double>& K, mathora::Vector3<double>& uHat,
                                       mathora::Vector3<double>& vHat);
    bool setParamRanges(double a1, double b1, double a2, double b2);
    double getPar1Min() const;
    double getPar1Max() const;
    double getPar2Min() const;
    double getPar2Max() const;
    bool isMeshCorrect() const;
    mathora::Matrix3<double> getK() const;
    mathora::Matrix3<double> getKInv() const;
    mathora::Vector3<double> getUHat() const;
    mathora::Vector3<double> getVHat() const;

    // --- data ---
    // Runs task(worker) for worker = 0 .. workers - 1 at the same time, on threads of the caller's,
    // and returns once every call has returned.
    using ParallelRun = std::function<void(int workers, std::function<void(int worker)> const& task)>;

    // Recomputes every field at every node; clears the critical lengths. Allocates the fields
    // first when there are none (a configuration copy, or after clear); throws std::bad_alloc
    // when that fails.
    void computeData();
    // The same with the mesh's rows shared out in blocks over workers parallel calls made by run (none:
    // on this thread): the same values, ranges and flags, bit for bit.
    void computeData(int workers, ParallelRun const& run);
    // The 22 field values at the strain u (values must hold NUM_DATA_FIELDS doubles).
    void updateData(double* values, mathora::Vector3<double> const& u);
    // The field's array of getNumPoints() values; f is clamped into [0, 21].
    double const* getData(DataField f) const;
    // The field's value at u = uHat; f is clamped into [0, 21].
    double getUHatData(DataField f) const;
    // The smallest and largest non-NaN value of the field; outputs untouched for an invalid f.
    void getDataFieldRange(DataField f, double& min, double& max) const;
    // max(-min, max) of the field's range; -1 for an invalid f.
    double getMaxAbsDataField(DataField f) const;
    // A node's critical length (NaN = not computed); an index out of range reads node 0.
    double getCriticalLength(int index) const;
    // Stores value (exactly -1 becomes NaN) and widens the critical-length range by it.
    // Ignored for an index out of range. Safe to call from the compute thread while the
    // GUI thread reads the field.
    void setCriticalLength(int index, double value);
    // Resets the critical-length range, then setCriticalLength for every node from values[node].
    void setCriticalLengthData(double const* values);

    // --- computation files ---
    // The 19-value parameter vector: ranges, K column by column, uHat, vHat.
    void getComputationParameters(double* params) const;
    // Writes mesh size, type, ranges, K, uHat and vHat with the given precision; leaves the stream
    // in scientific, right-aligned format with that precision.
    void saveComputationParameters(std::ostream& os, int precision) const;
    // Rebuilds the configuration from a file's values without recomputing the fields. A set without
    // fields only takes the mesh size, as setMeshParameters does.
    ParamUpdateStatus setupFromComputationParameters(int hDiv, int vDiv, ParametrizType type, double* params);
    // Reads a critical-length file from its mesh size on (the solver options already read).
    ParamUpdateStatus readCriticalLengthData(std::istream& is);

private:
    struct ConfigurationOf
    {
        SolutionSet const& source;
    };
    explicit SolutionSet(ConfigurationOf configuration);

    // Field arrays of a mesh size that is known to be allocatable: all 22 or none.
    using Fields = std::array<std::unique_ptr<double[]>, NUM_DATA_FIELDS>;
    bool allocateFields(int h, int v, Fields& fields) const;
    // The same without filling them: for a caller that writes every value before any is read.
    bool allocateUnfilledFields(int h, int v, Fields& fields) const;
    static bool isMeshSizeAllowed(int h, int v);
    void releaseFields();
    void resetFieldRanges();
    void resetCriticalLengthRange();
    void storeCriticalLength(int index, double value);
    void computeClosure();
    // The smallest and largest non-NaN value of every field over some nodes.
    struct FieldRanges
    {
        double min[NUM_DATA_FIELDS];
        double max[NUM_DATA_FIELDS];
    };
    // Computes the fields of rows [firstRow, endRow) with parametrization (the current one or a copy
    // of it) and widens ranges by them.
    void computeRows(int firstRow, int endRow, Parametrization& parametrization, FieldRanges& ranges);

    std::vector<std::unique_ptr<Parametrization>> parametrizations;
    int parametrizType;
    int hDiv;
    int vDiv;
    bool closedAlongH;
    bool closedAlongV;
    double maxValues[NUM_DATA_FIELDS];
    double minValues[NUM_DATA_FIELDS];
    Fields data;
    double uHatData[NUM_DATA_FIELDS] = {};
};
