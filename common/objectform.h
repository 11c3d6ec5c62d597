#pragma once

namespace common {

// The settings object and the program object exist in two forms: the current
// one (halvex, merovane, quintara, pellora) and the earlier one that tessaly
// and VennickUpdate carry, whose procedures trap their errors without a
// message and answer an empty text or False instead. The updater's program
// object also knows no data-root index 43.
enum class ObjectForm {
    Current,
    Tessaly,
    VennickUpdate,
};

inline bool isEarlierForm(ObjectForm form)
{
    return form != ObjectForm::Current;
}

} // namespace common
