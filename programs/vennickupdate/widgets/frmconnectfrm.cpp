/*
 * Edits a list of FTP connection profiles and opens a session from the boxes' texts. Code that
 * needs the profiles calls cargar first, which reads them; from then until descargar saves them
 * and empties the controls, m_cargado is true and an edit in a box goes straight into the current
 * profile in m_profiles. m_currentProfile counts from 1 while the combo box counts from 0.
 * Connecting hands the texts to the view behind m_principal, which lists the folders and opens the
 * session; then OK is emitted and the dialog unloads.
 */
#include "programs/vennickupdate/widgets/frmconnectfrm.h"

#include "common/settingsfile.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "programs/vennickupdate/vistaftp.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

namespace vennickupdate {

namespace {

// A box that selects its whole text when it is entered.
class CajaTexto : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // Comes after the base handler, which does its own selection work on focus, so that the
        // whole text ends up selected.
        selectAll();
    }
};

} // namespace

// Builds and wires the controls but reads no profile; that waits for the first cargar, by a show,
// an accessor or a command.
frmConnectFRM::frmConnectFRM(VistaFtp &principal, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_principal(principal)
{
    setObjectName(QStringLiteral("frmConnectFRM"));
    setWindowTitle(QStringLiteral("Connect"));
    setFixedSize(common::twipsToWholePixels(AnchoTwips), common::twipsToWholePixels(AltoTwips));
    QFont letra(QStringLiteral("Arial"));
    letra.setPointSizeF(8.25);
    setFont(letra);

    // Labels end at 120 + 2055 = 2175 twips and the boxes start at 2280, which leaves a gap of 105
    // between the columns.
    const auto etiqueta = [this](const char *nombre, const char *texto, double top) {
        auto *l = new QLabel(QString::fromLatin1(texto), this);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setGeometry(common::twipsRect(120, top, 2055, 255));
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    };
    // Ties a box to one field of FTPProfile through a member pointer, so a single handler serves
    // the five boxes. It looks up the current profile at each change, so it follows the selection.
    const auto caja = [this](const char *nombre, double top, QString FTPProfile::*campo) {
        auto *c = new CajaTexto(this);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setGeometry(common::twipsRect(2280, top, 2535, 285));
        // The m_cargado test keeps the clearing done by descargar from being stored as an edit;
        // the range test covers the time when no profile is current.
        connect(c, &QLineEdit::textChanged, this, [this, campo](const QString &texto) {
            if (m_cargado && m_currentProfile >= 1 && m_currentProfile <= ProfileCount())
                m_profiles[m_currentProfile - 1].*campo = texto;
        });
        return c;
    };
    const auto boton = [this](const char *nombre, const char *texto, const QRect &zona) {
        auto *b = new QPushButton(QString::fromLatin1(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setGeometry(zona);
        // Enter in a box presses no button.
        b->setAutoDefault(false);
        return b;
    };

    etiqueta("Label1", "Profile Name:", 120);
    m_cmbProfiles = new QComboBox(this);
    m_cmbProfiles->setObjectName(QStringLiteral("cmbProfiles"));
    m_cmbProfiles->setGeometry(common::twipsRect(2280, 90, 2175, 315));
    // Must precede the completer and lineEdit() calls below: a combo box has a line edit only
    // while it is editable.
    m_cmbProfiles->setEditable(true);
    // The typed text names the current profile; it adds no entry and is
    // never completed.
    m_cmbProfiles->setInsertPolicy(QComboBox::NoInsert);
    m_cmbProfiles->setCompleter(nullptr);
    // Qt reports -1 when the list becomes empty, which selects no profile.
    connect(m_cmbProfiles, &QComboBox::currentIndexChanged, this, [this](int posicion) {
        if (m_cargado && posicion >= 0)
            cmbProfiles_Click(posicion);
    });
    // textEdited fires for the user's typing only, so text set by a selection or a rebuilt list is
    // not taken for a new name.
    connect(m_cmbProfiles->lineEdit(), &QLineEdit::textEdited, this, &frmConnectFRM::cmbProfiles_Change);

    etiqueta("Label2", "Host Name/Address:", 480);
    m_txtHost = caja("txtHost", 480, &FTPProfile::Host);
    etiqueta("Label3", "User ID", 840);
    m_txtUser = caja("txtUser", 840, &FTPProfile::User);
    etiqueta("Label4", "Password:", 1200);
    m_txtPassword = caja("txtPassword", 1200, &FTPProfile::Password);
    m_txtPassword->setEchoMode(QLineEdit::Password);
    // Each character shown as "*", whatever the style's own mark.
    m_txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    etiqueta("Label6", "Initial remote direcory:", 1560);
    m_txtRemoteDir = caja("txtRemoteDir", 1560, &FTPProfile::RemoteDir);
    etiqueta("Label7", "Initial local directory:", 1920);
    m_txtLocalDir = caja("txtLocalDir", 1920, &FTPProfile::LocalDir);
    // A second handler on the same box, beside the one from caja: the view's folder text follows
    // the box while the dialog is loaded.
    connect(m_txtLocalDir, &QLineEdit::textChanged, this, [this](const QString &texto) {
        if (m_cargado)
            m_principal.txtCurPath = texto;
    });

    m_cmdNew = boton("cmdNew", "New Profile", common::twipsRect(120, 2400, 1335, 375));
    connect(m_cmdNew, &QPushButton::clicked, this, &frmConnectFRM::cmdNew_Click);
    m_cmdConnect = boton("cmdConnect", "Connect", common::twipsRect(3840, 2400, 1215, 375));
    connect(m_cmdConnect, &QPushButton::clicked, this, &frmConnectFRM::cmdConnect_Click);

    // Each call starts from the widget that ended the one before, which chains them from Connect
    // through the boxes to New Profile.
    setTabOrder(m_cmdConnect, m_cmbProfiles);
    setTabOrder(m_cmbProfiles, m_txtHost);
    setTabOrder(m_txtHost, m_txtUser);
    setTabOrder(m_txtUser, m_txtPassword);
    setTabOrder(m_txtPassword, m_txtRemoteDir);
    setTabOrder(m_txtRemoteDir, m_txtLocalDir);
    setTabOrder(m_txtLocalDir, m_cmdNew);

    // Closing it (the close box, Escape) unloads it as a connect does.
    connect(this, &QDialog::rejected, this, &frmConnectFRM::descargar);
    centrarAlMostrar();
}

frmConnectFRM::~frmConnectFRM() = default;

// Asks for one placement per showing: the flag stays set until showEvent clears it, so repeated
// calls before a show add nothing.
void frmConnectFRM::centrarAlMostrar()
{
    if (m_centradoPendiente)
        return;
    m_centradoPendiente = true;
    common::DefinicionesGenerales::CentrarAlMostrar(this);
}

void frmConnectFRM::cargar()
{
    if (m_cargado)
        return;
    // Set before the work, since cmdNew_Click calls cargar again; the nested call then returns at
    // once instead of recursing.
    m_cargado = true;
    ReadProfiles();
    // Leaves at least one profile to type into, so edits have somewhere to go.
    if (ProfileCount() == 0)
        cmdNew_Click();
}

void frmConnectFRM::descargar()
{
    if (!m_cargado)
        return;
    // Saving comes before the list is emptied, and the flag falls before the boxes are cleared;
    // otherwise the handlers would still react to the clearing.
    SaveProfiles();
    m_cargado = false;
    m_profiles.clear();
    m_currentProfile = 0;
    // Nothing of the profiles stays on screen, and the view keeps its
    // folder.
    m_cmbProfiles->clear();
    for (QLineEdit *c : { m_txtHost, m_txtUser, m_txtPassword, m_txtRemoteDir, m_txtLocalDir })
        c->clear();
    hide();
    // The next load is placed afresh.
    centrarAlMostrar();
}

void frmConnectFRM::cmdConnect_Click()
{
    cargar();
    // Becomes null if the dialog is deleted while OK is handled, which a plain this could not
    // show.
    const QPointer<frmConnectFRM> vivo(this);
    m_principal.cmdConnect.caption = QStringLiteral("Disconnect");
    m_principal.txtStatus.clear();

    // The local list only for a folder that holds something.
    const QString local = m_txtLocalDir->text();
    if (!local.isEmpty() && QFileInfo(local).isDir()
        && !QDir(local).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        m_principal.FillLocalListView(local);

    // Success and failure show through the session's status; the steps go
    // on either way.
    m_principal.abrirSesion(m_txtHost->text(), m_txtUser->text(), m_txtPassword->text());
    m_principal.UpdateStatus();
    // The folder change needs the session opened above and has to come before the remote listing,
    // which would otherwise show the starting folder.
    const QString remota = m_txtRemoteDir->text();
    if (!remota.isEmpty()) {
        m_principal.rfConnection.SetNewDirectory(remota);
        m_principal.UpdateStatus();
    }
    m_principal.FillRemoteListView();

    Q_EMIT OK();
    // The handler may have ended the process or taken the dialog away.
    if (!vivo)
        return;
    // The box texts have been used by now, so clearing them is harmless; the dialog is hidden
    // before the progress window comes up.
    descargar();
    m_principal.cmdProgress_Click();
}

void frmConnectFRM::cmdNew_Click()
{
    cargar();
    FTPProfile nuevo;
    nuevo.ProfileName = QStringLiteral("New Profile");
    m_profiles.append(nuevo);
    {
        // Signals are held back so that adding and selecting the entry do not run
        // cmbProfiles_Click; the call below runs it once. For a first profile it passes 0, and
        // m_currentProfile becomes 1.
        const QSignalBlocker bloqueo(m_cmbProfiles);
        m_cmbProfiles->addItem(nuevo.ProfileName);
        m_cmbProfiles->setCurrentIndex(ProfileCount() - 1);
    }
    cmbProfiles_Click(ProfileCount() - 1);
}

void frmConnectFRM::cmbProfiles_Click(int posicion)
{
    // Moves before the boxes are filled: their handlers store into the current profile, so the old
    // index would overwrite the profile being left.
    m_currentProfile = posicion + 1;
    ZetProfile();
}

// Renames the current profile as its name is typed and rebuilds the entries from m_profiles to
// match.
void frmConnectFRM::cmbProfiles_Change(const QString &texto)
{
    if (!m_cargado || m_currentProfile < 1 || m_currentProfile > ProfileCount())
        return;
    m_profiles[m_currentProfile - 1].ProfileName = texto;
    QLineEdit *edicion = m_cmbProfiles->lineEdit();
    const int cursor = edicion->cursorPosition();
    {
        // Without the block, clearing and refilling would report passing selections, such as entry
        // 0 when the first item is added, and change m_currentProfile midway.
        const QSignalBlocker bloqueo(m_cmbProfiles);
        m_cmbProfiles->clear();
        for (const FTPProfile &p : std::as_const(m_profiles))
            m_cmbProfiles->addItem(p.ProfileName);
        m_cmbProfiles->setCurrentIndex(m_currentProfile - 1);
    }
    cmbProfiles_Click(m_currentProfile - 1);
    // The rebuild resets the cursor. Typing "X" after "New" in "New Profile" leaves it at 4;
    // unrestored, it would land at the end, 12.
    edicion->setCursorPosition(cursor);
}

void frmConnectFRM::ZetProfile()
{
    cargar();
    if (m_currentProfile < 1 || m_currentProfile > ProfileCount())
        return;
    // A copy: each box's change stores into the profile.
    const FTPProfile p = m_profiles.at(m_currentProfile - 1);
    m_txtHost->setText(p.Host);
    m_txtUser->setText(p.User);
    m_txtPassword->setText(p.Password);
    m_txtRemoteDir->setText(p.RemoteDir);
    m_txtLocalDir->setText(p.LocalDir);
}

// Shifts each character's Windows-1252 code and changes the caller's string in place as well as
// returning it. The opposite iEncrypt gives the opposite shift.
QString frmConnectFRM::Encrypt(QString &UnEncrypted, qint16 iEncrypt)
{
    // Taken modulo 256 whatever the shift, so no call fails. A character
    // Windows-1252 cannot hold counts as "?", as the ANSI conversion writes it.
    const int desplazamiento = int(iEncrypt) * PasoCifrado;
    QByteArray codigos;
    codigos.reserve(UnEncrypted.size());
    for (const QChar c : UnEncrypted) {
        QByteArray byte;
        const int codigo = common::encodeSettingsText(QString(c), common::SettingsEncoding::Windows1252, byte)
            ? uchar(byte.at(0))
            : '?';
        // The inner remainder may be negative, hence the added 256: code 5 shifted by -10 gives
        // -5, then 251; shifted back by 10, 261 gives 5.
        codigos.append(char(((codigo + desplazamiento) % 256 + 256) % 256));
    }
    UnEncrypted = common::decodeWindows1252(codigos);
    return UnEncrypted;
}

// Loads first, so the caller gets a control already filled from the profiles; the accessors below
// do the same. Asking after an unload therefore reads the profiles again.
QComboBox *frmConnectFRM::cmbProfiles()
{
    cargar();
    return m_cmbProfiles;
}
QLineEdit *frmConnectFRM::txtHost()
{
    cargar();
    return m_txtHost;
}
QLineEdit *frmConnectFRM::txtUser()
{
    cargar();
    return m_txtUser;
}
QLineEdit *frmConnectFRM::txtPassword()
{
    cargar();
    return m_txtPassword;
}
QLineEdit *frmConnectFRM::txtRemoteDir()
{
    cargar();
    return m_txtRemoteDir;
}
QLineEdit *frmConnectFRM::txtLocalDir()
{
    cargar();
    return m_txtLocalDir;
}
QPushButton *frmConnectFRM::cmdNew()
{
    cargar();
    return m_cmdNew;
}
QPushButton *frmConnectFRM::cmdConnect()
{
    cargar();
    return m_cmdConnect;
}

void frmConnectFRM::showEvent(QShowEvent *event)
{
    // Fills the controls before the dialog appears, if no earlier call has done so.
    cargar();
    // The placement of this load ran before this event.
    if (!event->spontaneous())
        m_centradoPendiente = false;
    QDialog::showEvent(event);
}

} // namespace vennickupdate
