#include "data/widgets/erroresfrm.h"

#include "common/comprobacionhtml.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/textcompare.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>

namespace data {

namespace {

const QString kSqlOrdenado = QStringLiteral("select * from errores order by tipoerror, numero");
// Findings in the order they arrive.
const QString kSqlLlegada = QStringLiteral("select * from errores order by iderror");

constexpr int kColumnaTipo = 1;

QPointer<ErroresFRM> s_instancia;
QPointer<QWidget> s_propietario;
QPointer<QWidget> s_ventanaInforme;

// The kind column shows a picture for errors (-1) and warnings (1).
class TipoErrorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant tipo = index.data(Qt::EditRole);
        if (tipo.isNull())
            return;
        QStyle *style = option->widget ? option->widget->style() : QApplication::style();
        const int t = tipo.toInt();
        if (t == -1 || t == 1) {
            option->icon
                = style->standardIcon(t == -1 ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning);
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->text.clear();
        }
    }
};

QLabel *etiquetaContador(QWidget *parent, const QString &nombre, const QColor &color, const QRect &lugar)
{
    auto *label = new QLabel(QStringLiteral("Encontrados 0 errores"), parent);
    label->setObjectName(nombre);
    label->setGeometry(lugar);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(12);
    f.setBold(true);
    f.setItalic(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QPushButton *boton(QWidget *parent, const QString &nombre, const QString &texto, const QRect &lugar)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    b->setGeometry(lugar);
    b->setAutoDefault(false);
    return b;
}

} // namespace

QWidget *reportWindowOwner()
{
    if (s_ventanaInforme)
        return s_ventanaInforme;
    if (!s_propietario) {
        s_propietario = new QWidget(nullptr);
        s_propietario->setObjectName(QStringLiteral("Corvane_AnalisisFRM"));
    }
    return s_propietario;
}

void setReportWindowOwner(QWidget *ventana)
{
    s_ventanaInforme = ventana;
}

