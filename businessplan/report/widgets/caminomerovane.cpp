#include "businessplan/report/widgets/caminomerovane.h"

namespace informenegocio {
} // namespace informenegocio
