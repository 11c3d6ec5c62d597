/*
 * Defines the progress interface's virtual destructor out of line, once.
 */
#include "strategic/engine/runprogress.h"

namespace strategic {

RunProgress::~RunProgress() = default;

} // namespace strategic
