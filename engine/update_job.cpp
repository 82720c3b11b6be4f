/*
 * Holds the shared job and the two claims on its cancel flag; each swaps only from running, so
 * whichever claim comes first stands.
 */
#include "engine/update_job.h"

UpdateJob g_updateJob;

bool RequestCancel(std::atomic<int32_t>& flag) {
    int32_t expected = kJobRunning;
    return flag.compare_exchange_strong(expected, kJobCancelled) || expected == kJobCancelled;
}

bool CommitFlash(std::atomic<int32_t>& flag) {
    int32_t expected = kJobRunning;
    return flag.compare_exchange_strong(expected, kJobFlashCommitted) ||
           expected == kJobFlashCommitted;
}
