/*
 * Defines the constructor of the thread class used only for its sleep.
 */
#include "SleepThread.h"

SleepThread::SleepThread(QObject* parent) : QThread(parent) {}
