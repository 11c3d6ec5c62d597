#include "businessplan/report/corvane2008.h"

namespace informenegocio {
} // namespace informenegocio
