// The open-file limit through getrlimit/setrlimit (RLIMIT_NOFILE): the soft limit is raised to the
// hard one when lower; should the system refuse that (a hard limit of "unlimited" is above what
// Linux lets a process open), to what Pelox needs. Then the limit that holds is checked.
#include "OpenFileLimit.h"

#include <sys/resource.h>

namespace {

// Sets the soft limit to wanted if that raises it; true when it was set.
bool raiseSoftLimit(rlimit &limit, rlim_t wanted)
{
    if (wanted <= limit.rlim_cur || wanted > limit.rlim_max)
        return false;
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0)
        return false;
    limit = raised;
    return true;
}

} // namespace

bool ensureOpenFileLimit(std::FILE *err)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return true; // nothing known to check against
    if (!raiseSoftLimit(limit, limit.rlim_max))
        raiseSoftLimit(limit, static_cast<rlim_t>(NeededOpenFiles));
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= static_cast<rlim_t>(NeededOpenFiles))
        return true;
    std::fprintf(err, "pelox: needs at least %ld open files; the limit is %llu (ulimit -n)\n",
        NeededOpenFiles, static_cast<unsigned long long>(limit.rlim_cur));
    return false;
}
