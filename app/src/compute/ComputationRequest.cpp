/*
 * Packs a stability computation into a fixed binary layout: the options, then hDiv, vDiv and the
 * parametrization type as 32-bit integers, then the rod values. describe() takes these from a
 * solution set, and encode() and decode() convert them through the wire helpers at fixed offsets.
 * findRefusal() returns an empty string for a request that can run, or a reason, ending with a
 * trial on a 3 x 3 mesh. buildOnMesh() builds the real set and returns null when the model alters
 * the mesh or the rod.
 */
#include "ComputationRequest.h"

#include "ParamStatusText.h"
#include "SolutionSet.h"
#include "WireFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {
// Mesh of the solution set on which a rod is tried before its own mesh is allocated.
int const PROBE_DIVISIONS = 3;
}

ComputationRequest ComputationRequest::describe(SolutionSet const& solutionSet, ComputationOptions const& options)
{
    ComputationRequest request;
    request.options = options;
    request.hDiv = solutionSet.getHDiv();
    request.vDiv = solutionSet.getVDiv();
    request.parametrizType = static_cast<int32_t>(solutionSet.getParametrizType());
    solutionSet.getComputationParameters(request.rod);
    return request;
}

ComputationRequest ComputationRequest::decode(unsigned char const* bytes)
{
    ComputationRequest request;
    double options[NUM_OPTIONS];
    // bytes must hold OPTIONS_SIZE + MESH_SIZE + ROD_SIZE bytes, since the request carries no
    // length of its own.
    std::memcpy(options, bytes, OPTIONS_SIZE);
    wire::decodeInPlace(options, NUM_OPTIONS);
    request.options = ComputationOptions::fromArray(options);
    int32_t mesh[3];
    std::memcpy(mesh, bytes + OPTIONS_SIZE, MESH_SIZE);
    wire::decodeInPlace(mesh, 3);
    request.hDiv = mesh[0];
    request.vDiv = mesh[1];
    request.parametrizType = mesh[2];
    std::memcpy(request.rod, bytes + OPTIONS_SIZE + MESH_SIZE, ROD_SIZE);
    wire::decodeInPlace(request.rod, NUM_ROD_VALUES);
    return request;
}

void ComputationRequest::encode(unsigned char* bytes) const
{
    wire::encode(options.toArray().data(), NUM_OPTIONS, bytes);
    const int32_t mesh[3] = {hDiv, vDiv, parametrizType};
    wire::encode(mesh, 3, bytes + OPTIONS_SIZE);
    wire::encode(rod, NUM_ROD_VALUES, bytes + OPTIONS_SIZE + MESH_SIZE);
}

long long ComputationRequest::countPoints() const
{
    // Grid points: a 3 x 4 mesh has 4 * 5 = 20. Widening to long long before multiplying keeps
    // large divisions from overflowing int.
    return (static_cast<long long>(hDiv) + 1) * (static_cast<long long>(vDiv) + 1);
}

std::string ComputationRequest::findRefusal(int maxPoints) const
{
    std::ostringstream reason;
    // The limit never exceeds what the model itself allows.
    long long const limit = std::min<long long>(maxPoints, SolutionSet::MAX_NUM_POINTS);
    // The model raises a side below 3 divisions to 3: the client would expect fewer results than it gets.
    if (hDiv < PROBE_DIVISIONS || vDiv < PROBE_DIVISIONS)
        reason << "mesh " << hDiv << " x " << vDiv << " has a side of fewer than 3 divisions";
    else if (countPoints() > limit)
        reason << "mesh " << hDiv << " x " << vDiv << " has " << countPoints() << " points, more than " << limit;
    else if (!SolutionSet::isParametrizValid(static_cast<SolutionSet::ParametrizType>(parametrizType)))
        reason << "unknown parametrization type " << parametrizType;
    // The cheap structural checks come first; the option, finiteness and model checks run only
    // when mesh and type pass.
    if (!reason.str().empty())
        return reason.str();
    const std::string optionRefusal = options.findRefusal();
    if (!optionRefusal.empty())
        return optionRefusal;
    // NaN and infinite values are reported with their index before the model sees them.
    for (int k = 0; k < NUM_ROD_VALUES; ++k)
        if (!std::isfinite(rod[k])) {
            reason << "rod value " << k << " is " << rod[k];
            return reason.str();
        }
    // A fresh 3 x 3 set tries the rod without allocating the requested mesh.
    SolutionSet probe;
    return applyRod(probe, PROBE_DIVISIONS, PROBE_DIVISIONS);
}

std::unique_ptr<SolutionSet> ComputationRequest::buildSolutionSet(int workers,
                                                                  SolutionSet::ParallelRun const& run) const
{
    return buildOnMesh(hDiv, vDiv, workers, run);
}

std::unique_ptr<SolutionSet> ComputationRequest::buildTrialSolutionSet() const
{
    return buildOnMesh(PROBE_DIVISIONS, PROBE_DIVISIONS);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): H, then V divisions, as every mesh
std::unique_ptr<SolutionSet> ComputationRequest::buildOnMesh(int meshH, int meshV, int workers,
                                                             SolutionSet::ParallelRun const& run) const
{
    std::unique_ptr<SolutionSet> solutionSet(new SolutionSet());
    // Also null when the model resizes the mesh, for example a side of 2 divisions raised to 3.
    if (!applyRod(*solutionSet, meshH, meshV).empty() || solutionSet->getHDiv() != meshH
        || solutionSet->getVDiv() != meshV)
        return nullptr;
    solutionSet->computeData(workers, run);
    return solutionSet;
}

std::string ComputationRequest::applyRod(SolutionSet& solutionSet, int meshH, int meshV) const
{
    double values[NUM_ROD_VALUES];
    // A copy is handed over, so the comparison below is made against the request's own values.
    std::copy(rod, rod + NUM_ROD_VALUES, values);
    const SolutionSet::ParamUpdateStatus status = solutionSet.setupFromComputationParameters(
        meshH, meshV, static_cast<SolutionSet::ParametrizType>(parametrizType), values);
    std::ostringstream reason;
    // A fixed status is refused like an error, because the model would run a different rod.
    if (SolutionSet::isError(status.first) || status.first == SolutionSet::PS_FIXED) {
        QString text = ParamStatusText::message(status);
        // Line breaks in the message become spaces, giving a one-line reason.
        text.replace(QStringLiteral("<br />"), QStringLiteral(" "));
        return "the model does not take the rod as it is: " + text.toStdString();
    }
    double accepted[NUM_ROD_VALUES];
    solutionSet.getComputationParameters(accepted);
    // Exact comparison: any change the model makes, however small, refuses the rod, for example
    // 0.3 turned into 0.30000000000000004.
    for (int k = 0; k < NUM_ROD_VALUES; ++k)
        if (accepted[k] != rod[k]) {
            reason << "the model changes rod value " << k << " from " << rod[k] << " to " << accepted[k];
            return reason.str();
        }
    // An empty string means the rod was accepted unchanged.
    return std::string();
}
