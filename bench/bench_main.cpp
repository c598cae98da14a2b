/*
 * Starts the library benchmarks inside a QGuiApplication, which needs no widgets.
 */
#include "bench_support.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    return vtr::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
