// The certified method against the multiple-precision oracle next to the straight rod: every node of
// each family of ReferenceRods (nearly straight helices down to 10 x the zero margin, huge forces next to
// the hyperboloid's straight line down to delta = 1e-6), one table line per family and parameter.
// Nearly straight isotropic helices are also compared with the clamped straight rod's closed form:
// the largest relative difference over eps^2 is printed.
//   CriticalLengthSweep [--nodes] [--threads N] [FAMILY PARAMETER]
// --nodes prints every node; FAMILY PARAMETER restricts the sweep to one line.
#include "CertifiedCriticalLength.h"
#include "ClampedStraightRod.h"
#include "CriticalLengthOracle.h"
#include "ReferenceRods.h"
#include "SolutionSet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Oracle = CriticalLengthOracle;

// One row of the table: a family name as ReferenceRods::setUpFamily takes it, and its parameter,
// eps for the three helix families and delta for compression and tension.
struct Line
{
    std::string family;
    double parameter;
};

// One mesh node's inputs and results; the defaults stand until computeNodes overwrites them, and
// microseconds covers the certified computation alone.
struct Node
{
    double params[CLP_SIZE];
    double certified = 0.0;
    CriticalLengthEnd end = CriticalLengthEnd::COMPUTED;
    double microseconds = 0.0;
    Oracle::Answer oracle{Oracle::UNCERTIFIED, 0.0, 0};
};

// Three helix families times nine eps values, then two load families times five deltas: 37 lines,
// printed in this order.
std::vector<Line> sweepLines()
{
    std::vector<Line> lines;
    for (char const* family : {"isotropic", "anisotropic", "twisted"})
        for (double eps : {1e-2, 1e-3, 1e-4, 1e-5, 3e-6, 1e-6, 1e-7, 1e-8, 1e-9})
            lines.push_back({family, eps});
    for (char const* family : {"compression", "tension"})
        for (double delta : {1e-2, 1e-3, 1e-4, 1e-5, 1e-6})
            lines.push_back({family, delta});
    return lines;
}

void computeNodes(std::vector<Node>& nodes, int threads)
{
    ComputationOptions const& options = ReferenceRods::OPTIONS;
    // Nodes are handed out by fetch_add, so each index is taken by exactly one worker and a slow
    // node holds up only its own worker; each worker writes only its own nodes, and join below
    // makes every result visible before printLine reads them.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t k = next.fetch_add(1); k < nodes.size(); k = next.fetch_add(1)) {
            Node& node = nodes[k];
            // The clock brackets only the certified computation; the oracle's call after it is not
            // timed.
            const auto start = std::chrono::steady_clock::now();
            node.certified = CertifiedCriticalLength(node.params, options, nullptr).compute(node.end);
            node.microseconds =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            node.oracle = Oracle::compute(node.params, options.zeroMargin, options.maxLength, options.maxDet);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread& thread : pool)
        thread.join();
}

// The closed form's relative difference from the oracle's crossing, NaN where it does not apply.
double closedFormDifference(Line const& line, Node const& node)
{
    // The closed form is compared only for the isotropic family and only where the oracle found a
    // crossing, the one category with a finite length to set it against.
    if (line.family != "isotropic" || node.oracle.category != Oracle::CROSSING)
        return std::nan("");
    // The bending stiffness is the inverse of the stored entry, and the closed form takes the
    // third components of n and m.
    double const bending = 1.0 / node.params[CLP_K_INV];
    double const length = ClampedStraightRod::firstConjugateLength(bending, node.params[CLP_N + 2],
                                                                   node.params[CLP_M + 2]);
    return std::fabs(length - node.oracle.length) / node.oracle.length;
}

