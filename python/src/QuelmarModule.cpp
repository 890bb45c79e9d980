// The Python module quelmar: the rod model and the stability computation of Quelmar with NumPy arrays.
// A thin layer over the model and stability libraries; rods, meshes, options and files are checked by
// the same code as quelmar-compute's, so that both refuse and compute alike.
#include "ComputationFileIo.h"
#include "ComputationOptions.h"
#include "CriticalLengthRun.h"
#include "Helix.h"
#include "ParallelCriticalLengths.h"
#include "Parametrization.h"
#include "PythonSolutionSet.h"
#include "Rod.h"
#include "SolutionSet.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Entry k names the USurfaceType whose value is k. surfaceType indexes this array with the enum
// value directly, so the names must keep the enum's order from HYPERBOLOID to PLANE.
char const* const SURFACE_NAMES[] = {"hyperboloid",         "elliptic cone",       "hyperbolic paraboloid",
                                     "hyperbolic cylinder", "intersecting planes", "plane"};

// --- conversions between NumPy arrays and the model's values ---

// "(3, 3)", "(3,)": a shape as Python writes it.
std::string shapeText(std::vector<py::ssize_t> const& shape)
{
    std::string text = "(";
    for (size_t k = 0; k < shape.size(); ++k)
        text += (k ? ", " : "") + std::to_string(shape[k]);
    // A single extent gets the trailing comma of a Python one-tuple, so {3} gives "(3,)" while {3,
    // 3} gives "(3, 3)". An empty shape, from a 0-d array, gives "()".
    return text + (shape.size() == 1 ? ",)" : ")");
}

// Refuses any array whose shape is not exactly the one asked for, naming the argument so the
// ValueError reads like "u_hat needs shape (3,), got (4,)". The forcecast, c_style array type has
// already turned the Python value into contiguous doubles.
Array requireShape(Array const& array, std::vector<py::ssize_t> const& shape, char const* name)
{
    // The extents are read from shape() up to ndim(), so a 0-d scalar yields an empty vector and
    // never matches (3,) or (3, 3).
    const std::vector<py::ssize_t> given(array.shape(), array.shape() + array.ndim());
    if (given != shape)
        throw std::invalid_argument(std::string(name) + " needs shape " + shapeText(shape) + ", got "
                                    + shapeText(given));
    return array;
}

mathora::Vector3<double> toVector(Array const& array, char const* name)
{
    const Array checked = requireShape(array, {3}, name);
    // at() checks bounds, which cannot fail here because requireShape has fixed the shape to (3,).
    return mathora::Vector3<double>(checked.at(0), checked.at(1), checked.at(2));
}

