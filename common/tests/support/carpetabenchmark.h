#pragma once

#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace testsupport {

// A benchmark's own folder on disk, below base when given, else below
// scratchBase(): never the working folder, which may be read-only. Not valid
// when it cannot be made, the reason then written to stderr.
inline std::unique_ptr<QTemporaryDir> carpetaBenchmark(const QString &base = QString())
{
    const QString raiz = base.isEmpty() ? scratchBase() : base;
    QDir().mkpath(raiz);
    auto carpeta = std::make_unique<QTemporaryDir>(raiz + QStringLiteral("/bench-XXXXXX"));
    if (!carpeta->isValid())
        std::fprintf(stderr, "cannot make a folder below %s: %s\n", qPrintable(raiz),
                     qPrintable(carpeta->errorString()));
    return carpeta;
}

} // namespace testsupport
