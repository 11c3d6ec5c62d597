/*
 * A fixed-size dialog that passes a report, with subject, body and optional attachment, to the
 * system's mail program. After construction, Inicializar() loads the addresses, stores the body
 * template and selects the first entry; that change of text runs PonerCliente(), which fills the
 * body. Enviar() then takes the address from the combo, checks it, runs the launcher and closes
 * the dialog on success. The combo's text links these steps: what precedes the first "::" is the
 * address, what follows is the contact. setLanzador() can replace the launcher, whose result 0
 * means success.
 */
#include "data/widgets/frm_email.h"

#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "common/widgets/textbox.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace data {

namespace {

// Twips to pixels at 96 dpi.
constexpr int px(int twips)
{
    // An inch is 1440 twips, so a pixel is 1440 / 96 = 15. The division truncates: 6630 gives 442,
    // and 5800 gives 386.
    return twips / 15;
}

const QString mensajeSinDestinatario()
{
    return QStringLiteral("Debe seleccionar un e-mail para el destinatario.");
}

// A letter, digit or combining mark of any script, or one of `otros`.
bool soloCaracteres(QStringView palabra, QStringView otros)
{
    // Going through UCS-4 judges a character outside the basic plane as a whole and not as two
    // surrogates. The extra characters are compared only below 0x80, where the narrowing to QChar
    // loses nothing. An empty word passes, so callers test for that themselves.
    for (const char32_t c : palabra.toUcs4())
        if (!QChar::isLetterOrNumber(c) && !QChar::isMark(c) && !(c < 0x80 && otros.contains(QChar(c))))
            return false;
    return true;
}

} // namespace

