#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace report {

// An office kept ready for the conversions of one report window: a helper in
// Debian's Python with the UNO bridge (python3-uno) starts soffice headless
// on a profile of its own, listening on a private pipe, and turns each flat
// ODF it is handed into RTF or DOC through it, without starting an office
// per save, and without a view, so no page is laid out. Started in the background (iniciar returns at once),
// ended with the object: the helper closes the office and both are killed if they do not end in time. The
// helper runs in a process group of its own, so that the office it starts is ended with it. Without
// the bridge, or when the helper fails, it is not ready and the converter starts an office of its own as
// before.
class ConversorResidente : public QObject
{
    Q_OBJECT

public:
    enum class Estado { Parado, Arrancando, Listo, Fallido };

    static constexpr int LimiteArranqueMs = 60000;

    ConversorResidente(QObject *parent = nullptr);
    ~ConversorResidente() override;

    // soffice: the converter program (full path); carpeta: the converter's
    // own folder, where the profile and the helper live while it runs.
    void iniciar(const QString &soffice, const QString &carpeta);
    void parar();

    Estado estado() const { return m_estado; }
    // The office's helper, 0 when none runs.
    qint64 proceso() const;

    // Waits (bounded, letting events run when asked) until it is ready or
    // has failed; true when ready.
    bool esperarListo(int limiteMs, bool procesarEventos);

    // Converts the flat ODF file entrada into salida with the office's
    // filter for formato ("rtf" or "doc"). False on failure, the reason in
    // detalle; after a failure it is stopped. After a time-out (agotado())
    // the helper and its office are killed at once, with every process they
    // started, and a fresh one is started for the next conversion.
    bool convertir(const QString &entrada, const QString &salida, const QString &formato, int limiteMs,
                   bool procesarEventos, QString *detalle);
    // The last conversion ran out of its time.
    bool agotado() const { return m_agotado; }

    // The Python helper's text, written into the converter's folder.
    static QByteArray guion();
    // The Python that has the UNO bridge: Debian's, else the first python3 on PATH.
    static QString python();

Q_SIGNALS:
    void estadoCambiado(report::ConversorResidente::Estado estado);

private:
    void leer();
    void ponerEstado(Estado e);
    bool esperarLinea(int limiteMs, bool procesarEventos, QByteArray *linea);

    // Ends the helper's process group (the office with it) without waiting.
    void matar();

    std::unique_ptr<QProcess> m_proceso;
    std::unique_ptr<QTemporaryDir> m_carpeta;
    QString m_soffice;
    QString m_carpetaBase;
    // The helper's process id: its process group, the office in it.
    qint64 m_grupo = 0;
    Estado m_estado = Estado::Parado;
    bool m_ocupado = false;
    bool m_agotado = false;
    QByteArray m_pendiente;
};

} // namespace report
