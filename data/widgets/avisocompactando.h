#pragma once

#include <QDialog>

class QFrame;
class QLabel;

namespace data {

// The notice "Compactando Datos" shown while a compaction runs: a fixed tool
// window without minimise, maximise or close buttons, centred over its owner
// when loaded. Whoever starts the compaction closes it when it ends; Escape
// leaves it up.
class AvisoCompactando : public QDialog
{
    Q_OBJECT

public:
    explicit AvisoCompactando(QWidget *parent = nullptr);
    ~AvisoCompactando() override;

    static QString textoAviso();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();

    bool m_cargado = false;
    QFrame *m_frame1 = nullptr;
    QLabel *m_label1 = nullptr;
};

} // namespace data
