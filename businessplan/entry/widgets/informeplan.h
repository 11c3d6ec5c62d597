#pragma once

#include "workspace/textoinforme.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace businessplan {

// The report window as the wizard composes the preliminary report for the
// entrepreneur on it: report::Corvane_AnalisisFRM in the program, a
// recording one in tests. Its IncluirTextoenInforme (epigraph first)
// appends a text block of cuerpoanalisis.
class InformePlan : public workspace::BloquesInforme
{
public:
    ~InformePlan() override = default;

    // The window is still open (the user may have closed it).
    virtual bool abierta() const = 0;
    // The header document as the report's content; false when it cannot be
    // read (the report then starts empty).
    virtual bool cargarCabecera(const QString &fichero) = 0;
    // The main text's right page margin, in twips.
    virtual void setMargenDerecho(double twips) = 0;
    virtual void setTipoActividad(int tipo) = 0;
    // The work-in-progress panel CalculandoPeli shown and brought to the front.
    virtual void mostrarPanel() = 0;
    // Shown without waiting, owned by `propietario`.
    virtual void mostrar(QWidget *propietario) = 0;
    // The multi-period tables with no list of years.
    virtual void CombinarVariasTablas(bool PornerPrimeraPagina) = 0;
    virtual void Combinar_Click(bool PonerSaltosdePagina) = 0;
    virtual void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                                    qint16 Scaley)
        = 0;
    // reemplazar on the main text: every occurrence.
    virtual bool reemplazar(const QString &texto, const QString &treemplazar) = 0;
    virtual void setZoom(int porcentaje) = 0;
    virtual void Combinar_Finalizado(bool CrearTocV) = 0;
    virtual void maximizar() = 0;
};

// Makes the report window of a composition.
using CreadorInformePlan = std::function<std::unique_ptr<InformePlan>(QWidget *propietario)>;

// The program's report window over the current context's program database
// (cuerpoanalisis and the table of contents) and report variables; null
// when the context lacks them.
std::unique_ptr<InformePlan> crearInformePlan(QWidget *propietario);

} // namespace businessplan
