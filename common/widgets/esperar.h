#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace common {

enum class ProgramId;

// The please-wait window, shown while a step runs that cannot report
// progress. After 30 seconds it says the program seems not to respond and
// offers a button that ends the program (after a question). The user cannot
// close it; the caller unloads it on every way out (see PleaseWaitScope).
// In merovane and quintara a small animation plays in its bottom strip.
class Esperar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int IntervaloAviso = 30000; // ms

    // The program's identity decides the animation; without one given, the
    // running program's.
    explicit Esperar(QWidget *owner = nullptr);
    Esperar(ProgramId program, QWidget *owner);

    // The 30 s timer (tests shorten it or wait for its tick).
    QTimer *Timer1() const { return m_Timer1; }
    // The animation's file (empty when the program carries no animation).
    QString movie() const { return m_movie; }

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void Timer1_Timer();
    void Command1_Click();

private:
    void cargar(ProgramId program);

    QLabel *m_Label1 = nullptr;
    QLabel *m_Label2 = nullptr;
    QLabel *m_Label3 = nullptr;
    QPushButton *m_Command1 = nullptr;
    QTimer *m_Timer1 = nullptr;
    QString m_movie;
};

// Shows the please-wait window for its lifetime: created and shown (pending
// events run once so it paints) on construction, unloaded on destruction,
// whichever way the caller's step ends.
class PleaseWaitScope
{
public:
    explicit PleaseWaitScope(QWidget *owner = nullptr);
    ~PleaseWaitScope();
    PleaseWaitScope(const PleaseWaitScope &) = delete;
    PleaseWaitScope &operator=(const PleaseWaitScope &) = delete;

    // The window, or null once unloaded.
    Esperar *window() const { return m_window; }
    // Unloads the window before the scope ends.
    void release();

private:
    QPointer<Esperar> m_window;
};

// The please-wait window for a wait that the program does not begin itself
// (the database object's attempt to reach a server that was away): true
// shows it over the active window, false unloads it. Calls nest; while a
// please-wait window is shown already, none is added. The programs set it as
// the database object's wait notice (OConexionBasedatos::setAvisoEspera).
void avisoEspera(bool esperando);

} // namespace common
