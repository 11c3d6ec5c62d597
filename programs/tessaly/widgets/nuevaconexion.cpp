/*
 * Loads one connection file into m_campos, lets the user edit it, saves it, tries it against the
 * server and starts the served program on it. AbrirConexion comes first: it sets m_rutaRecordada,
 * the path that saving, testing and starting work on. Typing updates m_campos, and GuardarConexion
 * writes from there, before a test or the account window as well as on request. Two stacked
 * layouts decide what is in view: the fields or the summary, and within the fields the network
 * panel or its cover. Tests share one database object across the process, wrapped so that opening
 * a connection does not freeze the window.
 */
#include "programs/tessaly/widgets/nuevaconexion.h"

#include "common/messageservice.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "common/vbconvert.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/connectionfile.h"
#include "data/controlservidor.h"
#include "data/esperaservidor.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/servicio.h"
#include "programs/tessaly/module1.h"
#include "programs/tessaly/widgets/esperarespuesta.h"
#include "programs/tessaly/widgets/usuariosform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSqlError>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace tessaly {

namespace {

using Campo = CamposConexion::Campo;

// Stands in Label2's text until the constructor puts the served program's name in its place. The
// text is built from this same constant, so the search cannot miss it.
constexpr QStringView MarcaAplicacion = u"@nombreaplicacion@";

// Widest a word of the connection's name is shown, and its whole text at
// most three lines of that width: a longer name, which a wrapping label
// cannot break, would widen the window past any screen.
constexpr int AnchoNombre = 600;

// The connection's name as a label shows it: cut in the middle with "…"
// where it is too long.
QString nombreVisible(const QLabel *etiqueta, const QString &nombre)
{
    // The label's own font decides the widths, so the font has to be set before this is called.
    // The same name may be cut in the large Label4 and fit whole in Label1.
    const QFontMetrics medidas(etiqueta->font());
    // First bound: the whole text, at most 3 * 600 = 1800 pixels. A shorter name comes back
    // unchanged.
    QString visible = medidas.elidedText(nombre, Qt::ElideMiddle, 3 * AnchoNombre);
    // Second bound: each single word. The words are views into visible, which must not change
    // while the loop runs.
    for (const QStringView palabra : QStringView(visible).split(u' ', Qt::SkipEmptyParts)) {
        // A 900 pixel name without blanks passes the first bound but cannot wrap, so it is cut to
        // 600; three words of 300 pixels each are left whole. The cut starts again from nombre,
        // not from visible, so that only one "…" appears.
        if (medidas.horizontalAdvance(palabra.toString()) > AnchoNombre)
            return medidas.elidedText(nombre, Qt::ElideMiddle, AnchoNombre);
    }
    return visible;
}

// A whole number from bottom to top in plain digits, or nothing: no sign,
// no group separator, no prefix of a number that cannot end in range.
class ValidadorNumero final : public QIntValidator
{
public:
    // Both bounds are inclusive. The parent owns the validator; the callers pass the field it
    // serves.
    ValidadorNumero(int minimo, int maximo, QObject *parent)
        : QIntValidator(minimo, maximo, parent)
    { }

