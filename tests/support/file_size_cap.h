#pragma once

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace vtr::test {

// While it lives, no file of this process grows past ABytes: a write stops there part-way,
// the way it does on a disk that fills up, and the next one fails ("File too large")
// instead of the signal ending the process.
class TFileSizeCap
{
public:
    explicit TFileSizeCap(rlim_t ABytes)
        : FSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &FPrevious);
        rlimit cap = FPrevious;
        cap.rlim_cur = ABytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
    }
    ~TFileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &FPrevious);
        std::signal(SIGXFSZ, FSignal);
    }

    TFileSizeCap(const TFileSizeCap &) = delete;
    TFileSizeCap &operator=(const TFileSizeCap &) = delete;

private:
    void (*FSignal)(int);
    rlimit FPrevious {};
};

} // namespace vtr::test
