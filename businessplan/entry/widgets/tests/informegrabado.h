/*
 * Turns the calls a report run makes on its window into lines of text, so that a test can compare
 * the whole sequence with an expected list. The lines go to a list owned by the caller, which can
 * still be read once this object is gone. Methods with a result answer true, so the calling code
 * carries on as with a working window. Nothing is loaded, composed or painted.
 */
#pragma once

// The report window of the preliminary report as a recording: each call in
// order, as one line of text, and the windows it was shown over.
#include "businessplan/entry/widgets/informeplan.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace asistentetest {

class InformeGrabado final : public businessplan::InformePlan
{
public:
    // Keeps a reference, so the list must outlive this object.
    explicit InformeGrabado(QStringList &llamadas)
        : m_llamadas(llamadas)
    { }

    // Holds the latest owner only, and turns null by itself if that widget is destroyed.
    QPointer<QWidget> propietario;

    // Not recorded: asking leaves no line in the sequence.
    bool abierta() const override { return true; }
    bool cargarCabecera(const QString &fichero) override
    {
        m_llamadas << QStringLiteral("cabecera ") + fichero;
        return true;
    }
    void setMargenDerecho(double twips) override
    {
        m_llamadas << QStringLiteral("margen derecho %1").arg(twips);
    }
    void setTipoActividad(int tipo) override { m_llamadas << QStringLiteral("actividad %1").arg(tipo); }
    void mostrarPanel() override { m_llamadas << QStringLiteral("panel"); }
    void mostrar(QWidget *owner) override
    {
        propietario = owner;
        m_llamadas << QStringLiteral("mostrar");
    }
    // The line gives the analysis first, the reverse of the parameters: epigrafe 12 of analysis 2
    // reads "texto 2 12".
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        m_llamadas << QStringLiteral("texto %1 %2").arg(idanalisis).arg(epigrafe);
    }
    void CombinarVariasTablas(bool primera) override
    {
        m_llamadas << QStringLiteral("tablas %1").arg(primera ? u"primera" : u"-");
    }
    void Combinar_Click(bool saltos) override
    {
        m_llamadas << QStringLiteral("combinar %1").arg(saltos ? u"saltos" : u"-");
    }
    void InsertarFotografia(const QString &posicion, const QString &fichero, qint16 x, qint16 y) override
    {
        m_llamadas << QStringLiteral("foto %1 %2 %3x%4").arg(posicion, fichero).arg(x).arg(y);
    }
    // The brackets make an empty replacement visible as "[]".
    bool reemplazar(const QString &texto, const QString &por) override
    {
        m_llamadas << QStringLiteral("reemplazar %1 [%2]").arg(texto, por);
        return true;
    }
    void setZoom(int porcentaje) override { m_llamadas << QStringLiteral("zoom %1").arg(porcentaje); }
    void Combinar_Finalizado(bool toc) override
    {
        m_llamadas << QStringLiteral("finalizado %1").arg(toc ? u"indice" : u"-");
    }
    void maximizar() override { m_llamadas << QStringLiteral("maximizar"); }

private:
    QStringList &m_llamadas;
};

} // namespace asistentetest
