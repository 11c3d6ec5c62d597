#pragma once

#include "common/messageservice.h"

#include <QString>
#include <QStringView>

#include <concepts>
#include <type_traits>
#include <utility>

namespace common {

// Shows "Error en <procedure>: <description>" through mensajes with the
// critical icon and the OK button, titled with the program's title.
void showError(MessageService &mensajes, QStringView procedure, QStringView description);
// Shows <prefix><description> through mensajes, for procedures whose message
// is worded otherwise ("Error : ", "error en Form_load: Errores ").
void showErrorWithPrefix(MessageService &mensajes, QStringView prefix, QStringView description,
                         MessageIcon icon = MessageIcon::Critical);
// The same through the current service (common::messages()).
void showError(QStringView procedure, QStringView description);
void showErrorWithPrefix(QStringView prefix, QStringView description,
                         MessageIcon icon = MessageIcon::Critical);

// Inside a catch block: the description of the exception being handled, the
// Spanish text of a VbError, what() of any other std::exception.
QString currentErrorDescription();

// The error trap of a procedure boundary: runs body and gives its result; when
// body throws, shows the error through mensajes and gives the neutral value
// instead. No exception leaves it.
template<class R, class F>
requires std::is_invocable_r_v<R, F &> R trapped(MessageService &mensajes, QStringView procedure, R neutral,
                                                 F &&body)
{
    try {
        return body();
    } catch (...) {
        showError(mensajes, procedure, currentErrorDescription());
    }
    return neutral;
}

template<class F>
requires std::is_invocable_v<F &>
void trapped(MessageService &mensajes, QStringView procedure, F &&body)
{
    try {
        body();
    } catch (...) {
        showError(mensajes, procedure, currentErrorDescription());
    }
}

// The same with a message of the procedure's own: <prefix><description>.
template<class R, class F>
requires std::is_invocable_r_v<R, F &> R trappedWithPrefix(MessageService &mensajes, QStringView prefix,
                                                           R neutral, F &&body,
                                                           MessageIcon icon = MessageIcon::Critical)
{
    try {
        return body();
    } catch (...) {
        showErrorWithPrefix(mensajes, prefix, currentErrorDescription(), icon);
    }
    return neutral;
}

template<class F>
requires std::is_invocable_v<F &>
void trappedWithPrefix(MessageService &mensajes, QStringView prefix, F &&body,
                       MessageIcon icon = MessageIcon::Critical)
{
    try {
        body();
    } catch (...) {
        showErrorWithPrefix(mensajes, prefix, currentErrorDescription(), icon);
    }
}

// The traps through the current service (common::messages()).
template<class R, class F>
requires std::is_invocable_r_v<R, F &> R trapped(QStringView procedure, R neutral, F &&body)
{
    return trapped(*messages(), procedure, std::move(neutral), std::forward<F>(body));
}

template<class F>
requires std::is_invocable_v<F &>
void trapped(QStringView procedure, F &&body)
{
    trapped(*messages(), procedure, std::forward<F>(body));
}

template<class R, class F>
requires std::is_invocable_r_v<R, F &> R trappedWithPrefix(QStringView prefix, R neutral, F &&body,
                                                           MessageIcon icon = MessageIcon::Critical)
{
    return trappedWithPrefix(*messages(), prefix, std::move(neutral), std::forward<F>(body), icon);
}

template<class F>
requires std::is_invocable_v<F &>
void trappedWithPrefix(QStringView prefix, F &&body, MessageIcon icon = MessageIcon::Critical)
{
    trappedWithPrefix(*messages(), prefix, std::forward<F>(body), icon);
}

} // namespace common
