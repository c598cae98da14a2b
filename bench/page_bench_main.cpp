#include "bench_support.h"

#include <QApplication>

// The page benchmarks need widgets, and so a QApplication.
int main(int argc, char **argv)
{
    return vtr::bench::RunBenchmarks<QApplication>(argc, argv);
}
