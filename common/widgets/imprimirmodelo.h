#pragma once

#include <QWidget>

class QPrinter;
class QPrintPreviewWidget;

namespace common {

// The print preview of the company tax form 201: one preview control `prt`
// filling the window, at 100 percent. The owner draws the pages on the
// preview's paintRequested.
class ImprimirModelo : public QWidget
{
    Q_OBJECT

public:
    explicit ImprimirModelo(QWidget *owner = nullptr);
    ~ImprimirModelo() override;

    QPrintPreviewWidget *prt() const { return m_prt; }
    QPrinter *printer() const { return m_printer; }

private:
    QPrinter *m_printer = nullptr;
    QPrintPreviewWidget *m_prt = nullptr;
};

} // namespace common