ErroresFRM::ErroresFRM(OConexionBasedatos *baseDatos, QWidget *owner)
    : QDialog(owner ? owner : reportWindowOwner(),
              Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , m_baseDatos(baseDatos ? baseDatos : common::ProgramContext::current().baseDatosInformes)
    , m_quintara(common::ProgramContext::current().program() == common::ProgramId::Quintara)
{
    setObjectName(QStringLiteral("ErroresFRM"));
    setModal(false);
    setFixedSize(common::twipsToWholePixels(9120), common::twipsToWholePixels(6030));
    setAutoFillBackground(false);

    m_continuarWarning = boton(this, QStringLiteral("ContinuarWarning"), QStringLiteral("&Continuar Informe"),
                               common::twipsRect(3225, 5280, 1995, 615));
    m_saliryRevisar
        = boton(this, QStringLiteral("SaliryRevisar"), QStringLiteral("&Salir y revisar los errores"),
                common::twipsRect(195, 5280, 1560, 615));
    m_continuar = boton(
        this, QStringLiteral("Continuar"),
        QStringLiteral("Continuar la Generación del Informe, los errores los he revisado y los &acepto"),
        common::twipsRect(5445, 5280, 3585, 630));
    // The long captions wrap in a label inside the button; the label's
    // mnemonic presses its button, and only while the button answers.
    auto *textoContinuar = new QLabel(m_continuar->text(), m_continuar);
    textoContinuar->setBuddy(m_continuar);
    textoContinuar->setWordWrap(true);
    textoContinuar->setAlignment(Qt::AlignCenter);
    textoContinuar->setGeometry(m_continuar->rect().adjusted(4, 2, -4, -2));
    textoContinuar->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont pequeña = textoContinuar->font();
    pequeña.setPointSizeF(8);
    textoContinuar->setFont(pequeña);
    m_continuar->setProperty("caption", m_continuar->text());
    m_continuar->setText(QString());
    m_continuar->setToolTip(QString(textoContinuar->text()).remove(u'&'));
    m_continuar->setAccessibleName(m_continuar->toolTip());
    auto *textoSalir = new QLabel(m_saliryRevisar->text(), m_saliryRevisar);
    textoSalir->setBuddy(m_saliryRevisar);
    textoSalir->setWordWrap(true);
    textoSalir->setAlignment(Qt::AlignCenter);
    textoSalir->setGeometry(m_saliryRevisar->rect().adjusted(4, 2, -4, -2));
    textoSalir->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_saliryRevisar->setProperty("caption", m_saliryRevisar->text());
    m_saliryRevisar->setText(QString());
    m_saliryRevisar->setAccessibleName(QString(textoSalir->text()).remove(u'&'));

    m_frame2 = new QFrame(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setGeometry(common::twipsRect(195, 1065, 8850, 4170));
    m_frame2->setFrameShape(QFrame::StyledPanel);
    m_frame2->setAutoFillBackground(true);
    QPalette ventana = m_frame2->palette();
    ventana.setColor(QPalette::Window, ventana.color(QPalette::Base));
    m_frame2->setPalette(ventana);

    m_lista = new QTableView(m_frame2);
    m_lista->setObjectName(QStringLiteral("ListaFacturasPeriodicas"));
    m_lista->setGeometry(common::twipsRect(75, 150, 8655, 2235));
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing is edited in it: Tab goes on to the buttons.
    m_lista->setTabKeyNavigation(false);
    m_lista->verticalHeader()->setVisible(false);
    m_lista->horizontalHeader()->setStretchLastSection(true);
    m_lista->setItemDelegateForColumn(kColumnaTipo, new TipoErrorDelegate(m_lista));

    m_labelObservaciones = new QLabel(QStringLiteral("Ayuda sobre el error"), m_frame2);
    m_labelObservaciones->setObjectName(QStringLiteral("LabelObservaciones"));
    m_labelObservaciones->setGeometry(common::twipsRect(120, 2460, 8625, 210));
    m_labelObservaciones->setAttribute(Qt::WA_TranslucentBackground);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(8.25);
    verdana.setItalic(true);
    m_labelObservaciones->setFont(verdana);
    QPalette resaltado = m_labelObservaciones->palette();
    resaltado.setColor(QPalette::WindowText, resaltado.color(QPalette::Highlight));
    m_labelObservaciones->setPalette(resaltado);

    m_textoint = new QTextEdit(m_frame2);
    m_textoint->setObjectName(QStringLiteral("textoint"));
    m_textoint->setGeometry(common::twipsRect(120, 2700, 8625, 1350));
    m_textoint->setReadOnly(true);

    // The grey copy 15 twips up and left, the white one 15 down and right,
    // the red count on top.
    m_label3 = etiquetaContador(this, QStringLiteral("Label3"), QColor(224, 224, 224),
                                common::twipsRect(2880, 720, 5790, 345));
    m_label2 = etiquetaContador(this, QStringLiteral("Label2"), Qt::white,
                                common::twipsRect(2910, 750, 5790, 345));
    m_label1
        = etiquetaContador(this, QStringLiteral("Label1"), Qt::red, common::twipsRect(2895, 735, 5790, 345));

    m_errores = new Recordset(this);
    m_errores->setObjectName(QStringLiteral("errores"));
    m_modelo = new RecordsetModel(this);
    m_modelo->setObjectName(QStringLiteral("ListaFacturasPeriodicas"));
    m_modelo->setRecordset(m_errores);
    m_lista->setModel(m_modelo);
    m_modelo->followSelection(m_lista->selectionModel());
    connect(m_errores, &Recordset::moved, this, &ErroresFRM::seguirFilaActual);
    connect(m_errores, &Recordset::rowsReset, this, &ErroresFRM::seguirFilaActual);

    // The buttons at load: only "Continuar Informe" shows, none answers
    // until HabilitarBotones (quintara: both continue buttons answer).
    m_saliryRevisar->hide();
    m_continuar->hide();
    m_continuarWarning->setEnabled(m_quintara);
    m_continuar->setEnabled(m_quintara);
    m_saliryRevisar->setEnabled(false);
    // Enter continues while only warnings are listed.
    m_continuarWarning->setDefault(true);

    connect(m_continuarWarning, &QPushButton::clicked, this, &ErroresFRM::pulsarContinuarWarning);
    connect(m_continuar, &QPushButton::clicked, this, &ErroresFRM::pulsarContinuar);
    connect(m_saliryRevisar, &QPushButton::clicked, this, &ErroresFRM::pulsarSaliryRevisar);

    Form_Load();
}

ErroresFRM::~ErroresFRM()
{
    if (!m_descargado) {
        m_descargado = true;
        Q_EMIT descargado();
        m_hayError = false;
        vaciarErrores();
    }
    if (s_instancia == this)
        s_instancia = nullptr;
    m_modelo->setRecordset(nullptr);
    m_errores->close();
    m_db = QSqlDatabase();
    if (!m_conexionMemoria.isEmpty())
        QSqlDatabase::removeDatabase(m_conexionMemoria);
}

ErroresFRM *ErroresFRM::instancia()
{
    if (!s_instancia)
        s_instancia = new ErroresFRM();
    return s_instancia;
}

bool ErroresFRM::hayInstancia()
{
    return !s_instancia.isNull();
}

void ErroresFRM::Form_Load()
{
    common::DefinicionesGenerales::CentrarAlMostrar(this);
    m_hayError = false;
    setWindowTitle(tituloVentana());
    const bool abierta = abrirBaseDatos();
    if (!abierta && m_quintara) {
        const QString motivo = m_baseDatos
            ? QStringLiteral("No se puede abrir la base de datos ") + m_baseDatos->descripcionConexion()
            : QStringLiteral("No hay base de datos de informes");
        common::msgBox(QStringLiteral("Error en Form_load: Errores ") + motivo, common::vbCritical);
    }
    ConectarDAtos();
    CargarImagenFondo();
}

bool ErroresFRM::abrirBaseDatos()
{
    if (m_baseDatos) {
        QSqlDatabase db = m_baseDatos->ConexionPersistente();
        if (db.isValid() && db.isOpen()) {
            bool tieneErrores = false;
            for (const QString &tabla : db.tables())
                tieneErrores = tieneErrores || common::textEquals(tabla, u"errores");
            if (tieneErrores) {
                m_db = db;
                return true;
            }
        }
    }
    // No report database: the findings are kept for this window in a table
    // of its own so that they are still listed.
    m_conexionMemoria = QStringLiteral("erroresfrm-memoria-%1").arg(quintptr(this), 0, 16);
    QSqlDatabase memoria = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexionMemoria);
    memoria.setDatabaseName(QStringLiteral(":memory:"));
    if (memoria.open()) {
        QSqlQuery q(memoria);
        q.exec(QStringLiteral("create table errores (iderror integer primary key autoincrement, "
                              "tipoerror smallint, descripcion text, ayuda text, numero varchar(20))"));
    }
    m_db = memoria;
    return false;
}

void ErroresFRM::vaciarErrores()
{
    m_listados.clear();
    if (!m_db.isValid())
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("delete from errores"));
    if (m_errores->isOpen())
        m_errores->requery();
}

