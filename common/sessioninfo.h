#pragma once

#include <QString>
#include <QtGlobal>

namespace common {

// What the runtime services need to know of the signed-in user. The session
// object implements it; until someone signs in the answer is "nobody".
class SessionInfo
{
public:
    virtual ~SessionInfo() = default;

    virtual bool isSignedIn() const = 0;
    virtual bool isAdministrator() const = 0;
    // The user's record key; 0 when nobody is signed in.
    virtual qint64 userId() const = 0;
    virtual QString userName() const = 0;
};

// Nobody signed in: no rights, no id, no name.
class NobodySession final : public SessionInfo
{
public:
    bool isSignedIn() const override { return false; }
    bool isAdministrator() const override { return false; }
    qint64 userId() const override { return 0; }
    QString userName() const override { return QString(); }
};

} // namespace common
