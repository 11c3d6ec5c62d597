/*
 * Searches for the experiment at a chosen percentile of one variable and announces its id by
 * signal, leaving the display to whoever is connected. The constructor builds the controls and
 * sets the starting choices; the years are loaded separately through CargarComboAños, and without
 * them the search covers all years. Command1_Click reads the controls, searches, and either stays
 * open with a message or closes. Closing resets the window for its next use and, if a scenario was
 * announced since it opened, asks for the most probable one again.
 */
#include "strategic/ui/widgets/verescenariosfrm.h"

#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/imageninstalada.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"
#include "strategic/ui/escenarios.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace strategic {

namespace {

const QString kSinEscenario
    = QStringLiteral("No se ha encontrado ningún escenario con los criterios indicados.");
// On the 0 to 100 scale that setRange gives the box, not a fraction.
constexpr double PercentilInicial = 50.0;

// Returns the control it was given, with its own type, so that creating, naming and placing fit in
// one expression. Positions are in twips and relative to the control's parent.
template<class W> W *colocar(W *control, const QString &nombre, int left, int top, int width, int height)
{
    control->setObjectName(nombre);
    control->setGeometry(common::twipsRect(left, top, width, height));
    return control;
}

} // namespace

// The controls are plain pointers because their Qt parents, the window and its frames, delete
// them.
struct VerEscenariosFRM::Datos
{
    explicit Datos(data::OConexionBasedatos &i)
        : informes(i)
    { }

    // Held by reference, so the connection must outlive the window.
    data::OConexionBasedatos &informes;
    QButtonGroup *variables = nullptr;
    QComboBox *año = nullptr;
    common::NumberBox *percentil = nullptr;
    QLabel *mostrado = nullptr;
    // True from the first show until the close, so that the window is centred once per opening.
    bool abierto = false;
    // Set when a search has announced a scenario; closeEvent reads it to decide whether to emit
    // MostrarMasProbable.
    bool escenarioMostrado = false;
};

