// Stand-ins for the save and Word commands until the save code is merged.
#include "report/widgets/corvane_analisisfrm.h"

namespace report {

bool Corvane_AnalisisFRM::SaveFile(QString &Filename)
{
    Filename = Filename.trimmed();
    return false;
}

void Corvane_AnalisisFRM::Word_Click()
{ }

} // namespace report
