#pragma once

#include <QList>
#include <QString>

namespace common {

// Where the data checks of the engines report what they find: one call of
// AñadirError per finding, naming a check of the error catalogue and adding a
// text of its own. The report road reads HayError afterwards.
class Findings
{
public:
    Findings() = default;
    Findings(const Findings &) = delete;
    Findings &operator=(const Findings &) = delete;
    // A sink destroyed while installed uninstalls itself.
    virtual ~Findings();

    virtual void AñadirError(int numero, const QString &texto) = 0;
    // True once any finding was added (since the sink was emptied).
    virtual bool HayError() const = 0;
};

// A sink that keeps the findings in memory, in the order they arrive.
class MemoryFindings : public Findings
{
public:
    struct Finding
    {
        int numero = 0;
        QString texto;
        bool operator==(const Finding &) const = default;
    };

    void AñadirError(int numero, const QString &texto) override;
    bool HayError() const override { return !m_findings.isEmpty(); }

    const QList<Finding> &findings() const { return m_findings; }
    qsizetype count() const { return m_findings.size(); }
    void clear() { m_findings.clear(); }

private:
    QList<Finding> m_findings;
};

// The sink the engines report through. Without one installed, a process-wide
// in-memory sink answers.
Findings *findings();
// Installs a sink (nullptr: back to the in-memory default) and returns the one
// installed before (nullptr when that was the default).
Findings *setFindings(Findings *sink);
// The in-memory default sink.
MemoryFindings &defaultFindings();

} // namespace common
