#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>

class QLabel;
class QProgressBar;

namespace data {

class Compactacion;
class Mysql2Acces;

// The window "Mysql2Acces" of the table copies: four labels and three bars
// over a background picture, drawn from the copy's state. It follows
// cambiado(), appears on mostrada() (modeless) and hides on cerrada(). A
// fixed tool window without minimise or maximise buttons, centred over its
// owner when first shown.
class Mysql2AccesFRM : public QDialog
{
    Q_OBJECT

public:
    explicit Mysql2AccesFRM(Mysql2Acces &estado, QWidget *parent = nullptr);
    ~Mysql2AccesFRM() override;

    // The picture drawn behind the controls; null when its file is missing.
    QImage imagenFondo() const { return m_fondo; }

    // Copies the state's texts, bars and picture into the controls.
    void refrescar();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void mostrar();
    void ocultar();
    void cargarFondo(const QString &ruta);

    QPointer<Mysql2Acces> m_estado;
    bool m_cargado = false;
    QString m_rutaFondo;
    QImage m_fondo;
    QLabel *m_LabelBaseDatos = nullptr;
    QLabel *m_labeltabla = nullptr;
    QLabel *m_LabelRegistro = nullptr;
    QLabel *m_LabelCampo = nullptr;
    QProgressBar *m_ProgresoTabla = nullptr;
    QProgressBar *m_ProgresoRegistros = nullptr;
    QProgressBar *m_ProgresoCampo = nullptr;
};

// Makes the copy window of the compaction object's copies, connected to its
// state; the window goes away with the state.
Mysql2AccesFRM *attachCopyProgressWindow(Compactacion &compactacion, QWidget *parent = nullptr);

} // namespace data
