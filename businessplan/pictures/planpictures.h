#pragma once

// merovane's chart pictures, drawn at build time: the four chart
// backgrounds, the scorecard's two dials, its lights, verdicts and
// epigraphs; and the wizard's step pictures. Every text they show comes from the caption list
// (installdata/pictures/merovane_cuadromando.txt).

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

class QDir;
class QPainter;

namespace planpictures {

// The caption list: "<key> = <text>" lines, "#" comments.
class Textos
{
public:
    // False, with the reason on stderr, when the file cannot be read or
    // holds a line without "=" or a key twice.
    bool read(const QString &path);
    // The text of `key`; a key the list lacks is noted and gives "".
    QString operator()(const QString &key) const;
    // False, with each missing key on stderr, when a text was asked for
    // that the list lacks.
    bool complete() const;

private:
    QHash<QString, QString> m_texts;
    mutable QStringList m_missing;
};

// The palette of the pictures.
inline const QColor Tinta(0x1E, 0x29, 0x3B);
inline const QColor Apagado(0x5A, 0x67, 0x7D);
inline const QColor Acento(0x0F, 0x5C, 0x63); // merovane's teal
inline const QColor AcentoClaro(0xD8, 0xEC, 0xEC);
inline const QColor Fondo(0xF5, 0xF8, 0xF8);
inline const QColor Borde(0xC6, 0xD3, 0xD6);
inline const QColor Rojo(0xD9, 0x2B, 0x2B);
inline const QColor Ambar(0xF2, 0xA9, 0x00);
inline const QColor Verde(0x3C, 0xB0, 0x43);
inline const QColor VerdeOscuro(0x1B, 0x6B, 0x2F);

// A picture of `width` x `height`, opaque white, or transparent.
QImage lienzo(int width, int height, bool transparente = false);

// The title band of a picture `width` wide, 39 pixels high: the accent to
// the left of the title, the program's mark to the right, a rule under.
void cabecera(QPainter &p, int width, const QString &title, const QString &mark);

// The four chart backgrounds into `gra`; false when one was not written.
bool dibujarFondos(const QDir &gra, const Textos &t);
// The wizard's step pictures into `cmi` (names without an extension).
bool dibujarAsistente(const QDir &cmi, const Textos &t);
// The dials into `gra`, the lights into gra/semaforo, the verdicts and
// epigraphs into gra/epis.
bool dibujarCuadroMando(const QDir &gra, const Textos &t);

} // namespace planpictures