void ErroresFRM::enlazar(bool ordenado)
{
    m_errores->open(m_db, ordenado ? kSqlOrdenado : kSqlLlegada);
    if (m_modelo->columnCount() != 4 && m_errores->isOpen()) {
        m_modelo->setColumns({ QStringLiteral("iderror"), QStringLiteral("tipoerror"),
                               QStringLiteral("numero"), QStringLiteral("descripcion") });
        m_modelo->setCaption(0, QStringLiteral("Nº"));
        m_modelo->setCaption(1, QStringLiteral("Tipo"));
        m_modelo->setCaption(2, QStringLiteral("Número"));
        m_modelo->setCaption(3, QStringLiteral(" Descripción del Error"));
        m_modelo->clearValueItems(kColumnaTipo);
        m_modelo->addValueItem(kColumnaTipo, -1, QStringLiteral("Error"));
        m_modelo->addValueItem(kColumnaTipo, 1, QStringLiteral("Aviso"));
        m_modelo->setTranslate(kColumnaTipo, true);
        m_lista->setColumnWidth(0, common::twipsToWholePixels(900));
        m_lista->setColumnWidth(1, common::twipsToWholePixels(1000));
        m_lista->setColumnWidth(2, common::twipsToWholePixels(1500));
    }
}

void ErroresFRM::HabilitarBotones()
{
    m_continuarWarning->setEnabled(true);
    m_saliryRevisar->setEnabled(true);
    m_continuar->setEnabled(true);
}

