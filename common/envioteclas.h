#pragma once

#include <QList>
#include <QString>

#include <optional>

// The key strings of MySendkeysMOD turned into keyboard records, without
// windows: what is pressed and released, in order. The sender that delivers
// them is in common/widgets/mysendkeys.h.
namespace common {

// Virtual keys of the modifiers.
inline constexpr int kTeclaMayusculas = 16;
inline constexpr int kTeclaControl = 17;
inline constexpr int kTeclaAlt = 18;

// One keyboard record: a virtual key (Windows numbering), whether it is an
// extended key, and whether the record presses or releases it.
struct RegistroTecla {
    int tecla = 0;
    bool extendida = false;
    bool soltar = false;

    friend bool operator==(const RegistroTecla &, const RegistroTecla &) = default;
};

// The records a key string types. Plain characters type themselves; "+",
// "^" and "%" hold Shift, Ctrl or Alt around the next token; "(...)" types
// each character inside as a plain one; "{NAME n}" presses a named key
// (names without regard to case) n times, and a name that is none types the
// first character between the braces instead. An opening sign without its
// closing one, or with nothing before it, types nothing and reading goes on
// after it. A character with no key on the keyboard types nothing.
// The record list holds 512 records at the start and grows by 511 between
// tokens, so at least 26 are free when a token starts; a token that needs
// more than are free gives no records at all.
QList<RegistroTecla> registrosTeclas(const QString &texto);

// The key and extended flag of a key name ("END", "f5", "~"); none when the
// name is not one of the 47 names.
struct TeclaNombrada {
    int tecla = 0;
    bool extendida = false;
};
std::optional<TeclaNombrada> teclaNombrada(const QString &nombre);

// The key that types `caracter` on a Spanish keyboard and whether it needs
// Shift; none for characters that only AltGr or a dead key reaches, or that
// the keyboard does not have.
struct TeclaCaracter {
    int tecla = 0;
    bool mayusculas = false;
};
std::optional<TeclaCaracter> teclaDeCaracter(QChar caracter);

// What the key `tecla` types on a Spanish keyboard, with or without Shift:
// its character, or nothing for keys that type none (Enter, arrows, F keys).
QString textoDeTecla(int tecla, bool mayusculas);

} // namespace common
