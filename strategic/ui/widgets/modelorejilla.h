#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QString>

namespace strategic {

class ContenidoGrid;

// The statements grid content as a Qt table: the line rows (grid row r is
// model row r - 1; row 0, the header, is the horizontal header) and every
// column, the control columns included (the view hides them). The rows'
// looks become roles: background, text colour, font size, row height,
// the marker picture, the header captions, alignments and picture.
class ModeloRejilla : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The marker state of a row (column 1), as an int.
    static constexpr int MarcaRole = Qt::UserRole + 1;
    // The grid row of a model index (model row + 1).
    static constexpr int FilaRole = Qt::UserRole + 2;

    // Pictures are files below `carpetaInstalacion` (LocalPath).
    ModeloRejilla(ContenidoGrid &contenido, const QString &carpetaInstalacion, QObject *parent = nullptr);
    ~ModeloRejilla() override;

    ContenidoGrid &contenido() { return m_contenido; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The model index of a grid cell (row >= 1), invalid for the header.
    QModelIndex indice(int fila, int columna) const;
    // The height of a grid row in pixels.
    int altoFila(int fila) const;

    // A passing picture on a row's marker (pressed or hover) instead of its
    // state's; an empty name puts the state's picture back.
    void setImagenTemporal(int fila, const QString &imagen);
    QString imagenMostrada(int fila) const;

    // The picture of a file below the installation folder; a null pixmap
    // when it is missing. Kept once read.
    QPixmap imagen(const QString &fragmento) const;

private:
    void textoCambiado(int fila, int columna);
    void filaCambiada(int fila);

    ContenidoGrid &m_contenido;
    QString m_carpeta;
    QHash<int, QString> m_temporales;
    mutable QHash<QString, QPixmap> m_imagenes;
};

} // namespace strategic
