#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QString>

namespace valuation {

class HistoricoModelo;

// The history grid's content as a Qt table: the 20 rows (row 0 the year
// heading) and one column per year. The cell pictures of
// "\datoslocales\mask\dat\" follow the state rules (sign, current cell,
// current column's heading); they are read once, when the model is made.
class RejillaHistorico : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The cell's picture (a QPixmap) and its file name.
    static constexpr int ImagenRole = Qt::UserRole + 1;
    static constexpr int NombreImagenRole = Qt::UserRole + 2;

    // Pictures are files below `carpetaInstalacion` (LocalPath).
    RejillaHistorico(HistoricoModelo &historico, const QString &carpetaInstalacion,
                     QObject *parent = nullptr);
    ~RejillaHistorico() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The current cell, marked when it stands on an input row; (-1, -1):
    // none marked.
    void marcar(int fila, int columna);

private:
    void cambiada(int fila, int columna);

    HistoricoModelo &m_historico;
    QHash<QString, QPixmap> m_imagenes;
    int m_fila = -1;
    int m_columna = -1;
};

} // namespace valuation
