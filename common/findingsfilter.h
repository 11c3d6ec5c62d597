#pragma once

#include "common/findings.h"

#include <QList>
#include <QPair>
#include <QString>

namespace common {

// A findings sink over another one that, while held, adds each distinct
// finding (number and text) once: a run whose steps repeat a data check at
// every load lists it once. Not held, every finding passes.
class FindingsFilter final : public Findings
{
public:
    explicit FindingsFilter(Findings &base);

    Findings &base() const { return m_base; }
    bool isHeld() const { return m_held; }
    // Starts filtering (nothing when already held).
    void hold();
    // Forgets the findings seen and lets every later one pass.
    void release();

    void AñadirError(int numero, const QString &texto) override;
    bool HayError() const override { return m_base.HayError(); }

private:
    Findings &m_base;
    QList<QPair<int, QString>> m_vistos;
    bool m_held = false;
};

} // namespace common