    // Answers Acceptable or Invalid, never Intermediate, so a key that leads out of range is
    // refused at once: with 1 to 100, "10" and "100" can be typed but "0" and "101" cannot. This
    // works because the minimum is 0 or 1; with a minimum of 10, nobody could type the first "1"
    // of "15".
    State validate(QString &texto, int &) const override
    {
        // An empty field is valid, otherwise the last digit could not be deleted before typing
        // another number. Whoever reads the field must therefore expect empty text.
        if (texto.isEmpty())
            return Acceptable;
        // Five digits are enough for 65535 and keep toInt far from overflow. Length counts before
        // value, so "000080" is refused although 80 would be in range.
        if (texto.size() > 5)
            return Invalid;
        // The comparison is with the plain digits 0 to 9; QChar::isDigit would also let through
        // digits of other scripts.
        for (const QChar c : texto) {
            if (c < u'0' || c > u'9')
                return Invalid;
        }
        const int valor = texto.toInt();
        return valor >= bottom() && valor <= top() ? Acceptable : Invalid;
    }
    // Leaves the text as it stands. The inherited version may rewrite a number in the locale's
    // form, with group separators that validate refuses.
    void fixup(QString &) const override { }
};

// The picture of the summary panel and of the cover: a database drum in the
// suite's blue.
QPixmap dibujoServidor(int lado)
{
    // Every measure derives from lado, so the same drawing serves the 48 pixel cover and the 96
    // pixel summary. The transparent fill lets the panel's background show around the drum.
    QPixmap pixmap(lado, lado);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor azul(0x1F, 0x4E, 0x8C);
    const QColor claro(0xD3, 0xDD, 0xEA);
    // For lado 100 the drum is 70 wide and 80 high with its corner at (15, 10), and its ellipses
    // are 18 high.
    const qreal ancho = lado * 0.7;
    const qreal x = (lado - ancho) / 2;
    const qreal tapa = lado * 0.18;
    const qreal alto = lado * 0.8;
    const qreal y = (lado - alto) / 2;
    // The outline grows with the picture but never goes under one pixel: 1.2 at 48, 2.4 at 96.
    p.setPen(QPen(claro, qMax(1.0, lado / 40.0)));
    // Three discs, drawn from the bottom up. For lado 100 each is (80 - 18) / 3, about 20.7, high,
    // so they start at about 10, 30.7 and 51.3.
    for (int i = 2; i >= 0; --i) {
        const qreal arriba = y + i * (alto - tapa) / 3;
        QPainterPath cuerpo;
        cuerpo.moveTo(x, arriba + tapa / 2);
        cuerpo.lineTo(x, arriba + (alto - tapa) / 3 + tapa / 2);
        // Half turn from the left end through the bottom to the right: the disc's front lower
        // edge. The disc below has its upper edge on this same curve, so the two meet without a
        // gap.
        cuerpo.arcTo(QRectF(x, arriba + (alto - tapa) / 3, ancho, tapa), 180, 180);
        cuerpo.lineTo(x + ancho, arriba + tapa / 2);
        // Back from right to left, again through the lower half of the ellipse. The body is
        // therefore open at the top, and the ellipse drawn after the loop closes it.
        cuerpo.arcTo(QRectF(x, arriba, ancho, tapa), 0, -180);
        // lighter(100) leaves the colour as it is; the lower discs use 112 and 124, so they get
        // paler downwards.
        p.setBrush(azul.lighter(100 + 12 * i));
        p.drawPath(cuerpo);
    }
    p.setBrush(azul.lighter(150));
    p.drawEllipse(QRectF(x, y, ancho, tapa));
    return pixmap;
}

QFrame *panel(QWidget *padre, const QString &nombre)
{
    auto *f = new QFrame(padre);
    f->setObjectName(nombre);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

QPushButton *boton(QWidget *padre, const QString &nombre, const QString &texto,
                   const QString &ayuda = QString())
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    // Push buttons in a QDialog are auto-default, so Enter in a text field could press one of
    // them, a save or a test for instance. Turning that off leaves them to an explicit click or
    // key on the button.
    b->setAutoDefault(false);
    if (!ayuda.isEmpty())
        b->setToolTip(ayuda);
    return b;
}

// The program-wide database object of the test, owned by the application
// so that it goes before the drivers do.
QPointer<data::OConexionBasedatos> &baseDatosPrueba()
{
    // One object for all editors, made by the first test and reused by later ones. The QPointer
    // turns null when the application deletes it, so users of this reference must check it first.
    static QPointer<data::OConexionBasedatos> objeto;
    return objeto;
}

// The server control window's hold on the test's database object, whose
// opens run off the window's thread: the window stays painted, a
// please-wait names the server and its Cancelar ends the test (the window
// closes; the open left running ends within the bounded wait). An open
// waits no longer than the connection file's bound ("tiempoconsulta"), and
// one that waited that long without an answer is told naming the server.
class ControlSinBloqueo final : public data::ControlServidor
{
public:
    ControlSinBloqueo(data::OConexionBasedatos &conexion, QWidget *ventana)
        : m_base(conexion)
        , m_espera(ventana)
    {
    }

    // These calls pass straight to m_base, so the control window sees and changes the state of the
    // real object. Only ConexionPersistenteCrear takes another road.
    bool SoyServidor() const override { return m_base.SoyServidor(); }
    bool MySQL() const override { return m_base.MySQL(); }
    bool Access() const override { return m_base.Access(); }
    QString BaseDatos_Servidor() const override { return m_base.BaseDatos_Servidor(); }
    QString BaseDatos_NombreBaseDatos() const override { return m_base.BaseDatos_NombreBaseDatos(); }
    QString ErrorString() const override { return m_base.ErrorString(); }
    qint32 EstadoServidor() const override { return m_base.EstadoServidor(); }
    void setEstadoServidor(qint32 codigo) override { m_base.setEstadoServidor(codigo); }
    void setEventos(bool eventos) override { m_base.setEventos(eventos); }
    void setError(bool error) override { m_base.setError(error); }
    bool ServidorBaseDatos_Iniciado() override { return m_base.ServidorBaseDatos_Iniciado(); }
    bool ServidorBaseDatos_Iniciar(int ver) override { return m_base.ServidorBaseDatos_Iniciar(ver); }
    bool ServidorBaseDatos_Apagar() override { return m_base.ServidorBaseDatos_Apagar(); }
    void ConexionPersistenteCerrar() override { m_base.ConexionPersistenteCerrar(); }
    bool MostrarVentanaServidor() override { return m_base.MostrarVentanaServidor(); }
    bool OcultarVentanaServidor() override { return m_base.OcultarVentanaServidor(); }
    data::ServidorLocal *servidorLocal() override { return m_base.servidorLocal(); }
    QString LocalPath() const override { return m_base.LocalPath(); }
    void KillPrograma() override { m_base.KillPrograma(); }

