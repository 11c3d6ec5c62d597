#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QTimer;

namespace report {

// The panel shown while the report is converted to RTF or DOC: what is being
// done, a moving bar and the seconds gone by, and, when no office is running
// yet, that this first conversion takes longer. Centred over its owner; the
// user cannot close it, the caller's PanelConversionScope does.
class PanelConversion : public QWidget
{
    Q_OBJECT

public:
    // formato: "RTF" or "DOC"; oficinaEnMarcha: an office already runs for
    // the conversion (the window's own), so no start-up is announced.
    PanelConversion(const QString &formato, QWidget *owner, bool oficinaEnMarcha = false);

    QString texto() const;
    QString tiempo() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void contar();

    QLabel *m_texto = nullptr;
    QLabel *m_tiempo = nullptr;
    QTimer *m_reloj = nullptr;
    QElapsedTimer m_desde;
};

// Shows the panel for its lifetime, painted before the conversion starts.
class PanelConversionScope
{
public:
    PanelConversionScope(const QString &formato, QWidget *owner, bool oficinaEnMarcha = false);
    ~PanelConversionScope();
    PanelConversionScope(const PanelConversionScope &) = delete;
    PanelConversionScope &operator=(const PanelConversionScope &) = delete;

    PanelConversion *panel() const { return m_panel; }

private:
    QPointer<PanelConversion> m_panel;
};

} // namespace report