frm_EMail::frm_EMail(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_lanzador(&frm_EMail::lanzadorPorDefecto)
{
    setObjectName(QStringLiteral("frm_EMail"));
    setWindowTitle(QStringLiteral("Enviar el informe por correo electrónico"));
    setFixedSize(px(6630), px(5235));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Created before the other children because Qt stacks siblings in order of creation; made
    // later, it would cover them.
    m_fondo = new QLabel(this);
    m_fondo->setGeometry(0, 0, width(), height());
    const QString fondo = QDir::fromNativeSeparators(common::ProgramContext::current().programa().LocalPath)
        + QStringLiteral("/datoslocales/mask/eml/front.xel");
    // Without a readable image the label stays empty and the white window shows.
    if (QFile::exists(fondo)) {
        const QPixmap imagen(fondo);
        if (!imagen.isNull())
            m_fondo->setPixmap(imagen);
    }

    m_Label1 = new QLabel(QStringLiteral("Titular o Empresa"), this);
    m_Label1->setObjectName(QStringLiteral("Label1(0)"));
    m_Label1->setFont(QFont(QStringLiteral("Verdana"), 8));
    QPalette resaltado = m_Label1->palette();
    resaltado.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    m_Label1->setPalette(resaltado);
    m_Label1->move(px(420), px(420));
    m_Label1->adjustSize();

    // In pixels these are (29,45), (30,46) and (28,44): one copy of the title on the spot, one a
    // pixel down and right, one a pixel up and left.
    const QPoint sitios[3] = { { px(435), px(675) }, { px(450), px(690) }, { px(420), px(660) } };
    const QColor colores[3]
        = { QColor(0x36, 0xFC, 0x03), QColor(0x02, 0x4F, 0x05), QColor(0x03, 0xA5, 0x0A) };
    QFont titulo(QStringLiteral("Arial"), 14, QFont::Bold, true);
    // Drawn back to front so that the first one sits on top, as a shadowed title.
    for (int i = 2; i >= 0; --i) {
        m_Label15[i] = new QLabel(QStringLiteral("Sin Definir"), this);
        m_Label15[i]->setObjectName(QStringLiteral("Label15(%1)").arg(i));
        m_Label15[i]->setFont(titulo);
        m_Label15[i]->setAttribute(Qt::WA_TranslucentBackground);
        QPalette p = m_Label15[i]->palette();
        p.setColor(QPalette::WindowText, colores[i]);
        m_Label15[i]->setPalette(p);
        m_Label15[i]->setGeometry(QRect(sitios[i], QSize(px(5800), px(400))));
    }

    m_Frame1 = new QGroupBox(QStringLiteral("Seleccionar el E-mail del destinatario"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setGeometry(px(405), px(1080), px(5805), px(615));
    m_email = new QComboBox(m_Frame1);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setEditable(true);
    // Pressing Enter on a typed address does not add it to the list.
    m_email->setInsertPolicy(QComboBox::NoInsert);
    m_email->setEditText(QStringLiteral("email"));
    m_email->setGeometry(px(120), px(240), px(5100), px(315));
    m_ayuda = new QLabel(m_Frame1);
    m_ayuda->setObjectName(QStringLiteral("ayuda(0)"));
    m_ayuda->setGeometry(px(5340), px(240), px(330), px(330));
    const QString icono = common::ProgramContext::current().helpIcon();
    if (!icono.isEmpty() && QFile::exists(icono))
        m_ayuda->setPixmap(QPixmap(icono));

    m_Frame3 = new QGroupBox(QStringLiteral("Asunto E-mail"), this);
    m_Frame3->setObjectName(QStringLiteral("Frame3"));
    m_Frame3->setGeometry(px(435), px(1755), px(5775), px(675));
    m_asuntoemial = new common::TextBox(m_Frame3);
    m_asuntoemial->setObjectName(QStringLiteral("asuntoemial"));
    m_asuntoemial->setGeometry(px(120), px(270), px(5535), px(315));

    m_Frame2 = new QGroupBox(QStringLiteral("Texto de E-mail"), this);
    m_Frame2->setObjectName(QStringLiteral("Frame2"));
    m_Frame2->setGeometry(px(450), px(2550), px(5775), px(1935));
    m_textoemail = new QPlainTextEdit(m_Frame2);
    m_textoemail->setObjectName(QStringLiteral("textoemail"));
    m_textoemail->setGeometry(px(60), px(240), px(5655), px(1605));

    m_Enviar = new QPushButton(QStringLiteral("Enviar"), this);
    m_Enviar->setObjectName(QStringLiteral("Enviar"));
    m_Enviar->setGeometry(px(465), px(4620), px(1000), px(375));
    m_Cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_Cancelar->setObjectName(QStringLiteral("Cancelar"));
    m_Cancelar->setGeometry(px(5265), px(4605), px(1000), px(375));
    // Without this, Enter in the subject field could press a button, as QDialog makes its push
    // buttons auto-default.
    m_Enviar->setAutoDefault(false);
    m_Cancelar->setAutoDefault(false);

    // editTextChanged covers typing and a new choice; textActivated also fires when the user picks
    // the entry already shown, which rebuilds the body. When both fire, the second run gives the
    // same result.
    connect(m_email, &QComboBox::editTextChanged, this, &frm_EMail::PonerCliente);
    connect(m_email, &QComboBox::textActivated, this, &frm_EMail::PonerCliente);
    connect(m_Enviar, &QPushButton::clicked, this, &frm_EMail::Enviar);
    connect(m_Cancelar, &QPushButton::clicked, this, &QWidget::close);

    m_direccion.clear();
    common::DefinicionesGenerales::CentrarAlMostrar(this);
}

frm_EMail::~frm_EMail() = default;

// A table name cannot be a bound query parameter, so CargarEmails() puts into its SQL text only
// names taken from this list.
QStringList frm_EMail::tablasConocidas()
{
    return { QStringLiteral("fichas"), QStringLiteral("emails_cliente"),
             QStringLiteral("emails_proveedores") };
}

// An empty launcher brings back the default one, so Enviar() can call m_lanzador without testing
// it.
void frm_EMail::setLanzador(Lanzador lanzador)
{
    m_lanzador = lanzador ? std::move(lanzador) : Lanzador(&frm_EMail::lanzadorPorDefecto);
}

int frm_EMail::lanzadorPorDefecto(const QString &programa, const QStringList &argumentos)
{
    return lanzar(programa, argumentos, LimiteProgramaCorreoMs);
}

// Returns the program's exit code, 0 when the time limit is reached, or -1 for any other outcome.
int frm_EMail::lanzar(const QString &programa, const QStringList &argumentos, int limiteMs)
{
    // xdg-email returns once a running mail program has the message; one it
    // had to start keeps it waiting until that program closes. Failures
    // (no mail program, a bad argument) end it within moments.
    common::ToolRun proceso(programa, argumentos);
    proceso.setTimeLimit(limiteMs);
    proceso.setLetEventsRun(true);
    switch (proceso.run()) {
    case common::ToolRun::Outcome::Finished:
        return proceso.exitCode();
    case common::ToolRun::Outcome::TimedOut:
        // Failures end quickly, so a program still running at the limit is taken to have the
        // message, and Enviar() reports success.
        return 0;
    default:
        return -1;
    }
}

// The order matters: the list is loaded first, and the template is stored before the combo's text
// is set, because that change runs PonerCliente(), which reads m_plantilla.
void frm_EMail::Inicializar(qint32 idficha, const QString &tabla, const QString &asunto, const QString &Texto,
                            const QString &Titular, const QString &Nombreficheroadjunto)
{
    for (QLabel *l : m_Label15)
        l->clear();
    // For this name no list is read, and the combo keeps the items it had.
    if (tabla != QLatin1String("emailasesor"))
        CargarEmails(idficha, tabla);
    m_asuntoemial->setText(asunto);
    m_adjunto = Nombreficheroadjunto;
    m_plantilla = Texto;
    for (QLabel *l : m_Label15)
        l->setText(Titular);
    m_email->setEditText(SinEmails.toString());
    if (m_email->count() > 0) {
        m_email->setCurrentIndex(0);
        // setCurrentIndex(0) changes nothing when the first item is already current, so the text
        // is also set directly to replace the one written above.
        m_email->setEditText(m_email->itemText(0));
    }
}

void frm_EMail::CargarEmails(qint32 idficha, const QString &tabla)
{
    // Signals are held back because m_plantilla may still be that of the previous call, and
    // PonerCliente() would build a body from it.
    m_email->blockSignals(true);
    m_email->clear();
    m_email->blockSignals(false);

    // Only a table of the known list is read; its name is written as the list spells it.
    QString tablaLeida;
    // The comparison ignores case, so "Fichas" selects "fichas". An unknown name leaves tablaLeida
    // empty and no query is run.
    for (const QString &t : tablasConocidas())
        if (tabla.compare(t, Qt::CaseInsensitive) == 0)
            tablaLeida = t;

    data::OConexionBasedatos *conexion = common::ProgramContext::current().Miconexion;
    if (!tablaLeida.isEmpty() && conexion) {
        QSqlDatabase db = conexion->ConexionPersistente();
        if (db.isValid() && db.isOpen()) {
            QStringList entradas;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool bien = q.prepare(QStringLiteral("select idficha, PersonaContacto, email from ") + tablaLeida
                                  + QStringLiteral(" where idficha=?"));
            if (bien) {
                q.addBindValue(idficha);
                bien = q.exec();
            }
            if (bien && q.next()) {
                const QVariant correo = q.value(2);
                // A Null address still gets an entry, marked with the text that Enviar() refuses,
                // so the contact stays visible in the list.
                entradas << (correo.isNull() ? PrincipalNoDefinido.toString() : correo.toString())
                        + SeparadorEntrada + q.value(1).toString();
            }
            // True also when the first query ran but found no row; only a failed query skips the
            // further addresses.
            if (bien) {
                // For "fichas" the further addresses come from emails_cliente, for the other known
                // names from emails_proveedores. The column order differs from the first query:
                // here the address is column 1 and the contact column 2.
                const QString otras = tablaLeida == QLatin1String("fichas")
                    ? QStringLiteral("emails_cliente")
                    : QStringLiteral("emails_proveedores");
                QSqlQuery q2(db);
                q2.setForwardOnly(true);
                if (q2.prepare(QStringLiteral("select idemail,email,personacontacto from ") + otras
                               + QStringLiteral(" where idficha=?"))) {
                    q2.addBindValue(idficha);
                    if (q2.exec())
                        while (q2.next())
                            entradas << q2.value(1).toString() + SeparadorEntrada + q2.value(2).toString();
                }
            }
            m_email->blockSignals(true);
            m_email->addItems(entradas);
            m_email->blockSignals(false);
        }
    }
    // Inicializar() replaces this text straight after loading, so it remains only when this method
    // is called by itself.
    if (m_email->count() == 0)
        m_email->setEditText(SinEmailsCarga.toString());
}

// Splits an entry and fills the body. With "a@b::Ana", corte is 3, the address is "a@b" and the
// contact, from position 5, is "Ana". Text without "::", such as an address typed by hand, leaves
// body and address as they were.
void frm_EMail::PonerCliente(const QString &texto)
{
    const qsizetype corte = texto.indexOf(QLatin1String("::"));
    if (corte < 0)
        return;
    QString contacto = texto.mid(corte + 2);
    if (contacto.trimmed().isEmpty())
        contacto = QStringLiteral(" cliente ");
    // The replacement works on a copy, so the template keeps its @cliente@ mark for the next
    // choice. Changes the user made to the body are overwritten.
    m_textoemail->setPlainText(QString(m_plantilla).replace(QLatin1String("@cliente@"), contacto));
    m_direccion = texto.left(corte);
}

bool frm_EMail::direccionValida(const QString &direccion)
{
    const qsizetype arroba = direccion.indexOf(u'@');
    // Exactly one @ is required, and not in first place. A leading hyphen is refused because the
    // address is passed as a command argument and would read as an option.
    if (arroba <= 0 || arroba != direccion.lastIndexOf(u'@') || direccion.startsWith(u'-'))
        return false;
    const QStringView local = QStringView(direccion).left(arroba);
    const QStringView dominio = QStringView(direccion).mid(arroba + 1);
    // An empty piece means a dot at either end or two in a row, as in "a..b".
    for (const QStringView palabra : local.split(u'.'))
        if (palabra.isEmpty() || !soloCaracteres(palabra, u"_+-"))
            return false;
    // The same split refuses an empty domain, which yields one empty label. No dot is required, so
    // "a@b" passes.
    for (const QStringView etiqueta : dominio.split(u'.'))
        if (etiqueta.isEmpty() || etiqueta.startsWith(u'-') || etiqueta.endsWith(u'-')
            || !soloCaracteres(etiqueta, u"-"))
            return false;
    return true;
}

// The options come first and the address last; each value is its own list item, so spaces and line
// breaks in the body do not split it.
QStringList frm_EMail::argumentosCorreo(const QString &direccion) const
{
    QStringList args { QStringLiteral("--subject"), m_asuntoemial->text(), QStringLiteral("--body"),
                       m_textoemail->toPlainText() };
    if (!m_adjunto.isEmpty())
        args << QStringLiteral("--attach") << m_adjunto;
    args << direccion;
    return args;
}

void frm_EMail::Enviar()
{
    const QString texto = m_email->currentText();
    // The marks are looked for anywhere in the text, since an entry may carry a separator and a
    // contact after them.
    if (texto.contains(PrincipalNoDefinido) || texto.contains(SinEmailsCarga) || texto.contains(SinEmails)) {
        common::msgBox(mensajeSinDestinatario(), common::vbExclamation);
        return;
    }
    const qsizetype corte = texto.indexOf(QLatin1String("::"));
    // Worked out afresh, because PonerCliente() does not record an address typed without "::".
    m_direccion = (corte < 0 ? texto : texto.left(corte)).trimmed();
    if (m_direccion.isEmpty() || !direccionValida(m_direccion)) {
        common::msgBox(m_direccion.isEmpty()
                           ? mensajeSinDestinatario()
                           : QStringLiteral("La dirección de correo no es válida: ") + m_direccion,
                       common::vbExclamation);
        m_direccion.clear();
        m_email->setFocus();
        return;
    }
    const int salida = m_lanzador(ProgramaCorreo.toString(), argumentosCorreo(m_direccion));
    if (salida != 0) {
        // The dialog stays open with its text, so the user can try again; the message gives the
        // attachment's path, if there is one.
        m_direccion.clear();
        common::msgBox(
            (m_adjunto.isEmpty()
                 ? QStringLiteral("No se ha podido abrir el programa de correo del sistema.")
                 : QStringLiteral(
                       "No se ha podido abrir el programa de correo del sistema. El informe en PDF "
                       "está en: %1")
                       .arg(QDir::toNativeSeparators(m_adjunto))),
            common::vbExclamation);
        return;
    }
    common::msgBox(QStringLiteral("E-mail entregado al programa de correo para '") + m_direccion
                       + QStringLiteral("'."),
                   common::vbInformation);
    // Cleared only now, as the message above still uses it.
    m_direccion.clear();
    close();
}

// QDialog's handling of a close request also calls reject(), so the beep sounds for Escape,
// Cancelar and the title bar, and for the close() after a successful handover.
void frm_EMail::reject()
{
    common::beep();
    QDialog::reject();
}

} // namespace data
