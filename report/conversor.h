#pragma once

#include <QString>

#include <functional>

class QProcess;

namespace report {

class ConversorResidente;

// Waits up to esperaMs for a process asked to end, then kills it.
void terminarProceso(QProcess &proceso, int esperaMs);

// Runs LibreOffice's soffice, headless, to turn a flat ODF file into RTF or
// DOC. It runs with a profile of its own (never the user's), made once and
// kept, in folders of its own (mode 0700), one conversion at a time (a lock
// file in its folder), and within a bounded wait, after which it is killed.
// The result is checked (exit code, output file) and copied beside the target
// through a temporary file that replaces the target only once complete; an
// RTF's header rows marked in the flat ODF get \trhdr there (cabecerasrtf.h).
//
// Most of a conversion is LibreOffice starting. With setMantener(true) an
// office is left running (headless, on that profile, holding an empty
// document) after a conversion: the next conversion hands its work to it and
// takes a fraction of the time. There is at most one; it stops after
// ReposoMs without a conversion, after a failed or timed-out one, and with
// the program. An office that does not answer in time is killed with every
// process it started (each office runs in a process group of its own), so
// that none is left holding the profile for the next save.
class ConversorDocumentos
{
public:
    enum class Resultado {
        Hecho,
        FaltaConversor, // no such program
        Ocupado, // another conversion holds the lock
        TiempoAgotado, // killed after the wait
        Codigo, // ended with a non-zero code (or by a signal: code -1)
        SinFichero, // ended, but wrote no output
        ErrorCopia, // the output could not be put in place
    };

    static constexpr int LimitePorDefectoMs = 120000;
    static constexpr int ReposoMs = 10 * 60 * 1000;

    // programa: the `conversor` setting (empty: soffice on PATH); carpeta:
    // where the converter keeps its profile, lock and work folders.
    ConversorDocumentos(const QString &programa, const QString &carpeta);

    // The converter's own folder below the user's cache folder.
    static QString carpetaPorDefecto();

    void setLimiteMs(int ms) { m_limiteMs = ms; }
    // Lets pending events run while the converter works.
    void setProcesarEventos(bool si) { m_procesarEventos = si; }
    // Leaves the office running for the next conversion (see above).
    void setMantener(bool si) { m_mantener = si; }
    // An office kept ready by a report window: conversions go to it first
    // (waiting, within the limit, while it starts) and start an office of
    // their own only when it fails.
    void setResidente(ConversorResidente *residente) { m_residente = residente; }

    // Converts the flat ODF text to formato ("rtf" or "doc") into destino.
    Resultado convertir(const QByteArray &fodt, const QString &formato, const QString &destino);

    // Details of the last conversion.
    int codigoSalida() const { return m_codigo; }
    QString detalle() const { return m_detalle; }
    QString programa() const;

    // The office left running, if any: its process id (0 when none).
    static qint64 procesoMantenido();
    // Stops the office left running (the program's end does it too).
    static void pararMantenido();

private:
    QString m_programa;
    QString m_carpeta;
    int m_limiteMs = LimitePorDefectoMs;
    bool m_procesarEventos = false;
    bool m_mantener = false;
    ConversorResidente *m_residente = nullptr;
    int m_codigo = 0;
    QString m_detalle;
};

} // namespace report