VerEscenariosFRM::VerEscenariosFRM(data::OConexionBasedatos &informes, QWidget *propietario)
    // A fixed tool window: title and close box, no minimise or maximise.
    : QWidget(propietario,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , d(std::make_unique<Datos>(informes))
{
    setObjectName(QStringLiteral("VerEscenariosFRM"));
    setWindowTitle(QStringLiteral("Ver Escenarios calculados."));
    setFixedSize(common::twipsRect(0, 0, 9780, 3450).size());

    auto *frame1 = colocar(new QGroupBox(QStringLiteral("Variable de Búsqueda"), this),
                           QStringLiteral("Frame1"), 120, 60, 4860, 2430);
    d->variables = new QButtonGroup(this);
    const QList<VariableEscenario> &variables = variablesEscenario();
    // The row sets the position and v.indice the button's id, and the two need not agree. The
    // third option (fila 2) sits at 300 + 2 * 345 = 990 twips.
    for (qsizetype fila = 0; fila < variables.size(); ++fila) {
        const VariableEscenario &v = variables.at(fila);
        auto *opcion
            = colocar(new QRadioButton(v.titulo, frame1), QStringLiteral("variable(%1)").arg(v.indice), 180,
                      300 + int(fila) * 345, 4620, 300);
        // Command1_Click reads this property back as the search variable, so the visible title can
        // change without touching the search.
        opcion->setProperty("columna", v.columna);
        d->variables->addButton(opcion, v.indice);
    }

    auto *frame2
        = colocar(new QGroupBox(QStringLiteral("Buscar entre todos los escenarios el que cumpla..."), this),
                  QStringLiteral("Frame2"), 5100, 60, 4560, 1830);
    colocar(new QLabel(QStringLiteral("Año"), frame2), QStringLiteral("Label1"), 150, 405, 900, 255);
    d->año = colocar(new QComboBox(frame2), QStringLiteral("Año"), 1080, 345, 3300, 330);
    colocar(new QLabel(QStringLiteral("Percentil"), frame2), QStringLiteral("Label10"), 150, 885, 900, 255);
    d->percentil = colocar(new common::NumberBox(frame2), QStringLiteral("Percentil"), 1080, 825, 1500, 330);
    d->percentil->setDisplayFormat(QStringLiteral("##0.00 %"));
    d->percentil->setEditFormat(QStringLiteral("##0.00"));
    d->percentil->setRange(0.0, 100.0);
    d->percentil->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // A picture only: this window shows no help balloon.
    auto *ayuda = colocar(new QLabel(frame2), QStringLiteral("ayuda(12)"), 2700, 840, 300, 300);
    ayuda->setScaledContents(true);
    ayuda->setPixmap(common::imagenInstalada(common::ProgramContext::current().programa().LocalPath,
                                             QStringLiteral("\\datoslocales\\mask\\h\\ho1.xel")));

    auto *command1 = colocar(new QPushButton(QStringLiteral("&Mostrar el escenario"), frame2),
                             QStringLiteral("Command1"), 2040, 1320, 2340, 375);
    command1->setDefault(true);
    connect(command1, &QPushButton::clicked, this, &VerEscenariosFRM::Command1_Click);
    auto *command2 = colocar(new QPushButton(QStringLiteral("&Salir"), this), QStringLiteral("Command2"), 8235,
                             2895, 1425, 435);
    connect(command2, &QPushButton::clicked, this, &VerEscenariosFRM::Command2_Click);
    // Four lines under the search: the whole message, with the longest names.
    d->mostrado = colocar(new QLabel(this), QStringLiteral("EscenarioMostrado"), 5100, 1920, 4560, 930);
    d->mostrado->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->mostrado->setWordWrap(true);
    d->mostrado->setTextFormat(Qt::PlainText);
    common::DefinicionesGenerales::CerrarConEscape(this);

    // Has to come last: it uses the option buttons and the percentile box made above.
    estadoInicial();
}

// Defined here because Datos is complete only in this file, and the unique_ptr needs the whole
// type to delete it.
VerEscenariosFRM::~VerEscenariosFRM() = default;

void VerEscenariosFRM::estadoInicial()
{
    // Looks up id 0, not the first button added, so variablesEscenario() must contain an entry
    // whose indice is 0. The chosen year is not reset here.
    d->variables->button(0)->setChecked(true);
    d->percentil->setValue(PercentilInicial);
}

// Clears the list first, so a repeated call replaces the years instead of adding to them. Each
// item carries its year as data, which the search reads in place of the text.
void VerEscenariosFRM::CargarComboAños(const QDate &desde)
{
    d->año->clear();
    for (const EntradaAño &e : entradasAños(desde))
        d->año->addItem(e.texto, e.ano);
    d->año->setCurrentIndex(0);
}

qint64 VerEscenariosFRM::IDExperimento_Percentil_X(double PorcentajePercentil, const QString &variable,
                                                   bool *fallo)
{
    // An empty list has current index -1, which becomes year 0 and so searches all years.
    const qint32 ano = d->año->currentIndex() < 0 ? 0 : d->año->currentData().toInt();
    // The qualifier is needed: without it the name would find this member function instead of the
    // free one.
    return strategic::IDExperimento_Percentil_X(d->informes, *common::messages(), PorcentajePercentil,
                                                variable, ano, fallo);
}

// Ends in one of four ways: a rejected percentile or a scenario found keeps the window open, while
// no match or a failed search closes it.
void VerEscenariosFRM::Command1_Click()
{
    // A number typed and not yet read counts; one outside 0 to 100 is not
    // searched for (the box would search with the value it held before).
    // An empty box searches from the lowest.
    if (!d->percentil->commitText()) {
        common::beep();
        d->percentil->setFocus();
        d->percentil->selectAll();
        return;
    }
    // One option is always checked: estadoInicial checks one, and an exclusive group does not let
    // a click clear it.
    const QString columna = d->variables->checkedButton()->property("columna").toString();
    bool fallo = false;
    const qint64 id = IDExperimento_Percentil_X(d->percentil->valueOr(0.0), columna, &fallo);
    // A failed search skips the not-found message, since an id of 0 would then say nothing about
    // the data.
    if (!fallo) {
        // Without an experiment the data window keeps what it shows.
        if (id != 0) {
            // The window stays to say what the data window now shows.
            Q_EMIT MostrarEscenario(id);
            d->escenarioMostrado = true;
            // The id is filled in first and the three texts together in one call, so a "%"
            // followed by a digit in a title or percentile is not taken for a placeholder.
            d->mostrado->setText(QStringLiteral("Se muestra el escenario nº %1: percentil %2 de «%3», %4. "
                                                "Al cerrar, vuelve el más probable.")
                                     .arg(id)
                                     .arg(d->percentil->text(), d->variables->checkedButton()->text(),
                                          d->año->currentText().toLower()));
            return;
        }
        common::msgBox(kSinEscenario, common::vbInformation);
    }
    close();
}

// Descargado goes out before the close, hence before any MostrarMasProbable. The title bar's close
// box does not emit it.
void VerEscenariosFRM::Command2_Click()
{
    Q_EMIT Descargado();
    close();
}

void VerEscenariosFRM::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events can come again during one opening, for instance after the window was hidden; the
    // flag keeps it where the user moved it.
    if (!d->abierto) {
        d->abierto = true;
        common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    }
}

void VerEscenariosFRM::closeEvent(QCloseEvent *event)
{
    // The next opening starts from the first option and the percentile 50.
    d->abierto = false;
    // Closing hides the window without deleting it, as no delete-on-close attribute is set here,
    // so old choices would otherwise reappear.
    estadoInicial();
    d->mostrado->clear();
    if (d->escenarioMostrado) {
        // Cleared so that a later opening closed without a successful search does not emit the
        // signal again.
        d->escenarioMostrado = false;
        Q_EMIT MostrarMasProbable();
    }
    QWidget::closeEvent(event);
}

} // namespace strategic