mathora::Matrix3<double> toMatrix(Array const& array)
{
    const Array checked = requireShape(array, {3, 3}, "K");
    mathora::Matrix3<double> K(false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            K[column][row] = checked.at(row, column);
    return K;
}

Array fromVector(mathora::Vector3<double> const& vector)
{
    // All three elements are written below, so the new array's initial contents are never seen.
    Array array(3);
    for (int k = 0; k < 3; ++k)
        array.mutable_at(k) = vector[k];
    return array;
}

Array fromMatrix(mathora::Matrix3<double> const& matrix)
{
    Array array({3, 3});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            array.mutable_at(row, column) = matrix[column][row];
    return array;
}

// A read-only array of the field's values in the solution set's own memory, shape (h + 1, v + 1);
// owner (the Python SolutionSet) stays alive as long as the array.
py::array fieldView(py::object const& owner, SolutionSet::DataField field)
{
    // The owner is cast back to its C++ wrapper only to reach the set. The Python object itself is
    // passed on so the view can hold it.
    SolutionSet const& solutionSet = owner.cast<PythonSolutionSet const&>().get();
    const py::ssize_t columns = solutionSet.getVDiv() + 1;
    // Strides in bytes make node (i, j) the double at getData(field)[i * (v + 1) + j]. For mesh
    // (100, 100) the shape is (101, 101) and a row is 808 bytes. Giving owner as the base makes
    // NumPy keep a reference to the Python SolutionSet and use the memory without copying. This
    // stays correct only because the set never reallocates its field storage.
    Array view({static_cast<py::ssize_t>(solutionSet.getHDiv() + 1), columns},
               {columns * static_cast<py::ssize_t>(sizeof(double)), static_cast<py::ssize_t>(sizeof(double))},
               solutionSet.getData(field), owner);
    // The view is marked read-only through NumPy's flags, so Python code cannot write into the
    // set's data. This module itself changes stored values only through setCriticalLengthData.
    view.attr("flags").attr("writeable") = false;
    // std::move hands the handle to the py::array return value without taking another reference.
    return std::move(view);
}

// --- options ---

ComputationOptions checkedOptions(double ivpAccuracy, double zeroMargin, double maxLength, double maxDet)
{
    // findRefusal returns an empty string when all four values are in range. Any other text is
    // raised unchanged, and pybind11 turns std::invalid_argument into ValueError, so Python sees
    // the batch program's wording.
    const ComputationOptions options{ivpAccuracy, zeroMargin, maxLength, maxDet};
    const std::string refusal = options.findRefusal();
    if (!refusal.empty())
        throw std::invalid_argument(refusal);
    return options;
}

CriticalLengthMethod parseMethod(std::string const& name)
{
    // The starting value only initializes the out-parameter. On a name the parser does not take,
    // the function throws and never returns it.
    CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED;
    if (!parseCriticalLengthMethod(name.c_str(), method))
        throw std::invalid_argument("method needs certified or integrate, got '" + name + "'");
    return method;
}

py::dict optionsDict(ComputationOptions const& options)
{
    // The keys are the keyword names of critical_lengths and the write functions, so a dict
    // returned by the readers can be passed back with **options.
    py::dict dict;
    dict["ivp_accuracy"] = options.ivpAccuracy;
    dict["zero_margin"] = options.zeroMargin;
    dict["max_length"] = options.maxLength;
    dict["max_det"] = options.maxDet;
    return dict;
}

// The keyword arguments of the four options, with their defaults, after the arguments before them.
#define QUELMAR_OPTION_ARGS                                                                                            \
    py::kw_only(), py::arg("ivp_accuracy") = ComputationOptions::DEFAULT_IVP_ACCURACY,                                 \
                   py::arg("zero_margin") = ComputationOptions::DEFAULT_ZERO_MARGIN,                                   \
                   py::arg("max_length") = ComputationOptions::DEFAULT_MAX_LENGTH,                                     \
                   py::arg("max_det") = ComputationOptions::DEFAULT_MAX_DET

// --- the solution set's operations ---

py::object computeCriticalLengths(py::object const& self, std::string const& method, std::optional<int> threads,
                                  double ivpAccuracy, double zeroMargin, double maxLength, double maxDet,
                                  py::object const& progress)
{
    // self arrives as a Python object rather than a cast reference because fieldView needs it as
    // the owner of the view returned at the end.
    SolutionSet& solutionSet = self.cast<PythonSolutionSet&>().get();
    // The method, options, thread count and progress are all checked before any work starts, so a
    // bad argument raises without touching the stored lengths.
    const CriticalLengthMethod chosen = parseMethod(method);
    const ComputationOptions options = checkedOptions(ivpAccuracy, zeroMargin, maxLength, maxDet);
    // None skips the range check and reaches threadsFor as 0, which the docstring gives as one
    // thread per core. An explicit threads=0 is refused here instead of being read as None.
    if (threads && (*threads < 1 || *threads > ParallelCriticalLengths::MAX_THREADS))
        throw std::invalid_argument("threads needs a whole number from 1 to "
                                    + std::to_string(ParallelCriticalLengths::MAX_THREADS) + ", got "
                                    + std::to_string(*threads));
    // A py::object parameter accepts any Python value, so anything that is neither None nor
    // callable is refused here as TypeError.
    if (!progress.is_none() && !PyCallable_Check(progress.ptr()))
        throw py::type_error("progress needs a callable (points done, points in all) or None");
    // The lengths are stored only after run returns. An exception out of run, whether a
    // KeyboardInterrupt or whatever progress raised, therefore leaves the set's earlier critical
    // lengths as they were.
    CriticalLengthRun run(solutionSet, options, CriticalLengthRun::threadsFor(threads.value_or(0)), chosen);
    const std::vector<double> lengths = run.run(progress);
    solutionSet.setCriticalLengthData(lengths.data());
    // A nonzero return from PyErr_WarnEx means a warnings filter made the warning an exception,
    // and throwing error_already_set raises it in Python. The new lengths are already stored by
    // then, so they stay in the set even though the call raises.
    if (run.getOverWorkBound() > 0) {
        const std::string warning = std::to_string(run.getOverWorkBound())
                                    + " helices needed more work than the method's bound and have no critical length";
        if (PyErr_WarnEx(PyExc_RuntimeWarning, warning.c_str(), 1) != 0)
            throw py::error_already_set();
    }
    // A copy: a later computation leaves the returned lengths as they are.
    return fieldView(self, SolutionSet::CRITICAL_LENGTH).attr("copy")();
}

py::object surfaceType(PythonSolutionSet const& solutionSet)
{
    // The quadric type is asked of the current parametrization with the rod's K, u_hat and v_hat,
    // whichever parametrization is chosen. The check below then decides whether the answer is
    // reported.
    const SolutionSet::USurfaceType type = solutionSet.get().getCurrentParametriz()->findUsType(
        solutionSet.get().getK(), solutionSet.get().getUHat(), solutionSet.get().getVHat());
    // A type outside HYPERBOLOID to PLANE, or any answer under a parametrization other than
    // HYPERBOLOID_PARAMETRIZ, gives None. This way SURFACE_NAMES is indexed only within its six
    // entries.
    if (type < SolutionSet::HYPERBOLOID || type > SolutionSet::PLANE
        || solutionSet.get().getParametrizType() != SolutionSet::HYPERBOLOID_PARAMETRIZ)
        return py::none();
    return py::str(SURFACE_NAMES[type]);
}

// The two parameters of every node, each an array of shape (h + 1, v + 1).
py::tuple parameterGrids(PythonSolutionSet const& solutionSet)
{
    SolutionSet const& set = solutionSet.get();
    int const hDiv = set.getHDiv();
    int const vDiv = set.getVDiv();
    // Two fresh arrays are filled node by node. nodeParameters writes both parameters of node (i,
    // j) straight into their elements through mutable_at's references.
    Array first({hDiv + 1, vDiv + 1});
    Array second({hDiv + 1, vDiv + 1});
    // Each node is asked of the parametrization on its own, so the grids carry whatever spacing it
    // applies, such as mu1 denser towards its upper bound, rather than even steps. Mesh (100, 100)
    // makes 10 201 calls.
    for (int i = 0; i <= hDiv; ++i)
        for (int j = 0; j <= vDiv; ++j)
            set.getCurrentParametriz()->nodeParameters(i, hDiv, j, vDiv, first.mutable_at(i, j),
                                                       second.mutable_at(i, j));
    return py::make_tuple(first, second);
}

std::string describe(PythonSolutionSet const& solutionSet)
{
    SolutionSet const& set = solutionSet.get();
    // Gives, for example, "<quelmar.SolutionSet mu1-mu2, mesh (100, 100)>".
    return "<quelmar.SolutionSet " + PythonSolutionSet::parametrizationName(set.getParametrizType()) + ", mesh ("
           + std::to_string(set.getHDiv()) + ", " + std::to_string(set.getVDiv()) + ")>";
}

py::tuple fileResult(std::unique_ptr<SolutionSet> solutionSet, ComputationOptions const& options)
{
    // The set moves into a new wrapper that owns it from then on. make_tuple casts that wrapper
    // into a Python SolutionSet placed beside the options dict.
    return py::make_tuple(PythonSolutionSet(std::move(solutionSet)), optionsDict(options));
}

// --- docstrings ---

char const* const MODULE_DOC = R"(Quelmar from Python: the equilibrium helices of an elastic rod and their stability.

A rod (stiffness matrix K, intrinsic strains u_hat and v_hat) has a two-parameter surface of strain vectors u
whose helices are in equilibrium: its solution set. SolutionSet samples it on a mesh of a parametrization
("hyperboloid" or "mu1-mu2") and evaluates 22 data fields at every node, as NumPy arrays of shape
(h + 1, v + 1); critical_lengths() computes the critical length of every helix on all cores. Rods,
meshes, options and files are checked by the same code as the batch program quelmar-compute, so a
study can hand a computation-parameter file to quelmar-compute (also under mpirun) and read the
critical-length file it writes back with read_critical_lengths().

    import quelmar
    s = quelmar.SolutionSet(quelmar.Rod.default("mu1-mu2"), "mu1-mu2", mesh=(100, 100))
    lengths = s.critical_lengths()          # shape (101, 101), NaN where there is none
    u1 = s.field("u1")
)";

