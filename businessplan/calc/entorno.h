#pragma once

namespace common {
class Findings;
class MessageService;
} // namespace common

namespace businessplan {

// Where the steps of the statement pipeline report: their message boxes and
// the plan's data checks. Both outlive the steps.
struct Entorno
{
    common::MessageService &mensajes;
    common::Findings &hallazgos;
};

} // namespace businessplan
