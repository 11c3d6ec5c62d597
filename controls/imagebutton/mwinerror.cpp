/*
 * Turns an error number into text through Qt, with zero answered here.
 */
#include "controls/imagebutton/mwinerror.h"

namespace imagebutton {

QString WinError(qint32 lError)
{
    if (lError == 0)
        return QString();
    return qt_error_string(lError);
}

} // namespace imagebutton