char const* const ROD_DOC = R"(A uniform, inextensible, unshearable elastic rod with a linear constitutive law.

Rod(K, u_hat, v_hat): K is the 3 x 3 stiffness matrix, u_hat the intrinsic bending and twist
strain, v_hat the intrinsic shear and stretch strain, all in the rod's material frame. Every value
must be finite (ValueError otherwise). Whether a parametrization takes the rod as written (K
symmetric and positive definite, the entries it derives matching) is checked when a SolutionSet is
built from it, with the batch program's reasons.)";

// The mesh limits described here are enforced by PythonSolutionSet's constructor, so the text must
// follow that code when it changes.
char const* const SOLUTION_SET_DOC =
    R"(The equilibrium helices of a rod sampled on a mesh, with 22 data fields per node.

SolutionSet(rod=None, parametrization="hyperboloid", ranges=None, mesh=(100, 100))

rod: a Rod, or None for the parametrization's default rod.
parametrization: "hyperboloid" or "mu1-mu2".
ranges: ((par1_min, par1_max), (par2_min, par2_max)), or None for the parametrization's defaults;
    the parametrization's own limits apply (the ranges property holds the ranges used).
mesh: (h, v), the divisions along the first and the second parameter, each at least 3.

Raises ValueError, with quelmar-compute's reason (which value and why), when the parametrization
does not take the rod as written, when the mesh is too small or has more than 4 000 000 nodes.
Node (i, j) has i in [0, h] along the first parameter and j in [0, v] along the second.)";

