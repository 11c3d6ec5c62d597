#pragma once

// The Alt keys of a window, for the keyboard tests of the programs' windows.

#include <QAbstractButton>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace testsupport {

// What keeps the keyboard from what `ventana` shows: a button with a caption
// and no Alt key, a picture button whose tooltip names no key of its own, an
// Alt key with two owners (buttons, labels with a buddy, shortcuts, tabs).
inline QStringList faltasDeTeclas(QWidget &ventana)
{
    QStringList faltas;
    QHash<int, QString> duenos;
    const auto anotar = [&](const QKeySequence &k, const QString &quien) {
        if (k.isEmpty())
            return;
        const auto otro = duenos.constFind(k[0].toCombined());
        if (otro != duenos.cend())
            faltas << QStringLiteral("«%1» y «%2» comparten %3").arg(*otro, quien, k.toString());
        else
            duenos.insert(k[0].toCombined(), quien);
    };
    const auto aLaVista = [&](const QWidget *w) { return w && w->window() == &ventana && w->isVisible(); };
    const QList<QShortcut *> atajos = ventana.findChildren<QShortcut *>();
    for (QAbstractButton *b : ventana.findChildren<QAbstractButton *>()) {
        if (!aLaVista(b) || qobject_cast<QTabBar *>(b->parentWidget()))
            continue;
        const QKeySequence k = QKeySequence::mnemonic(b->text());
        anotar(k, b->text());
        if (!k.isEmpty() || (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b)))
            continue;
        if (b->text().contains(QRegularExpression(QStringLiteral("\\w\\w")))) {
            faltas << QStringLiteral("sin tecla Alt: «%1»").arg(b->text());
            continue;
        }
        // Its own key ("atajo(name)", named at the tooltip's end), or a key
        // its tooltip names.
        const auto *propio = ventana.findChild<QShortcut *>(QStringLiteral("atajo(%1)").arg(b->objectName()));
        const bool nombrada = (propio && propio->isEnabled() && b->toolTip().endsWith(u')'))
            || std::any_of(atajos.begin(), atajos.end(), [b](const QShortcut *s) {
                   return s->isEnabled() && !s->key().isEmpty()
                       && b->toolTip().contains(s->key().toString(QKeySequence::NativeText));
               });
        if (!nombrada)
            faltas << QStringLiteral("imagen sin tecla: %1").arg(b->objectName());
    }
    for (QLabel *l : ventana.findChildren<QLabel *>())
        if (aLaVista(l) && l->buddy())
            anotar(QKeySequence::mnemonic(l->text()), l->text());
    for (QShortcut *s : atajos)
        if (s->isEnabled() && !s->key().isEmpty() && (s->key()[0].keyboardModifiers() & Qt::AltModifier)
            && aLaVista(qobject_cast<QWidget *>(s->parent())))
            anotar(s->key(), s->objectName());
    for (QTabBar *t : ventana.findChildren<QTabBar *>())
        if (aLaVista(t))
            for (int i = 0; i < t->count(); ++i)
                anotar(QKeySequence::mnemonic(t->tabText(i)), t->tabText(i));
    return faltas;
}

} // namespace testsupport