    // Prepares the attempt on the window's thread, lets ejecutar run it, and applies the outcome
    // to the connection back here. The running task writes only its result into prueba.
    void ConexionPersistenteCrear(int TimeOut) override
    {
        data::OConexionBasedatos &conexion = m_base.conexion();
        // Keeps the requested time between one second and the file's bound: with a bound of 10, a
        // request for 30 gives 10 and a request for 0 gives 1. qBound needs that bound to be at
        // least 1.
        const int espera = qBound(1, TimeOut, conexion.TiempoEsperaConsulta);
        const QString servidor = conexion.BaseDatos_Servidor;
        // Shared rather than local, because after Cancelar the task goes on and stores its result
        // when this call has already returned. The lambda's copy of the pointer keeps the target
        // alive until then.
        auto prueba = std::make_shared<data::OConexionBasedatos::Prueba>();
        bool terminada = false;
        {
            // The please-wait here is this one, not the served program's splash.
            const data::SinEsperaExterna propia;
            // The capture calls pruebaConexion here, before the hand-over, so the time-out and
            // whatever it takes from conexion are settled on this thread. Only the returned task
            // is left to run elsewhere.
            terminada = m_espera.ejecutar(
                servidor, [tarea = conexion.pruebaConexion(espera), prueba] { *prueba = tarea(); },
                data::Servicio::abierta());
        }
        // Given up by the user: *prueba is not looked at, as the task may still be writing it. The
        // text and the blocked state are set before the window is rejected, so they are in place
        // when it closes.
        if (!terminada) {
            conexion.ErrorString = QStringLiteral("Se ha dejado de esperar al servidor «%1».").arg(servidor);
            conexion.setEstadoServidor(qint32(data::OConexionBasedatos::EstadoBloqueado));
            // There may be no control window open, in which case the state and the text are all
            // that is left of the attempt.
            if (data::Servicio *ventana = data::Servicio::abierta())
                ventana->reject();
            return;
        }
        // A wait that ran out: the server took the connection and said nothing.
        if (!prueba->abierta && prueba->tipo == data::FalloConexion::Inaccesible
            && prueba->esperaMs >= qint64(espera) * 1000 - MargenEsperaMs)
            prueba->fallo = QSqlError(QString(), EsperaRespuesta::textoSinRespuesta(servidor, espera),
                                      QSqlError::ConnectionError);
        // The error may have been replaced just above. With espera 10, an unreachable server that
        // failed after 9750 ms or more is reported as not answering; one that failed after 200 ms
        // keeps the driver's own error.
        conexion.aplicarPrueba(*prueba);
    }

private:
    // An open that failed this close to its time-out waited it out.
    static constexpr qint64 MargenEsperaMs = 250;

    data::ControlServidorConexion m_base;
    EsperaRespuesta m_espera;
};

} // namespace

nuevaConexion::nuevaConexion(Module1 &modulo, Module2 &module2, common::InstallationSettings ajustes,
                             QWidget *lista)
    : QDialog(lista)
    , m_modulo(modulo)
    , m_module2(module2)
    , m_ajustes(std::move(ajustes))
    , m_lista(lista)
{
    // The dialog deletes itself once closed, so it has to be made with new, and holders need a
    // QPointer, as Form1 has in m_editor.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("nuevaConexion"));
    setWindowTitle(common::programTitle());
    // Must come before the load below, which already uses Label2, Host and catalogo.
    construir();

    // Window load.
    Label2->setText(Label2->text().replace(MarcaAplicacion.toString(), m_modulo.programa().NombreAplicacion));
    // A disabled field still shows its value, and since saving reads m_campos and not the widgets,
    // that value is saved with the rest.
    Host->setEnabled(m_modulo.CambiarServidor);
    catalogo->setEnabled(m_modulo.CrearDB);
    // No file is loaded yet: this shows the initial values of m_campos until AbrirConexion
    // replaces them.
    mostrarCampos();
    common::DefinicionesGenerales::CentrarAlMostrar(this);
}

nuevaConexion::~nuevaConexion() = default;

// Ties a line edit to its entry in m_campos. setText does not emit textEdited, so code that
// changes a field's text by itself must also call editar, as eventFilter does for the password.
QLineEdit *nuevaConexion::campo(const QString &nombre, CamposConexion::Campo cual, const QString &ayuda)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(nombre);
    if (!ayuda.isEmpty())
        e->setToolTip(ayuda);
    // Only what the user types counts as an edit (a load sets the texts).
    connect(e, &QLineEdit::textEdited, this,
            [this, cual](const QString &texto) { m_campos.editar(cual, texto); });
    return e;
}

