#pragma once

#include "businessplan/report/tablasinforme.h"
#include "workspace/textoinforme.h"

#include <QPointer>

namespace report {
class Corvane_AnalisisFRM;
}

namespace workspace {
class InformeCamino;
}

namespace informenegocio {

// The table builders' view of the report window: its main text, its replace
// on that text and its block append. Once the window is gone the text is
// null (the builders then show their error) and blocks append nothing.
class VentanaTablasAnalisis final : public VentanaTablas, private workspace::BloquesInforme
{
public:
    explicit VentanaTablasAnalisis(report::Corvane_AnalisisFRM &ventana);

    common::TextEditor *Texto() override;
    bool reemplazar(const QString &texto, const QString &treemplazar) override;
    workspace::BloquesInforme *bloques() override;

private:
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override;

    QPointer<report::Corvane_AnalisisFRM> m_ventana;
};

// The same over the report window as the road drives it (the real one or a
// recording one).
class VentanaTablasCamino final : public VentanaTablas
{
public:
    explicit VentanaTablasCamino(workspace::InformeCamino &informe);

    common::TextEditor *Texto() override;
    bool reemplazar(const QString &texto, const QString &treemplazar) override;
    workspace::BloquesInforme *bloques() override;

private:
    QPointer<workspace::InformeCamino> m_informe;
};

} // namespace informenegocio
