#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QScrollArea>
#include <QString>
#include <QStringList>

class QFont;
class QLabel;
class QVBoxLayout;

namespace tessaly {

class GrupoTareas;

// A clickable row of a task pane: its picture and text, drawn as a link
// (underlined under the pointer), with its tooltip.
class FilaTarea : public QAbstractButton
{
    Q_OBJECT

public:
    FilaTarea(const QString &texto, const QPixmap &imagen, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap m_imagen;
    bool m_encima = false;
};

// A task pane as explorer bars show it: groups one under the other, each a
// title band (picture, title, tooltip; a click folds the group's body away
// or back) over a body of rows: tasks, clicked like links, and plain text
// items. A click on a task sends its key and its text.
class Tareas : public QScrollArea
{
    Q_OBJECT

public:
    explicit Tareas(QWidget *parent = nullptr);
    ~Tareas() override;

    // A group at the end of the pane. A highlighted group draws its title
    // band in the pane's strong colour (the first group of a pane, as a rule).
    void agregarGrupo(const QString &clave, const QString &titulo, const QString &consejo,
                      const QPixmap &imagen, bool destacado = false);
    // A task at the end of the group's body; nothing when there is no such
    // group.
    void agregarTarea(const QString &grupo, const QString &clave, const QString &texto,
                      const QString &consejo, const QPixmap &imagen);
    // A plain text item, word-wrapped, in the font given.
    void agregarTexto(const QString &grupo, const QString &clave, const QString &texto, const QFont &fuente);

    // The group's body folded away (true) or shown.
    void plegar(const QString &grupo, bool plegado);
    bool plegado(const QString &grupo) const;

    // The groups' keys in order; a group's title band (its tooltip is the
    // group's); the task or text item of that key (null when none).
    QStringList grupos() const;
    QWidget *tituloGrupo(const QString &clave) const;
    QString textoGrupo(const QString &clave) const;
    FilaTarea *tarea(const QString &clave) const;
    QLabel *texto(const QString &clave) const;

Q_SIGNALS:
    void tareaPulsada(const QString &clave, const QString &texto);

private:
    GrupoTareas *buscarGrupo(const QString &clave) const;

    QWidget *m_contenido = nullptr;
    QVBoxLayout *m_columna = nullptr;
    QList<GrupoTareas *> m_grupos;
};

} // namespace tessaly
