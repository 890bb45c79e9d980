/*
 * Keeps the four stability-computation options within bounds, resetting each out-of-range one and
 * flagging it in the returned Corrections, and reads a server port from text.
 */
#include "ComputationOptions.h"

#include "ComputeThread.h"

namespace
{
double const MAX_IVP_ACCURACY = 0.1;
double const MAX_ZERO_MARGIN = 0.01;
double const MIN_MAX_LENGTH = 1.0;
double const MIN_MAX_DET = 10.0;
int const MIN_PORT = 1024;
int const MAX_PORT = 65535;
}

ComputationOptions::Corrections ComputationOptions::correct()
{
    Corrections corrections;
    if (ivpAccuracy > MAX_IVP_ACCURACY) {
        ivpAccuracy = ComputeThread::DEFAULT_IVP_ACCURACY;
        corrections.ivpAccuracy = true;
    }
    if (zeroMargin < 0.0 || zeroMargin > MAX_ZERO_MARGIN) {
        zeroMargin = ComputeThread::DEFAULT_NON_ZERO;
        corrections.zeroMargin = true;
    }
    if (maxLength < MIN_MAX_LENGTH) {
        maxLength = ComputeThread::DEFAULT_MAX_LENGTH;
        corrections.maxLength = true;
    }
    if (maxDet < MIN_MAX_DET) {
        // A maximal determinant that is too small is raised to the bound itself rather than to a
        // default, so 5 becomes 10.
        maxDet = MIN_MAX_DET;
        corrections.maxDet = true;
    }
    return corrections;
}

bool ComputationOptions::readPort(QString const& text, int& port)
{
    bool isNumber = false;
    // Only a whole decimal number passes, so "8080.5" fails.
    int const value = text.toInt(&isNumber, 10);
    if (!isNumber || value < MIN_PORT || value > MAX_PORT)
        return false;
    port = value;
    return true;
}
