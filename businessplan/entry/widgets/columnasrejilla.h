#pragma once

#include "common/variants.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;

namespace common {
class MessageService;
}

namespace data {
class RecordsetModel;
class RejillaRegistros;
} // namespace data

namespace businessplan {

// One statement of the wizard's set-up or of a handler that ends silently:
// a failure skips it.
template<class F> void intentar(F &&f)
{
    try {
        f();
    } catch (...) { }
}

// Two values of a bound box or cell are the same: both empty, or the same
// number.
inline bool mismoValor(const QVariant &a, const QVariant &b)
{
    const bool vacioA = common::isMissingValue(a);
    const bool vacioB = common::isMissingValue(b);
    if (vacioA || vacioB)
        return vacioA == vacioB;
    return a.toDouble() == b.toDouble();
}

// What a wizard grid's column holds and how it is edited.
// Numero: a count typed as the suite shows numbers ("1.000", "2,5").
enum class TipoColumna { Texto, Numero, Lista, Casilla, Moneda, Porcentaje, Anos };

// One column of a wizard grid, in the order shown.
struct ColumnaRejilla
{
    QString titulo; // caption, inner blanks kept
    QString campo; // bound column (the keys as the plan tables name them)
    int twips = 0; // width as designed; 15 twips a pixel
    bool oculta = false;
    bool soloLectura = false;
    TipoColumna tipo = TipoColumna::Texto;
    int longitud = 0; // text columns: at most this many characters; 0 none
};

// The layouts of the four grids.
QList<ColumnaRejilla> columnasSueldos();
QList<ColumnaRejilla> columnasServiciosExteriores();
QList<ColumnaRejilla> columnasTributos();
QList<ColumnaRejilla> columnasPresupuesto();

// Twips to pixels, 15 a pixel.
constexpr int pixeles(int twips)
{
    return twips / 15;
}

// Binds the grid and its model to a layout: the model's columns and
// captions, the list entries of the Tipo and Periodicidad columns, and the
// grid's widths, hidden, read-only, list, check-box and number columns. Updates
// allowed; no column moves.
void aplicarColumnas(data::RejillaRegistros &rejilla, data::RecordsetModel &modelo,
                     const QList<ColumnaRejilla> &columnas);

// The number format of every column whose bound name, in lower case, is a
// key of `formatos` (the keys in lower case); other columns keep theirs.
void aplicarFormatos(data::RejillaRegistros &rejilla, const data::RecordsetModel &modelo,
                     const QList<QPair<QString, QString>> &formatos);

// The column bound to `campo` (any letter case); -1 when none.
int columnaDe(const data::RecordsetModel &modelo, const QString &campo);

// The wizard grids' events: the notice shows while a cell is being edited
// (painted at once) and is hidden by Esc, by a stored value and by a list
// pick; a stored value runs `recalcular`, and so does a list pick (its value
// is written already). A refused value beeps.
void conectarEventosRejilla(data::RejillaRegistros &rejilla, QLabel *aviso, std::function<void()> recalcular,
                            common::MessageService &mensajes);
// The same events with the column: `guardado` after a stored value (the
// notice hidden first), `elegido` after a list pick (the notice hidden
// after it).
void conectarEventosRejilla(data::RejillaRegistros &rejilla, QLabel *aviso, std::function<void(int)> guardado,
                            std::function<void(int)> elegido, common::MessageService &mensajes);

// Drops the grid's editing events: a page going away closes the cell being
// edited, whose commit must not reach the page's handlers.
void soltarEventosRejilla(data::RejillaRegistros &rejilla);

// White headings on orange rounded strips, each over a run of a grid's
// columns, following the grid's column widths and scrolling.
class EncabezadosRejilla : public QWidget
{
    Q_OBJECT

public:
    struct Grupo
    {
        QString texto;
        int primera; // model columns, both included
        int ultima;
    };

    EncabezadosRejilla(data::RejillaRegistros &rejilla, QList<Grupo> grupos, double puntos,
                       QWidget *parent = nullptr);

    // Each group's strip, in this widget's coordinates.
    QList<QRect> franjas() const;
    const QList<Grupo> &grupos() const { return m_grupos; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    data::RejillaRegistros &m_rejilla;
    QList<Grupo> m_grupos;
    double m_puntos;
};

// Boxes standing under columns of a grid (its totals), as wide as their
// column and following its width and scrolling.
class PieRejilla : public QWidget
{
    Q_OBJECT

public:
    PieRejilla(data::RejillaRegistros &rejilla, QList<QPair<QWidget *, int>> cajas,
               QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void colocar();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    data::RejillaRegistros &m_rejilla;
    QList<QPair<QWidget *, int>> m_cajas;
};

} // namespace businessplan
