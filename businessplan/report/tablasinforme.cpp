#include "businessplan/report/tablasinforme.h"

namespace informenegocio {
} // namespace informenegocio