char const* const PARAMETERS_DOC =
    R"((par1, par2): the parametrization's two parameters at every node, arrays of shape (h + 1, v + 1).

For "mu1-mu2" they are the multipliers mu1 (spread more densely towards its upper bound) and mu2;
for "hyperboloid" the position along the hyperboloid's axis and the fraction of a turn around it.)";

char const* const FIELD_DOC = R"(The data field's values at every node: a read-only array of shape (h + 1, v + 1).

name: one of FIELD_NAMES ("u1", "m3", "energy density", "critical length", ...). NaN where
the field has no value (the multipliers of a straight rod, a critical length not computed).
The array views the solution set's own memory (no copy); it keeps the solution set alive.)";

char const* const FIELDS_DOC = R"(Every data field as a dict from its name to its array (see field()).)";

// The range 1 to 1024 quoted for threads is checked against ParallelCriticalLengths::MAX_THREADS
// in computeCriticalLengths. The text does not follow that constant by itself.
char const* const CRITICAL_LENGTHS_DOC = R"(Computes the critical length of every helix of the mesh.

Returns an array of shape (h + 1, v + 1): the arc length at which each helix stops being stable;
max_length where it is stable up to the maximal length, inf where its determinant grew beyond
max_det first, NaN where there is none (a straight rod within the zero margin, a failed
computation, one over the work bound). The numbers are the same, bit for bit, as those of quelmar-compute with
the same rod, mesh and options, whatever the number of threads. They are also stored in the
field "critical length".

method: "certified" (exact propagation, conjugate points counted) or "integrate" (adaptive
    integration, kept for comparison).
threads: worker threads, 1 to 1024; None for one per core. The interpreter's lock is released
    while they compute.
ivp_accuracy, zero_margin, max_length, max_det: the computation's options (ValueError outside
    their valid ranges, with quelmar-compute's wording).
progress: None, or a callable progress(points_done, points_in_all), called on this thread at
    most four times a second and once at the end; whatever it raises stops the computation.

Ctrl-C (SIGINT) stops the computation within a fraction of a second and raises
KeyboardInterrupt; the solution set's critical lengths are then left as they were. A
RuntimeWarning counts helices that needed more work than the method's bound.)";

char const* const HELIX_DOC = R"(One equilibrium helix of a solution set's rod: its 22 data-field values and its shape.

Made by SolutionSet.helix(i, j) (the helix of node (i, j)) or SolutionSet.helix_at(u) (the
helix of strain u of the same rod).)";