void printLine(Line const& line, std::vector<Node> const& nodes, bool eachNode)
{
    int agreed = 0, overBound = 0, uncertified = 0;
    // Indexed by the oracle's category, one counter for each of its five answers.
    int categories[5] = {};
    // smallestPerp starts at infinity so that the first node sets it.
    double worstError = 0.0, worstClosedForm = 0.0, smallestPerp = INFINITY, largestPerp = 0.0, largestLoad = 0.0;
    std::vector<double> microseconds;
    for (size_t k = 0; k < nodes.size(); ++k) {
        Node const& node = nodes[k];
        double const* p = node.params;
        // |u_perp| is the size of the first two components of u, the node's distance from the
        // straight rod.
        double const perp = std::hypot(p[CLP_U], p[CLP_U + 1]);
        smallestPerp = std::min(smallestPerp, perp);
        largestPerp = std::max(largestPerp, perp);
        // The largest magnitude over the six entries from CLP_M on, which the table heads as the
        // largest |m|, |n|.
        for (int i = 0; i < 6; ++i)
            largestLoad = std::max(largestLoad, std::fabs(p[CLP_M + i]));
        microseconds.push_back(node.microseconds);
        ++categories[node.oracle.category];
        // An uncertified oracle answer never counts as agreeing, so such a node is always printed
        // with DISAGREES.
        bool const agrees = node.oracle.category != Oracle::UNCERTIFIED
                            && ReferenceRods::agrees(node.certified, node.oracle.length);
        if (node.end == CriticalLengthEnd::OVER_WORK_BOUND)
            ++overBound;
        if (node.oracle.category == Oracle::UNCERTIFIED)
            ++uncertified;
        agreed += agrees ? 1 : 0;
        // Relative error over agreeing crossings only: certified 2.000001 against oracle 2.0 gives
        // 5e-7.
        if (agrees && node.oracle.category == Oracle::CROSSING)
            worstError = std::max(worstError, std::fabs(node.certified - node.oracle.length) / node.oracle.length);
        double const closedForm = closedFormDifference(line, node);
        if (!std::isnan(closedForm))
            worstClosedForm = std::max(worstClosedForm, closedForm);
        // A node is printed when --nodes asks for it or when it disagrees.
        if (eachNode || !agrees)
            std::printf("  %s %g node %zu: |u_perp| %.3g n3 %.6g m3 %.6g  certified %.15g%s  oracle %.15g (%d bits)"
                        "  closed form %.2e%s\n",
                        line.family.c_str(), line.parameter, k, perp, p[CLP_N + 2], p[CLP_M + 2], node.certified,
                        node.end == CriticalLengthEnd::OVER_WORK_BOUND ? " (over the work bound)" : "",
                        node.oracle.length, node.oracle.precision, closedForm, agrees ? "" : "  DISAGREES");
    }
    // Sorted for the median: with 100 nodes the element at index 50 is printed.
    std::sort(microseconds.begin(), microseconds.end());
    char closedForm[32] = "-";
    // For the isotropic family the worst difference is also given in units of eps^2: eps 1e-3 and
    // a worst of 3e-7 print as 0.3 eps^2.
    if (line.family == "isotropic")
        std::snprintf(closedForm, sizeof closedForm, "%.2e (%.3g eps^2)", worstClosedForm,
                      worstClosedForm / (line.parameter * line.parameter));
    std::printf("| %s | %.0e | %.2e .. %.2e | %.2e | %d | %d/%d/%d/%d | %d | %d | %.2e | %s | %.1f |\n",
                line.family.c_str(), line.parameter, smallestPerp, largestPerp, largestLoad,
                static_cast<int>(nodes.size()), categories[Oracle::STRAIGHT], categories[Oracle::INFINITE],
                categories[Oracle::MAX_LENGTH], categories[Oracle::CROSSING], agreed, overBound + uncertified,
                worstError, closedForm, microseconds[microseconds.size() / 2]);
    // Flushed so that each row shows as soon as its family is done.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bool eachNode = false;
    // hardware_concurrency may report 0; the max keeps at least one worker.
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Line> lines = sweepLines();
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--nodes") == 0) {
            eachNode = true;
        } else if (std::strcmp(argv[k], "--threads") == 0 && k + 1 < argc) {
            // A count below 1, or one atoi cannot read (0), becomes 1.
            threads = std::max(1, std::atoi(argv[++k]));
        } else if (k + 1 < argc) {
            // Any other argument followed by one more is read as FAMILY PARAMETER and replaces the
            // whole sweep with that single line; a later pair replaces an earlier one, and an
            // unknown family is caught only by setUpFamily.
            lines = {{argv[k], std::atof(argv[k + 1])}};
            ++k;
        } else {
            // Reached by a lone last argument that is not --nodes, including a --threads without
            // its count.
            std::fprintf(stderr, "usage: CriticalLengthSweep [--nodes] [--threads N] [FAMILY PARAMETER]\n");
            return 2;
        }
    }
    std::printf(
        "| family | eps or delta | |u_perp| | largest |m|, |n| | nodes | oracle: -1/+inf/max/crossing | agreeing |"
        " over the bound or uncertified | worst crossing error | closed form against the oracle |"
        " median us |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (Line const& line : lines) {
        SolutionSet solutionSet;
        if (!ReferenceRods::setUpFamily(line.family, line.parameter, solutionSet)) {
            std::fprintf(stderr, "unknown family %s\n", line.family.c_str());
            return 2;
        }
        // One node per mesh point, with the point's index k passed on as the helix index.
        std::vector<Node> nodes(static_cast<size_t>(solutionSet.getNumPoints()));
        for (size_t k = 0; k < nodes.size(); ++k) {
            // The rod parameters, the same for every node of the family, go in first, then point
            // k's helix parameters.
            fillRodParameters(solutionSet, nodes[k].params);
            fillHelixParameters(solutionSet, static_cast<int>(k), nodes[k].params);
        }
        // Every node of a line is computed before the line is printed.
        computeNodes(nodes, threads);
        printLine(line, nodes, eachNode);
    }
    return 0;
}
