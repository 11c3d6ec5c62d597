#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace common {
class TextBox;
}

namespace data {

// The e-mail window: the opener names the record and its table, the user
// picks or types a recipient and the mail is handed to the desktop's mail
// program (xdg-email) with subject, body and attachment. The mail program
// cannot tell whether the mail went out, so the closing message only says
// it was handed over.
//
// Recipients come only from the tables this window knows; the record key is
// bound. Only a plain address reaches the mail program (see direccionValida):
// xdg-email reads anything after "?" as mail fields (an attachment, say) and
// a leading "-" as an option.
class frm_EMail : public QDialog
{
    Q_OBJECT

public:
    // Runs a program with its argument list and returns its exit code; a
    // program that cannot start gives -1. xdg-email that is still running
    // after LimiteProgramaCorreoMs has opened the mail program with the
    // message (it waits for a mail program it started to close): that
    // counts as handed over (0), and the mail program stays open.
    using Lanzador = std::function<int(const QString &programa, const QStringList &argumentos)>;

    static constexpr QStringView ProgramaCorreo = u"xdg-email";
    static constexpr int LimiteProgramaCorreoMs = 15000;
    static constexpr QStringView SinEmails = u"No existen e-mails definidos";
    static constexpr QStringView SinEmailsCarga = u"No existen e-mails definidos";
    static constexpr QStringView PrincipalNoDefinido = u"E-mail Principal no definido";
    static constexpr QStringView SeparadorEntrada = u" :: ";

    explicit frm_EMail(QWidget *parent = nullptr);
    ~frm_EMail() override;

    // The tables recipients are read from.
    static QStringList tablasConocidas();

    void Inicializar(qint32 idficha, const QString &tabla, const QString &asunto, const QString &Texto,
                     const QString &Titular, const QString &Nombreficheroadjunto);

    // Replaces how the mail program is run (tests record the call).
    void setLanzador(Lanzador lanzador);
    static int lanzadorPorDefecto(const QString &programa, const QStringList &argumentos);
    // The same with another limit.
    static int lanzar(const QString &programa, const QStringList &argumentos, int limiteMs);

    // A plain address: local part, "@", domain. The local part is words of
    // letters, digits, "_", "+" and "-" joined by single dots, not beginning
    // with "-"; the domain is labels of letters, digits and inner "-" joined
    // by single dots. Letters of any script count (internationalised names).
    static bool direccionValida(const QString &direccion);

    // The arguments handed to the mail program for `direccion`, which must
    // have passed direccionValida.
    QStringList argumentosCorreo(const QString &direccion) const;

    // The recipient address taken from the recipient box (untrimmed).
    QString direccion() const { return m_direccion; }

public Q_SLOTS:
    void Enviar();
    // Cancelar, Escape and the title-bar close: a beep, then the window
    // closes.
    void reject() override;

private:
    void CargarEmails(qint32 idficha, const QString &tabla);
    void PonerCliente(const QString &texto);

    QLabel *m_fondo = nullptr;
    QLabel *m_Label1 = nullptr;
    QLabel *m_Label15[3] = {};
    QGroupBox *m_Frame1 = nullptr;
    QComboBox *m_email = nullptr;
    QLabel *m_ayuda = nullptr;
    QGroupBox *m_Frame3 = nullptr;
    common::TextBox *m_asuntoemial = nullptr;
    QGroupBox *m_Frame2 = nullptr;
    QPlainTextEdit *m_textoemail = nullptr;
    QPushButton *m_Enviar = nullptr;
    QPushButton *m_Cancelar = nullptr;

    QString m_plantilla;
    QString m_adjunto;
    QString m_direccion;
    Lanzador m_lanzador;
};

} // namespace data
