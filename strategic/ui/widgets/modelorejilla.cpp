/*
 * Serves the content of a ContenidoGrid to Qt views as a read-only table that copies no cell.
 * data() and headerData() read the content at the moment a view asks, and the content's own
 * signals come back out as model signals, so a change reaches the screen without the view knowing
 * the content. Grid rows count from 1 below the header while model rows count from 0, and indice()
 * and data() convert between them. The model's own state is the passing marker pictures, held by
 * grid row, and the pictures already read, held by file name.
 */
#include "strategic/ui/widgets/modelorejilla.h"

#include "common/twips.h"
#include "common/widgets/imageninstalada.h"
#include "strategic/ui/contenidogrid.h"

#include <QColor>
#include <QFont>

namespace strategic {

namespace {

// The grid's font size (Confirmar_Click) and the header's.
constexpr double TamanoRejilla = 8.0;
constexpr double TamanoCabecera = 9.0;

QColor colorRgb(quint32 rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

QFont fuente(double puntos, bool negrita = false)
{
    QFont f;
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    return f;
}

} // namespace

ModeloRejilla::ModeloRejilla(ContenidoGrid &contenido, const QString &carpetaInstalacion, QObject *parent)
    : QAbstractTableModel(parent)
    , m_contenido(contenido)
    , m_carpeta(carpetaInstalacion)
{
    // The passing pictures are keyed by row number, so after new content they would land on
    // unrelated rows. They go inside the reset, before the views read the rows again.
    connect(&m_contenido, &ContenidoGrid::reiniciado, this, [this] {
        beginResetModel();
        m_temporales.clear();
        endResetModel();
    });
    connect(&m_contenido, &ContenidoGrid::textoCambiado, this, &ModeloRejilla::textoCambiado);
    connect(&m_contenido, &ContenidoGrid::marcaCambiada, this, &ModeloRejilla::filaCambiada);
    connect(&m_contenido, &ContenidoGrid::cabeceraCambiada, this,
            [this] { Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); });
}

ModeloRejilla::~ModeloRejilla() = default;

int ModeloRejilla::rowCount(const QModelIndex &parent) const
{
    // The grid counts its header as a row: 10 grid rows give 9 model rows, and an empty grid gives
    // 0 rather than -1. A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : qMax(0, m_contenido.rowCount() - 1);
}

int ModeloRejilla::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_contenido.columnCount();
}

QModelIndex ModeloRejilla::indice(int fila, int columna) const
{
    // Grid row 5 is model row 4. The header gives an invalid index, which the change handlers
    // below test before they signal.
    return fila >= 1 ? index(fila - 1, columna) : QModelIndex();
}

int ModeloRejilla::altoFila(int fila) const
{
    return qMax(1, common::twipsToWholePixels(m_contenido.aspecto(fila).altoTwips));
}

QVariant ModeloRejilla::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int fila = index.row() + 1;
    const int col = index.column();
    const AspectoFila &a = m_contenido.aspecto(fila);
    switch (role) {
    case Qt::DisplayRole:
        // The marker column shows a picture alone, so its text is withheld.
        return col == columna::Marca ? QVariant() : QVariant(m_contenido.text(fila, col));
    case Qt::BackgroundRole:
        return a.fondo ? QVariant(colorRgb(*a.fondo)) : QVariant();
    case Qt::ForegroundRole:
        return a.texto ? QVariant(colorRgb(*a.texto)) : QVariant();
    case Qt::FontRole:
        // A row's own size applies to its caption, or to the whole row when todaFuente is set; the
        // other cells stay at TamanoRejilla.
        return fuente(col == columna::Nombre || a.todaFuente ? a.tamanoFuente : TamanoRejilla);
    case Qt::TextAlignmentRole:
        if (col >= columna::AnoN_1 && col <= columna::AnoN3)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DecorationRole:
        if (col == columna::Marca) {
            const QPixmap p = imagen(imagenMostrada(fila));
            return p.isNull() ? QVariant() : QVariant(p);
        }
        return {};
    case Qt::SizeHintRole:
        // A width of -1 gives no width hint; the height is the row's.
        return QSize(-1, altoFila(fila));
    case MarcaRole:
        return m_contenido.marca(fila);
    case FilaRole:
        return fila;
    default:
        return {};
    }
}

QVariant ModeloRejilla::headerData(int section, Qt::Orientation orientation, int role) const
{
    // An empty text replaces the row numbers that Qt's default would show beside the rows.
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const Cabecera &c = m_contenido.cabecera();
    switch (role) {
    case Qt::DisplayRole:
        return section < c.titulos.size() ? c.titulos.at(section) : QString();
    case Qt::TextAlignmentRole:
        // The caption column's title stands on the right, clear of the
        // outline buttons; the others as the layout says.
        if (section == columna::Nombre)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(section < c.alineaciones.size() ? c.alineaciones.at(section)
                                                                   : Qt::Alignment(Qt::AlignCenter));
    case Qt::FontRole:
        return fuente(TamanoCabecera, true);
    case Qt::DecorationRole: {
        const QPixmap p = imagen(c.imagen);
        return p.isNull() ? QVariant() : QVariant(p);
    }
    case Qt::SizeHintRole:
        return QSize(-1, qMax(1, common::twipsToWholePixels(c.altoTwips)));
    default:
        return {};
    }
}

void ModeloRejilla::setImagenTemporal(int fila, const QString &imagen)
{
    // The count includes the header, so with 10 grid rows the rows accepted are 1 to 9.
    if (fila < 1 || fila >= m_contenido.rowCount())
        return;
    if (imagen.isEmpty())
        m_temporales.remove(fila);
    else
        m_temporales.insert(fila, imagen);
    filaCambiada(fila);
}

QString ModeloRejilla::imagenMostrada(int fila) const
{
    const auto it = m_temporales.constFind(fila);
    return it != m_temporales.cend() ? *it : m_contenido.aspecto(fila).imagenMarca;
}

QPixmap ModeloRejilla::imagen(const QString &fragmento) const
{
    if (fragmento.isEmpty())
        return {};
    // The result is kept even when it is a null pixmap, so a missing file is looked up once and
    // not at each repaint.
    auto it = m_imagenes.find(fragmento);
    if (it == m_imagenes.end()) {
        it = m_imagenes.insert(fragmento, common::imagenInstalada(m_carpeta, fragmento));
    }
    return *it;
}

void ModeloRejilla::textoCambiado(int fila, int columna)
{
    const QModelIndex i = indice(fila, columna);
    if (i.isValid())
        Q_EMIT dataChanged(i, i);
}

void ModeloRejilla::filaCambiada(int fila)
{
    const QModelIndex i = indice(fila, columna::Marca);
    if (i.isValid())
        Q_EMIT dataChanged(i, i);
}

} // namespace strategic
