#include "PLSleepWake.h"

// Until the logind watcher is in place the signals only come from tests.
PLSleepWake *PLSleepWake::shared()
{
    static PLSleepWake *instance = new PLSleepWake;
    return instance;
}