// The shapes described here are those of the arrays built in Helix.sample's binding from the flat
// vectors that sample fills.
char const* const SAMPLE_DOC = R"(The helix's framed centreline: (positions, frames).

count points from arc length 0 to length inclusive (count >= 2), the rod starting at the origin
with its material frame along the axes: positions has shape (count, 3); frames has shape
(count, 3, 3), each a rotation matrix whose columns are the directors d1, d2, d3 (d3 the tangent).)";

void bindRod(py::module_& module)
{
    py::class_<Rod>(module, "Rod", ROD_DOC)
        .def(py::init([](Array const& K, Array const& uHat, Array const& vHat) {
                 // Shape errors name the argument in the ValueError, and the Rod constructor then
                 // refuses any non-finite entry. Whether a parametrization accepts the rod is left
                 // to the SolutionSet constructor.
                 return Rod(toMatrix(K), toVector(uHat, "u_hat"), toVector(vHat, "v_hat"));
             }),
             py::arg("K"), py::arg("u_hat"), py::arg("v_hat"))
        .def_static(
            "default",
            [](std::string const& parametrization) {
                // An unknown name throws std::invalid_argument from parseParametrization, so
                // Rod.default("x") raises ValueError before any rod is built.
                return Rod::defaultOf(PythonSolutionSet::parseParametrization(parametrization));
            },
            py::arg("parametrization") = "hyperboloid",
            "The default rod of a parametrization (\"hyperboloid\" or \"mu1-mu2\"), the one the window starts with.")
        .def_property_readonly(
            "K", [](Rod const& rod) { return fromMatrix(rod.getK()); }, "The stiffness matrix, shape (3, 3).")
        .def_property_readonly(
            "u_hat", [](Rod const& rod) { return fromVector(rod.getUHat()); },
            "The intrinsic strain u_hat, shape (3,).")
        .def_property_readonly(
            "v_hat", [](Rod const& rod) { return fromVector(rod.getVHat()); },
            "The intrinsic strain v_hat, shape (3,).")
        .def("__repr__", [](py::object const& self) {
            // Reading the properties back and calling tolist prints each entry with Python's float
            // repr. The result is in the keyword form the constructor takes, which accepts nested
            // lists because the Array type converts them.
            return "quelmar.Rod(K=" + py::repr(self.attr("K").attr("tolist")()).cast<std::string>()
                   + ", u_hat=" + py::repr(self.attr("u_hat").attr("tolist")()).cast<std::string>()
                   + ", v_hat=" + py::repr(self.attr("v_hat").attr("tolist")()).cast<std::string>() + ")";
        });
}