void ErroresFRM::ConectarDAtos()
{
    NumErrores = 0;
    NumAvisos = 0;
    vaciarErrores();
    enlazar(true);
}

void ErroresFRM::VerErrores()
{
    mostrarSobrePropietario();
    enlazar(true);
}

void ErroresFRM::AñadirError(int IDTipoError, const QString &ExtraDescripcion)
{
    if (m_descargado)
        return;
    // A check that two steps of a run make (the valuation and the report's
    // rules) is listed once.
    const QPair<int, QString> clave(IDTipoError, ExtraDescripcion);
    if (m_listados.contains(clave))
        return;
    // What the catalogue cannot classify is listed as an error.
    qint16 t = -1;
    QString descripcion = ExtraDescripcion;
    QString ayuda;
    if (m_conexionMemoria.isEmpty()) {
        QSqlQuery q(m_db);
        q.prepare(
            QStringLiteral("select tipoerror, descripcion, ayuda from tipoerrores where idtipoerror = ?"));
        q.addBindValue(qint64(IDTipoError));
        if (q.exec() && q.next()) {
            descripcion = q.value(1).toString() + QLatin1Char(' ') + ExtraDescripcion;
            if (!q.value(0).isNull()) {
                t = qint16(q.value(0).toInt());
                ayuda = q.value(2).toString();
            }
        }
    }

    QVariant numero;
    if (t == -1)
        numero
            = QString(QStringLiteral("Error Nº:") + QString::number(NumErrores + 1).rightJustified(3, u'0'));
    else if (t == 1)
        numero
            = QString(QStringLiteral("Aviso Nº:") + QString::number(NumAvisos + 1).rightJustified(3, u'0'));
    else
        numero = QVariant(QMetaType::fromType<QString>());

    QSqlQuery insertar(m_db);
    insertar.prepare(
        QStringLiteral("insert into errores (tipoerror, descripcion, ayuda, numero) values (?, ?, ?, ?)"));
    insertar.addBindValue(t);
    insertar.addBindValue(descripcion);
    insertar.addBindValue(ayuda);
    insertar.addBindValue(numero);
    if (!insertar.exec())
        return;
    m_listados.append(clave);
    enlazar(false);
    if (m_errores->recordCount() > 0)
        m_errores->moveLast();

    m_hayError = true;
    if (m_quintara)
        m_saliryRevisar->setEnabled(true);
    if (t == -1) {
        ++NumErrores;
        m_continuar->show();
        m_saliryRevisar->show();
        m_continuarWarning->hide();
        // With errors listed, Enter goes back to review them.
        m_saliryRevisar->setDefault(true);
    } else if (t == 1) {
        ++NumAvisos;
        m_saliryRevisar->show();
    }
    ponerContadores();

    mostrarSobrePropietario();
    common::Xel::ProcesarEventos();
    raise();
    activateWindow();
    common::Xel::ProcesarEventos();
}

void ErroresFRM::ponerContadores()
{
    const auto cuenta = [](int n, const QString &uno, const QString &varios) -> QString {
        return QString::number(n) + QLatin1Char(' ') + (n == 1 ? uno : varios);
    };
    const QString texto = QStringLiteral("Encontrados ")
        + cuenta(NumErrores, QStringLiteral("error"), QStringLiteral("errores")) + QStringLiteral(" y ")
        + cuenta(NumAvisos, QStringLiteral("aviso"), QStringLiteral("avisos"));
    m_label1->setText(texto);
    m_label2->setText(texto);
    m_label3->setText(texto);
}

void ErroresFRM::mostrarSobrePropietario()
{
    show();
    raise();
}

