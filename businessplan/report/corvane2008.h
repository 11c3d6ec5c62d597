#pragma once

namespace informenegocio {
} // namespace informenegocio