void bindHelix(py::module_& module)
{
    py::class_<Helix>(module, "Helix", HELIX_DOC)
        .def_property_readonly(
            "u",
            [](Helix const& helix) {
                // The strain is gathered from the helix's three data fields U1, U2 and U3, so it
                // always matches the same entries of the values dict.
                return fromVector({helix.getValue(SolutionSet::U1), helix.getValue(SolutionSet::U2),
                                   helix.getValue(SolutionSet::U3)});
            },
            "The strain vector u, shape (3,).")
        .def_property_readonly(
            "m",
            [](Helix const& helix) {
                return fromVector({helix.getValue(SolutionSet::M1), helix.getValue(SolutionSet::M2),
                                   helix.getValue(SolutionSet::M3)});
            },
            "The moment m = K (u - u_hat), shape (3,).")
        .def_property_readonly(
            "n",
            [](Helix const& helix) {
                return fromVector({helix.getValue(SolutionSet::N1), helix.getValue(SolutionSet::N2),
                                   helix.getValue(SolutionSet::N3)});
            },
            "The force n = mu2 u, shape (3,); NaN where the multipliers have no value.")
        .def_property_readonly(
            "critical_length", [](Helix const& helix) { return helix.getValue(SolutionSet::CRITICAL_LENGTH); },
            "The node's critical length as the solution set held it when the helix was taken (NaN for none).")
        .def_property_readonly(
            "values",
            [](Helix const& helix) {
                py::dict values;
                // Every one of the NUM_DATA_FIELDS fields is listed in DataField order, under the
                // same names as FIELD_NAMES and SolutionSet.fields().
                for (int field = 0; field < SolutionSet::NUM_DATA_FIELDS; ++field)
                    values[py::str(SolutionSet::DATA_FIELD_NAMES[field])] = helix.getValues()[field];
                return values;
            },
            "Every data field's value at this helix, as a dict from the field's name.")
        .def(
            "compute_critical_length",
            [](Helix const& helix, std::string const& method, double ivpAccuracy, double zeroMargin, double maxLength,
               double maxDet) {
                // Both the method name and the options are checked while the interpreter lock is
                // still held, so a refusal raises ValueError before any computation.
                const CriticalLengthMethod chosen = parseMethod(method);
                const ComputationOptions options = checkedOptions(ivpAccuracy, zeroMargin, maxLength, maxDet);
                // Only the computation runs with the lock released: it touches the C++ helix and
                // returns a double. The lock is taken back when unlocked goes out of scope, before
                // pybind11 converts the result.
                py::gil_scoped_release unlocked;
                return helix.computeCriticalLength(options, chosen);
            },
            py::arg("method") = "certified", QUELMAR_OPTION_ARGS,
            "The critical length of this helix alone, as SolutionSet.critical_lengths() computes it for a node "
            "(NaN for none).")
        .def(
            "sample",
            [](Helix const& helix, double length, int count) {
                // Written as !(length > 0) so that NaN, for which every comparison is false, is
                // refused together with zero and negative lengths. isfinite then refuses infinity.
                if (!(length > 0) || !std::isfinite(length))
                    throw std::invalid_argument("length needs a finite number above 0, got " + std::to_string(length));
                if (count < 2)
                    throw std::invalid_argument("count needs at least 2 points, got " + std::to_string(count));
                std::vector<double> positions;
                std::vector<double> frames;
                {
                    // The lock is released only around sample, which fills plain C++ vectors. The
                    // NumPy arrays are built after the lock is taken back.
                    py::gil_scoped_release unlocked;
                    helix.sample(length, count, positions, frames);
                }
                // The flat vectors are copied unchanged into C-order arrays. sample must therefore
                // put point k's position at 3k to 3k + 2 and its frame's nine entries at 9k to 9k
                // + 8.
                Array positionArray({count, 3});
                Array frameArray({count, 3, 3});
                std::copy(positions.begin(), positions.end(), positionArray.mutable_data());
                std::copy(frames.begin(), frames.end(), frameArray.mutable_data());
                return py::make_tuple(positionArray, frameArray);
            },
            py::arg("length"), py::arg("count") = 200, SAMPLE_DOC);
}