void ErroresFRM::seguirFilaActual()
{
    const QString ayuda = m_errores->hasCurrentRow() ? m_errores->value(u"ayuda").toString() : QString();
    if (Qt::mightBeRichText(ayuda)) {
        const QString motivo = common::motivoRechazoHtml(ayuda);
        if (motivo.isEmpty())
            m_textoint->setHtml(ayuda);
        else
            m_textoint->setPlainText(QStringLiteral("La ayuda no se muestra: %1.").arg(motivo));
    } else
        m_textoint->setPlainText(ayuda);
}

void ErroresFRM::CargarImagenFondo()
{
    const QString ruta = common::findInstalledFile(common::ProgramContext::current().programa().LocalPath,
                                                   QStringLiteral("datoslocales/mask/err/front.xel"));
    QPixmap fondo;
    if (fondo.load(ruta))
        m_fondo = fondo;
    update();
}

void ErroresFRM::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_fondo.isNull())
        painter.drawPixmap(0, 0, m_fondo);
}

QString ErroresFRM::textoConfirmacion()
{
    switch (common::ProgramContext::current().program()) {
    case common::ProgramId::Quintara:
        return QStringLiteral(
            "Quintara ha detectado incongruencias en los datos facilitados para la valoración de la empresa; "
            "asegúrese de que los datos introducidos en el 'Paso 2' y 'Paso 3' son correctos. Vorenta-Report "
            "no "
            "puede realizar una correcta valoración de la empresa si existen errores, no obstante, si ha "
            "revisado "
            "los datos y cree que son correctos pulse 'Aceptar' para continuar con el informe. En ningún "
            "caso "
            "podemos garantizar el contenido que en éste aparezca.");
    case common::ProgramId::Merovane:
        return QStringLiteral("Merovane")
            + QStringLiteral(
                   " ha detectado incongruencias en los datos facilitados; asegúrese de que los datos "
                   "introducidos "
                   "en el formulario 'Datos Económico-Financieros' son correctos. Vorenta-Report no puede "
                   "realizar "
                   "una correcta valoración del proyecto empresarial si existen errores, no obstante, si ha "
                   "revisado los datos y cree que son correctos pulse 'Aceptar' para continuar con el "
                   "informe. En "
                   "ningún caso podemos garantizar el contenido que en éste aparezca.");
    default:
        return QStringLiteral("Halvex")
            + QStringLiteral(
                   " ha detectado incongruencias en los datos facilitados; asegúrese de que los datos "
                   "introducidos "
                   "en el formulario 'Datos Económico-Financieros' son correctos. Vorenta-Report no puede "
                   "realizar "
                   "una correcta valoración del proyecto empresarial si existen errores, no obstante, si ha "
                   "revisado los datos y cree que son correctos pulse 'Aceptar' para continuar con el "
                   "informe. En "
                   "ningún caso podemos garantizar el contenido que en éste aparezca.");
    }
}

void ErroresFRM::pulsarContinuarWarning()
{
    Q_EMIT Continuar();
}

void ErroresFRM::pulsarContinuar()
{
    if (common::msgBox(textoConfirmacion(), common::vbOKCancel + common::vbInformation) == common::vbOK)
        Q_EMIT Continuar();
}

void ErroresFRM::pulsarSaliryRevisar()
{
    Q_EMIT SaliryRevisar();
    Unload();
}

void ErroresFRM::Unload()
{
    if (m_descargado)
        return;
    m_descargado = true;
    Q_EMIT descargado();
    m_hayError = false;
    vaciarErrores();
    hide();
    if (s_instancia == this)
        s_instancia = nullptr;
    deleteLater();
}

void ErroresFRM::reject()
{
    // "Salir y revisar los errores", once it answers (the computation over).
    if (m_saliryRevisar->isEnabled())
        pulsarSaliryRevisar();
}

void ErroresFRM::closeEvent(QCloseEvent *event)
{
    // The title-bar close is Escape; the program's own closes unload.
    if (event->spontaneous()) {
        event->ignore();
        reject();
        return;
    }
    Unload();
    event->accept();
}

void ListaErroresFindings::AñadirError(int numero, const QString &texto)
{
    ErroresFRM::instancia()->AñadirError(numero, texto);
}

bool ListaErroresFindings::HayError() const
{
    return ErroresFRM::hayInstancia() && ErroresFRM::instancia()->HayError();
}

} // namespace data
