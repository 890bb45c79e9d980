#pragma once

#include "ComputationOptions.h"
#include "SolutionSet.h"

#include <cstdint>
#include <memory>
#include <string>

// What a client asks a computation server for: the four computation options, the mesh with its
// parametrization type, and the rod with its parameter ranges. On the wire it is three fixed-size
// little-endian messages sent back to back (options 32 bytes, mesh 12 bytes, rod and ranges 152 bytes).
// Decoding accepts any bytes; findRefusal() then says whether the model can compute the request as it is.
class ComputationRequest
{
public:
    static constexpr int NUM_OPTIONS = ComputationOptions::COUNT;
    static constexpr int NUM_ROD_VALUES = 19;
    static constexpr int OPTIONS_SIZE = NUM_OPTIONS * 8;
    static constexpr int MESH_SIZE = 3 * 4;
    static constexpr int ROD_SIZE = NUM_ROD_VALUES * 8;
    static constexpr int SIZE = OPTIONS_SIZE + MESH_SIZE + ROD_SIZE;

    // The request for a computation of solutionSet with options.
    static ComputationRequest describe(SolutionSet const& solutionSet, ComputationOptions const& options);
    // The request in SIZE bytes of wire order; every bit pattern decodes.
    static ComputationRequest decode(unsigned char const* bytes);
    // Writes the request's SIZE bytes in wire order.
    void encode(unsigned char* bytes) const;

    // Why the request cannot be computed as it is, or empty when it can: a mesh side below 3 divisions or
    // more nodes than maxPoints (or the model's own limit), an unknown parametrization type, an option
    // outside its valid range (NaN included), a value of the rod or ranges that is not finite, or a rod
    // that the model refuses or would correct.
    std::string findRefusal(int maxPoints) const;

    // A new solution set of the request, its fields computed by the model (on workers parallel calls of
    // run when it is given: SolutionSet::computeData), or null when the request is refused or its mesh
    // cannot be allocated. Call after findRefusal() accepted the request.
    std::unique_ptr<SolutionSet> buildSolutionSet(
        int workers = 1, SolutionSet::ParallelRun const& run = SolutionSet::ParallelRun()) const;
    // A solution set of the request's rod over the same ranges on the smallest mesh (3 x 3 divisions),
    // its fields computed: a trial of the request's cost. Null when the request is refused.
    std::unique_ptr<SolutionSet> buildTrialSolutionSet() const;

    ComputationOptions const& getOptions() const { return options; }
    int getHDiv() const { return hDiv; }
    int getVDiv() const { return vDiv; }
    int getParametrizType() const { return parametrizType; }
    // Mesh nodes of the request: (hDiv + 1) * (vDiv + 1), computed without overflow.
    long long countPoints() const;

private:
    std::unique_ptr<SolutionSet> buildOnMesh(int meshH, int meshV, int workers = 1,
                                             SolutionSet::ParallelRun const& run = SolutionSet::ParallelRun()) const;
    // Sets solutionSet up from the request on a mesh of hDiv x vDiv divisions; the refusal when the
    // model refuses, corrects or changes anything of the rod and ranges.
    std::string applyRod(SolutionSet& solutionSet, int meshH, int meshV) const;

    ComputationOptions options;
    int32_t hDiv = 0;
    int32_t vDiv = 0;
    int32_t parametrizType = 0;
    double rod[NUM_ROD_VALUES] = {};
};
