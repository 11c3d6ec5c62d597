#pragma once

// The tests' FTP server (servidorftp.py over pyftpdlib) run as a child
// process on 127.0.0.1: one account with full rights on a folder, explicit
// FTPS with a certificate of the test authority or plain FTP, and the faults
// that the updater's client has to survive. After start-up nothing depends on
// this process reading the child's pipes, so a test may block in libcurl on
// the main thread while the server works: the server's standard error and
// its command log go to files that are read on demand.
#include "common/tests/support/servidorprueba.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace testsupport {

struct OpcionesFtp
{
    // Explicit FTPS: AUTH TLS, then PBSZ 0 and PROT P, all required before
    // login and before any data connection. false: plain FTP, where AUTH is
    // an unknown command.
    bool tls = true;
    const char *certificado = pruebatls::kServidor; // PEM, served with the key pruebatls::kClave
    // 0 or more: every RETR sends at most that many bytes, then its data
    // connection closes (no TLS close_notify) and the reply is 426, a file
    // no longer than that included.
    qint64 cortarTrasBytes = -1;
    bool rechazarStor = false; // STOR, APPE and STOU get "553 Not allowed."
    bool sinMlsd = false; // neither MLST nor MLSD (FEAT omits them, 500); LIST stays
    QString usuario = QStringLiteral("vennickupdate");
    // One line; it reaches the server on its standard input, never on a
    // command line, and the command log shows "PASS ****".
    QString contrasena;
    int segundosMaximos = 120; // the server ends by itself after that
};

class ServidorFtpPrueba
{
public:
    // carpeta: the account's home, which must exist (the test's scratch
    // folder).
    ServidorFtpPrueba(const QString &carpeta, OpcionesFtp opciones);
    // Stops the server as detener() does.
    ~ServidorFtpPrueba();
    ServidorFtpPrueba(const ServidorFtpPrueba &) = delete;
    ServidorFtpPrueba &operator=(const ServidorFtpPrueba &) = delete;

    // Starts the server and waits, 15 s at most, until it listens. False
    // (and why in error) when it did not; the server's own words are then
    // in registroErrores(). Once only.
    bool arrancar(QString *error = nullptr);
    // A server on carpeta, started; when it does not start the reason is
    // printed as a warning and its port stays 0.
    static std::unique_ptr<ServidorFtpPrueba> enMarcha(const QString &carpeta, OpcionesFtp opciones);
    // Closes the server's standard input, which ends it, waits up to 3 s and
    // then kills it. True when it ended by itself (or was not running).
    bool detener();

    QString hostPuerto() const; // "127.0.0.1:<port>"
    quint16 puerto() const; // 0 until started
    QString carpeta() const;
    // The server process's identifier while it runs; 0 otherwise.
    qint64 idProceso() const;

    // The command lines the server received so far, in order, from every
    // connection (the argument of PASS as "****").
    QStringList ordenes() const;
    // The server's standard error so far (its log).
    QString registroErrores() const;

    // The interpreter and the script that are run.
    static QString interprete();
    static QString guion();

private:
    QString m_carpeta;
    OpcionesFtp m_opciones;
    std::unique_ptr<QTemporaryDir> m_privada;
    std::unique_ptr<QProcess> m_proceso;
    quint16 m_puerto = 0;
};

} // namespace testsupport