// Creates the widgets with the dialog as parent; the layouts then move them into the panels they
// are placed in. The buttons are connected at the end, when everything their handlers use exists.
void nuevaConexion::construir()
{
    // --- The name ------------------------------------------------------------
    NombreConexion = campo(QStringLiteral("NombreConexion"), Campo::NombreConexion,
                           QStringLiteral("Nombre del Servidor de Base de datos o dirección de RED (IP) "
                                          "del mismo"));
    Frame1 = panel(this, QStringLiteral("Frame1"));
    auto *nombre = new QFormLayout(Frame1);
    nombre->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    nombre->addRow(QStringLiteral("Nombre de la conexión"), NombreConexion);

    // --- The database server ---------------------------------------------
    Check1 = new QCheckBox(QStringLiteral("Servidor MySQL 4.0"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // clicked, unlike toggled, is not emitted by setChecked, so showing a loaded connection does
    // not write back into m_campos.
    connect(Check1, &QCheckBox::clicked, this, [this](bool marcado) { m_campos.Check1 = marcado; });
    Host = campo(QStringLiteral("Host"), Campo::Host,
                 QStringLiteral("Nombre del Servidor de Base de datos o dirección de RED (IP) del mismo. Si "
                                "la base de datos está en este equipo el valor debe ser 127.0.0.1"));
    uid = campo(QStringLiteral("uid"), Campo::uid,
                QStringLiteral("Nombre de usuario de una cuenta válida en el servidor de base de datos."));
    pwd = campo(QStringLiteral("pwd"), Campo::pwd, QStringLiteral("Contraseña del usuario"));
    pwd->setEchoMode(QLineEdit::Password);
    // Routes the field's events through eventFilter, which trims the password when the focus
    // leaves it.
    pwd->installEventFilter(this);
    puertoServidor = campo(QStringLiteral("puertoServidor"), Campo::puertoServidor,
                           QStringLiteral("Puerto por el que se conecta al servidor de base de datos. No "
                                          "modificar en caso de no saber cuál es."));
    // The validator limits typing only: setText still shows a loaded value that is out of range.
    puertoServidor->setValidator(new ValidadorNumero(0, 65535, puertoServidor));
    catalogo = campo(QStringLiteral("catalogo"), Campo::catalogo,
                     QStringLiteral("Base de datos Inicial de la Conexión"));
    PostgresPath = campo(QStringLiteral("PostgresPath"), Campo::PostgresPath,
                         QStringLiteral("Ruta de acceso al servidor de base de datos."));
    cluster = campo(QStringLiteral("cluster"), Campo::cluster,
                    QStringLiteral("Ruta de Acceso al Cluster de Datos."));
    IDE = campo(QStringLiteral("IDE"), Campo::IDE,
                QStringLiteral("Identificador de la empresa en internet. Debe ser único y lo suministra "
                               "Vennick Kelvane al cliente."));

    Command5 = boton(this, QStringLiteral("Command5"), QStringLiteral("Guardar"));
    Usuarios = boton(this, QStringLiteral("Usuarios"), QStringLiteral("Gestión de Usuarios y Contraseñas"));
    Command8 = boton(this, QStringLiteral("Command8"), QStringLiteral("Reset Internet"));
    Command7 = boton(this, QStringLiteral("Command7"), QStringLiteral("Valores por Defecto"),
                     QStringLiteral("Reinicia la conexión con los valores por defecto de conexión."));

    Frame8 = panel(this, QStringLiteral("Frame8"));
    // Has no widget of its own yet; its fields move into Frame8 when the layout is added to
    // columnaServidor further down.
    auto *servidor = new QFormLayout;
    servidor->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    servidor->addRow(Check1);
    servidor->addRow(QStringLiteral("Dirección o Nombre del Servidor de Base de Datos"), Host);
    servidor->addRow(QStringLiteral("Usuario de Base de datos"), uid);
    servidor->addRow(QStringLiteral("Contraseña"), pwd);
    servidor->addRow(QStringLiteral("Puerto"), puertoServidor);
    servidor->addRow(QStringLiteral("Catálogo Inicial"), catalogo);
    servidor->addRow(QStringLiteral("Path Binario"), PostgresPath);
    servidor->addRow(QStringLiteral("Path Cluster de Datos"), cluster);
    servidor->addRow(QStringLiteral("IDE (por defecto pru)"), IDE);
    auto *botonesServidor = new QGridLayout;
    botonesServidor->addWidget(Command5, 0, 0);
    botonesServidor->addWidget(Usuarios, 0, 1);
    botonesServidor->addWidget(Command8, 1, 0);
    botonesServidor->addWidget(Command7, 1, 1);
    auto *columnaServidor = new QVBoxLayout(Frame8);
    columnaServidor->addLayout(servidor);
    columnaServidor->addLayout(botonesServidor);

    // --- The network service, under its cover ------------------------------
    HostVennicknet = campo(QStringLiteral("HostVennicknet"), Campo::HostVennicknet,
                           QStringLiteral("Nombre del Servidor de Base de datos o dirección de RED (IP) del "
                                          "mismo, si Vennick NET se está ejecutando en este equipo, el valor "
                                          "debe ser 127.0.0.1"));
    Puerto = campo(QStringLiteral("Puerto"), Campo::Puerto,
                   QStringLiteral("Nº de Puesto que accederá al servidor de base de datos, cada ordenador "
                                  "debe tener un nº distinto entre 1 y 100"));
    // With a minimum of 1, a lone "0" cannot be typed, while an emptied field is still accepted.
    Puerto->setValidator(new ValidadorNumero(1, 100, Puerto));
    Command2 = boton(this, QStringLiteral("Command2"), QStringLiteral("Probar Conexión"),
                     QStringLiteral("Guarda los parámetros de conexión y comprueba si son correctos."));
    Command4 = boton(this, QStringLiteral("Command4"), QStringLiteral("Conectarse"));

    Picture3 = panel(this, QStringLiteral("Picture3"));
    auto *red = new QFormLayout;
    red->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    red->addRow(QStringLiteral("Servidor Vennick NET"), HostVennicknet);
    red->addRow(QStringLiteral("Puesto nº"), Puerto);
    auto *botonesRed = new QHBoxLayout;
    botonesRed->addWidget(Command2);
    botonesRed->addWidget(Command4);
    auto *columnaRed = new QVBoxLayout(Picture3);
    columnaRed->addLayout(red);
    columnaRed->addLayout(botonesRed);
    columnaRed->addStretch();

    Picture2 = panel(this, QStringLiteral("Picture2"));
    auto *imagenTapa = new QLabel(Picture2);
    imagenTapa->setPixmap(dibujoServidor(48));
    auto *tituloTapa
        = new QLabel(QStringLiteral("Configuración de Conexión de Merrow Pro Server 2005"), Picture2);
    tituloTapa->setWordWrap(true);
    QFont negrita = tituloTapa->font();
    negrita.setBold(true);
    tituloTapa->setFont(negrita);
    ConfigurarServidor = boton(Picture2, QStringLiteral("ConfigurarServidor"),
                               QStringLiteral("Configurar la Conexión con el Servidor de Base de datos"));
    auto *tapa = new QGridLayout(Picture2);
    tapa->addWidget(imagenTapa, 0, 0, 2, 1, Qt::AlignTop);
    tapa->addWidget(tituloTapa, 0, 1);
    tapa->addWidget(ConfigurarServidor, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    tapa->setRowStretch(2, 1);
    tapa->setColumnStretch(1, 1);

    auto *areaRed = new QWidget(this);
    m_capasRed = new QStackedLayout(areaRed);
    m_capasRed->setContentsMargins(0, 0, 0, 0);
    m_capasRed->addWidget(Picture3);
    m_capasRed->addWidget(Picture2);
    // The cover is in front until ConfigurarServidor_Click. Loading another connection does not
    // bring it back.
    m_capasRed->setCurrentWidget(Picture2);

    m_contenido = new QWidget(this);
    auto *columna = new QVBoxLayout(m_contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(Frame1);
    columna->addWidget(Frame8);
    columna->addWidget(areaRed);

    // --- The summary, over everything -----------------------------------------
    Picture1 = panel(this, QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette fondo = Picture1->palette();
    // The background is painted with the Window role, so giving that role the Base colour makes
    // the summary look like a text field's ground. Only this panel's palette changes.
    fondo.setColor(QPalette::Window, fondo.color(QPalette::Base));
    Picture1->setPalette(fondo);
    Label2 = new QLabel(QStringLiteral("Conexión Autentificada a Servidor de ") + MarcaAplicacion.toString(),
                        Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    QFont titulo = Label2->font();
    titulo.setBold(true);
    titulo.setPointSizeF(titulo.pointSizeF() * 1.3);
    Label2->setFont(titulo);
    // Label4 over its shadow Label3, and Label1 under the picture: the
    // connection's name.
    Label3 = new QLabel(Picture1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(Picture1);
    Label4->setObjectName(QStringLiteral("Label4"));
    // Starts from Label2's font, which is already bold and enlarged, so the factors multiply: 10
    // points become 13 for Label2 and 16.9 here.
    QFont grande = Label2->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    for (QLabel *l : { Label3, Label4 }) {
        l->setFont(grande);
        // The name is the user's text: with the automatic format, one that looks like markup would
        // be rendered as such instead of shown literally.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
    }
    Label3->setStyleSheet(QStringLiteral("color: #a9b7c9;"));
    // Label3 and Label4 share a grid cell. A margin of 2 at the top left here, and at the bottom
    // right in Label4, shifts the shadow two pixels down and right, while both keep the same width
    // for wrapping.
    Label3->setContentsMargins(2, 2, 0, 0);
    Label4->setStyleSheet(QStringLiteral("color: #1f4e8c;"));
    Label4->setContentsMargins(0, 0, 2, 2);
    Label1 = new QLabel(Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignHCenter);
    Label1->setWordWrap(true);
    auto *imagenResumen = new QLabel(Picture1);
    imagenResumen->setPixmap(dibujoServidor(96));
    imagenResumen->setAlignment(Qt::AlignCenter);
    Command3 = boton(Picture1, QStringLiteral("Command3"), QStringLiteral("Modificar Datos"),
                     QStringLiteral("Permite Modificar los datos de la conexión"));
    Command1 = boton(Picture1, QStringLiteral("Command1"), QStringLiteral("Conectarse"));
    auto *resumen = new QGridLayout(Picture1);
    resumen->setContentsMargins(24, 24, 24, 24);
    resumen->addWidget(Label2, 0, 0, 1, 2);
    resumen->addWidget(Label3, 1, 0, 1, 2);
    // Same cell as Label3 on purpose. Siblings stack in order of creation, so Label4 covers its
    // shadow only because it was created after it.
    resumen->addWidget(Label4, 1, 0, 1, 2);
    resumen->setRowStretch(2, 1);
    resumen->addWidget(imagenResumen, 3, 0, 1, 2);
    resumen->addWidget(Label1, 4, 0, 1, 2);
    resumen->setRowStretch(5, 1);
    resumen->addWidget(Command3, 6, 0);
    resumen->addWidget(Command1, 6, 1);

    m_capas = new QStackedLayout(this);
    m_capas->addWidget(m_contenido);
    m_capas->addWidget(Picture1);
    // A new editor starts on its fields; the summary appears when mostrarResumen(true) is called.
    m_capas->setCurrentWidget(m_contenido);

    // Room for paths and server names.
    resize(qMax(sizeHint().width(), 680), sizeHint().height());

    connect(Command5, &QPushButton::clicked, this, &nuevaConexion::Command5_Click);
    connect(Usuarios, &QPushButton::clicked, this, &nuevaConexion::Usuarios_Click);
    connect(Command8, &QPushButton::clicked, this, &nuevaConexion::Command8_Click);
    connect(Command7, &QPushButton::clicked, this, &nuevaConexion::Command7_Click);
    connect(Command2, &QPushButton::clicked, this, &nuevaConexion::Command2_Click);
    // The network panel and the summary each have a connect button, and both run the same handler.
    connect(Command4, &QPushButton::clicked, this, &nuevaConexion::Conectarse_Click);
    connect(Command1, &QPushButton::clicked, this, &nuevaConexion::Conectarse_Click);
    connect(ConfigurarServidor, &QPushButton::clicked, this, &nuevaConexion::ConfigurarServidor_Click);
    connect(Command3, &QPushButton::clicked, this, &nuevaConexion::Command3_Click);
}

void nuevaConexion::setConexionPerdida(ConexionPerdida manejador)
{
    // Kept until a test, when probar passes it to the control window; a handler set later than
    // that misses the test under way.
    m_conexionPerdida = std::move(manejador);
}

// Copies one way, from m_campos to the widgets, and is needed after any change to m_campos that
// did not come from typing. Nothing typed is lost, since m_campos already has it.
void nuevaConexion::mostrarCampos()
{
    NombreConexion->setText(m_campos.NombreConexion);
    Check1->setChecked(m_campos.Check1);
    Host->setText(m_campos.Host);
    uid->setText(m_campos.uid);
    pwd->setText(m_campos.pwd);
    puertoServidor->setText(m_campos.puertoServidor);
    catalogo->setText(m_campos.catalogo);
    PostgresPath->setText(m_campos.PostgresPath);
    cluster->setText(m_campos.cluster);
    IDE->setText(m_campos.IDE);
    HostVennicknet->setText(m_campos.HostVennicknet);
    Puerto->setText(m_campos.Puerto);
}

void nuevaConexion::setUsuariosHabilitado(bool habilitado)
{
    Usuarios->setEnabled(habilitado);
}

void nuevaConexion::AbrirConexion(const QString &fichero)
{
    // The template matters only when no file is named; with a file, plantilla goes empty.
    const QString plantilla = fichero.isEmpty() ? plantillaConexion(m_modulo) : QString();
    // The namespace is needed: inside the class the plain name would find this method and not the
    // free function that does the loading.
    const ConexionCargada carga
        = tessaly::AbrirConexion(m_XelCIA1, m_ajustes, fichero, m_rutaRecordada, plantilla);
    // The path comes back from the load and not from fichero, which may be empty. It also goes
    // into the next call as the remembered one.
    m_rutaRecordada = carga.rutaRecordada;
    m_campos = carga.campos;
    Usuarios->setVisible(carga.usuariosVisible);
    setUsuariosHabilitado(carga.usuariosHabilitado);
    mostrarCampos();
    // Label3 and Label4 have the same font, so a long name is cut at the same place in both and
    // the shadow still matches. These labels follow loads, not what is typed in NombreConexion.
    for (QLabel *l : { Label1, Label3, Label4 })
        l->setText(nombreVisible(l, m_campos.NombreConexion));
}

void nuevaConexion::mostrarResumen(bool visible)
{
    m_capas->setCurrentWidget(visible ? static_cast<QWidget *>(Picture1) : m_contenido);
}

bool nuevaConexion::resumenVisible() const
{
    return m_capas->currentWidget() == Picture1;
}

QString nuevaConexion::rutaRecordada() const
{
    return m_rutaRecordada;
}

data::OConexionBasedatos *nuevaConexion::conexionPrueba()
{
    // Null until the first test has made the object, and again once the application has deleted
    // it.
    return baseDatosPrueba().data();
}

QString nuevaConexion::textoAvisoFirewall()
{
    return QStringLiteral("ATENCIÓN: Si dispone de un programa FireWall o Antivirus (Norton, Panda, Zone "
                          "Alarm, Symantec...) en estos momentos le indicará que '")
        + common::programIdName(common::ProgramId::Tessaly)
        + QStringLiteral("' quiere conectarse a la red, debe permitir el acceso a la red pues en caso de no "
                         "hacerlo no se podrá comprobar la conexión");
}

QString nuevaConexion::textoNoGuardaIni(const QString &ini)
{
    return QStringLiteral("No se ha podido guardar la conexión elegida en «") + ini + QStringLiteral("».");
}

QString nuevaConexion::textoNoIniciaPrograma(const QString &aplicacion, const QString &programa)
{
    return QStringLiteral("No se puede iniciar ") + aplicacion
        + QStringLiteral(": no se encuentra el programa «") + programa + QStringLiteral("».");
}

bool nuevaConexion::eventFilter(QObject *objeto, QEvent *evento)
{
    // Leaving the password trims its blanks.
    if (objeto == pwd && evento->type() == QEvent::FocusOut) {
        const QString recortada = common::Trim(pwd->text());
        // Only a real change is written: " abc " becomes "abc", while a password without outer
        // blanks is not touched and does not count as an edit. setText gives no textEdited, hence
        // the explicit editar.
        if (recortada != pwd->text()) {
            pwd->setText(recortada);
            m_campos.editar(Campo::pwd, recortada);
        }
    }
    // The event is passed on, not consumed; otherwise the line edit would never learn that it lost
    // the focus.
    return QDialog::eventFilter(objeto, evento);
}

// --- Buttons -------------------------------------------------------------------------

bool nuevaConexion::GuardarConexion()
{
    // Writes what m_campos holds to the remembered file. The call can also change m_campos, which
    // is why the password field is refreshed afterwards.
    const ConexionGuardada guardado
        = tessaly::GuardarConexion(m_XelCIA1, m_ajustes, m_rutaRecordada, m_campos, m_module2);
    // A blank password now reads "vacía".
    pwd->setText(m_campos.pwd);
    // Only a completed save announces the connection as used and decides on the accounts button,
    // which stays off for one reported as sistema. After a failed save both are left as they were.
    if (guardado.guardada) {
        setUsuariosHabilitado(!guardado.sistema);
        Q_EMIT conexionUsada(m_rutaRecordada);
    }
    return guardado.guardada;
}

void nuevaConexion::Command5_Click()
{
    // Exceptions must be caught here, because Qt does not support letting them leave a slot
    // through the event loop.
    try {
        if (common::msgBox(QStringLiteral("¿Desea guardar los cambios efectuados en la conexión?"),
                           common::vbYesNo + common::vbQuestion)
            == common::vbYes)
            GuardarConexion();
    } catch (const std::exception &e) {
        common::msgBox(QStringLiteral("Error en Guardar: ") + QString::fromUtf8(e.what()),
                       common::vbCritical);
    }
}

void nuevaConexion::Command2_Click()
{
    probar();
}

// Used by the test button and by Command8_Click. The fields are saved first because the test reads
// the connection from its file, not from the window.
void nuevaConexion::probar()
{
    try {
        GuardarConexion();
        common::msgBox(textoAvisoFirewall(), common::vbOKOnly + common::vbExclamation);
        // Nothing loaded yet: there is no file to test.
        if (m_rutaRecordada.isEmpty())
            return;
        // A reference to the shared pointer, so the assignment below fills it for later tests too.
        QPointer<data::OConexionBasedatos> &objeto = baseDatosPrueba();
        if (!objeto)
            objeto = new data::OConexionBasedatos(QCoreApplication::instance());
        // The object outlives this dialog and may have served an earlier test, so the program and
        // the road are set again each time.
        objeto->setPrograma(&m_modulo.programa());
        // Always the server road: a connection file names a server, and the
        // served program's desktop database is its own start-up's business
        // (its folder is not known here).
        objeto->setAccess(false);
        // A file the store cannot read leaves the object as it was: nothing
        // of another connection is diagnosed.
        if (!objeto->AbrirConexion(QString(m_rutaRecordada), m_XelCIA1, m_campos.catalogo))
            return;
        // The control window gets this wrapper instead of the object, so each open it asks for
        // runs with the please-wait. The wrapper lives on the stack and must last as long as the
        // window uses it.
        ControlSinBloqueo control(*objeto, this);
        data::Servicio::mostrar(control, m_modulo.contexto().session(), m_conexionPerdida, this,
                                data::Servicio::Forma::Tessaly,
                                [](data::Servicio &ventana) { ventana.Command9()->setEnabled(false); });
        // The test is over: its connection goes.
        if (objeto)
            objeto->ConexionPersistenteCerrar();
    } catch (const std::exception &e) {
        common::msgBox(QStringLiteral("Error en Guardar: ") + QString::fromUtf8(e.what()),
                       common::vbCritical);
    }
}

void nuevaConexion::Command8_Click()
{
    // Any other result ends here, with the fields and the file as this window knows them and no
    // test run.
    if (ResetInternet(m_campos, m_ajustes) != ResultadoResetInternet::Restablecido)
        return;
    mostrarCampos();
    // Not final: the save inside probar decides again, and enables the button when the connection
    // is not a sistema one.
    setUsuariosHabilitado(false);
    probar();
}

void nuevaConexion::Command7_Click()
{
    // Only explains how to get the default values; no field and no file changes.
    common::msgBox(QStringLiteral("Para crear una conexión con los valores por defecto, salga de este "
                                  "formulario, elimine la conexión actual y cree otra."),
                   common::vbInformation);
}

void nuevaConexion::Usuarios_Click()
{
    // Comes before the values are copied, because saving can alter m_campos.
    GuardarConexion();
    usuariosForm cuentas(m_ajustes, m_module2, this);
    // Filled by position, so the order must match the members of Frame6. The password comes from
    // contrasenaCuentas() and not from pwd, which reads "vacía" once a blank one has been saved.
    cuentas.Frame6 = { m_campos.Host,          m_campos.uid,           m_campos.contrasenaCuentas(),
                       m_campos.puertoServidor, m_campos.NombreConexion, m_campos.catalogo,
                       m_campos.tiempoConsulta };
    // Needs Frame6 already filled, and runs before exec shows the window.
    cuentas.AbrirConexion();
    cuentas.exec();
}

void nuevaConexion::Conectarse_Click()
{
    // The served program learns the connection from its INI: the write is
    // read back, so that a refused one starts nothing; no file loaded
    // writes nothing.
    common::CVariablesEntorno &variables = m_modulo.variables();
    // Read once, because the check below and the start must speak of the same program.
    const QString ejecutable = variables.LeerClave(QStringLiteral("config"), QStringLiteral("ejecutable"));
    // A program that would not work on this connection is not started.
    if (!m_rutaRecordada.isEmpty()) {
        // An empty answer means the connection can be used; any text is the reason shown. The
        // check comes before the write, so a refused connection does not become "ultimaconexion".
        const QString motivo = motivoNoConectar(m_XelCIA1, m_ajustes, m_rutaRecordada, ejecutable,
                                                m_modulo.programa().NombreAplicacion);
        if (!motivo.isEmpty()) {
            common::msgBox(motivo, common::vbExclamation);
            return;
        }
    }
    if (!m_rutaRecordada.isEmpty())
        variables.GuardarClave(QStringLiteral("config"), QStringLiteral("ultimaconexion"), m_rutaRecordada);
    // With no file loaded, the first test already ends here and the read-back is skipped.
    // Otherwise the value read must equal the path exactly.
    if (m_rutaRecordada.isEmpty()
        || variables.LeerClave(QStringLiteral("config"), QStringLiteral("ultimaconexion"))
            != m_rutaRecordada) {
        common::msgBox(textoNoGuardaIni(variables.FicheroINI), common::vbExclamation);
        return;
    }
    common::Xel::ProcesarEventos();

    // A modal editor that is hidden ends its modal loop: both windows go
    // only once the program has started, which is no later to the eye, as
    // nothing runs in between.
    if (!common::iniciarProgramaEnCarpeta(m_modulo.PathPrograma, ejecutable,
                                          { data::ConnectionFile::ServerArgument.toString() })) {
        common::msgBox(textoNoIniciaPrograma(m_modulo.programa().NombreAplicacion,
                                             m_modulo.PathPrograma + u'/' + ejecutable),
                       common::vbExclamation);
        return;
    }
    Q_EMIT conexionUsada(m_rutaRecordada);
    // A local copy, so nothing after close() reads a member of this dialog, which is then due for
    // deletion. The QPointer also covers a list window that has gone meanwhile.
    const QPointer<QWidget> lista = m_lista;
    // Both windows are hidden before either is closed, so they disappear together. The list goes
    // last because closing it ends the program.
    hide();
    if (lista)
        lista->hide();
    close();
    if (lista)
        lista->close();
}

void nuevaConexion::Command3_Click()
{
    // Leaves the summary for the fields, which already hold the loaded values.
    mostrarResumen(false);
}

void nuevaConexion::ConfigurarServidor_Click()
{
    // Uncovers the network panel, with its test and connect buttons.
    m_capasRed->setCurrentWidget(Picture3);
}

} // namespace tessaly
