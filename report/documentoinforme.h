#pragma once

#include "common/programcontext.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace common {
class MessageService;
class ReportVariableStore;
} // namespace common

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace report {

class EditorTexto;
class VentanaInforme;

// One row of cuerpoanalisis: a text block of the reports.
struct BloqueTexto
{
    qint64 idcuerpoanalisis = 0;
    qint64 idanalisis = 0;
    qint64 epigrafe = 0;
    QString analisis; // Qt HTML
    bool apaisado = false; // Null reads as false
    QVariant condiciones; // Null or Qt HTML
};

// The report document of one report window and the operations its owners
// drive: text blocks and pictures, replacements, the variable merge, the
// multi-period tables and zero rows, the table of contents. Everything but
// the window's own rules lives here, so it runs without a window.
class DocumentoInforme
{
public:
    // What a document works with; everything outlives it.
    struct Entradas
    {
        // The database holding cuerpoanalisis.
        data::OConexionBasedatos &textos;
        // The program database (toc).
        data::OConexionBasedatos &programa;
        // The report variables (slots 0 to 5: variables, variablesn_1 ... variablesn_5).
        common::ReportVariableStore &variables;
        common::MessageService &mensajes;
        common::ProgramId programaId = common::ProgramId::Halvex;
        // OMiPrograma.LocalPath: the installation folder ("datoslocales" below it).
        QString carpetaInstalacion;
        // OMiPrograma.LocalPath_UAC: the program's own folder ("preview" below it).
        QString carpetaUsuario;
        // OMiPrograma.Depuracion.
        bool depuracion = false;
    };

    // ventana may be null (no panel, no events, no beep).
    DocumentoInforme(Entradas entradas, VentanaInforme *ventana);
    ~DocumentoInforme();
    DocumentoInforme(const DocumentoInforme &) = delete;
    DocumentoInforme &operator=(const DocumentoInforme &) = delete;

    // The report document (the window's Texto), and the two hidden editors.
    EditorTexto &Texto();
    EditorTexto &TXHidden();
    EditorTexto &TXTtexto();

    // Public variables of the window that the operations read or write.
    bool Combinado = false;
    bool ApaisadoInt = false;
    QString TituloPeriodo;
    bool GenerarTodosLosAnalisis = false;
    bool IncluirGraficosEvolucion = false;
    qint16 TipoActividad = 0;

    // TextoData: every row of cuerpoanalisis ordered by idanalisis,
    // epigrafe, read once. False (and the error in *error) when the read failed.
    bool cargarTextos(QString *error = nullptr);
    const QList<BloqueTexto> &textos() const;

    // --- text blocks and pictures (documentoinforme_textos.cpp)
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis);
    // The placeholder removed and the Qt HTML `html` put at its place;
    // nothing when the document lacks the placeholder.
    void IncluirTextoHtml(const QString &Posicion, const QString &html);
    void IncluirTextoFromRecordset(const QString &Posicion, const data::Recordset &texto1,
                                   const QString &NombreCampoTexto);
    void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                            qint16 Scaley);
    bool ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar);
    bool ReemplazarEnTexto(EditorTexto &editor, const QString &buscar, const QString &reemplazo);

    // --- variable merge (documentoinforme_combinar.cpp)
    void Combinar_Click(bool PonerSaltosdePagina);
    void CombinarVariables(bool QuitaralFinalPeli);
    void CombinarDocumento();
    bool reemplazar(EditorTexto &ControlText, const QString &texto, const QString &treemplazar);
    void SaltosdePagina();
    void Combinar_Finalizado(bool CrearTocV);

    // --- multi-period tables and zero rows (documentoinforme_tablas.cpp)
    // ListaAnos: the titles of the periods (column "trimestre"), current first.
    void CombinarVariasTablas(data::Recordset &ListaAnos, bool PornerPrimeraPagina);
    void QuitarCerosEnTablasDinamicas();
    // The column of every table cell holding `marca` removed (a period with
    // no figures); a `marca` outside tables stays. The columns removed.
    int QuitarColumnasCon(const QString &marca);

    // --- table of contents (documentoinforme_toc.cpp)
    void CrearToc();
    // Pages counted at the last CrearToc (0 before the first).
    int PaginasToc() const;

    // --- page set-up and caret (documentoinforme.cpp)
    void CambiarMargenes(float Superior, float inferior, float izquierdo, float Derecho);
    void Apaisado();
    void PrimeraPagina();
    void UltimaPagina();

private:
    struct Privado;
    std::unique_ptr<Privado> d;
};

} // namespace report