void bindSolutionSet(py::module_& module)
{
    py::class_<PythonSolutionSet>(module, "SolutionSet", SOLUTION_SET_DOC)
        .def(py::init([](std::optional<Rod> const& rod, std::string const& parametrization,
                         std::optional<std::pair<std::pair<double, double>, std::pair<double, double>>> const& ranges,
                         std::pair<int, int> mesh) {
                 // The nested pairs flatten into Ranges order par1Min, par1Max, par2Min, par2Max,
                 // so ranges ((0, 1), (2, 3)) gives {0, 1, 2, 3}. None leaves bounds empty, and
                 // the constructor then takes the parametrization's defaults.
                 std::optional<PythonSolutionSet::Ranges> bounds;
                 if (ranges)
                     bounds = PythonSolutionSet::Ranges{ranges->first.first, ranges->first.second,
                                                        ranges->second.first, ranges->second.second};
                 // parseParametrization throws before the set is built, so an unknown name raises
                 // ValueError without any work. The default mesh is DEF_MESH_SIZE divisions each
                 // way.
                 return PythonSolutionSet(rod, PythonSolutionSet::parseParametrization(parametrization), bounds,
                                          mesh.first, mesh.second);
             }),
             py::arg("rod") = py::none(), py::arg("parametrization") = "hyperboloid", py::arg("ranges") = py::none(),
             py::arg("mesh") = std::make_pair(SolutionSet::DEF_MESH_SIZE, SolutionSet::DEF_MESH_SIZE))
        .def_property_readonly(
            "parametrization",
            [](PythonSolutionSet const& set) {
                return PythonSolutionSet::parametrizationName(set.get().getParametrizType());
            },
            "The parametrization: \"hyperboloid\" or \"mu1-mu2\".")
        .def_property_readonly(
            "rod", [](PythonSolutionSet const& set) { return Rod::of(set.get()); },
            "The rod as the parametrization holds it.")
        .def_property_readonly(
            "ranges",
            [](PythonSolutionSet const& set) {
                // getRanges reports what the set holds, which can differ from the ranges passed
                // where the parametrization's limits apply. Reading it back tells the caller which
                // ranges were used.
                const PythonSolutionSet::Ranges ranges = set.getRanges();
                return py::make_tuple(py::make_tuple(ranges[0], ranges[1]), py::make_tuple(ranges[2], ranges[3]));
            },
            "The parameter ranges used: ((par1_min, par1_max), (par2_min, par2_max)).")
        .def_property_readonly(
            "mesh", [](PythonSolutionSet const& set) { return std::make_pair(set.get().getHDiv(), set.get().getVDiv()); },
            "The mesh's divisions (h, v).")
        .def_property_readonly(
            "shape",
            [](PythonSolutionSet const& set) {
                // There is one more node than divisions along each side, so mesh (100, 100) gives
                // shape (101, 101).
                return std::make_pair(set.get().getHDiv() + 1, set.get().getVDiv() + 1);
            },
            "The shape of every field's array: (h + 1, v + 1).")
        .def_property_readonly("surface_type", &surfaceType,
                               "The kind of quadric the solution set is (\"hyperboloid\" for the hyperboloid "
                               "parametrization, which takes no other); None for the mu1-mu2 parametrization, which does "
                               "not classify it.")
        .def_property_readonly(
            "mesh_correct", [](PythonSolutionSet const& set) { return set.get().isMeshCorrect(); },
            "False when a node failed the parametrization's check of the equilibrium equation.")
        .def_property_readonly(
            "closed",
            [](PythonSolutionSet const& set) {
                return std::make_pair(set.get().isClosedAlongH(), set.get().isClosedAlongV());
            },
            "(along_h, along_v): whether node (i, 0) coincides with (i, v), and (0, j) with (h, j).")
        .def_property_readonly("parameters", &parameterGrids, PARAMETERS_DOC)
        .def(
            "field",
            [](py::object const& self, std::string const& name) {
                // Each call gives a new view of the same storage. A view of "critical length"
                // taken earlier therefore shows the lengths a later critical_lengths() stores
                // through setCriticalLengthData.
                return fieldView(self, PythonSolutionSet::parseField(name));
            },
            py::arg("name"), FIELD_DOC)
        .def(
            "fields",
            [](py::object const& self) {
                // One view is built per data field, each holding its own reference to self, so the
                // dict keeps the set alive as long as any of its arrays does.
                py::dict fields;
                for (int field = 0; field < SolutionSet::NUM_DATA_FIELDS; ++field)
                    fields[py::str(SolutionSet::DATA_FIELD_NAMES[field])] =
                        fieldView(self, static_cast<SolutionSet::DataField>(field));
                return fields;
            },
            FIELDS_DOC)
        .def("critical_lengths", &computeCriticalLengths, py::arg("method") = "certified",
             py::arg("threads") = py::none(), QUELMAR_OPTION_ARGS, py::arg("progress") = py::none(),
             CRITICAL_LENGTHS_DOC)
        .def(
            "helix",
            [](PythonSolutionSet const& set, int i, int j) { return Helix(set.get(), set.nodeIndex(i, j)); },
            py::arg("i"), py::arg("j"), "The helix of node (i, j) (IndexError outside the mesh).")
        .def(
            "helix_at",
            [](PythonSolutionSet& set, Array const& u) { return Helix(set.get(), toVector(u, "u")); }, py::arg("u"),
            "The helix of strain u (shape (3,)) of this solution set's rod, its values computed as a node's are.")
        .def("__repr__", &describe);
}

