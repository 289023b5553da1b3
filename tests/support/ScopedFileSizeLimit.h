#pragma once

#include <csignal>
#include <sys/resource.h>

namespace TestSupport
{
/** Lowers the soft file-size limit for its lifetime; SIGXFSZ is ignored, so a write beyond the
    limit fails with EFBIG instead of ending the process. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        active = setrlimit (RLIMIT_FSIZE, &lowered) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    bool active = false;

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace TestSupport
