#ifndef QUELMAR_COMPUTATIONOPTIONS_H
#define QUELMAR_COMPUTATIONOPTIONS_H

#include <QString>

// The four options of a stability computation, in the order every caller passes them, and the
// corrections applied before a computation starts.
struct ComputationOptions
{
    // Which options correct() replaced.
    struct Corrections
    {
        bool ivpAccuracy = false;
        bool zeroMargin = false;
        bool maxLength = false;
        bool maxDet = false;
    };

    double ivpAccuracy = 0.0;
    double zeroMargin = 0.0;
    double maxLength = 0.0;
    double maxDet = 0.0;

    // Replaces out-of-range options: an IVP accuracy above 0.1 and a zero margin outside [0, 0.01]
    // by their defaults (1e-10), a maximal length below 1 by its default (200), a maximal
    // determinant below 10 by 10. NaN options pass unchanged, as no comparison holds for them.
    Corrections correct();

    // The port of a computation server: a decimal number within [1024, 65535]. False for anything
    // else, with port untouched.
    static bool readPort(QString const& text, int& port);
};

#endif