void bindFiles(py::module_& module)
{
    module.def(
        "read_computation_parameters",
        [](std::filesystem::path const& path) {
            // The default options are overwritten by readParameters, which fills them from the
            // file as an out-parameter alongside the set it returns.
            ComputationOptions options;
            // The std::filesystem::path comes from a Python str or os.PathLike through pybind11's
            // filesystem caster. string() gives the native narrow form the reader opens.
            std::unique_ptr<SolutionSet> solutionSet = ComputationFileIo::readParameters(path.string(), options);
            return fileResult(std::move(solutionSet), options);
        },
        py::arg("path"),
        "Reads a computation-parameter file as quelmar-compute does: returns (solution_set, options), options a dict "
        "of ivp_accuracy, zero_margin, max_length and max_det (solution_set.critical_lengths(**options) computes what "
        "quelmar-compute would). OSError when it cannot be read, ValueError with quelmar-compute's reason when "
        "quelmar-compute would refuse it.");
    module.def(
        "read_critical_lengths",
        [](std::filesystem::path const& path) {
            ComputationOptions options;
            // The set returned by readCriticalLengths already carries the file's lengths in its
            // "critical length" field, so no computation is needed to read them.
            std::unique_ptr<SolutionSet> solutionSet = ComputationFileIo::readCriticalLengths(path.string(), options);
            return fileResult(std::move(solutionSet), options);
        },
        py::arg("path"),
        "Reads a critical-length file (as quelmar-compute writes it): returns (solution_set, options), the critical "
        "lengths in the field \"critical length\" (NaN where the file has -1). OSError when it cannot be read, "
        "ValueError when its computation would be refused or a length is missing.");
    module.def(
        "write_computation_parameters",
        [](std::filesystem::path const& path, PythonSolutionSet const& set, double ivpAccuracy, double zeroMargin,
           double maxLength, double maxDet) {
            // checkedOptions runs before the writer is called, so an out-of-range option raises
            // ValueError and nothing is written.
            ComputationFileIo::writeParameters(path.string(), set.get(),
                                               checkedOptions(ivpAccuracy, zeroMargin, maxLength, maxDet));
        },
        py::arg("path"), py::arg("solution_set"), QUELMAR_OPTION_ARGS,
        "Writes a computation-parameter file for quelmar-compute (9 significant digits, as the window writes it). The "
        "file appears only when complete; OSError when it cannot be written.");
    module.def(
        "write_critical_lengths",
        [](std::filesystem::path const& path, PythonSolutionSet& set, double ivpAccuracy, double zeroMargin,
           double maxLength, double maxDet) {
            // As for the parameter file, the options are checked before the writer runs, so a
            // refusal leaves no file. The lengths written come from the set's stored field, not
            // from a new computation.
            ComputationFileIo::writeCriticalLengths(path.string(), set.get(),
                                                    checkedOptions(ivpAccuracy, zeroMargin, maxLength, maxDet));
        },
        py::arg("path"), py::arg("solution_set"), QUELMAR_OPTION_ARGS,
        "Writes a critical-length file of the solution set's critical lengths (-1 where there is none), as "
        "quelmar-compute writes it, for the window's \"Read computed critical lengths\". The file appears only when "
        "complete; OSError when it cannot be written.");
}

} // namespace

PYBIND11_MODULE(quelmar, module)
{
    module.doc() = MODULE_DOC;

    // FIELD_NAMES lists the names in DataField order, so FIELD_NAMES[k] names field k. These are
    // the same strings used as keys by fields() and Helix.values.
    py::tuple fieldNames(SolutionSet::NUM_DATA_FIELDS);
    for (int field = 0; field < SolutionSet::NUM_DATA_FIELDS; ++field)
        fieldNames[field] = SolutionSet::DATA_FIELD_NAMES[field];
    module.attr("FIELD_NAMES") = fieldNames;
    // These are the same two names that parseParametrization takes and parametrizationName
    // returns.
    module.attr("PARAMETRIZATIONS") = py::make_tuple("hyperboloid", "mu1-mu2");
    // This dict is built from the same defaults as the keyword arguments of QUELMAR_OPTION_ARGS
    // and uses optionsDict's keys, so it can be passed on as **DEFAULT_OPTIONS.
    module.attr("DEFAULT_OPTIONS") = optionsDict(
        ComputationOptions{ComputationOptions::DEFAULT_IVP_ACCURACY, ComputationOptions::DEFAULT_ZERO_MARGIN,
                           ComputationOptions::DEFAULT_MAX_LENGTH, ComputationOptions::DEFAULT_MAX_DET});

    // Rod and Helix are bound before SolutionSet, whose constructor, rod property and helix
    // methods take or return them. This way pybind11 writes their Python names into the generated
    // signatures.
    bindRod(module);
    bindHelix(module);
    bindSolutionSet(module);
    bindFiles(module);
}
