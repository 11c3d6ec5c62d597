#pragma once

#include <QWidget>

#include <memory>

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// The projection data dialog of one profit-and-loss line. Created anew for
// every opening, shown modeless over the statements window, deleted when
// it closes.
class DefinirDPS_FRM : public QWidget
{
    Q_OBJECT

public:
    DefinirDPS_FRM(data::OConexionBasedatos &empresa, QWidget *propietario);
    ~DefinirDPS_FRM() override;

    void Inicializar(qint64 idano1, const QString &campo1, const QString &Epigrafe1, qint16 modificado1,
                     qint16 TipoDPS);

Q_SIGNALS:
    void Descargado(int Modificado);
    void Modificado();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
